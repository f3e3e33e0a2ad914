#include "HvStatusBar.h"

#include <QPainter>
#include <QStyle>

HvStatusText::HvStatusText(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void HvStatusText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setToolTip(text);
    setAccessibleName(text);
    // Painted at once: a deferred update would cost the idle main window an extra pass of the
    // event loop at every poll, and a line written just before a page waits on the device is
    // then already on the screen.
    repaint();
}

QSize HvStatusText::sizeHint() const { return {fontMetrics().averageCharWidth() * 20, fontMetrics().height()}; }

QSize HvStatusText::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void HvStatusText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text_,
                          foregroundRole());
}

HvStatusBar::HvStatusBar(QWidget* parent) : QStatusBar(parent), simpleLabel_(new HvStatusText(this)) {
    setSizeGripEnabled(false);
    simpleLabel_->setObjectName(QStringLiteral("SimpleText"));
    addWidget(simpleLabel_, 1);
}

void HvStatusBar::SetSimplePanel(bool simple) {
    simple_ = simple;
    simpleLabel_->setVisible(simple);
    for (QLabel* p : panels_)
        p->setVisible(!simple);
}

void HvStatusBar::SetSimpleText(const QString& text) { simpleLabel_->setText(text); }

QString HvStatusBar::SimpleText() const { return simpleLabel_->text(); }

QLabel* HvStatusBar::AddPanel(int width) {
    auto* panel = new QLabel(this);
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
