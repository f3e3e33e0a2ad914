// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSaveChecks.h"

#include "HvDialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// Gives an edit the focus once it is enabled again. One per window: a later request replaces
// an earlier one.
class FocusWhenEnabled : public QObject {
public:
    FocusWhenEnabled(QWidget* window, QWidget* edit) : QObject(window), edit_(edit) {
        setObjectName(QStringLiteral("FocusWhenEnabled"));
        edit->installEventFilter(this);
    }
    ~FocusWhenEnabled() override {
        if (edit_) edit_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ && event->type() == QEvent::EnabledChange && edit_->isEnabled()) {
            QWidget* edit = edit_;
            edit->removeEventFilter(this);
            edit_ = nullptr;
            edit->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> edit_;
};

}  // namespace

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
    Focus(edit);
}

void HvSaveChecks::Focus(QWidget* edit) {
    if (!edit) return;
    QWidget* window = edit->window();
    delete window->findChild<FocusWhenEnabled*>(QStringLiteral("FocusWhenEnabled"), Qt::FindDirectChildrenOnly);
    if (edit->isEnabled() || edit->testAttribute(Qt::WA_ForceDisabled)) {
        edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Disabled by its page or a group around it for the time of the action.
    new FocusWhenEnabled(window, edit);
}
