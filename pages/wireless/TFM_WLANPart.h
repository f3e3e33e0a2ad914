// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ WLAN Partition: whether Ethernet traffic reaches the wireless side, link
// integrity, and whether stations of the primary SSID and the first three additional SSIDs
// may talk to each other.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvRadioGroup;
class HvSNMPRequest2Edits;
class HvSteps;
class QComboBox;
namespace Ui {
class FM_WLANPart;
}

class TFM_WLANPart : public HvPage {
    Q_OBJECT
public:
    explicit TFM_WLANPart(QWidget* parent = nullptr);
    ~TFM_WLANPart() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void EnableControls();
    void Chkbox_MulssidStatusClick();
    void CB_WLANAccessChange();
    void Btn_ApplyClick();
    // The four shown radio groups and the hidden boxes they mirror.
    std::vector<std::pair<HvRadioGroup*, QComboBox*>> Mirrors() const;

    std::unique_ptr<Ui::FM_WLANPart> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> band_;
    std::unique_ptr<HvSNMPRequest2Edits> mode_;
    std::unique_ptr<HvSNMPRequest2Edits> mssid_;
    std::unique_ptr<HvSNMPRequest2Edits> partition_;
    HvSteps* steps_;
};
