// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ Qos Setting against the simulated device: the rules as the user sees them, and
// exactly what Add, Save and Delete write.
#include "NetworkPageTest.h"
#include "TFM_QosSetting.h"

#include <QCheckBox>

using namespace tarvo::test;

namespace {

// Column prefix of the rule table; Cells appends the column and row, so column 5 of row 6 becomes
// "3.7.2.5.1.5.6".
const std::string kRule = "3.7.2.5.1.";

// Each test drives one QoS page opened on the simulated device and checks the page's text, its
// dialogs and the SET log, which is cleared before each step it checks.
class QosTest : public NetworkPageTest {
protected:
    // Must run before Click, Edit or Rules, which all look up widgets under the stored page.
    TFM_QosSetting* OpenPage(bool qosOn = true) {
        // Sets the device's QoS switch to 1 before opening; with qosOn false the device keeps the
        // value the first test shows as switched off.
        if (qosOn) DeviceHas("3.7.1.0|2|1");
        page = Open<TFM_QosSetting>();
        return page;
    }
    void Click(const char* button) const { Find<QPushButton>(page, button)->click(); }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(page, name); }
    QTreeWidget* Rules() const { return Find<QTreeWidget>(page, "LV_QosRulesUser"); }
    // A rule in the edits, as the user types it.
    void Type(const char* name, const char* protocol,
              std::initializer_list<std::pair<const char*, const char*>> edits) {
        // Clearing first keeps values from the previous rule out of this one; the given edits then
        // replace only the fields they name.
        Click("Btn_Clear");
        Edit("Ed_QosName")->setText(name);
        // Choose emits activated, so the page reacts to the protocol as it would to a user, for
        // instance filling Ed_ProtocolName with 6 for TCP.
        Choose(Find<QComboBox>(page, "CB_Protocol"), protocol);
        for (const auto& [edit, text] : edits)
            Edit(edit)->setText(text);
    }
    // Add, then wait for the list to show it.
    void AddAndWait() {
        const int before = Rules()->topLevelItemCount();
        Click("Btn_Add");
        // On timeout the dialog texts are printed, since a refused Add shows its reason only in a
        // box.
        ASSERT_TRUE(WaitUntil([&] { return Rules()->topLevelItemCount() == before + 1; }))
            << dialogs.Texts().join('|').toStdString();
        // Waits for the page's pending reads and writes to finish so Writes() and Status() are
        // complete.
        ASSERT_TRUE(BindingsSettle());
    }
    // Builds the log one SET request leaves: "pdu N" with N the number of cells, then one line per
    // cell; Cells(3, {{2, "2|1"}}) gives "pdu 1" and P("3.7.2.5.1.2.3|2|1").
    std::vector<std::string> Cells(int row, std::initializer_list<std::pair<int, std::string>> cells) const {
        std::vector<std::string> lines = {"pdu " + std::to_string(cells.size())};
        for (const auto& [column, value] : cells)
            lines.push_back(P(kRule + std::to_string(column) + "." + std::to_string(row) + "|" + value));
        return lines;
    }

    TFM_QosSetting* page = nullptr;
};

