// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tools \ Administration: login, console, system name and the limits on who may manage the
// device (VLAN ID, up to four IP ranges). The device's password stays in memory only, to
// check the old password; it is written only when the user typed a new one.
#include "HvPage.h"

#include <memory>
#include <string>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTableEditor;
class HvVisibleList;
class TFM_Waiting;
namespace Ui {
class FM_Admin2;
}

class TFM_Admin2 : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Admin2(QWidget* parent = nullptr);
    ~TFM_Admin2() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

    void done(int result) override;

private:
    void FormCreate();
    void CheckBox_VIDClick();
    void CkBx_ManagerStateClick();
    void CheckBox_ConsoleClick();
    void RB_Click();
    void Btn_AddClick();
    void Btn_DelClick();
    void OKClick();
    void TakePasswordFromRead();
    void ClearRangeEdits();
    void WipeSecrets();

    std::unique_ptr<Ui::FM_Admin2> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> limit_;
    std::unique_ptr<HvSNMPRequest2Edits> vlan_;
    std::unique_ptr<HvSNMPRequest2Edits> nap_;
    std::unique_ptr<HvSNMPRequest2Edits> console_;
    std::unique_ptr<HvSNMPRequest2Edits> timeout_;
    std::unique_ptr<HvSNMPRequest2Edits> system_;
    std::unique_ptr<HvSNMPRequest2Edits> login_;
    std::unique_ptr<HvSNMPRequest2Edits> range_;
    std::unique_ptr<HvSNMPRequest2Edits> delete_;
    std::unique_ptr<HvSNMPRequest2Edits> apArray_;
    std::unique_ptr<HvSNMPRequest2Edits> webRedirection_;
    std::unique_ptr<HvSNMPRequest2Edits> apMode_;
    HvVisibleList* rangeList_ = nullptr;
    HvTableEditor* adder_ = nullptr;
    HvTableEditor* deleter_ = nullptr;
    QString afterRefresh_;  // "Set OK!" / "Delete OK!" once the lists show the change
    std::unique_ptr<TFM_Waiting> progress_;
    std::string devicePassword_;
    bool passwordKnown_ = false;
    QString deviceUserName_;
};
