// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The longest text a user may type into an edit. Unlike QLineEdit::setMaxLength it never
// cuts text the program sets: a longer value read from the device is shown whole, and the
// page's own check refuses it on Save. The user may shorten such a text but not lengthen it.
#include <QObject>
#include <QString>

class QLineEdit;

class HvTypingLimit : public QObject {
    Q_OBJECT
public:
    // 0 removes the limit.
    static void Set(QLineEdit* edit, int maxLength);
    // The edit's limit, 0 for none.
    static int Of(const QLineEdit* edit);

private:
    explicit HvTypingLimit(QLineEdit* edit);
    // A user's change that made the text longer than the limit (and longer than before) is undone.
    void OnEdited(const QString& text);

    QLineEdit* edit_;
    int max_ = 0;
    QString last_;  // the text before the change being looked at
};