// With QoS left off the page still reads and lists the rules, but only the switch and Save stay
// usable.
TEST_F(QosTest, OpeningShowsTheRulesWithTheirSwitches) {
    OpenPage(false);
    EXPECT_EQ(Rows(Rules()),
              (std::vector<QStringList>{
                  {"voip", "Voice(VO)", "192.168.0.30~192.168.0.39", "0.0.0.0~0.0.0.0", "UDP 5060/5061 Any"},
                  {"video", "Video(VI)", "192.168.0.30~192.168.0.39", "0.0.0.0~0.0.0.0", "TCP 554/554 Any"},
              }));
    EXPECT_EQ(Rules()->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(Status(page), "Get OK!");
    // Switched off: nothing but the switch and Save can be used.
    EXPECT_FALSE(Rules()->isEnabled());
    EXPECT_FALSE(Edit("Ed_QosName")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(page, "CheckBox_Http")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(page, "Btn_Apply")->isEnabled());
    // Opening only reads: nothing is written and no box is shown.
    EXPECT_EQ(Writes(), std::vector<std::string>{});
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

TEST_F(QosTest, RuleChecksRunInOrderBeforeAnyTraffic) {
    OpenPage();
    ClearWrites();
    struct Case {
        const char* name;
        const char* protocol;
        std::vector<std::pair<const char*, const char*>> edits;
        const char* text;
        const char* emptied;
    };
    // Each case breaks a single field of an otherwise valid rule, so the one warning shows which
    // check fires; emptied names the edit the page clears and focuses, and nullptr means that is
    // not checked.
    const Case cases[] = {
        {"", "Any", {}, "The Name field can not be blank.", nullptr},
        {"caf\xC3\xA9", "Any", {}, "There are some invalid characters in the Name field.Please check it.", nullptr},
        {"r", "Any", {{"Ed_IpFrom1", ""}}, "Invalid IP address!", nullptr},
        {"r", "Any", {{"Ed_IpTo1", "0.0.0.0"}}, "Invalid IP address!", nullptr},
        {"r", "Any", {{"Ed_IpFrom1", "300.0.0.1"}}, "Invalid IP address!", "Ed_IpFrom1"},
        {"r", "Any", {{"Ed_IpFrom1", "10.0.0.20"}, {"Ed_IpTo1", "10.0.0.10"}}, "Invalid IP address Range!", nullptr},
        {"r", "TCP", {{"Ed_PortFrom1", "0"}}, "Invalid port!", nullptr},
        {"r", "UDP", {{"Ed_PortTo1", "65536"}}, "Invalid port!", nullptr},
        {"r", "Both", {{"Ed_PortFrom2", "100"}, {"Ed_PortTo2", "50"}}, "Invalid Port Range!", nullptr},
        {"r", "Any", {{"Ed_IpFrom2", "1.2.3"}}, "Invalid IP address!", "Ed_IpFrom2"},
        {"r", "Any", {{"Ed_IpFrom2", "10.0.0.9"}, {"Ed_IpTo2", "10.0.0.1"}}, "Invalid IP address Range!", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fills a valid first host range so that only the fault the case adds remains.
        Type(c.name, c.protocol, {{"Ed_IpFrom1", "10.0.0.1"}, {"Ed_IpTo1", "10.0.0.2"}});
        // Sets the name again from UTF-8 so the "café" case carries its non-ASCII bytes as
        // characters.
        Edit("Ed_QosName")->setText(QString::fromUtf8(c.name));
        for (const auto& [edit, text] : c.edits)
            Edit(edit)->setText(text);
        // Cleared per case so Boxes() holds only this Add's warning.
        dialogs.Clear();
        Click("Btn_Add");
        EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{{"Warning", c.text}}));
        if (c.emptied) {
            EXPECT_EQ(Edit(c.emptied)->text(), "");
            // The page is disabled while it checks; the cursor still lands in the edit.
            EXPECT_EQ(page->focusWidget(), Edit(c.emptied));
        }
        // The page is re-enabled after every refused Add.
        EXPECT_TRUE(page->isEnabled());
    }
    // None of the refused rules caused any traffic.
    EXPECT_EQ(Writes(), std::vector<std::string>{});
}

// Rows 1 and 2 hold voip and video, so each Add lands one row lower: 3, 4, 5 and then 6.
TEST_F(QosTest, AddWritesWhatTheProtocolUsesIntoTheFirstFreeRow) {
    OpenPage();
    ClearWrites();
    // TCP with a start port only: no end port, no port count, no second host.
    Type("cams", "TCP", {{"Ed_IpFrom1", "10.0.0.1"}, {"Ed_IpTo1", "10.0.0.20"}, {"Ed_PortFrom1", "8080"}});
    EXPECT_EQ(Edit("Ed_ProtocolName")->text(), "6");
    AddAndWait();
    EXPECT_EQ(Writes(), Cells(3, {{2, "2|1"},
                                  {3, "4|cams"},
                                  {4, "2|3"},
                                  {5, "2|6"},
                                  {6, "2|1"},
                                  {7, "64|10.0.0.1"},
                                  {8, "64|10.0.0.20"},
                                  {9, "2|20"},
                                  {10, "2|8080"}}));
    // A missing end port is listed as Any.
    EXPECT_EQ(Rows(Rules())[2][4], "TCP 8080/Any Any");
    EXPECT_EQ(Status(page), "Get OK!");

    // Any: protocol 256 and no ports; a second host across a /24 counts all its addresses.
    ClearWrites();
    Type("all", "Any",
         {{"Ed_IpFrom1", "10.0.0.1"},
          {"Ed_IpTo1", "10.0.0.1"},
          {"Ed_IpFrom2", "10.0.1.250"},
          {"Ed_IpTo2", "10.0.2.5"},
          {"Ed_PortFrom1", "80"}});
    AddAndWait();
    // The typed port 80 is not written for Any; the second host counts 250 to 255 in 10.0.1 and 0
    // to 5 in 10.0.2, 6 plus 6 giving 12.
    EXPECT_EQ(Writes(), Cells(4, {{2, "2|1"},
                                  {3, "4|all"},
                                  {4, "2|3"},
                                  {5, "2|256"},
                                  {6, "2|0"},
                                  {7, "64|10.0.0.1"},
                                  {8, "64|10.0.0.1"},
                                  {9, "2|1"},
                                  {13, "64|10.0.1.250"},
                                  {14, "64|10.0.2.5"},
                                  {15, "2|12"}}));

    // Both: 257 with the ports and their count.
    ClearWrites();
    Type("both", "Both",
         {{"Ed_IpFrom1", "10.0.0.1"}, {"Ed_IpTo1", "10.0.0.2"}, {"Ed_PortFrom1", "1000"}, {"Ed_PortTo1", "2000"}});
    // Picking Voice(VO) changes column 4 from the 3 of the earlier rules to 0.
    Choose(Find<QComboBox>(page, "CB_Priority"), "Voice(VO)");
    AddAndWait();
    // Column 12 counts the ports inclusively: 2000 minus 1000 plus 1 gives 1001.
    EXPECT_EQ(Writes(), Cells(5, {{2, "2|1"},
                                  {3, "4|both"},
                                  {4, "2|0"},
                                  {5, "2|257"},
                                  {6, "2|3"},
                                  {7, "64|10.0.0.1"},
                                  {8, "64|10.0.0.2"},
                                  {9, "2|2"},
                                  {10, "2|1000"},
                                  {11, "2|2000"},
                                  {12, "2|1001"}}));

    // Another protocol's number is the user's; one that is none asks first.
    ClearWrites();
    Type("gre", "Other", {{"Ed_IpFrom1", "10.0.0.1"}, {"Ed_IpTo1", "10.0.0.2"}});
    EXPECT_TRUE(Edit("Ed_ProtocolName")->isEnabled());
    Edit("Ed_ProtocolName")->setText("300");
    dialogs.Clear();
    // Cancelling the question about protocol 300 must leave nothing written.
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("Btn_Add");
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].buttons, HvDialogs::OkCancel);
    EXPECT_EQ(Writes(), std::vector<std::string>{});
    Edit("Ed_ProtocolName")->setText("47");
    AddAndWait();
    // Index 4 skips "pdu N" and columns 2 to 4, so it is column 5 of row 6.
    EXPECT_EQ(Writes()[4], P(kRule + "5.6|2|47"));
}

