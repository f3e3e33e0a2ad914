// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ Schedule against the simulated device: the rule list and the week grid, the
// checks before a rule is written, the writes of an add, a replace and a delete, and Save.
#include "ScheduleWeekGrid.h"
#include "SecurityPageTest.h"
#include "TFM_Scheduling.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace tarvo::test;

namespace {

const std::string kRule = kPrivatePrefix + "3.10.1.2.";
const std::string kList = kPrivatePrefix + "3.10.2.1.1.";
enum Day { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

class SchedulingTest : public SecurityPageTest {
protected:
    void OpenPage(bool enable = true) {
        page = Open<TFM_Scheduling>();
        list = Find<QTreeWidget>(page, "User_ListView");
        grid = Find<ScheduleWeekGrid>(page, "WeekGrid");
        if (enable) Choose(Find<QComboBox>(page, "CBox_ScheduleStatus"), "Enable");
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(page, name); }
    void Click(const char* button) {
        Find<QPushButton>(page, button)->click();
        ASSERT_TRUE(BindingsSettle());
    }
    // Fills the form as a user would: SSID index, name, days ("week" or day names), and a
    // time frame ("all day" or four texts).
    void Fill(int ssid, const QString& name, const QStringList& days, const QStringList& times, bool over = false) {
        Choose(Find<QComboBox>(page, "Cbox_SchIndex"), Find<QComboBox>(page, "Cbox_SchIndex")->itemText(ssid));
        Edit("Ed_ScheduleName")->setText(name);
        if (days == QStringList{"week"}) {
            Find<QRadioButton>(page, "RB_Week")->click();
        } else {
            Find<QRadioButton>(page, "RB_Day")->click();
            for (const QString& d : days)
                Find<QCheckBox>(page, ("CheckBox_" + d).toLatin1().constData())->setChecked(true);
        }
        auto* allDay = Find<QCheckBox>(page, "CheckBox_AllDay");
        if (allDay->isChecked() != (times == QStringList{"all day"})) allDay->click();
        if (times != QStringList{"all day"}) {
            const char* edits[] = {"Ed_StartHour", "Ed_StartMinute", "Ed_EndHour", "Ed_EndMinute"};
            for (int i = 0; i < 4; ++i)
                Edit(edits[i])->setText(times.value(i));
        }
        Find<QCheckBox>(page, "chk_Over")->setChecked(over);
    }
    void Select(const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->clearSelection();
        found[0]->setSelected(true);
    }
    // The rule command's PDUs: a delete, and an add with or without times.
    static std::vector<std::string> Del(const std::string& name, int ssid, int over = 0) {
        return {"pdu 4", kRule + "1.0|4|" + name, kRule + "8.0|2|" + std::to_string(ssid), kRule + "7.0|2|0",
                kRule + "10.0|2|" + std::to_string(over)};
    }
    static std::vector<std::string> Add(const std::string& name, int days, const char* start, const char* end, int ssid,
                                        int over = 0) {
        std::vector<std::string> pdu = {start ? "pdu 9" : "pdu 7", kRule + "1.0|4|" + name,
                                        kRule + "2.0|2|" + std::to_string(days),
                                        kRule + "3.0|2|" + (start ? "0" : "1")};
        if (start) pdu.insert(pdu.end(), {kRule + "4.0|4|" + start, kRule + "5.0|4|" + end});
        pdu.insert(pdu.end(), {kRule + "8.0|2|" + std::to_string(ssid), kRule + "9.0|2|1", kRule + "7.0|2|1",
                               kRule + "10.0|2|" + std::to_string(over)});
        return pdu;
    }
    static std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    bool FormIsClear() {
        return Edit("Ed_ScheduleName")->text().isEmpty() && Edit("Ed_StartHour")->text().isEmpty() &&
               list->selectedItems().isEmpty() && !Find<QPushButton>(page, "Btn_Del")->isEnabled();
    }

