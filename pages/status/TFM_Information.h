// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Home \ Information: the agent's MIB-II system group; contact, name and location are
// editable and written back together.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
namespace Ui {
class FM_Information;
}

class TFM_Information : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Information(QWidget* parent = nullptr);
    ~TFM_Information() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    void FormCreate();
    void Btn_ReClick();
    void Btn_SaClick();

    std::unique_ptr<Ui::FM_Information> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> request_;
};
