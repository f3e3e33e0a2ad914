// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ Intrusion against the simulated device: the scan and its list, the filter, the
// classification writes and the policy for new access points.
#include "SecurityPageTest.h"
#include "TFM_RogueAP.h"
#include "TFM_Waiting.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace tarvo::test;

namespace {

// The write each scan makes: every Detect, Set and Save logs it last, after a "pdu 1" line, since
// each "pdu N" line is followed by the N values that PDU carried.
const std::string kTrigger = kPrivatePrefix + "3.4.4.1.0|2|1";
// Base of the device's survey table: the simulator's "rows" command can empty it, and its cells
// can be read back with "get".
const std::string kSurvey = kPrivatePrefix + "3.4.4.4.1";

// Fixture for the rogue access point page; OpenPage must run first because every helper goes
// through the widget pointers it sets.
class RogueApTest : public SecurityPageTest {
protected:
    // Widgets are found by object name, so a renamed widget fails here rather than in a later
    // check.
    void OpenPage() {
        page = Open<TFM_RogueAP>();
        list = Find<QTreeWidget>(page, "AP_UserListView");
        filter = Find<QComboBox>(page, "CB_OperatorType");
        selectAll = Find<QCheckBox>(page, "CheckBox_SelectAll");
    }
    // Looks the button up as QAbstractButton, so the same helper clicks push buttons and tool
    // buttons.
    void Click(const char* button) { Find<QAbstractButton>(page, button)->click(); }
    // Detect, and wait until the scan has ended.
    void Detect() {
        Click("Btn_Detect");
        ASSERT_TRUE(BindingsSettle());
        ASSERT_TRUE(page->isEnabled());
    }
    // The class and BSSID of every listed access point.
    std::vector<std::string> Classes() const {
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back((list->topLevelItem(i)->text(0) + u' ' + list->topLevelItem(i)->text(4)).toStdString());
        return out;
    }
    // Ticks the check box in column 0 of a row as shown, which under a filter is not the access
    // point's place in the full scan.
    void Check(int row) { list->topLevelItem(row)->setCheckState(0, Qt::Checked); }

    // All four pointers stay null until OpenPage.
    TFM_RogueAP* page = nullptr;
    QTreeWidget* list = nullptr;
    QComboBox* filter = nullptr;
    QCheckBox* selectAll = nullptr;
};

TEST_F(RogueApTest, OpeningReadsNoSurveyAndShowsTheDevicesPolicy) {
    for (const bool asRogue : {false, true}) {
        SCOPED_TRACE(asRogue);
        // The two policy objects are set opposite each other: with asRogue true, 3.4.4.9.0 is 0
        // and 3.4.4.10.0 is 1, so only the Rogue radio should come up checked.
        ASSERT_EQ(sim.Control("set " + kPrivate + "3.4.4.9.0|2|" + (asRogue ? "0" : "1")), "ok");
        ASSERT_EQ(sim.Control("set " + kPrivate + "3.4.4.10.0|2|" + (asRogue ? "1" : "0")), "ok");
        OpenPage();
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_FALSE(selectAll->isEnabled());
        EXPECT_EQ(filter->currentText(), "All");
        EXPECT_EQ(Find<QRadioButton>(page, "RB_MarkAllRogue")->isChecked(), asRogue);
        EXPECT_EQ(Find<QRadioButton>(page, "RB_MarkAllValid")->isChecked(), !asRogue);
        EXPECT_TRUE(dialogs.Boxes().isEmpty());
        Close(page);
    }
    // Opening only reads; neither pass may write anything.
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

TEST_F(RogueApTest, DetectListsWhatTheDeviceFoundAndTheFilterHoldsAcrossScans) {
    OpenPage();
    ClearSetLog();
    Detect();
    EXPECT_EQ(Status(page), "Get OK!");
    // A scan is a single one-value PDU: nothing is read back through the set log.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kTrigger}));
    // Every cell but the last-seen time, which the scan sets.
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c : {0, 1, 2, 3, 4, 6})
            cells << list->topLevelItem(i)->text(c);
        rows.push_back(cells.join(u'|').toStdString());
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"valid|G|1|office|0018E7000070|up", "neighborhood|N|6|guest|0018E7000071|up",
                                        "new|N|11|neighbor-ap|0018E7000072|down", "new|A|36|corp-5g|0018E7000073|up",
                                        "rogue|G|6|free-wifi|0018E7000074|up"}));
    // Column 5 keeps the time the device reported for a down access point instead of the time of
    // the scan.
    EXPECT_EQ(list->topLevelItem(2)->text(5), "12/12/2026 08:52") << "a down access point was not seen now";
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_FALSE(selectAll->isChecked());

    // Each filter's expected rows, and whether the new-access-point policy radios are enabled;
    // they are enabled only under New and All.
    const struct {
        const char* shown;
        std::vector<std::string> rows;
        bool policy;
    } filters[] = {
        {"Rogue", {"rogue 0018E7000074"}, false},
        {"New", {"new 0018E7000072", "new 0018E7000073"}, true},
        {"Valid", {"valid 0018E7000070"}, false},
        {"Neighborhood", {"neighborhood 0018E7000071"}, false},
        {"All",
         {"valid 0018E7000070", "neighborhood 0018E7000071", "new 0018E7000072", "new 0018E7000073",
          "rogue 0018E7000074"},
         true},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.shown);
        Choose(filter, f.shown);
        EXPECT_EQ(Classes(), f.rows);
        EXPECT_EQ(Find<QRadioButton>(page, "RB_MarkAllValid")->isEnabled(), f.policy);
        EXPECT_EQ(Find<QRadioButton>(page, "RB_MarkAllRogue")->isEnabled(), f.policy);
    }
    // A new scan keeps the filter the box shows.
    Choose(filter, "New");
    Detect();
    EXPECT_EQ(filter->currentText(), "New");
    EXPECT_EQ(Classes(), (std::vector<std::string>{"new 0018E7000072", "new 0018E7000073"}));
    EXPECT_TRUE(Find<QRadioButton>(page, "RB_MarkAllValid")->isEnabled());

    // Sorted by channel and by class at a click on the header.
    Choose(filter, "All");
    // Channels sort as numbers: "11" lands after "6", where a text sort would put it first.
    list->header()->sectionClicked(2);
    std::vector<std::string> channels;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        channels.push_back(list->topLevelItem(i)->text(2).toStdString());
    EXPECT_EQ(channels, (std::vector<std::string>{"1", "6", "6", "11", "36"}));
    // Class sorts alphabetically, so "neighborhood" is first and "valid" is last.
    list->header()->sectionClicked(0);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "neighborhood");
    EXPECT_EQ(list->topLevelItem(4)->text(0), "valid");
}

