// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Home \ LAN: how the access point gets its LAN address, static or from a DHCP server. The
// module keeps talking to the address it was started with; a new address is taken into use
// by the device only when the settings are activated.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvSteps;
namespace Ui {
class FM_LanCfg;
}

class TFM_LanCfg : public HvPage {
    Q_OBJECT
public:
    explicit TFM_LanCfg(QWidget* parent = nullptr);
    ~TFM_LanCfg() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void FieldRule();
    void CB_IPFromChange();
    void BT_LanCfgOkClick();
    void BT_LanCfgCancelClick();
    bool CheckStatic();
    void ShowActivateNote();
    void EmptyNoGateway();

    std::unique_ptr<Ui::FM_LanCfg> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> source_;
    std::unique_ptr<HvSNMPRequest2Edits> address_;
    HvSteps* steps_;
    // The source as the device last confirmed it (0 static, 1 DHCP, -1 unknown): a Save
    // writes the source only when the choice differs from it.
    int LoadedIpSource = -1;
};
