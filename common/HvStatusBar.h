#pragma once
// A status bar that shows either one simple text across its width or a row of panels,
// each panel a label with a fixed width (one of width 0 stretches). It starts with the
// simple text; adding a panel switches it to the panels.
#include <QLabel>
#include <QList>
#include <QStatusBar>

class HvStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit HvStatusBar(QWidget* parent = nullptr);

    void SetSimplePanel(bool simple);
    bool SimplePanel() const { return simple_; }
    void SetSimpleText(const QString& text);
    QString SimpleText() const;

    QLabel* AddPanel(int width);
    int PanelCount() const { return int(panels_.size()); }
    QLabel* Panel(int index) const { return panels_.value(index); }
    bool IsPanel(const QObject* object) const;

private:
    QLabel* simpleLabel_;
    QList<QLabel*> panels_;
    bool simple_ = true;
};