TEST_F(RogueApTest, SetButtonsWriteEachCheckedIndexThenScanOnce) {
    OpenPage();
    Detect();
    ClearSetLog();
    // With nothing checked, one warning box and no write.
    Click("Btn_SetRogue");
    EXPECT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Waring");
    EXPECT_EQ(dialogs.Boxes()[0].text, "No entry click!");
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    // Under New, rows 0 and 1 are 0018E7000072 and 0018E7000073, the third and fourth entries of
    // the full scan, so the writes carry 3 and 4, not the row numbers.
    Choose(filter, "New");
    Check(0);
    Check(1);
    Click("Btn_SetRogue");
    ASSERT_TRUE(BindingsSettle());
    const std::string rogue = kPrivate + "3.4.4.7.0|2|";
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 1", rogue + "3", "pdu 1", rogue + "4", "pdu 1", kTrigger}));
    // After the writes and the scan, the filter has gone back to All.
    EXPECT_EQ(filter->currentText(), "All");
    EXPECT_EQ(Classes(), (std::vector<std::string>{"valid 0018E7000070", "neighborhood 0018E7000071",
                                                   "rogue 0018E7000072", "rogue 0018E7000073", "rogue 0018E7000074"}));

    // Select All checks every row; "Set as Valid" then classifies all five.
    selectAll->click();
    ClearSetLog();
    Click("Btn_SetValid");
    ASSERT_TRUE(BindingsSettle());
    // Five checked rows give five one-value PDUs plus the scan's PDU: 6 PDUs of 2 lines each, 12
    // lines.
    EXPECT_EQ(sim.SetLogLines().size(), 2u * 6u);
    EXPECT_EQ(Classes()[4], "valid 0018E7000074");
}