// Save writes every listed rule's switch at the rule's own row, then the QoS switch and the
// classifiers; an edited rule is rewritten without its switch.
TEST_F(QosTest, SaveWritesEachRulesSwitchAndTheEditedRule) {
    // A blank name frees row 1, and row 3 gets "web", so the list shows video then web.
    DeviceHas(kRule + "3.1|4|");  // the first row is free: "video" is the only rule, in row 2
    DeviceHas(kRule + "3.3|4|web");
    OpenPage();
    ASSERT_EQ(Rows(Rules()).size(), 2u);
    ClearWrites();
    // Row 0 of the list is video, whose switch lives in table row 2.
    Rules()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    Click("Btn_Apply");
    ASSERT_TRUE(BindingsSettle());
    // Both listed rules' switches go in one request; the QoS switch and the two classifier values
    // follow in requests of their own.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 2", P(kRule + "2.2|2|0"), P(kRule + "2.3|2|0"), "pdu 1",
                                                  P("3.7.1.0|2|1"), "pdu 2", P("3.7.2.1.0|2|0"), P("3.7.2.2.0|2|0")}));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(Rules()->topLevelItem(0)->checkState(0), Qt::Unchecked);  // as read back

    ClearWrites();
    Rules()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Selecting a rule loads it into the edits, which is what makes the next Save rewrite it.
    Rules()->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(Edit("Ed_QosName")->text(), "video");
    EXPECT_EQ(Edit("Ed_IpFrom2")->text(), "");  // 0.0.0.0
    EXPECT_EQ(Edit("Ed_PortFrom2")->text(), "");
    Edit("Ed_QosName")->setText("video2");
    Click("Btn_Apply");
    ASSERT_TRUE(WaitUntil([&] { return Rows(Rules())[0][0] == "video2"; }));
    ASSERT_TRUE(BindingsSettle());
    std::vector<std::string> expected = {"pdu 2", P(kRule + "2.2|2|1"), P(kRule + "2.3|2|0"), "pdu 1", P("3.7.1.0|2|1"),
                                         "pdu 2", P("3.7.2.1.0|2|0"),   P("3.7.2.2.0|2|0")};
    for (const std::string& line : Cells(2, {{3, "4|video2"},
                                             {4, "2|1"},
                                             {5, "2|6"},
                                             {6, "2|1"},
                                             {7, "64|192.168.0.30"},
                                             {8, "64|192.168.0.39"},
                                             {9, "2|10"},
                                             {10, "2|554"},
                                             {11, "2|554"},
                                             {12, "2|1"}}))
        expected.push_back(line);
    EXPECT_EQ(Writes(), expected);
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(QosTest, NothingTickedIsSaidAndSavedAnyway) {
    OpenPage();
    for (int i = 0; i < Rules()->topLevelItemCount(); ++i)
        Rules()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    ClearWrites();
    Click("Btn_Apply");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{
                           {"Warning",
                            "All traffic will be treated as priority of 'Best Effort'\nbecause of priority "
                            "classifier specified and empty rule table."}}));
    // Three requests of 2, 1 and 2 values: the warning does not stop the save.
    EXPECT_EQ(Writes().size(), 8u);

    // Switched off, only the switch is written.
    ClearWrites();
    // Choosing Disable through the combo disables the list, as in the first test.
    Choose(Find<QComboBox>(page, "CB_EnableQos"), "Disable");
    EXPECT_FALSE(Rules()->isEnabled());
    dialogs.Clear();
    // Ticking the classifier box while QoS is off still writes nothing for it.
    Find<QCheckBox>(page, "CheckBox_Http")->setChecked(true);
    Click("Btn_Apply");
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.7.1.0|2|0")}));
}

