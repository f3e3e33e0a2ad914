// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Advanced \ Schedule: the wireless schedule's switch and its rules, each keeping one SSID on
// for some days and hours; rules are added and deleted on the device one write at a time,
// and a week grid beside the list shows when each SSID is on.
#include "HvPage.h"
#include "ScheduleWeekGrid.h"

#include <QString>

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct HvSNMPVarDef;
struct HvSNMPError;
class HvSNMPRequest2Edits;
class HvTableEditor;
class HvVisibleList;
class QTreeWidgetItem;
namespace Ui {
class FM_Scheduling;
}

class HvTableRow;

class TFM_Scheduling : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Scheduling(QWidget* parent = nullptr);
    ~TFM_Scheduling() override;

    static std::vector<const HvSNMPVarDef*> VarTables();

private:
    // One write of the rule command: the items it carries and their values, in item order.
    struct RuleWrite {
        std::string columns;
        std::vector<std::string> values;
    };

    void FormCreate();
    void SetButtonState(int mode);
    void CBox_ScheduleStatusChange();
    void Cbox_SchIndexChange();
    void RB_WeekClick();
    void RB_DayClick();
    void CheckBox_AllDayClick();
    void User_ListViewClick();
    void Btn_ClearClick();
    void Btn_AddClick();
    void Btn_DelClick();
    void Btn_ApplyClick();
    void RulesRead(const HvSNMPError& e);
    void RuleWritten(const HvSNMPError& e);
    bool StartWrites(std::deque<RuleWrite> writes);
    // True, with a note in the status line, while the writes of an add or delete are out.
    bool RefusedWhileWriting();
    bool ConfirmNoOverlap(int ssid, const QTreeWidgetItem* replaced, const ScheduleWeek::Coverage& rule);
    void ShowWeek();
    // The SSID's name as the device has it now (a rule keeps the name it was written with).
    QString SsidName(const HvTableRow& rule) const;
    bool Scheduling() const;
    QString DayMask() const;

    std::unique_ptr<Ui::FM_Scheduling> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> mode_;
    std::unique_ptr<HvSNMPRequest2Edits> ssids_;
    std::unique_ptr<HvSNMPRequest2Edits> switch_;
    std::unique_ptr<HvSNMPRequest2Edits> rule_;
    std::unique_ptr<HvSNMPRequest2Edits> rules_;
    std::unique_ptr<HvSNMPRequest2Edits> flags_;
    std::unique_ptr<HvVisibleList> visible_;
    HvTableEditor* editor_ = nullptr;

    // 0: the form describes a new rule; 1: a listed rule is selected; 2: not yet decided.
    int EditMode = 2;
    int RuleCount = 0;
    int SelectedSsidIndex = 0;
    // The rule a Delete or a replacing Add removes: its name as listed.
    QString deleteName_;
    // Writes still to send for the user's last Add; the table is read after the last one.
    std::deque<RuleWrite> writes_;
    // Some write of the last Add succeeded; one failed after it: the read that follows keeps
    // saying so.
    bool wrote_ = false;
    bool failed_ = false;
};
