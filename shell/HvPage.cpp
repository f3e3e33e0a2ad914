// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvPage.h"

#include "HvAccessible.h"
#include "HvColumnFit.h"
#include "HvException.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// What a window manager's frame takes around a page, before the page has a frame to measure.
constexpr QSize kFrame(16, 48);

QSize ScreenRoom(const QWidget* page) {
    const QSize frame = page->isVisible() ? (page->frameGeometry().size() - page->size()).expandedTo(kFrame) : kFrame;
    return page->screen()->availableGeometry().size() - frame;
}

// A row of buttons only (and the space between them): the page's commands.
bool IsButtonRow(QLayoutItem* item) {
    if (QWidget* w = item->widget()) return qobject_cast<QPushButton*>(w) != nullptr;
    QLayout* row = item->layout();
    if (!row) return false;
    bool push = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* part = row->itemAt(i);
        if (part->spacerItem()) continue;
        if (!part->widget() || !qobject_cast<QAbstractButton*>(part->widget())) return false;
        push = push || qobject_cast<QPushButton*>(part->widget());
    }
    return push;
}

// The page's body: as large as its contents while the screen has room, scrolling beyond.
class BodyScroll : public QScrollArea {
public:
    BodyScroll(QWidget* content, QBoxLayout* pageLayout, std::function<void()> changed)
        : pageLayout_(pageLayout), changed_(std::move(changed)) {
        setObjectName(QStringLiteral("BodyScroll"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setWidget(content);
        content->installEventFilter(this);
    }
    QSize sizeHint() const override { return Bounded(widget()->sizeHint()); }
    QSize minimumSizeHint() const override { return Bounded(widget()->minimumSizeHint()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The page grows with its contents (a mode that shows more), up to the screen.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            changed_();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // The screen less the window frame and what the page shows beside its body.
    QSize Room() const {
        QSize room = ScreenRoom(window());
        const QMargins margins = pageLayout_->contentsMargins();
        room -= QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
        for (int i = 0; i < pageLayout_->count(); ++i) {
            QLayoutItem* item = pageLayout_->itemAt(i);
            if (item->widget() == this || item->isEmpty()) continue;
            room.rheight() -= item->sizeHint().height() + pageLayout_->spacing();
        }
        return room.expandedTo(QSize(100, 100));
    }
    QSize Bounded(QSize size) const {
        const QSize room = Room();
        QSize bounded = size;
        // A scroll bar takes its room across the other direction.
        if (size.height() > room.height()) bounded.rwidth() += verticalScrollBar()->sizeHint().width();
        if (size.width() > room.width()) bounded.rheight() += horizontalScrollBar()->sizeHint().height();
        return bounded.boundedTo(room);
    }

    QBoxLayout* pageLayout_;
    std::function<void()> changed_;
};

}  // namespace

QPoint OnScreen(const QWidget* window, QPoint topLeft) {
    const QRect screen = window->screen()->availableGeometry();
    const QSize frame =
        window->isVisible() ? (window->frameGeometry().size() - window->size()).expandedTo(kFrame) : kFrame;
    // The title bar and borders lie mostly above and beside the window's own area.
    const QRect outer(topLeft - QPoint(frame.width() / 2, frame.height() - frame.width() / 2), window->size() + frame);
    QPoint shift(std::min(0, screen.right() - outer.right()), std::min(0, screen.bottom() - outer.bottom()));
    shift.rx() += std::max(0, screen.left() - (outer.left() + shift.x()));
    shift.ry() += std::max(0, screen.top() - (outer.top() + shift.y()));
    return topLeft + shift;
}

HvPage::HvPage(QWidget* parent, const char* objectName, const QString& title)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), StatusBar(new HvStatusBar(this)) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
}

HvPage::~HvPage() = default;

void HvPage::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return QDialog::keyPressEvent(event);
    // Enter left over by a field, a list or a choice list does nothing; on a button it is a press.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) button->click();
    event->accept();
}

