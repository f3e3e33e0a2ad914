#include "HvPage.h"

#include "HvAccessible.h"
#include "HvException.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

HvPage::HvPage(QWidget* parent, const char* objectName, const QString& title)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), StatusBar(new HvStatusBar(this)) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
}

HvPage::~HvPage() = default;

void HvPage::setVisible(bool visible) {
    // Controls are all built by now, whether by the form or by the page's own code.
    if (visible && !prepared_) {
        prepared_ = true;
        HvAccessible::Prepare(this);
    }
    QDialog::setVisible(visible);
}

void HvPage::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return QDialog::keyPressEvent(event);
    // Enter left over by a field, a list or a choice list does nothing; on a button it is a press.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) button->click();
    event->accept();
}

void HvPage::SetBody(std::initializer_list<QLayout*> parts) {
    auto* layout = new QVBoxLayout(this);
    for (QLayout* part : parts)
        layout->addLayout(part);
    layout->addWidget(StatusBar);
    MakeLabelsPlain();
}

void HvPage::UseFormStatusBar(HvStatusBar* formStatusBar) {
    delete StatusBar;
    StatusBar = formStatusBar;
    MakeLabelsPlain();
}

// Once the page's controls exist (its form or body is set), and again when it shows, for
// labels made since.
void HvPage::MakeLabelsPlain() {
    for (QLabel* label : findChildren<QLabel*>())
        if (!label->property(RichTextProperty).toBool()) label->setTextFormat(Qt::PlainText);
}

void HvPage::showEvent(QShowEvent* event) {
    MakeLabelsPlain();
    QDialog::showEvent(event);
}

void HvPage::ShowError(const HvException& e) { StatusBar->SetSimpleText(QString::fromStdString(e.Text())); }

void HvPage::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const HvException& e) {
        ShowError(e);
    } catch (const std::exception& e) {
        StatusBar->SetSimpleText(QString::fromLocal8Bit(e.what()));
    }
}

std::unique_ptr<HvSNMPRequest2Edits> HvPage::NewRequest(const HvSNMPVarDef* defs, std::uint8_t itemType,
                                                        bool synchronous, int keyCount) {
    auto request = std::make_unique<HvSNMPRequest2Edits>(this);
    const bool table = itemType == MVT_FMV || itemType == MVT_UMV;
    request->Request.VarList.Assign(HvSNMPVarList(defs, itemType, keyCount >= 0 ? keyCount : table ? 1 : 0));
    if (synchronous) {
        request->Asynchronous = 0;
        request->Request.Timeout = 10000;
    }
    return request;
}
