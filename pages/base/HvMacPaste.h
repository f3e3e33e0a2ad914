// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A MAC address pasted in a common separated form ("aa:bb:cc:dd:ee:ff", "aa-bb-cc-dd-ee-ff")
// becomes the 12 digits the MAC edits hold. Only a whole address is rewritten: what the user
// types, and every other text, is left to the edit's own format and checks.
#include <QValidator>

class QLineEdit;

class HvMacPaste : public QValidator {
    Q_OBJECT
public:
    // Installs the rewrite on edit (owned by the edit).
    static void Install(QLineEdit* edit);
    // The 12 digits of a separated address, or text unchanged.
    static QString Joined(const QString& text);

    State validate(QString& input, int& pos) const override;

private:
    explicit HvMacPaste(QObject* parent) : QValidator(parent) {}
};
