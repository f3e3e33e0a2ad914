// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status \ Log \ Log Settings: which events the device logs, the remote syslog server, and
// e-mail notification. Choosing another mail provider shows that provider's preset values,
// which the device loads for a moment and then returns to its saved provider; the choice is
// written only by Save. The mail password is written only when the user changed it.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
namespace Ui {
class LogSetForm;
}

class TLogSetForm : public HvPage {
    Q_OBJECT
public:
    explicit TLogSetForm(QWidget* parent = nullptr);
    ~TLogSetForm() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void ReadAll();
    void CheckBox_EMNotifcaClick();
    void CB_OutServerChange();
    // Enables the check boxes for the provider shown and writes the saved provider again.
    void SwitchBack();
    void Bt_ApplyClick();
    void Bt_CancelClick();
    // The e-mail check of a sender or recipient field: a warning, the field emptied and focused.
    bool CheckMail(class QLineEdit* edit, const QString& message);
    void EmptyIfShows(class QLineEdit* edit, const char* text);
    // Ed_Conpass follows Ed_Password after a read; the password counts as untouched again.
    void PasswordFilled();

    std::unique_ptr<Ui::LogSetForm> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> log_;
    std::unique_ptr<HvSNMPRequest2Edits> account_;
    std::unique_ptr<HvSNMPRequest2Edits> schedule_;
    std::unique_ptr<HvSNMPRequest2Edits> notification_;
    std::unique_ptr<HvSNMPRequest2Edits> providerSwitch_;
    int SavedServerIndex = 0;
    bool passwordEdited_ = false;
};
