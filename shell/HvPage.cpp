#include "HvPage.h"

#include "HvException.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"

#include <QVBoxLayout>

#include <exception>

HvPage::HvPage(QWidget* parent, const char* objectName, const QString& title)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), StatusBar(new HvStatusBar(this)) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
}

HvPage::~HvPage() = default;

void HvPage::SetBody(std::initializer_list<QLayout*> parts) {
    auto* layout = new QVBoxLayout(this);
    for (QLayout* part : parts)
        layout->addLayout(part);
    layout->addWidget(StatusBar);
}

void HvPage::UseFormStatusBar(HvStatusBar* formStatusBar) {
    delete StatusBar;
    StatusBar = formStatusBar;
}

void HvPage::ShowError(const HvException& e) { StatusBar->SetSimpleText(QString::fromStdString(e.Text())); }

void HvPage::NewStatusRound() { StatusBar->NewRound(); }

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
