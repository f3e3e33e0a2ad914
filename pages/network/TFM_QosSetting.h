// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ Qos Setting: the QoS switch, the HTTP and automatic classifiers and the rule
// table (up to 64 rules of name, priority, protocol and two host ranges), each rule switched
// on or off by its check box in the list.
#include "HvPage.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

struct HvSNMPError;
struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTableEditor;
class HvVisibleList;
class QComboBox;
class TFM_Waiting;
namespace Ui {
class FM_QosSetting;
}

class TFM_QosSetting : public HvPage {
    Q_OBJECT
public:
    explicit TFM_QosSetting(QWidget* parent = nullptr);
    ~TFM_QosSetting() override;

    // Every variable table the page reads or writes; the rules' state variables Save builds
    // are cells of the rule table's state column.
    static std::vector<const HvSNMPVarDef*> VarTables();

    static constexpr int kMaxRules = 64;

private:
    enum class Mode { Add, Edit, Initial, Full };

    void FormCreate();
    void QosSwitchRule();
    void ProtocolRule();
    void FollowMode();
    bool SelectFreeRow();
    int ListedRules() const;
    void EnableSaving();
    bool Add(std::set<int> excluded);
    void OpenProgress();

    void Btn_AddClick();
    void Btn_ClearClick();
    void Btn_DelClick();
    void Btn_ApplyClick();
    void LV_QosRulesUserClick();
    void RulesWritten(const HvSNMPError& outcome);
    void RulesRead(const HvSNMPError& outcome);

    std::unique_ptr<Ui::FM_QosSetting> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> qos_, classifiers_, delete_, rules_, states_;
    std::unique_ptr<HvVisibleList> list_;
    std::vector<std::unique_ptr<QComboBox>> stateBoxes_;  // hidden, one per listed rule, made by Save
    std::unique_ptr<TFM_Waiting> progress_;
    HvTableEditor* editor_ = nullptr;
    Mode mode_ = Mode::Initial;
    QString afterRead_;  // the outcome of a delete, shown once the table is read back
};
