// SPDX-License-Identifier: GPL-3.0-or-later
// Text from the device, a file or a file name is shown as it is, never as markup: on every
// page's labels and tool tips, in the status line's tool tip and in the message boxes.
#include "HvDialogs.h"
#include "HvPage.h"
#include "HvStatusBar.h"
#include "ModulePages.h"
#include "PageFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTableWidget>
#include <QTimer>

using namespace tarvo::test;

namespace {

const QString kMarkup = QStringLiteral("<h1 style=color:red>TARVO</h1><a href=x>l</a>");

// What a tool tip shows: Qt renders one that looks like markup as markup.
QString ShownTip(const QString& tip) {
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

class MarkupTest : public PageTest {};

TEST_F(MarkupTest, DeviceTextOnEveryPageShowsLiterally) {
    // Device values that pages show in a label (the WDS page's frequency) and in a tool tip
    // (the VLAN page's names).
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.3.3.1.1.1.10.1|4|" + kMarkup.toStdString()), "ok");
    ASSERT_EQ(sim.Control("set " + kPrivate + "3.6.1.3.1.3.2|4|" + kMarkup.toStdString()), "ok");
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    int labelsWithMarkup = 0, tipsWithMarkup = 0;
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        std::unique_ptr<QDialog> page(info.create(&Main()));
        page->show();
        ASSERT_TRUE(BindingsSettle());
        if (auto* p = qobject_cast<HvPage*>(page.get())) p->StatusBar->SetSimpleText(kMarkup);
        for (QLabel* label : page->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            if (label->text().contains(kMarkup)) ++labelsWithMarkup;
        }
        QList<QWidget*> widgets = page->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            const QString tip = w->toolTip();
            if (!tip.contains("TARVO")) continue;
            EXPECT_TRUE(ShownTip(tip).contains(kMarkup)) << w->objectName().toStdString() << ": " << tip.toStdString();
            ++tipsWithMarkup;
        }
        if (auto* grid = page->findChild<QTableWidget*>("Grid_Membership")) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QString tip = grid->horizontalHeaderItem(c)->toolTip();
                if (!tip.contains("TARVO")) continue;
                EXPECT_EQ(ShownTip(tip), kMarkup);
                ++tipsWithMarkup;
            }
        }
    }
    EXPECT_GE(labelsWithMarkup, 1);                        // the WDS page's frequency
    EXPECT_GE(tipsWithMarkup, int(ModulePages().size()));  // every status line, and a VLAN name
}

}  // namespace

// The production boxes, without the fixture's scripted ones: a file name with a tag in it.
TEST(MarkupBoxes, MessageBoxesShowTheirTextLiterally) {
    const QString text = QStringLiteral("Cannot read /tmp/") + kMarkup + QStringLiteral(".acl: no such file");
    for (const HvDialogs::Buttons buttons : {HvDialogs::Ok, HvDialogs::OkCancel}) {
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            format = box->textFormat();
            shown = box->text();
            box->accept();
        });
        watch.start(5);
        HvDialogs::Current().ShowMessage(nullptr, QStringLiteral("Warning"), text, buttons);
        watch.stop();
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, text);
    }
}