TEST_F(QosTest, DeleteAsksAndSaysHowItWent) {
    OpenPage();
    ClearWrites();
    Rules()->topLevelItem(0)->setSelected(true);
    // Cancelling the question writes nothing and leaves Save usable.
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("Btn_Del");
    EXPECT_EQ(Boxes(),
              (std::vector<std::pair<QString, QString>>{{"Warning", "Are you sure you want to delete voip?"}}));
    EXPECT_EQ(Writes(), std::vector<std::string>{});
    EXPECT_TRUE(Find<QPushButton>(page, "Btn_Apply")->isEnabled());

    Rules()->clearSelection();
    // The selection is cleared first so that only video, in table row 2, is chosen.
    Rules()->topLevelItem(1)->setSelected(true);
    Click("Btn_Del");
    ASSERT_TRUE(WaitUntil([&] { return Status(page) == "Delete OK!"; })) << Status(page).toStdString();
    // One value is written to delete a rule; the 2 matches video's table row.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.7.2.4.0|2|2")}));
    EXPECT_EQ(Rows(Rules()).size(), 1u);

    // The simulator now refuses a set of the delete value with error 5.
    ASSERT_EQ(sim.Control("error " + P("3.7.2.4.0") + " 5 set"), "ok");
    Rules()->topLevelItem(0)->setSelected(true);
    dialogs.Clear();
    Click("Btn_Del");
    // A refused delete keeps the rule listed and the list enabled.
    EXPECT_EQ(Status(page), "Delete Fail!");
    EXPECT_EQ(dialogs.Boxes().size(), 2);  // the question and the device's refusal
    EXPECT_EQ(Rows(Rules()).size(), 1u);
    EXPECT_TRUE(Rules()->isEnabled());
}

TEST_F(QosTest, AFullTableLocksAddAndTheDevicesFullAnswerIsSaid) {
    // The table is sized through the simulator; 64 filled rows leave none free.
    ASSERT_EQ(sim.Control("rows " + P("3.7.2.5.1") + " 2"), "ok");
    ASSERT_EQ(sim.Control("rows " + P("3.7.2.5.1") + " 64"), "ok");
    OpenPage();
    ASSERT_EQ(Rows(Rules()).size(), 64u);
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Add")->isEnabled());
    Click("Btn_Clear");
    // Clear does not re-enable Add while the table is full.
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Add")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(page, "Btn_Apply")->isEnabled());

    // Shrinks the table to 8 rows and frees row 8 with a blank name, so the reopened page has one
    // free row to write into.
    ASSERT_EQ(sim.Control("rows " + P("3.7.2.5.1") + " 8"), "ok");
    DeviceHas(kRule + "3.8|4|");
    Close(page);
    OpenPage();
    // Error 13 on row 8's name column makes the device refuse the Add as full.
    ASSERT_EQ(sim.Control("error " + P(kRule + "3.8") + " 13 set"), "ok");
    Type("more", "Any", {{"Ed_IpFrom1", "10.0.0.1"}, {"Ed_IpTo1", "10.0.0.2"}});
    dialogs.Clear();
    Click("Btn_Add");
    // Waits for at least two boxes, one of which must carry the device's "full" text.
    ASSERT_TRUE(WaitUntil([&] { return dialogs.Texts().size() >= 2; }));
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(dialogs.Texts().join('|').contains("full")) << dialogs.Texts().join('|').toStdString();
    // The refused write stays in view over the line of the read after it.
    EXPECT_TRUE(Status(page).startsWith("Set: (SNMP) Cannot create/set")) << Status(page).toStdString();
    EXPECT_TRUE(page->isEnabled());
}

}  // namespace