    TFM_Scheduling* page = nullptr;
    QTreeWidget* list = nullptr;
    ScheduleWeekGrid* grid = nullptr;
};

TEST_F(SchedulingTest, OpensWithTheRulesAndTheirWeek) {
    OpenPage(false);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"night-off|Primary SSID|tarvo|Mon,Tue,Wed,Thu,Fri|22:00-06:00+|off",
                                                    "weekend|SSID1|guest|Sun,Sat|All Day(s)|off"}));
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(Edit("Ed_SchSsid")->text(), "tarvo");
    EXPECT_FALSE(Edit("Ed_SchSsid")->isEnabled());
    // The switch is off: the rule controls are locked, Save is not.
    for (const char* off : {"Btn_Add", "Btn_Clear", "Btn_Del", "User_ListView", "Ed_ScheduleName", "CheckBox_Mon"})
        EXPECT_FALSE(Find<QWidget>(page, off)->isEnabled()) << off;
    EXPECT_TRUE(Find<QPushButton>(page, "Btn_Apply")->isEnabled());

    ASSERT_EQ(grid->Lanes().size(), 2u);
    EXPECT_FALSE(grid->Active());
    EXPECT_EQ(grid->Lanes()[0].label, "Primary SSID (tarvo)");
    const struct {
        int lane, day, hour;
        bool on;
    } hours[] = {{0, Mon, 23, true},  {0, Tue, 5, true},  {0, Mon, 5, false}, {0, Sat, 3, true},  {0, Sun, 3, false},
                 {0, Mon, 12, false}, {1, Sun, 12, true}, {1, Sat, 0, true},  {1, Fri, 23, false}};
    for (const auto& h : hours)
        EXPECT_EQ(grid->IsOn(h.lane, h.day, h.hour), h.on) << h.lane << " " << h.day << " " << h.hour;

    EXPECT_EQ(grid->accessibleDescription(), "The schedule is disabled: " + grid->Lanes()[0].label + ", " +
                                                 grid->Lanes()[1].label + " on all the time.");

    Choose(Find<QComboBox>(page, "CBox_ScheduleStatus"), "Enable");
    EXPECT_TRUE(grid->Active());
    // What the grid shows, as a screen reader says it: the overnight rule split at midnight.
    const QString week = grid->accessibleDescription();
    EXPECT_TRUE(week.contains("Primary SSID (tarvo) on Mon 22:00-24:00; Tue 00:00-06:00, 22:00-24:00;"))
        << week.toStdString();
    EXPECT_TRUE(week.contains(grid->Lanes()[1].label + " on Sun all day; Sat all day")) << week.toStdString();
    // A rule switched off in the list leaves the grid at once.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(grid->Lanes().size(), 1u);
}

