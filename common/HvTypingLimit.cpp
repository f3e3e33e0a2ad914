// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTypingLimit.h"

#include <QLineEdit>

HvTypingLimit::HvTypingLimit(QLineEdit* edit) : QObject(edit), edit_(edit), last_(edit->text()) {
    setObjectName(QStringLiteral("HvTypingLimit"));
    // textEdited (user changes only) comes before textChanged, so last_ still holds the old text.
    connect(edit, &QLineEdit::textEdited, this, &HvTypingLimit::OnEdited);
    // The edit's own text: after an undone change the signal still carries the refused one.
    connect(edit, &QLineEdit::textChanged, this, [this] { last_ = edit_->text(); });
}

void HvTypingLimit::Set(QLineEdit* edit, int maxLength) {
    auto* limit = edit->findChild<HvTypingLimit*>(QStringLiteral("HvTypingLimit"), Qt::FindDirectChildrenOnly);
    if (maxLength <= 0) {
        delete limit;
        return;
    }
    if (!limit) limit = new HvTypingLimit(edit);
    limit->max_ = maxLength;
}

int HvTypingLimit::Of(const QLineEdit* edit) {
    const auto* limit =
        edit->findChild<const HvTypingLimit*>(QStringLiteral("HvTypingLimit"), Qt::FindDirectChildrenOnly);
    return limit ? limit->max_ : 0;
}

void HvTypingLimit::OnEdited(const QString& text) {
    if (text.size() <= max_ || text.size() <= last_.size()) return;
    const int cursor = edit_->cursorPosition() - int(text.size() - last_.size());
    edit_->setText(last_);
    edit_->setCursorPosition(qMax(0, cursor));
}
