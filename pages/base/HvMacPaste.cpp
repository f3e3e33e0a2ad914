// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvMacPaste.h"

#include <QLineEdit>
#include <QRegularExpression>

void HvMacPaste::Install(QLineEdit* edit) { edit->setValidator(new HvMacPaste(edit)); }

QString HvMacPaste::Joined(const QString& text) {
    // Six groups of two digits, one separator throughout.
    static const QRegularExpression separated(
        QStringLiteral("^\\s*([0-9A-Fa-f]{2})([:-])([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2"
                       "([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\s*$"));
    const QRegularExpressionMatch m = separated.match(text);
    if (!m.hasMatch()) return text;
    // Group 2 is the separator and is skipped: "00:1a:2B:3c:4d:5e" gives "001a2B3c4d5e" with its
    // case kept, while a mixed "00:1a-2B:3c:4d:5e" fails the \2 back-reference and comes back
    // unchanged.
    return m.captured(1) + m.captured(3) + m.captured(4) + m.captured(5) + m.captured(6) + m.captured(7);
}

// Never Invalid: refusing is the edit format's business.
QValidator::State HvMacPaste::validate(QString& input, int& pos) const {
    const QString joined = Joined(input);
    if (joined != input) {
        input = joined;
        // The cursor goes after the last digit, since positions in the pasted text no longer fit
        // the shorter one.
        pos = int(joined.size());
    }
    return Acceptable;
}
