// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvEditHandlers.h"

#include <QFocusEvent>
#include <QLineEdit>

HvEditHandlers* HvEditHandlers::Of(QLineEdit* edit) {
    // One handlers object per edit, found as a direct child; repeated calls share it.
    if (auto* existing = edit->findChild<HvEditHandlers*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    // A child of the edit, so it is deleted together with the edit.
    return new HvEditHandlers(edit);
}

HvEditHandlers::HvEditHandlers(QLineEdit* edit) : QObject(edit), edit_(edit) {
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (Handler h = OnChange) h();  // a copy: the handler may replace itself
    });
    edit->installEventFilter(this);
}

bool HvEditHandlers::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The exit handler is not run when the window is deactivated or a popup opens.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (Handler h = OnExit) h();
        }
    }
    // Never consumes the event, so the edit still handles losing focus.
    return false;
}
