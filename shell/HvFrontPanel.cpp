// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvFrontPanel.h"

#include "HvLamp.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// The panel is fixed at this size; the lamp and label positions below are absolute pixels within
// it.
constexpr int kWidth = 520;
constexpr int kHeight = 150;
constexpr int kLampTop = 62;
constexpr int kLampW = 18;
constexpr int kLampH = 8;
// The lamp at index i sits at x = 300 + 52·i, so at 300, 352, 404 and 456; the last ends at 474,
// inside the chassis edge at 506.
constexpr int kFirstLampX = 300;
constexpr int kLampStep = 52;
}  // namespace

// The lamps are children of the panel, so Qt deletes them with it.
HvFrontPanel::HvFrontPanel(QWidget* parent)
    : QWidget(parent),
      power_(new HvLamp(QStringLiteral("Power"), this)),
      apStatus_(new HvLamp(QStringLiteral("AP status"), this)),
      lan24_(new HvLamp(QStringLiteral("2.4 GHz"), this)),
      lan5_(new HvLamp(QStringLiteral("5 GHz"), this)) {
    setFixedSize(kWidth, kHeight);
    setAccessibleName(QStringLiteral("Front panel"));
    setAccessibleDescription(QStringLiteral("The access point's four lamps: power, AP status, 2.4 GHz and 5 GHz."));
    power_->setObjectName(QStringLiteral("LED_Power"));
    apStatus_->setObjectName(QStringLiteral("LED_APstatus"));
    lan24_->setObjectName(QStringLiteral("LED_24GLan"));
    lan5_->setObjectName(QStringLiteral("LED_5GLan"));
    // These are the same rectangles that paintEvent computes for the wells, so each lamp lands
    // centred in its well.
    for (int i = 0; i < 4; ++i)
        Slots(i).lamp->setGeometry(kFirstLampX + i * kLampStep, kLampTop, kLampW, kLampH);
}

// Valid only for i from 0 to 3, in the same order as the geometry. The table is rebuilt on each
// call, so it always holds the current lamp pointers.
HvFrontPanel::Slot HvFrontPanel::Slots(int i) const {
    const Slot table[] = {{power_, "POWER"}, {apStatus_, "STATUS"}, {lan24_, "2.4GHz"}, {lan5_, "5GHz"}};
    return table[i];
}

QSize HvFrontPanel::sizeHint() const { return {kWidth, kHeight}; }

void HvFrontPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Around the device, the window's own colour: light or dark with the desktop.
    p.fillRect(rect(), palette().color(QPalette::Window));

    // Chassis: a rounded slab with a light top edge.
    const QRectF body(14, 18, kWidth - 28, kHeight - 40);
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, QColor(0x5A, 0x61, 0x6B));
    shade.setColorAt(1, QColor(0x2B, 0x30, 0x37));
    QPainterPath slab;
    slab.addRoundedRect(body, 14, 14);
    p.fillPath(slab, shade);
    p.setPen(QPen(QColor(0x8C, 0x94, 0x9E), 1.5));
    // The highlight is inset by the 14-pixel corner radius, so it stays on the straight part of
    // the top edge.
    p.drawLine(QPointF(body.left() + 14, body.top() + 1), QPointF(body.right() - 14, body.top() + 1));

    // Feet.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x22, 0x27));
    // The body ends at y = 128, so each foot spans 126 to 136 and tucks 2 pixels under the slab.
    p.drawRoundedRect(QRectF(60, body.bottom() - 2, 60, 10), 3, 3);
    // Starting at 520 − 120 = 400 mirrors the left foot (60 to 120) about the centre line at x =
    // 260.
    p.drawRoundedRect(QRectF(kWidth - 120, body.bottom() - 2, 60, 10), 3, 3);

    // Brand and model.
    QFont brand = font();
    brand.setPixelSize(28);
    brand.setBold(true);
    p.setFont(brand);
    p.setPen(QColor(0xF2, 0xF4, 0xF7));
    p.drawText(QRectF(40, 40, 200, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarvo"));
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(0xB8, 0xBF, 0xC8));
    p.drawText(QRectF(42, 76, 220, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Dual-band Wireless Access Point"));

    // Lamp wells and their printed labels.
    for (int i = 0; i < 4; ++i) {
        const QRect lamp(kFirstLampX + i * kLampStep, kLampTop, kLampW, kLampH);
        p.setBrush(QColor(0x14, 0x17, 0x1B));
        // The well is 3 pixels larger than the lamp on each side. The lamp widget paints over it
        // as a child, leaving a dark rim.
        p.drawRoundedRect(QRectF(lamp).adjusted(-3, -3, 3, 3), 2, 2);
        p.setPen(QColor(0xD5, 0xDA, 0xE0));
        // The label is 52 pixels wide, one lamp step, centred on the lamp. For the first lamp that
        // spans 283 to 335, so neighbouring labels never overlap.
        p.drawText(QRectF(lamp.center().x() - 26, lamp.bottom() + 8, 52, 16), Qt::AlignCenter,
                   QString::fromLatin1(Slots(i).label));
        p.setPen(Qt::NoPen);
    }
}
