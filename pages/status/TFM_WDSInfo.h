// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status \ WDS Information: the access points linked over the wireless distribution system,
// under the current channel and frequency. Like the client list, the device builds the peer
// table on demand: each refresh writes the "get" trigger, then walks the table.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTriggeredList;
class HvVisibleList;
namespace Ui {
class FM_WDSInfo;
}

class TFM_WDSInfo : public HvPage {
    Q_OBJECT
public:
    explicit TFM_WDSInfo(QWidget* parent = nullptr);
    ~TFM_WDSInfo() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void Btn_RefreshClick();
    void Btn_CloseClick();

    std::unique_ptr<Ui::FM_WDSInfo> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> channel_;
    std::unique_ptr<HvSNMPRequest2Edits> trigger_;
    std::unique_ptr<HvSNMPRequest2Edits> peers_;
    std::unique_ptr<HvVisibleList> list_;
    HvTriggeredList* refresh_ = nullptr;
};
