// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One indicator lamp of the front panel: a small filled rectangle without outline. Its state
// is also given as text (tooltip, accessible name and description), so it never relies on
// colour alone. The text follows what the lamp means ("blinking"), not each change of colour.
#include <QColor>
#include <QWidget>

class HvLamp : public QWidget {
    Q_OBJECT
public:
    static const QColor Lime;   // lit
    static const QColor Black;  // dark: also before the device first answered

    HvLamp(const QString& name, QWidget* parent = nullptr);

    void SetColor(const QColor& color);
    QColor Color() const { return color_; }
    bool IsLime() const { return color_ == Lime; }
    QString Name() const { return name_; }

    // What the lamp shows, and why when that is not plain ("off", "device not answering"):
    // named "Power: off — device not answering".
    void SetState(const QString& state, const QString& reason = {});
    QString StateText() const { return state_; }

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    QString state_;
    QColor color_ = Black;
};
