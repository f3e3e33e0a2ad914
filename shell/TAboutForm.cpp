// SPDX-License-Identifier: GPL-3.0-or-later
#include "TAboutForm.h"

#include "HvAccessible.h"
#include "HvPage.h"

#include "ui_TAboutForm.h"

#include <QKeyEvent>
#include <QLabel>

// Not an HvPage, so it makes its labels plain and assigns access keys itself.
TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::AboutForm>()) {
    ui_->setupUi(this);
    // Plain text, as on every page.
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // The title label is bold and 1.3 times its size from the form.
    QFont title = ui_->Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    ui_->Label1->setFont(title);
    // The filter sits on OK only, so the key combination works only while OK has the focus.
    ui_->BT_Ok->installEventFilter(this);
    connect(ui_->BT_Ok, &QPushButton::clicked, this, &QDialog::accept);
    HvAccessible::AssignMnemonics(this);
}

TAboutForm::~TAboutForm() = default;

std::vector<const HvSNMPVarDef*> TAboutForm::VarTables() { return {}; }

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->BT_Ok && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the Shift and Alt bits are compared, so Ctrl+Shift+Alt+F3 also shows the label.
        if (key->key() == Qt::Key_F3 &&
            (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) == (Qt::ShiftModifier | Qt::AltModifier))
            ui_->Label4->show();
    }
    // The event is not consumed, so OK still receives the key.
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::showEvent(QShowEvent* event) {
    // Centred on the parent's top-level window, then moved as little as needed to lie on the
    // screen.
    if (parentWidget()) move(OnScreen(this, parentWidget()->window()->frameGeometry().center() - rect().center()));
    QDialog::showEvent(event);
}