TEST_F(SchedulingTest, AddChecksRunInOrderWithTheirMessages) {
    OpenPage();
    ClearSetLog();
    const QString cafe = QString::fromLatin1("caf\xE9");
    const struct {
        int ssid;
        QString name;
        QStringList days, times;
        bool over;
        const char *title, *text;
    } refused[] = {
        {0, "a", {"week"}, {"all day"}, false, "Warning", "The SSID has been exist already."},
        {2, "", {"week"}, {"all day"}, false, "Warning", "The Name field can not be blank."},
        {2, " a", {"week"}, {"all day"}, false, "Error", "The first character can't be blank."},
        {2,
         cafe,
         {"week"},
         {"all day"},
         false,
         "Warning",
         "There are some invalid characters in the Name field.Please check it."},
        {2, "a", {}, {"all day"}, false, "Warning", "Please Select Day(s)"},
        {2, "a", {"Mon"}, {"8", "", "17", "30"}, false, "Warning", "Invalid Time Range!"},
        {2, "a", {"Mon"}, {"24", "00", "17", "30"}, false, "Warning", "Invalid Hour!"},
        {2, "a", {"Mon"}, {"8", "6a", "17", "30"}, false, "Warning", "Invalid Minute!"},
        {2, "a", {"Mon"}, {"8", "00", "17", "60"}, false, "Warning", "Invalid Minute!"},
        {2,
         "a",
         {"Mon"},
         {"22", "00", "06", "00"},
         false,
         "Warning",
         "End time must be larger than Start time if you don't choose over night!"},
        {2,
         "a",
         {"Mon"},
         {"10", "00", "10", "00"},
         false,
         "Warning",
         "End time must be larger than Start time if you don't choose over night!"},
        {2,
         "a",
         {"Mon"},
         {"10", "00", "10", "00"},
         true,
         "Warning",
         "Start time must be larger than end time if you choose over night!"},
        {2,
         "a",
         {"Mon"},
         {"08", "00", "17", "00"},
         true,
         "Warning",
         "Start time must be larger than end time if you choose over night!"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        Fill(c.ssid, c.name, c.days, c.times, c.over);
        dialogs.Clear();
        Find<QPushButton>(page, "Btn_Add")->click();
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        Find<QPushButton>(page, "Btn_Clear")->click();
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

// A rule keeps the SSID name it was written with; the list and the week's legend show the
// SSID's name as the device has it now, when the page opens and after the list is read again.
TEST_F(SchedulingTest, SsidsRenamedOnTheDeviceShowTheirNewName) {
    ASSERT_EQ(sim.Control("set " + kPrivate + "3.3.3.1.3.1.1|4|tarvo-2"), "ok");
    OpenPage();
    EXPECT_EQ(Rows(list),
              (std::vector<std::string>{"night-off|Primary SSID|tarvo-2|Mon,Tue,Wed,Thu,Fri|22:00-06:00+|off",
                                        "weekend|SSID1|guest|Sun,Sat|All Day(s)|off"}));
    ASSERT_EQ(grid->Lanes().size(), 2u);
    EXPECT_EQ(grid->Lanes()[0].label, "Primary SSID (tarvo-2)");

    ASSERT_EQ(sim.Control("set " + kPrivate + "3.3.3.1.3.1.2|4|guest-2"), "ok");
    Click("Btn_Apply");
    EXPECT_EQ(Rows(list).back().substr(0, 30), "weekend|SSID1|guest-2|Sun,Sat|");
    ASSERT_EQ(grid->Lanes().size(), 2u);
    EXPECT_EQ(grid->Lanes()[1].label, "SSID1 (guest-2)");
}

TEST_F(SchedulingTest, AddWritesTheRuleThenReadsTheListBack) {
    OpenPage();
    ClearSetLog();
    // All week, all day: days 0, all day 1, no times, no delete first.
    Fill(2, "voice-day", {"week"}, {"all day"});
    Click("Btn_Add");
    EXPECT_EQ(sim.SetLogLines(), Add("voice-day", 0, nullptr, nullptr, 2));
    EXPECT_TRUE(FormIsClear());
    EXPECT_EQ(Rows(list).back(), "voice-day|SSID2|voice|All Week|All Day(s)|off");
    EXPECT_EQ(Status(page), "Get OK!");

    // Mon, Wed and Fri from 8:5 to 17:30: any rule of that name on that SSID is deleted first
    // (a delete, whatever the last write was), then the rule is added with padded times.
    ClearSetLog();
    Fill(3, "iot-work", {"Mon", "Wed", "Fri"}, {"8", "5", "17", "30"});
    Click("Btn_Add");
    EXPECT_EQ(sim.SetLogLines(), Join({Del("iot-work", 3), Add("iot-work", 42, "08:05", "17:30", 3)}));
    EXPECT_EQ(Rows(list).back(), "iot-work|SSID3|iot|Mon,Wed,Fri|08:05-17:30|off");
    ASSERT_EQ(grid->Lanes().size(), 4u);
    EXPECT_TRUE(grid->IsOn(3, Wed, 8));
    EXPECT_FALSE(grid->IsOn(3, Tue, 8));
    EXPECT_FALSE(grid->IsOn(3, Wed, 7));
}

TEST_F(SchedulingTest, SelectingARuleFillsTheFormAndReplacingDeletesTheOldRule) {
    ASSERT_EQ(sim.Control("set " + kList + "4.2|4|9:00-17:30"), "ok");
    OpenPage();
    Select("weekend");
    EXPECT_EQ(Edit("Ed_ScheduleName")->text(), "weekend");
    EXPECT_EQ(Find<QComboBox>(page, "Cbox_SchIndex")->currentText(), "SSID1");
    EXPECT_EQ(Edit("Ed_SchSsid")->text(), "guest");
    EXPECT_TRUE(Find<QCheckBox>(page, "CheckBox_Sun")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(page, "CheckBox_Mon")->isChecked());
    EXPECT_EQ(QStringList({Edit("Ed_StartHour")->text(), Edit("Ed_StartMinute")->text(), Edit("Ed_EndHour")->text(),
                           Edit("Ed_EndMinute")->text()}),
              QStringList({"9", "00", "17", "30"}));
    EXPECT_TRUE(Find<QPushButton>(page, "Btn_Del")->isEnabled());

    Select("night-off");
    EXPECT_TRUE(Find<QCheckBox>(page, "chk_Over")->isChecked());
    EXPECT_EQ(Edit("Ed_StartHour")->text(), "22");
    // Renamed and moved to SSID 2: the rule as listed goes first, then the new one is written.
    ClearSetLog();
    Fill(2, "nights", {"Mon", "Tue", "Wed", "Thu", "Fri"}, {"22", "00", "06", "00"}, true);
    Click("Btn_Add");
    EXPECT_EQ(sim.SetLogLines(),
              Join({Del("night-off", 0, 1), Del("nights", 2, 1), Add("nights", 62, "22:00", "06:00", 2, 1)}));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"weekend|SSID1|guest|Sun,Sat|9:00-17:30|off",
                                                    "nights|SSID2|voice|Mon,Tue,Wed,Thu,Fri|22:00-06:00+|off"}));
}

