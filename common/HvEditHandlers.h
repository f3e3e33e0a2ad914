// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The change and exit handlers of a single-line edit, held as replaceable functions so that an
// edit constraint can take them over and later give them back (Qt connections cannot be saved
// and restored). Change runs on every text change, by the user or the program; exit runs when
// the focus moves to another control of the window (not when the window itself loses focus).
// A handler may set Tag to -1 to tell the constraint that it vetoes the text.
#include <QObject>
#include <functional>

class QLineEdit;

class HvEditHandlers : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    // The edit's handlers, created on first use and owned by the edit.
    static HvEditHandlers* Of(QLineEdit* edit);

    QLineEdit* Edit() const { return edit_; }

    Handler OnChange;
    Handler OnExit;
    int Tag = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HvEditHandlers(QLineEdit* edit);

    QLineEdit* edit_;
};