TEST_F(RogueApTest, ClassifySelectedAsWritesTheSelectedRows) {
    OpenPage();
    Detect();
    // After the channel sort, rows 1 and 2 are the two channel-6 entries, 0018E7000071 and
    // 0018E7000074, the second and fifth of the scan, hence the values 2 and 5 below.
    list->header()->sectionClicked(2);  // by channel: 1, 6, 6, 11, 36
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    ClearSetLog();
    QMenu* menu = Find<QToolButton>(page, "Btn_ClassifySelected")->menu();
    ASSERT_NE(menu, nullptr);
    // Four actions; the one at index 1 classifies as Neighborhood.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[1]->text(), "Neighborhood");
    menu->actions()[1]->trigger();
    ASSERT_TRUE(BindingsSettle());
    const std::string neighbor = kPrivate + "3.4.4.6.0|2|";
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 1", neighbor + "2", "pdu 1", neighbor + "5", "pdu 1", kTrigger}));
    // The device's survey entry for the fifth access point reads back as 3, within its read-only
    // range 1-4, after the write.
    EXPECT_EQ(sim.Control("get " + kSurvey + ".11.5").substr(3), kSurvey + ".11.5|2|3|ro|1-4");

    list->clearSelection();
    ClearSetLog();
    // With no selection, a message only and no write.
    menu->actions()[0]->trigger();
    EXPECT_EQ(dialogs.Texts().last(), "Select the access points to classify first.");
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

// Each case checks one radio; Save writes that object alone with 1, then scans.
TEST_F(RogueApTest, SaveWritesTheChosenPolicyAloneThenScans) {
    OpenPage();
    const struct {
        const char* choice;
        std::string written;
    } cases[] = {{"RB_MarkAllRogue", kPrivate + "3.4.4.10.0|2|1"}, {"RB_MarkAllValid", kPrivate + "3.4.4.9.0|2|1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        Find<QRadioButton>(page, c.choice)->setChecked(true);
        ClearSetLog();
        Click("Btn_Apply");
        ASSERT_TRUE(BindingsSettle());
        EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", c.written, "pdu 1", kTrigger}));
        // The scan that follows a save fills the list, though no Detect was run before.
        EXPECT_EQ(list->topLevelItemCount(), 5);
        EXPECT_TRUE(page->isEnabled());
    }
    // Valid was saved last, and the rogue policy object now reads 0 on the device.
    EXPECT_EQ(sim.Control("get " + kPrivate + "3.4.4.10.0").substr(3), kPrivate + "3.4.4.10.0|2|0|rw|0-1");
}

TEST_F(RogueApTest, FailuresLeaveThePageUsable) {
    OpenPage();
    Detect();
    Choose(filter, "Rogue");
    // Code 5 on the scan's object makes the device refuse the write.
    ASSERT_EQ(sim.Control("error " + kPrivate + "3.4.4.1.0 5"), "ok");
    Detect();
    EXPECT_TRUE(Status(page).startsWith("Set: ")) << Status(page).toStdString();
    EXPECT_EQ(dialogs.Boxes().size(), 1);
    // The failed scan leaves the filtered rows as they were.
    EXPECT_EQ(Classes(), std::vector<std::string>{"rogue 0018E7000074"}) << "the list keeps its rows";
    for (const char* name : {"Btn_Detect", "Btn_SetValid", "Btn_Apply", "CB_OperatorType", "CheckBox_SelectAll"})
        EXPECT_TRUE(Find<QWidget>(page, name)->isEnabled()) << name;

    ASSERT_EQ(sim.Control("error " + kPrivate + "3.4.4.9.0 5"), "ok");
    Choose(filter, "All");
    ClearSetLog();
    Click("Btn_Apply");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Status(page), "Set Error!");
    // A refused save stops before the scan write.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kPrivate + "3.4.4.9.0|2|1"}))
        << "no scan after a refused save";

    // A scan that finds nothing.
    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    // The survey table now has no rows.
    ASSERT_EQ(sim.Control("rows " + kSurvey + " 0"), "ok");
    // Select All is checked first, to show that an empty scan unchecks it as well as disabling it.
    selectAll->setChecked(true);
    Detect();
    EXPECT_EQ(Status(page), "Get OK!");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(selectAll->isEnabled());
    EXPECT_FALSE(selectAll->isChecked());
}

// A slow device keeps the page behind its note, refusing to close; a silent one is said and
// leaves the page usable with the rows it had.
TEST_F(RogueApTest, ASlowOrSilentDeviceKeepsThePageUsable) {
    OpenPage();
    Detect();
    page->show();
    // A 200 ms reply delay keeps the scan pending long enough to look at the page in between.
    ASSERT_EQ(sim.Control("delay 200"), "ok");
    Click("Btn_Detect");
    const auto* note = page->findChild<TFM_Waiting*>();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(page->isEnabled());
    // Closing is refused while the scan is pending.
    page->close();
    EXPECT_TRUE(page->isVisible()) << "refused while the device scans";
    ASSERT_TRUE(BindingsSettle());
    // The waiting note is gone once the device answers, not just hidden.
    EXPECT_EQ(page->findChild<TFM_Waiting*>(), nullptr);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(Status(page), "Get OK!");
    ASSERT_EQ(sim.Control("delay 0"), "ok");

    {
        // FastTimeouts shortens the wait for this scope only, and dropping is turned off again
        // before the scope ends.
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Click("Btn_Detect");
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_TRUE(Status(page).contains("timed out")) << Status(page).toStdString();
    // A timed-out scan keeps the five rows of the earlier scan.
    EXPECT_EQ(list->topLevelItemCount(), 5);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(page->findChild<TFM_Waiting*>(), nullptr);
    EXPECT_TRUE(Find<QWidget>(page, "Btn_Detect")->isEnabled());
}

}  // namespace