TEST_F(SchedulingTest, AnOverlapWithARuleOfTheSameSsidIsConfirmedFirst) {
    OpenPage();
    // Weekend moved onto the primary SSID, whose night rule runs from Friday into Saturday.
    Select("weekend");
    Fill(0, "weekend", {"Sun", "Sat"}, {"all day"});
    ClearSetLog();
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("Btn_Add");
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
    EXPECT_EQ(dialogs.Boxes()[0].buttons, HvDialogs::OkCancel);
    EXPECT_EQ(dialogs.Boxes()[0].text,
              "The times of this rule overlap those of the rule \"night-off\" of the same SSID. Add it all the same?");
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    Click("Btn_Add");  // OK this time
    EXPECT_EQ(sim.SetLogLines(), Join({Del("weekend", 1), Add("weekend", 65, nullptr, nullptr, 0)}));
    EXPECT_EQ(Rows(list).back(), "weekend|Primary SSID|tarvo|Sun,Sat|All Day(s)|off");

    // Sunday only touches nothing of the night rule: no question.
    Select("weekend");
    Fill(0, "weekend", {"Sun"}, {"all day"});
    dialogs.Clear();
    Click("Btn_Add");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

TEST_F(SchedulingTest, DeleteRemovesTheSelectedRuleAfterAsking) {
    OpenPage();
    Select("weekend");
    ClearSetLog();
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("Btn_Del");
    EXPECT_EQ(dialogs.Texts(), QStringList{"Are you sure that you want to delete this entry?"});
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
    EXPECT_TRUE(FormIsClear());

    // The rule as listed is deleted, whatever its name and SSID were changed to in the form.
    Select("weekend");
    Edit("Ed_ScheduleName")->setText("something else");
    Find<QComboBox>(page, "Cbox_SchIndex")->setCurrentIndex(3);
    Click("Btn_Del");
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 7", kRule + "1.0|4|weekend", kRule + "2.0|2|65", kRule + "3.0|2|1",
                                        kRule + "8.0|2|1", kRule + "9.0|2|1", kRule + "7.0|2|0", kRule + "10.0|2|0"}));
    EXPECT_EQ(Rows(list).size(), 1u);
    EXPECT_EQ(grid->Lanes().size(), 1u);
    EXPECT_TRUE(FormIsClear());
}

