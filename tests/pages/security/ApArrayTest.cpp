// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ AP Array against the simulated device: the settings and their checks, the
// password that is never read and only sent when typed, the scan and the member list.
#include "HvRadioGroup.h"
#include "SecurityPageTest.h"
#include "TFM_APArray.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tarvo::test;

namespace {

// Scalar settings, each with ".0". The Save test shows column 1 as the enable switch, 2 as the
// RadioGroup1 value, 3 as the name and 4 as the password.
const std::string kSettings = kPrivatePrefix + "3.11.1.1.";
// Synchronised parameters. Sync(column, value) names row 1 of a column, so Sync(7, 1) gives kSync
// + "7.1|2|1". A save writes columns 2 to 34 as one PDU of 33 lines.
const std::string kSync = kPrivatePrefix + "3.11.3.1.1.";

class ApArrayTest : public SecurityPageTest {
protected:
    // Caches the enable box and the two edits. It must run before a test touches them.
    void OpenPage() {
        page = Open<TFM_APArray>();
        enable = Find<QCheckBox>(page, "Chk_APArray");
        name = Find<QLineEdit>(page, "Ed_APArrayName");
        password = Find<QLineEdit>(page, "Ed_APArrayPW");
    }
    // A failed settle ends only this helper, not the calling test.
    void Save() {
        Find<QPushButton>(page, "Bt_ArraySave")->click();
        ASSERT_TRUE(BindingsSettle());
    }
    // The SET log without the synchronised parameters' PDU (the last one of a Save).
    std::vector<std::string> SettingsWritten() {
        // Everything before the first "pdu 33" line. Without that line a failure is recorded and
        // the whole log is returned.
        std::vector<std::string> lines = sim.SetLogLines();
        const auto sync = std::find(lines.begin(), lines.end(), "pdu 33");
        EXPECT_NE(sync, lines.end());
        return {lines.begin(), sync};
    }
    static std::string Sync(int column, int value) {
        return kSync + std::to_string(column) + ".1|2|" + std::to_string(value);
    }

    TFM_APArray* page = nullptr;
    QCheckBox* enable = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* password = nullptr;
};

TEST_F(ApArrayTest, OpensWithTheDeviceSettingsButNeverItsPassword) {
    ASSERT_EQ(sim.Control("set " + kSync + "7.1|2|1"), "ok");  // data rate
    OpenPage();
    EXPECT_FALSE(enable->isChecked());
    EXPECT_TRUE(enable->isEnabled());
    EXPECT_EQ(name->text(), "tarvo-array");
    // The password edit opens empty whatever the device holds.
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Find<HvRadioGroup>(page, "RadioGroup1")->SelectedText(), "Master");
    EXPECT_TRUE(Find<QCheckBox>(page, "CheckBox6")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(page, "CheckBox1")->isChecked());
    // With the array off, only Chk_APArray is usable.
    for (const char* off :
         {"Ed_APArrayName", "Ed_APArrayPW", "RadioGroup1", "Btn_Clearall", "PC_ParameterSet", "Bt_Scan"})
        EXPECT_FALSE(Find<QWidget>(page, off)->isEnabled()) << off;
    // Four slots on the device, none in use.
    EXPECT_EQ(Find<QTreeWidget>(page, "LV_CurrentMem")->topLevelItemCount(), 0);
    EXPECT_EQ(Find<QLabel>(page, "Lb_ConnectStatus")->text(), "Disconnect");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();

    enable->click();
    for (const char* on : {"Ed_APArrayName", "Ed_APArrayPW", "RadioGroup1", "Btn_Clearall", "PC_ParameterSet"})
        EXPECT_TRUE(Find<QWidget>(page, on)->isEnabled()) << on;
    EXPECT_FALSE(Find<QWidget>(page, "Bt_Scan")->isEnabled()) << "scans only once the array is on";
}

