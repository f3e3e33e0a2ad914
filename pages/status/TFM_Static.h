// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status \ Stats \ Ethernet: the wired port's six traffic counters, their clear command and a
// live chart of the traffic.
#include "HvStatsPage.h"

#include <memory>
#include <vector>

namespace Ui {
class FM_Static;
}

class TFM_Static : public HvStatsPage {
    Q_OBJECT
public:
    explicit TFM_Static(QWidget* parent = nullptr);
    ~TFM_Static() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void Btn_RefreshClick();
    void Btn_ClearClick();

    std::unique_ptr<Ui::FM_Static> ui_;
};
