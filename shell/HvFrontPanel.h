// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture of the access point's front panel the main window shows: drawn, not an image
// file, with the four lamps placed over their printed labels.
#include <QWidget>

class HvLamp;

class HvFrontPanel : public QWidget {
    Q_OBJECT
public:
    explicit HvFrontPanel(QWidget* parent = nullptr);

    HvLamp* PowerLamp() const { return power_; }
    HvLamp* ApStatusLamp() const { return apStatus_; }
    HvLamp* Lan24Lamp() const { return lan24_; }
    HvLamp* Lan5Lamp() const { return lan5_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Slot {
        HvLamp* lamp;
        const char* label;
    };
    Slot Slots(int i) const;

    HvLamp* power_;
    HvLamp* apStatus_;
    HvLamp* lan24_;
    HvLamp* lan5_;
};
