// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status \ Stats \ WLAN: the wireless interface's eleven traffic counters, their clear command
// and a live chart of the traffic. A refresh holds both buttons for a pause after the read.
#include "HvStatsPage.h"

#include <QTimer>

#include <memory>
#include <vector>

namespace Ui {
class FM_StatWLAN;
}

class TFM_StatWLAN : public HvStatsPage {
    Q_OBJECT
public:
    explicit TFM_StatWLAN(QWidget* parent = nullptr);
    ~TFM_StatWLAN() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

    // The pause after a refresh's read (tests shorten it).
    static inline int PauseMs = 5000;

private:
    void FormCreate();
    void Btn_RefreshClick();
    void Btn_ClearClick();

    std::unique_ptr<Ui::FM_StatWLAN> ui_;
    QTimer pause_;
    bool refreshOk_ = false;
};
