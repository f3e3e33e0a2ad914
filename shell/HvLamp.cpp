// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvLamp.h"

#include <QPainter>

const QColor HvLamp::Lime = QColor(0, 255, 0);
const QColor HvLamp::Black = QColor(0, 0, 0);

HvLamp::HvLamp(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetState(QStringLiteral("unknown"), QStringLiteral("waiting for the first answer of the device"));
}

void HvLamp::SetColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    // Painted at once: a deferred update would cost the idle module an extra pass of the
    // event loop at every blink.
    repaint();
}

void HvLamp::SetState(const QString& state, const QString& reason) {
    // Set at every drawing: assistive tools hear only of a real change.
    const QString text =
        name_ + QStringLiteral(": ") + state + (reason.isEmpty() ? QString() : QStringLiteral(" \u2014 ") + reason);
    if (text == accessibleName()) return;
    state_ = state;
    setToolTip(text);
    setAccessibleName(text);
    setAccessibleDescription(QStringLiteral("%1 lamp on the access point's front panel, %2%3.")
                                 .arg(name_, state, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}

void HvLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
}

void HvLamp::setVisible(bool visible) {
    // Set at every drawing too; showing a shown lamp again would cost a pass of the event loop.
    if (visible == !isHidden()) return;
    QWidget::setVisible(visible);
}
