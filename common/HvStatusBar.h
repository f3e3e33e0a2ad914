// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A status bar that shows either one simple text across its width or a row of panels,
// each panel a label with a fixed width (one of width 0 stretches). It starts with the
// simple text; adding a panel switches it to the panels.
#include <QLabel>
#include <QList>
#include <QStatusBar>
#include <QTextLayout>

// The simple text. The main window rewrites it on every poll (the text carries the time), so
// a new text only repaints this strip, from the first character that changed: unlike a QLabel
// it never asks the window to lay itself out again, and a long text is cut at the edge (the
// whole text is the tool tip) instead of widening the window.
class HvStatusText : public QWidget {
    Q_OBJECT
public:
    explicit HvStatusText(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void LayOut();
    qreal X(int position) const;

    QString text_;
    QTextLayout layout_;
};

class HvStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit HvStatusBar(QWidget* parent = nullptr);

    void SetSimplePanel(bool simple);
    bool SimplePanel() const { return simple_; }
    void SetSimpleText(const QString& text);
    QString SimpleText() const;

    // The outcome of an exchange. Exchanges that follow each other must not hide what went
    // wrong: within one round a line replaces the simple text only when its outcome is at
    // least as grave as the one shown (a failure is graver than a read or a write that
    // succeeded). A round ends when the user acts in the window (a key, a click), the page
    // starts one itself (NewRound) or puts a text of its own (SetSimpleText).
    enum class Outcome { Read, Written, Failed };
    void ShowOutcome(const QString& text, Outcome outcome);
    void NewRound() { held_ = -1; }

    QLabel* AddPanel(int width);
    int PanelCount() const { return int(panels_.size()); }
    QLabel* Panel(int index) const { return panels_.value(index); }
    bool IsPanel(const QObject* object) const;

private:
    HvStatusText* simpleLabel_;
    QList<QLabel*> panels_;
    bool simple_ = true;
    int held_ = -1;  // how grave the line shown in this round is (1: a failure)
};
