#include "HvLamp.h"

#include <QPainter>

const QColor HvLamp::Lime = QColor(0, 255, 0);
const QColor HvLamp::Black = QColor(0, 0, 0);

HvLamp::HvLamp(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateText();
}

void HvLamp::SetColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    UpdateText();
    // Painted at once: a deferred update would cost the idle module an extra pass of the
    // event loop at every blink.
    repaint();
}

QString HvLamp::StateText() const {
    if (isHidden()) return QStringLiteral("off");
    return color_ == Lime ? QStringLiteral("lit") : QStringLiteral("dark");
}

void HvLamp::UpdateText() {
    // Drawn twice a second: tell assistive tools only about a real change.
    const QString text = name_ + QStringLiteral(" lamp: ") + StateText();
    if (text == accessibleName()) return;
    setToolTip(text);
    setAccessibleName(text);
}

void HvLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
}

void HvLamp::setVisible(bool visible) {
    if (visible == !isHidden()) return;
    QWidget::setVisible(visible);
    UpdateText();
}
