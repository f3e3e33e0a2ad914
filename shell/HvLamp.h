#pragma once
// One indicator lamp of the front panel: a small filled rectangle without outline. Its state
// is also given as text (tooltip and accessible name), so it never relies on colour alone.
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

    // "lit", "dark" or "off" (hidden).
    QString StateText() const;

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void UpdateText();

    QString name_;
    QColor color_ = Black;
};
