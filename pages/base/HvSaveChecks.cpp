#include "HvSaveChecks.h"

#include "HvDialogs.h"

#include <QLineEdit>

HvSaveChecks& HvSaveChecks::Require(bool passes, const QString& title, const QString& text, QWidget* edit,
                                    EditAction action) {
    if (!passed_ || passes) return *this;
    passed_ = false;
    HvDialogs::Message(page_, title, text);
    TakeFocus(edit, action);
    return *this;
}

void HvSaveChecks::TakeFocus(QWidget* edit, EditAction action) {
    if (auto* line = qobject_cast<QLineEdit*>(edit); line && action == EmptyAndFocusEdit) line->clear();
    if (edit) edit->setFocus();
}
