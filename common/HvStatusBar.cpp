// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvStatusBar.h"

#include "HvDialogs.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

namespace {

// A key or a click in a window starts a new round on its status bars.
class UserActionWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress) {
            if (auto* w = qobject_cast<QWidget*>(watched))
                for (HvStatusBar* bar : w->window()->findChildren<HvStatusBar*>())
                    bar->NewRound();
        }
        return false;
    }
};

// Once per application: the watch goes with it.
void WatchUserActions() {
    static QPointer<UserActionWatch> watch;
    if (watch || !qApp) return;
    watch = new UserActionWatch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
}

}  // namespace

HvStatusText::HvStatusText(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
}

void HvStatusText::setText(const QString& text) {
    if (text == text_) return;
    qsizetype same = 0;
    while (same < text.size() && same < text_.size() && text[same] == text_[same])
        ++same;
    const qreal before = X(int(same));
    text_ = text;
    LayOut();
    setToolTip(HvDialogs::PlainToolTip(text));
    setAccessibleName(text);
    // Painted at once: a deferred update would cost the idle main window an extra pass of the
    // event loop at every poll, and a line written just before a page waits on the device is
    // then already on the screen.
    const int from = qMax(0, int(qMin(before, X(int(same)))) - 1);
    repaint(QRect(from, 0, width() - from, height()));
}

void HvStatusText::LayOut() {
    layout_.setFont(font());
    layout_.setText(text_);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    if (line.isValid()) line.setLineWidth(1 << 20);
    layout_.endLayout();
}

qreal HvStatusText::X(int position) const {
    const QTextLine line = layout_.lineCount() > 0 ? layout_.lineAt(0) : QTextLine();
    return line.isValid() ? contentsRect().left() + line.cursorToX(position) : 0;
}

QSize HvStatusText::sizeHint() const { return {fontMetrics().averageCharWidth() * 20, fontMetrics().height()}; }

QSize HvStatusText::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void HvStatusText::paintEvent(QPaintEvent*) {
    if (layout_.lineCount() == 0) return;
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    const qreal top = area.top() + (area.height() - layout_.lineAt(0).height()) / 2;
    layout_.draw(&p, QPointF(area.left(), top));
}

void HvStatusText::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        LayOut();
        update();
    }
}

HvStatusBar::HvStatusBar(QWidget* parent) : QStatusBar(parent), simpleLabel_(new HvStatusText(this)) {
    setSizeGripEnabled(false);
    simpleLabel_->setObjectName(QStringLiteral("SimpleText"));
    addWidget(simpleLabel_, 1);
    WatchUserActions();
}

void HvStatusBar::SetSimplePanel(bool simple) {
    simple_ = simple;
    simpleLabel_->setVisible(simple);
    for (QLabel* p : panels_)
        p->setVisible(!simple);
}

void HvStatusBar::SetSimpleText(const QString& text) {
    // The page's own word on where things stand: the exchanges after it report again.
    held_ = -1;
    simpleLabel_->setText(text);
}

QString HvStatusBar::SimpleText() const { return simpleLabel_->text(); }

void HvStatusBar::ShowOutcome(const QString& text, Outcome outcome) {
    // A failure is graver than any success; a write's success is no graver than a read's.
    const int grave = outcome == Outcome::Failed ? 1 : 0;
    if (grave < held_) return;
    held_ = grave;
    simpleLabel_->setText(text);
}

QLabel* HvStatusBar::AddPanel(int width) {
    auto* panel = new QLabel(this);
    panel->setTextFormat(Qt::PlainText);
    panel->setObjectName(QStringLiteral("Panel%1").arg(panels_.size()));
    panel->setFrameShape(QFrame::StyledPanel);
    if (width > 0) panel->setFixedWidth(width);
    addWidget(panel, width > 0 ? 0 : 1);
    panels_.append(panel);
    // A bar given panels shows them until it is switched back to its simple text.
    SetSimplePanel(false);
    return panel;
}

bool HvStatusBar::IsPanel(const QObject* object) const {
    for (QLabel* p : panels_)
        if (p == object) return true;
    return false;
}
