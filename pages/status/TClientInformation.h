// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status \ Client Information: the stations associated with the access point. The device
// collects its station table on demand, so every refresh first writes the "get" trigger and
// walks the table once the device has answered.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTriggeredList;
class HvVisibleList;
namespace Ui {
class ClientInformation;
}

class TClientInformation : public HvPage {
    Q_OBJECT
public:
    explicit TClientInformation(QWidget* parent = nullptr);
    ~TClientInformation() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void Bt_RfrshClick();
    void Bt_CloseClick();
    // Empties the visible list and writes the trigger; refusing to close while it runs only
    // when the user asked for the refresh.
    void StartDetect(bool refuseClose);
    void ShowCount();

    std::unique_ptr<Ui::ClientInformation> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> trigger_;
    std::unique_ptr<HvSNMPRequest2Edits> band_;
    std::unique_ptr<HvSNMPRequest2Edits> stations_;
    std::unique_ptr<HvVisibleList> list_;
    HvTriggeredList* detect_ = nullptr;
};