TEST_F(SchedulingTest, SaveWritesTheSwitchAndEachListedRulesFlag) {
    OpenPage();
    // Sorted by name the other way round, and the second rule switched off.
    list->header()->sectionClicked(0);
    list->header()->sectionClicked(0);
    ASSERT_EQ(list->topLevelItem(0)->text(0), "weekend");
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    ClearSetLog();
    Click("Btn_Apply");
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kPrivate + "3.10.1.1.1|2|1", "pdu 2",
                                                           kList + "8.1|2|1", kList + "8.2|2|0"}));
    EXPECT_EQ(sim.Control("get " + kList + "8.2").substr(3), kList + "8.2|2|0|rw|0-1");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Status(page), "Get OK!");
    EXPECT_EQ(list->findItems("weekend", Qt::MatchExactly)[0]->checkState(0), Qt::Unchecked);

    // With the switch off only the switch is written.
    Choose(Find<QComboBox>(page, "CBox_ScheduleStatus"), "Disable");
    ClearSetLog();
    Click("Btn_Apply");
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kPrivate + "3.10.1.1.1|2|0"}));
    EXPECT_EQ(Status(page), "Save OK!");
}

TEST_F(SchedulingTest, FailuresAreSaidAndTheListKeepsItsRules) {
    OpenPage();
    ASSERT_EQ(sim.Control("error " + kRule + "7.0 5"), "ok");
    Fill(2, "voice-day", {"week"}, {"all day"});
    Click("Btn_Add");
    EXPECT_EQ(Status(page), "Save Fail!");
    EXPECT_EQ(Rows(list).size(), 2u);

    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    ASSERT_EQ(sim.Control("error " + kList + "2.1 5"), "ok");
    Select("weekend");
    Click("Btn_Del");
    EXPECT_EQ(Status(page), "Get Fail!");
}

// A silent device: the Add is said to have failed, the list keeps its rules, and the page can
// add again once the device answers.
TEST_F(SchedulingTest, ASilentDeviceFailsTheAddAndKeepsTheList) {
    OpenPage();
    Fill(2, "voice-day", {"week"}, {"all day"});
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Click("Btn_Add");
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Status(page), "Save Fail!");
    EXPECT_EQ(Rows(list).size(), 2u);
    EXPECT_TRUE(FormIsClear());
    ClearSetLog();
    Fill(2, "voice-day", {"week"}, {"all day"});
    Click("Btn_Add");
    EXPECT_EQ(sim.SetLogLines(), Add("voice-day", 0, nullptr, nullptr, 2));
    EXPECT_EQ(Rows(list).size(), 3u);
}

// A second rule added before the device has answered the first one's writes would take
// their place: it is not started, the page says why and the form keeps what was typed.
TEST_F(SchedulingTest, AnAddWhileTheLastOneIsStillWrittenWaits) {
    OpenPage();
    ClearSetLog();
    ASSERT_EQ(sim.Control("delay 300"), "ok");
    Fill(3, "first", {"Mon"}, {"08", "00", "12", "00"});
    Find<QPushButton>(page, "Btn_Add")->click();
    Fill(2, "second", {"Tue"}, {"all day"});
    Find<QPushButton>(page, "Btn_Add")->click();
    EXPECT_EQ(Status(page).toStdString(), "Busy: still waiting for the device's answer.");
    EXPECT_EQ(Edit("Ed_ScheduleName")->text(), "second");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(BindingsSettle());
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    EXPECT_EQ(sim.SetLogLines(), Join({Del("first", 3), Add("first", 2, "08:00", "12:00", 3)}));
}

}  // namespace
