#include "TFM_Information.h"

#include "HvDialogs.h"
#include "HvException.h"
#include "HvInputChecks.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

const HvSNMPVarDef kSystemVars[] = {
    {"1.3.6.1.2.1.1.1", "systemDescr", displaystr, readonly},
    {"1.3.6.1.2.1.1.2", "systemObjectID", objectid, readonly},
    {"1.3.6.1.2.1.1.3", "systemUpTime", timeticks, readonly},
    {"1.3.6.1.2.1.1.4", "systemContact", displaystr, readwrite},
    {"1.3.6.1.2.1.1.5", "systemName", displaystr, readwrite},
    {"1.3.6.1.2.1.1.6", "systemLocation", displaystr, readwrite},
    {},
};

QLineEdit* Edit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setMinimumWidth(320);
    return e;
}
}  // namespace

TFM_Information::TFM_Information(QWidget* parent)
    : HvPage(parent, "FM_Information", QStringLiteral("Home \\ Information")),
      Ed_SD(Named(Edit(this), "Ed_SD")),
      Ed_SO(Named(Edit(this), "Ed_SO")),
      Ed_SU(Named(Edit(this), "Ed_SU")),
      Ed_SC(Named(Edit(this), "Ed_SC")),
      Ed_SN(Named(Edit(this), "Ed_SN")),
      Ed_SL(Named(Edit(this), "Ed_SL")),
      Btn_Re(Named(new QPushButton(QStringLiteral("Refresh"), this), "Btn_Re")),
      Btn_Sa(Named(new QPushButton(QStringLiteral("Save"), this), "Btn_Sa")) {
    for (QLineEdit* e : {Ed_SD, Ed_SO, Ed_SU}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("System Description:"), Ed_SD);
    form->addRow(QStringLiteral("System Object ID:"), Ed_SO);
    form->addRow(QStringLiteral("System Uptime:"), Ed_SU);
    form->addRow(QStringLiteral("System Contact:"), Ed_SC);
    form->addRow(QStringLiteral("System Name:"), Ed_SN);
    form->addRow(QStringLiteral("System Location:"), Ed_SL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Re);
    buttons->addWidget(Btn_Sa);
    SetBody({form, buttons});

    connect(Btn_Re, &QPushButton::clicked, this, &TFM_Information::Btn_ReClick);
    connect(Btn_Sa, &QPushButton::clicked, this, &TFM_Information::Btn_SaClick);
    FormCreate();
}

TFM_Information::~TFM_Information() = default;

void TFM_Information::FormCreate() {
    try {
        request_ = NewRequest(kSystemVars, SVT_SV, false);
        request_->Request.Timeout = 3000;
        QLineEdit* const edits[] = {Ed_SD, Ed_SO, Ed_SU, Ed_SC, Ed_SN, Ed_SL};
        for (int i = 0; i < 6; ++i)
            request_->BindFormat(i, QStringLiteral("%s"), edits[i]);
        request_->SetStatusControl(StatusBar);
        // The results arrive later; the page's own texts follow the request's status line.
        request_->OnGetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
            if (e.Code == 0 && reportGetOk_) StatusBar->SetSimpleText(QStringLiteral("Get OK!"));
        };
        request_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
            if (e.Code == 0) StatusBar->SetSimpleText(QStringLiteral("Save OK!"));
        };
        request_->Get();
    } catch (const HvException& e) {
        ShowError(e);
    }
    Ed_SC->setMaxLength(255);
    Ed_SN->setMaxLength(32);
    Ed_SL->setMaxLength(32);
}

void TFM_Information::Btn_ReClick() {
    if (!request_) return;
    reportGetOk_ = true;
    try {
        request_->Get();
    } catch (const HvException& e) {
        ShowError(e);
    }
}

bool TFM_Information::Refuse(const QString& title, const QString& text, QLineEdit* focus) {
    HvDialogs::Message(this, title, text);
    if (focus) focus->setFocus();
    return false;
}

void TFM_Information::Btn_SaClick() {
    const QString warning = QStringLiteral("Warning");
    const QString error = QStringLiteral("Error");
    const QString name = Ed_SN->text();
    const QString location = Ed_SL->text();
    const QString contact = Ed_SC->text();
    const bool valid =
        (!name.isEmpty() || Refuse(warning, QStringLiteral("The System Name field can not be blank!"), Ed_SN)) &&
        (contact.size() <= 255 ||
         Refuse(error, QStringLiteral("The Max Lengh of the SystemContact is 255."), nullptr)) &&
        (name.size() <= 32 || Refuse(error, QStringLiteral("The Max Lengh of the SystemName is 32."), nullptr)) &&
        (location.size() <= 32 ||
         Refuse(error, QStringLiteral("The Max Lengh of the SystemLocation is 32."), nullptr)) &&
        (!name.startsWith(u' ') ||
         Refuse(warning, QStringLiteral("The first character of System Name can not be blank!"), Ed_SN)) &&
        (!location.startsWith(u' ') ||
         Refuse(warning, QStringLiteral("The first character of Location can not be blank!"), Ed_SL)) &&
        (HvInputChecks::IsAsciiText(location) ||
         Refuse(warning, QStringLiteral("Please input valid Location!"), Ed_SL)) &&
        (HvInputChecks::IsAsciiText(name) ||
         Refuse(warning, QStringLiteral("Please input valid System Name!"), Ed_SN)) &&
        (HvInputChecks::IsAsciiText(contact) ||
         Refuse(warning, QStringLiteral("Please input valid System Contact!"), Ed_SC));
    if (!valid || !request_) return;
    try {
        request_->Set(1, 1, {}, nullptr);
    } catch (const HvException& e) {
        ShowError(e);
    }
}
