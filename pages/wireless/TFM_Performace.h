// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ Performance: the radio's advanced settings for the band the device runs. What
// the page offers follows the band, the operating mode and the wireless security in use.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvSteps;
class QComboBox;
namespace Ui {
class FM_Performace;
}

class TFM_Performace : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Performace(QWidget* parent = nullptr);
    ~TFM_Performace() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void Bt_Refresh_aClick();
    void Bt_Apply_aClick();
    // Reads everything, applies the rules and shows `done` once every read succeeded.
    void Refresh(const QString& done);
    void BuildWifiMode();
    void ApplyRules();
    void SaveRadioOff();
    bool SaveChecks(bool client);
    void ModeBoxChange(QComboBox* box);
    void FillMulticast(const QString& list, const QString& current, bool restricted);
    void EnablingRules();
    void NOnlyRule();
    void CB_GroupingChange();
    void CB_IGMPSnoopingChange();
    void CB_RateBandChange();
    // The old-cipher conditions: WEP, TKIP (any, or only with WPA) and 802.1x.
    bool OldCipher(bool anyTkip, bool dot1x) const;
    QComboBox* ModeBox() const;

    std::unique_ptr<Ui::FM_Performace> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> country_, security_, cipher_, main_, mode_, width_, band_, wifiMode_,
        multicast_;
    HvSteps* steps_;
    bool fiveGHz_ = false;  // the band read at opening
};
