// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ AP Array: whether the access point belongs to an AP array, the array's name,
// password and this device's role, which groups of settings the array shares, the arrays
// in reach and the members of its own.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTriggeredList;
class HvVisibleList;
class New_req2Edit;
namespace Ui {
class FM_APArray;
}

class TFM_APArray : public HvPage {
    Q_OBJECT
public:
    explicit TFM_APArray(QWidget* parent = nullptr);
    ~TFM_APArray() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void Chk_APArrayClick();
    void Bt_ScanClick();
    void Btn_ClearallClick();
    void Bt_ArraySaveClick();
    void ReadSettings();
    void ReadMembers();
    void ShowConnection();

    std::unique_ptr<Ui::FM_APArray> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> mode_;
    std::unique_ptr<HvSNMPRequest2Edits> settings_;
    std::unique_ptr<HvSNMPRequest2Edits> scanTrigger_;
    std::unique_ptr<HvSNMPRequest2Edits> scanList_;
    std::unique_ptr<New_req2Edit> members_;
    std::unique_ptr<HvSNMPRequest2Edits> synced_;
    std::unique_ptr<HvVisibleList> arrays_;
    HvTriggeredList* scan_ = nullptr;
    // Whether the array was on when its settings were last read: only then may it scan.
    bool ArrayWasEnabled = false;
};