TEST_F(ApArrayTest, NameChecksRunInOrderBeforeAnythingIsSent) {
    OpenPage();
    enable->click();
    ClearSetLog();
    // The cases follow the page's order: blank, leading space, trailing space, then a non-ASCII
    // character. An inner space is accepted, as "lab 2" shows later.
    const struct {
        QString name;
        const char *title, *text;
    } refused[] = {
        {"", "Warning", "The AP Array Name field can not be blank."},
        {" lab ", "Error", "The first character can't be blank."},
        {"lab ", "Error", "The first character and last character can't be blank."},
        {QString::fromLatin1("caf\xE9"), "Warning",
         "There are some invalid characters in the AP Array Name field.Please check it."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        name->setText(c.name);
        dialogs.Clear();
        Find<QPushButton>(page, "Bt_ArraySave")->click();
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        EXPECT_EQ(page->focusWidget(), name);
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

TEST_F(ApArrayTest, ThePasswordIsSentOnlyWhenTyped) {
    OpenPage();
    enable->click();
    // Index 2 is written as 3 in the settings PDU below.
    Find<HvRadioGroup>(page, "RadioGroup1")->SetItemIndex(2);
    name->setText("lab 2");
    ClearSetLog();
    Save();
    EXPECT_EQ(Status(page, "StatusBar1"), "Save OK!");
    // Without a typed password the PDU has three values: enable 1, the group value and the name.
    const std::vector<std::string> settings = {"pdu 3", kSettings + "1.0|2|1", kSettings + "2.0|2|3",
                                               kSettings + "3.0|4|lab 2"};
    std::vector<std::string> written = SettingsWritten();
    ASSERT_GE(written.size(), settings.size());
    // Only the first four lines are compared.
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 4), settings);

    // A typed password becomes the fourth value, and the header grows to pdu 4.
    password->setText("new-secret");
    ClearSetLog();
    Save();
    written = SettingsWritten();
    ASSERT_GE(written.size(), 5u);
    EXPECT_EQ(written[0], "pdu 4");
    EXPECT_EQ(written[4], kSettings + "4.0|4|new-secret");
    EXPECT_EQ(password->text(), "") << "not kept once written";
    // The simulator holds exactly the typed text. The first three characters of the control reply
    // are skipped.
    EXPECT_EQ(sim.Control("get " + kSettings + "4.0").substr(3), kSettings + "4.0|4|new-secret|rw|1-32");
    EXPECT_FALSE(Status(page, "StatusBar1").contains("new-secret"));
}

TEST_F(ApArrayTest, SavedArrayScansAndListsItsMembers) {
    OpenPage();
    enable->click();
    Save();
    // Scan is usable only once the enabled array has been saved.
    ASSERT_TRUE(Find<QPushButton>(page, "Bt_Scan")->isEnabled());
    ClearSetLog();
    Find<QPushButton>(page, "Bt_Scan")->click();
    ASSERT_TRUE(BindingsSettle());
    // A scan writes a single value 1, then the array list and the member list are read.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kPrivate + "3.11.1.2.1.1.0|2|1"}));
    EXPECT_EQ(Rows(Find<QTreeWidget>(page, "LV_ApArrayListUser")),
              (std::vector<std::string>{"lab-array|192.168.0.60|00AD240000A0|1|1|1|3",
                                        "tarvo-array|192.168.0.50|00AD24000001|1|0|1|2"}));
    EXPECT_EQ(Rows(Find<QTreeWidget>(page, "LV_CurrentMem")),
              (std::vector<std::string>{"1|Master|192.168.0.50|00AD24000001|Server room 2",
                                        "2|Slave|192.168.0.51|00AD24000091|Floor 1"}));
    EXPECT_EQ(Find<QLabel>(page, "Lb_ConnectStatus")->text(), "Connect");
}

TEST_F(ApArrayTest, ClearAllThenSaveTurnsEverySharedSettingOff) {
    // Three shared columns open as 1, enough for chk_Band to show checked.
    for (int column : {2, 9, 34})
        ASSERT_EQ(sim.Control("set " + kSync + std::to_string(column) + ".1|2|1"), "ok");
    OpenPage();
    enable->click();
    ASSERT_TRUE(Find<QCheckBox>(page, "chk_Band")->isChecked());
    Find<QPushButton>(page, "Btn_Clearall")->click();
    ClearSetLog();
    Save();
    std::vector<std::string> lines = sim.SetLogLines();
    const auto sync = std::find(lines.begin(), lines.end(), "pdu 33");
    ASSERT_NE(sync, lines.end());
    std::vector<std::string> expected;
    // After Clear all, every column from 2 to 34 is written as 0, in column order, after the
    // settings PDU.
    for (int column = 2; column <= 34; ++column)
        expected.push_back(Sync(column, 0));
    EXPECT_EQ(std::vector<std::string>(sync + 1, lines.end()), expected);
}

TEST_F(ApArrayTest, OnlyAnAccessPointMayJoinAnArray) {
    // The array is stored as on and the second OID holds 4. The page still shows the array off and
    // locks every control.
    ASSERT_EQ(sim.Control("set " + kSettings + "1.0|2|1"), "ok");
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.3.3.1.1.1.28.1|2|4"), "ok");
    OpenPage();
    EXPECT_FALSE(enable->isChecked());
    EXPECT_FALSE(enable->isEnabled());
    for (const char* off :
         {"Ed_APArrayName", "Ed_APArrayPW", "RadioGroup1", "Btn_Clearall", "PC_ParameterSet", "Bt_Scan"})
        EXPECT_FALSE(Find<QWidget>(page, off)->isEnabled()) << off;
}

TEST_F(ApArrayTest, ARefusedWriteSaysSaveFail) {
    OpenPage();
    enable->click();
    // The device refuses the name column with error 17.
    ASSERT_EQ(sim.Control("error " + kSettings + "3.0 17"), "ok");
    Save();
    EXPECT_EQ(Status(page, "StatusBar1"), "Save fail!");
    EXPECT_FALSE(dialogs.Boxes().isEmpty());
}

// A silent device: Save says it failed once, after the binding's own reports; the page stays
// usable.
TEST_F(ApArrayTest, ASilentDeviceFailsTheSave) {
    OpenPage();
    enable->click();
    {
        // FastTimeouts shortens waits only inside this block. drop 1 silences the simulator, and
        // drop 0 restores it before the checks.
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Save();
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Status(page, "StatusBar1"), "Save fail!");
    EXPECT_FALSE(dialogs.Boxes().isEmpty());
    // The save button stays enabled, so the save can be tried again.
    EXPECT_TRUE(Find<QWidget>(page, "Bt_ArraySave")->isEnabled());
}

}  // namespace