void HvPage::SetBody(std::initializer_list<QLayout*> parts) {
    auto* layout = new QVBoxLayout(this);
    for (QLayout* part : parts)
        layout->addLayout(part);
    layout->addWidget(StatusBar);
    MakeLabelsPlain();
    ScrollBody();
}

void HvPage::UseFormStatusBar(HvStatusBar* formStatusBar) {
    delete StatusBar;
    StatusBar = formStatusBar;
    MakeLabelsPlain();
    ScrollBody();
}

// Once the page's controls exist (its form or body is set), and again when it shows, for
// labels made since.
void HvPage::MakeLabelsPlain() {
    for (QLabel* label : findChildren<QLabel*>())
        if (!label->property(RichTextProperty).toBool()) label->setTextFormat(Qt::PlainText);
}

void HvPage::showEvent(QShowEvent* event) {
    MakeLabelsPlain();
    QDialog::showEvent(event);
}

void HvPage::ScrollBody() {
    auto* body = qobject_cast<QBoxLayout*>(layout());
    if (!body) return;
    // What stays outside: from the last row of buttons on, or else the status line alone.
    int footer = body->indexOf(StatusBar) >= 0 ? body->indexOf(StatusBar) : body->count();
    for (int i = body->count() - 1; i >= 0; --i)
        if (IsButtonRow(body->itemAt(i))) {
            footer = i;
            break;
        }
    if (footer == 0) return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("BodyContent"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(body->spacing());
    for (int i = 0; i < footer; ++i) {
        const int stretch = body->stretch(0);
        QLayoutItem* item = body->takeAt(0);
        if (QLayout* part = item->layout()) {
            rows->addLayout(part, stretch);
        } else if (QWidget* w = item->widget()) {
            rows->addWidget(w, stretch, item->alignment());
            delete item;
        } else {
            rows->addItem(item);
        }
    }
    // A page the user has not resized follows its contents: a mode that shows more or less.
    body->insertWidget(0,
                       new BodyScroll(content, body,
                                      [this] {
                                          if (!isVisible() || size() != fittedSize_) return;
                                          QMetaObject::invokeMethod(this, &HvPage::FitScreen, Qt::QueuedConnection);
                                      }),
                       1);
}

void HvPage::FitScreen() {
    if (!layout() || (isVisible() && size() != fittedSize_)) return;
    layout()->activate();
    resize(sizeHint().boundedTo(ScreenRoom(this)).expandedTo(minimumSizeHint()));
    fittedSize_ = size();
    if (!isVisible()) return;
    // Grown beyond the screen's edge: back onto it.
    move(OnScreen(this, pos()));
}

void HvPage::setVisible(bool visible) {
    if (visible && !shown_) {
        shown_ = true;
        // Controls are all built by now, whether by the form or by the page's own code.
        HvAccessible::Prepare(this);
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
            if (qobject_cast<QTreeView*>(view) || qobject_cast<QTableView*>(view)) HvColumnFit::Attach(view);
        if (!testAttribute(Qt::WA_Resized)) FitScreen();
    }
    QDialog::setVisible(visible);
}

void HvPage::ShowError(const HvException& e) { StatusBar->SetSimpleText(QString::fromStdString(e.Text())); }

void HvPage::NewStatusRound() { StatusBar->NewRound(); }

void HvPage::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const HvException& e) {
        ShowError(e);
    } catch (const std::exception& e) {
        StatusBar->SetSimpleText(QString::fromLocal8Bit(e.what()));
    }
}

std::unique_ptr<HvSNMPRequest2Edits> HvPage::NewRequest(const HvSNMPVarDef* defs, std::uint8_t itemType,
                                                        bool synchronous, int keyCount) {
    auto request = std::make_unique<HvSNMPRequest2Edits>(this);
    const bool table = itemType == MVT_FMV || itemType == MVT_UMV;
    request->Request.VarList.Assign(HvSNMPVarList(defs, itemType, keyCount >= 0 ? keyCount : table ? 1 : 0));
    if (synchronous) {
        request->Asynchronous = 0;
        request->Request.Timeout = 10000;
    }
    return request;
}
