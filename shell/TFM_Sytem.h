// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tools \ System Settings: restart the device, restore its factory settings, clear its
// language pack. Each command writes only its own variable.
#include "HvPage.h"

#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class QComboBox;
namespace Ui {
class FM_Sytem;
}

class TFM_Sytem : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Sytem(QWidget* parent = nullptr);
    ~TFM_Sytem() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

    void Button1Click();
    void Button2Click();
    void Bt_LanguageClearClick();

private:
    // Selects the command, leaves only that item writable and asks; false when cancelled.
    bool Prepare(int item, QComboBox* combo, const char* choice, const QString& question);

    std::unique_ptr<Ui::FM_Sytem> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> request_;
};
