// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ ARP Spoofing Prevention: the switch and the list of protected gateways (IP and
// MAC pairs, at most eight), each added or deleted on the device at once.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
struct HvSNMPError;
class HvSNMPRequest2Edits;
class HvTableEditor;
class HvVisibleList;
namespace Ui {
class FM_ARPSpoofing;
}

class TFM_ARPSpoofing : public HvPage {
    Q_OBJECT
public:
    explicit TFM_ARPSpoofing(QWidget* parent = nullptr);
    ~TFM_ARPSpoofing() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void CB_APPstatusChange();
    void LV_ListViewUserClick();
    void Btn_ClearClick();
    void Btn_AddClick();
    void Btn_DelClick();
    void Btn_DelallClick();
    void Btn_SaveClick();
    void CommandDone(const HvSNMPError& e);
    void ListDone();
    bool Enabled() const;

    std::unique_ptr<Ui::FM_ARPSpoofing> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> mode_;
    std::unique_ptr<HvSNMPRequest2Edits> status_;
    std::unique_ptr<HvSNMPRequest2Edits> entry_;
    std::unique_ptr<HvSNMPRequest2Edits> list_;
    std::unique_ptr<HvVisibleList> visible_;
    HvTableEditor* editor_ = nullptr;
};
