// SPDX-License-Identifier: GPL-3.0-or-later
// Every registered page opens from the main window's menu against the simulated device and
// settles without an error box, a failed exchange or an error in its status line; on the
// screen the suite runs on (tests/pages/CMakeLists.txt runs it on the small screens too),
// each tab of it lies on the screen with its buttons in view and no header or button text cut.
#include "HvLamp.h"
#include "HvPage.h"
#include "HvSNMPRequest2Controls.h"
#include "HvStatusBar.h"
#include "ModulePages.h"
#include "PageFixture.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

using namespace tarvo::test;

namespace {

class SmokeTest : public PageTest {};

QString Where(const QWidget* w) {
    QStringList path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty()) path.prepend(p->objectName());
    return path.join(u'/');
}

bool InsideScrollArea(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

// The width a button's label needs: its text without the mnemonic marks.
int LabelWidth(const QAbstractButton* button) {
    QString text = button->text();
    text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(u'&').replace(u'\x01', u'&');
    return button->fontMetrics().horizontalAdvance(text);
}

// The room a button's style leaves for its label.
int LabelRoom(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
    if (qobject_cast<QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    }
    int room = button->style()->subElementRect(element, &option, button).width();
    if (!button->icon().isNull()) room -= button->iconSize().width() + 4;
    return room;
}

// What the user sees of the page now: on the screen, buttons in view, no text cut.
void ExpectWhole(QDialog* page, const QString& view) {
    SCOPED_TRACE(view.toStdString());
    const QRect screen = page->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(page->frameGeometry()))
        << "page " << page->frameGeometry().width() << "x" << page->frameGeometry().height() << " at "
        << page->frameGeometry().x() << "," << page->frameGeometry().y() << " on " << screen.width() << "x"
        << screen.height();
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        const QString name = Where(button);
        // A button of the scrolling body comes into view with it; the others are always there.
        if (!InsideScrollArea(button)) {
            const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(screen.contains(global)) << name.toStdString() << " off the screen";
            EXPECT_TRUE(page->rect().contains(QRect(button->mapTo(page, QPoint(0, 0)), button->size())))
                << name.toStdString() << " outside its page";
        }
        EXPECT_LE(LabelWidth(button), LabelRoom(button))
            << name.toStdString() << " cuts \"" << button->text().toStdString() << '"';
    }
    for (QAbstractItemView* list : page->findChildren<QAbstractItemView*>()) {
        QHeaderView* header = nullptr;
        if (auto* tree = qobject_cast<QTreeView*>(list)) header = tree->isHeaderHidden() ? nullptr : tree->header();
        if (auto* table = qobject_cast<QTableView*>(list)) header = table->horizontalHeader();
        if (!list->isVisible() || !header || !header->isVisible()) continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
            const QString text = header->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(header->fontMetrics().horizontalAdvance(text) + 2 * margin, header->sectionSize(c))
                << Where(list).toStdString() << " cuts column \"" << text.toStdString() << '"';
        }
    }
}

// Every tab of the page in turn (without telling the page: a tab's own reads are not wanted
// here), each checked and saved as a screenshot.
void ExpectEveryTabWhole(QDialog* page, const QString& shots) {
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    ExpectWhole(page, page->objectName());
    if (!shots.isEmpty()) page->grab().save(shots + u'/' + page->objectName() + ".png");
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
            const QSignalBlocker quiet(tabs);
            tabs->setCurrentIndex(i);
            settle();
            const QString name = page->objectName() + u'-' + tabs->widget(i)->objectName();
            ExpectWhole(page, name);
            if (!shots.isEmpty()) page->grab().save(shots + u'/' + name + ".png");
        }
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(shown);
    }
}

// A dark desktop's colours: text light on dark.
QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xc9));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Light, QColor(0x60, 0x60, 0x60));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

TEST_F(SmokeTest, EveryRegisteredPageOpensFromTheMenuWithoutAnError) {
    // scripts/demo --shots takes the pages once more on a dark desktop.
    const QPalette saved = QApplication::palette();
    if (qEnvironmentVariableIsSet("TARVO_DARK_PALETTE")) QApplication::setPalette(DarkPalette());
    // The device's LAN on loopback, as for a PC on the device's network: pages that have the
    // device move a file at opening find the PC's address.
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    TMainForm& window = Main();
    window.show();
    ASSERT_TRUE(BindingsSettle());
    const QString shots = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        WaitUntil([&] { return window.DeviceAlive && window.LED_Power->IsLime(); });
        window.grab().save(shots + "/main-window.png");
    }
    ASSERT_FALSE(ModulePages().empty());
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        QAction* action = window.MenuAction(info.handler);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        dialogs.Clear();
        const int failures = HvSNMPRequest2Controls::FailureCount();

        QPointer<QDialog> page;
        QString name, status;
        bool settled = false;
        QElapsedTimer clock;
        clock.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || modal == page) return;
            if (HvSNMPRequest2Controls::BusyCount() != 0 && clock.elapsed() < 30000) return;
            watch.stop();
            settled = HvSNMPRequest2Controls::BusyCount() == 0;
            page = modal;
            name = modal->objectName().isEmpty() ? QStringLiteral("(unnamed)") : modal->objectName();
            if (auto* p = qobject_cast<HvPage*>(modal)) status = p->StatusBar->SimpleText();
            ExpectEveryTabWhole(modal, shots);
            modal->reject();
        });
        watch.start(5);
        action->trigger();
        watch.stop();

        ASSERT_FALSE(name.isEmpty()) << "no page opened";
        EXPECT_NE(name, "(unnamed)");
        EXPECT_TRUE(settled);
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(HvSNMPRequest2Controls::FailureCount(), failures);
        EXPECT_FALSE(status.contains("Error", Qt::CaseInsensitive)) << status.toStdString();
    }
    QApplication::setPalette(saved);
}

}  // namespace
