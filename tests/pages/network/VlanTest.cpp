// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ VLAN against the simulated device: the VLANs, ports and PVIDs as the user sees
// them, and exactly what each Save and Delete writes.
#include "NetworkPageTest.h"
#include "TFM_VlanSetting.h"

#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace tarvo::test;

namespace {

// Prefix of the VLAN table. A cell is named by appending the column, a dot and the table row, so
// RowWrite(4, ...) writes its VID to kVlan + "2.4", and a delete writes column 22 alone, as in
// kVlan + "22.3".
const std::string kVlan = "3.6.1.3.1.";
const char* const kPortKeys[] = {"Mgmt", "LAN", "Primary", "S1", "S2", "S3", "S4", "S5", "S6",
                                 "S7",   "W1",  "W2",      "W3", "W4", "W5", "W6", "W7", "W8"};

class VlanTest : public NetworkPageTest {
protected:
    // With vlanOn, the device is given 1 at 3.6.1.1.0 before the page reads it. OpenPage(false)
    // keeps the device's own value, which the opening test sees as VLAN off.
    TFM_VlanSetting* OpenPage(bool vlanOn = true) {
        if (vlanOn) DeviceHas("3.6.1.1.0|2|1");
        page = Open<TFM_VlanSetting>();
        return page;
    }
    // Switches PageControl1 to the named tab, then waits for the bindings. A timeout is only a
    // non-fatal failure, so the test goes on.
    void ShowTab(const char* tab) const {
        auto* tabs = Find<QTabWidget>(page, "PageControl1");
        tabs->setCurrentWidget(Find<QWidget>(page, tab));
        EXPECT_TRUE(BindingsSettle());
    }
    // Names are built from kind and port key, so Radio("Tag", "W1") finds RB_Tag_W1. Keys use the
    // short form S1, not the S-1 the lists show.
    QRadioButton* Radio(const char* kind, const char* port) const {
        return Find<QRadioButton>(page, (std::string("RB_") + kind + "_" + port).c_str());
    }
    void Click(const char* button) const { Find<QPushButton>(page, button)->click(); }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(page, name); }
    // Its columns are VID, name, untagged ports and tagged ports. The edit test bears this out:
    // VLAN 10 lists S-1 then LAN, and its radios are Untag S1 and Tag LAN.
    QTreeWidget* Vlans() const { return Find<QTreeWidget>(page, "LV_VlanListUser"); }
    // Selects the listed VLAN with this VID.
    void Choose(const QString& vid) const {
        // Column 0 is compared as text, so "010" would not find VLAN 10. The first match wins.
        for (int i = 0; i < Vlans()->topLevelItemCount(); ++i)
            if (Vlans()->topLevelItem(i)->text(0) == vid) {
                // Clearing first leaves exactly one VLAN selected, which is what Edit and Delete
                // act on.
                Vlans()->clearSelection();
                Vlans()->topLevelItem(i)->setSelected(true);
                return;
            }
        // A missing VID is only a non-fatal failure, and the earlier selection stays for the
        // clicks that follow.
        ADD_FAILURE() << "no VLAN " << vid.toStdString();
    }
    // The row write of a VLAN: VID, name and the 14 ports the page writes.
    std::vector<std::string> RowWrite(int row, int vid, const std::string& name, const std::vector<int>& ports) const {
        const std::string r = "." + std::to_string(row);
        // The count is fixed at 16 (VID, name and 14 port columns) whatever the length of ports,
        // so callers pass exactly 14 values.
        std::vector<std::string> lines = {"pdu 16", P(kVlan + "2" + r + "|2|" + std::to_string(vid)),
                                          P(kVlan + "3" + r + "|4|" + name)};
        // Port p goes to column 4 + p, filling columns 4 to 17. In the values, 1 marks a tagged
        // port, 2 an untagged one and 0 a non-member, as the list rows after each add show.
        for (size_t p = 0; p < ports.size(); ++p)
            lines.push_back(P(kVlan + std::to_string(4 + p) + r + "|2|" + std::to_string(ports[p])));
        return lines;
    }
    // Every VLAN or PVID save starts with this PDU. On the list tab it is all that Btn_Save
    // writes.
    std::vector<std::string> StatusWrite() const { return {"pdu 1", P("3.6.1.1.0|2|1")}; }
    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    TFM_VlanSetting* page = nullptr;
};

TEST_F(VlanTest, OpeningShowsVlansPortsAndMembership) {
    OpenPage(false);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.6.3.1.0|2|1")}));  // the port list refresh
    EXPECT_EQ(Rows(Vlans()),
              (std::vector<QStringList>{{"1", "default", "Mgmt,LAN,Primary,S-1,S-2,S-3,W-1,W-2,W-3,W-4", ""},
                                        {"10", "guest", "S-1", "LAN"},
                                        {"20", "voice", "S-2", "LAN"}}));
    // The LAN row names the VLANs it is in ("10,20"). Its last column is the PVID, which the PVID
    // test sees change to 10.
    const auto ports = Rows(Find<QTreeWidget>(page, "LV_PortListUser"));
    ASSERT_EQ(ports.size(), 10u);
    EXPECT_EQ(ports[1], (QStringList{"LAN", "10,20", "1", "1"}));
    EXPECT_EQ(ports[6], (QStringList{"W-1", "", "1", "1"}));
    // The grid has one column per VLAN and one row per port. A cell is U where the port is
    // untagged, T where tagged, and empty otherwise. LAN is untagged in VLAN 1 and tagged in VLAN
    // 10, and Mgmt is not in VLAN 10.
    auto* grid = Find<QTableWidget>(page, "Grid_Membership");
    ASSERT_EQ(grid->columnCount(), 3);
    ASSERT_EQ(grid->rowCount(), 10);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "10");
    EXPECT_EQ(grid->verticalHeaderItem(1)->text(), "LAN");
    EXPECT_EQ(grid->item(1, 0)->text(), "U");
    EXPECT_EQ(grid->item(1, 1)->text(), "T");
    EXPECT_EQ(grid->item(0, 1)->text(), "");
    EXPECT_EQ(Find<QLabel>(page, "LB_VlanMode")->text(), "Static");
    EXPECT_FALSE(Find<QPushButton>(page, "AddButton")->isEnabled());  // VLAN is off
    EXPECT_FALSE(Edit("Ed_PvidLan")->isEnabled());
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

TEST_F(VlanTest, VlanChecksRunInOrderBeforeAnyTraffic) {
    OpenPage();
    ShowTab("TabAddEdit");
    ClearWrites();
    struct Case {
        const char* vid;
        const char* name;
        const char* title;
        const char* text;
    } cases[] = {
        {"", "lab", "Warning", "The VID value range is 1~4094."},
        {"0", "lab", "Warning", "The VID value range is 1~4094."},
        {"4095", "lab", "Warning", "The VID value range is 1~4094."},
        {"x", "lab", "Warning", "The VID value range is 1~4094."},
        {"10", "lab", "Warning", "There is an existent entry with the same VID.\nPlease change the VID."},
        {"010", "lab", "Warning", "There is an existent entry with the same VID.\nPlease change the VID."},
        {"30", "", "Warning", "The Name field can not be blank."},
        {"30", " lab", "Error", "The first character can't be blank."},
        {"30", "la b", "Error", "There are some invalid characters in the VLAN Name faild.please check it"},
    };
    // The cases follow the page's order of checks. First the VID range (empty, 0, 4095 and
    // non-numeric alike), then a duplicate VID compared by value so "010" hits VLAN 10, then the
    // name: blank, leading space, inner space.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vid) + "/" + c.name);
        Edit("Ed_VlanID")->setText(c.vid);
        Edit("Ed_VlanName")->setText(c.name);
        dialogs.Clear();
        Click("AddButton");
        EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{{c.title, c.text}}));
        // A VID check puts the cursor into the VID, a name check into the name.
        EXPECT_EQ(page->focusWidget(), Edit(QString(c.text).contains("VID") ? "Ed_VlanID" : "Ed_VlanName"));
    }
    // ClearWrites ran after the tab switch, so an empty log means none of the nine refusals sent
    // anything.
    EXPECT_EQ(Writes(), std::vector<std::string>{});
}

TEST_F(VlanTest, VlansAreAddedEditedAndDeletedInTheirOwnRows) {
    OpenPage();
    ShowTab("TabAddEdit");
    ClearWrites();
    // SSID ports carry untagged frames only.
    EXPECT_FALSE(Radio("Tag", "Primary")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_TagAll2")->isEnabled());
    EXPECT_TRUE(Radio("Tag", "W1")->isEnabled());
    // 4094 is the top of the accepted range.
    Edit("Ed_VlanID")->setText("4094");
    Edit("Ed_VlanName")->setText("lab");
    Click("Btn_TagAll1");
    Radio("None", "S1")->setChecked(true);
    Click("AddButton");
    // The add completes asynchronously. Wait for the fourth list row and then the bindings before
    // reading the log.
    ASSERT_TRUE(WaitUntil([&] { return Rows(Vlans()).size() == 4; }));
    ASSERT_TRUE(BindingsSettle());
    // VLANs 10 and 20 hold table rows 2 and 3, so the new one goes to row 4. Mgmt and LAN are
    // tagged (1), S1 is left out (0), and every other written port is untagged (2).
    EXPECT_EQ(Writes(), Join(StatusWrite(), RowWrite(4, 4094, "lab", {1, 1, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2})));
    EXPECT_EQ(Find<QTabWidget>(page, "PageControl1")->currentWidget()->objectName(), "TabVlanList");
    EXPECT_EQ(Rows(Vlans())[3], (QStringList{"4094", "lab", "Primary,S-2,S-3,W-1,W-2,W-3,W-4", "Mgmt,LAN"}));
    EXPECT_EQ(Status(page), "Get OK!");

    // Editing keeps the VID and rewrites the VLAN's own row.
    ClearWrites();
    Choose("10");
    Click("Btn_VlanEdit");
    // The form is loaded from the chosen VLAN. The VID edit is disabled, so the save rewrites the
    // same VID.
    EXPECT_EQ(Edit("Ed_VlanID")->text(), "10");
    EXPECT_FALSE(Edit("Ed_VlanID")->isEnabled());
    EXPECT_TRUE(Radio("Tag", "LAN")->isChecked());
    EXPECT_TRUE(Radio("Untag", "S1")->isChecked());
    EXPECT_TRUE(Radio("None", "Mgmt")->isChecked());
    Edit("Ed_VlanName")->setText("guest2");
    Click("AddButton");
    ASSERT_TRUE(WaitUntil([&] { return Rows(Vlans())[1][1] == "guest2"; }));
    ASSERT_TRUE(BindingsSettle());
    // VLAN 10 lives in table row 2. Its only members are LAN (tagged) and S1 (untagged).
    EXPECT_EQ(Writes(), Join(StatusWrite(), RowWrite(2, 10, "guest2", {0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));

    // Delete asks in lower case, then writes the row's delete column alone.
    ClearWrites();
    Choose("20");
    dialogs.Clear();
    Click("Btn_VlanDelete");
    EXPECT_EQ(Boxes(),
              (std::vector<std::pair<QString, QString>>{{"warning", "Are you sure you want to delete voice?"}}));
    ASSERT_TRUE(WaitUntil([&] { return Rows(Vlans()).size() == 3; }));
    // Deleting writes 1 to column 22 of VLAN 20's row 3, and no other column.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P(kVlan + "22.3|2|1")}));
}

// The device keeps a deleted VLAN's row empty: the list's rows are not the table's rows, and
// a failed delete does not leave the next write short of its columns.
TEST_F(VlanTest, RowsAreFoundByTheVlanNotByPosition) {
    // Emptying table row 2 (VID 0, blank name) removes VLAN 10. The list then shows VLANs 1 and
    // 20, while VLAN 20 stays in table row 3.
    DeviceHas(kVlan + "2.2|2|0");
    DeviceHas(kVlan + "3.2|4|");
    OpenPage();
    ASSERT_EQ(Rows(Vlans()).size(), 2u);
    // The device now refuses a SET of row 3's delete column with error 5, so the delete below
    // fails.
    ASSERT_EQ(sim.Control("error " + P(kVlan + "22.3") + " 5 set"), "ok");
    Choose("20");
    Click("Btn_VlanDelete");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(Status(page).startsWith("Set: ")) << Status(page).toStdString();
    ClearWrites();
    // VLAN 20 is still listed after the failed delete. Saving it unchanged writes all 16 lines to
    // row 3.
    Choose("20");
    Click("Btn_VlanEdit");
    Click("AddButton");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Writes(), Join(StatusWrite(), RowWrite(3, 20, "voice", {0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0})));

    // A new VLAN takes the free row between them.
    ShowTab("TabAddEdit");
    ClearWrites();
    Edit("Ed_VlanID")->setText("30");
    Edit("Ed_VlanName")->setText("cams");
    Click("AddButton");
    ASSERT_TRUE(BindingsSettle());
    // VLAN 30 takes the free table row 2, with all 14 ports written as 2.
    EXPECT_EQ(Writes(), Join(StatusWrite(), RowWrite(2, 30, "cams", std::vector<int>(14, 2))));
}

// Taking the last VLAN that holds both Mgmt and LAN away may cut the module off: it asks.
TEST_F(VlanTest, LosingTheManagementPathAsksFirst) {
    OpenPage();
    ClearWrites();
    Choose("1");
    Click("Btn_VlanEdit");
    // VLAN 1 is the only VLAN holding both Mgmt and LAN, so dropping Mgmt triggers the question.
    Radio("None", "Mgmt")->setChecked(true);
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("AddButton");
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].buttons, HvDialogs::OkCancel);
    EXPECT_TRUE(dialogs.Boxes()[0].text.contains("Mgmt")) << dialogs.Boxes()[0].text.toStdString();
    EXPECT_EQ(Writes(), std::vector<std::string>{});

    // A VLAN that keeps both is saved without a question; deleting the one that holds them asks.
    Radio("Tag", "Mgmt")->setChecked(true);
    dialogs.Clear();
    Click("AddButton");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ClearWrites();
    Choose("1");
    // OK answers the first question and Cancel the second. Two boxes and no write show that the
    // delete asks twice and that the Cancel stops it.
    dialogs.QueueAnswer(HvDialogs::AnswerOk);
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("Btn_VlanDelete");
    EXPECT_EQ(dialogs.Boxes().size(), 2);
    EXPECT_EQ(Writes(), std::vector<std::string>{});
}

TEST_F(VlanTest, AFullTableIsSaidAndReadAgain) {
    // The table is set to 3 rows and then to 16, and the page lists all 16.
    ASSERT_EQ(sim.Control("rows " + P("3.6.1.3.1") + " 3"), "ok");
    ASSERT_EQ(sim.Control("rows " + P("3.6.1.3.1") + " 16"), "ok");
    OpenPage();
    ASSERT_EQ(Rows(Vlans()).size(), 16u);
    ShowTab("TabAddEdit");
    ClearWrites();
    Edit("Ed_VlanID")->setText("300");
    Edit("Ed_VlanName")->setText("more");
    Click("AddButton");
    ASSERT_TRUE(BindingsSettle());
    // The page refuses on its own count: one box mentioning full, and nothing written.
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].contains("full")) << dialogs.Texts()[0].toStdString();
    EXPECT_EQ(Writes(), std::vector<std::string>{});

    // The device's own "table full" answer.
    DeviceHas(kVlan + "2.16|2|0");
    DeviceHas(kVlan + "3.16|4|");
    Close(page);
    OpenPage();
    // The device refuses the VID write in row 16 with error 13, the full-table answer. The refusal
    // raises at least two boxes.
    ASSERT_EQ(sim.Control("error " + P(kVlan + "2.16") + " 13 set"), "ok");
    ShowTab("TabAddEdit");
    Edit("Ed_VlanID")->setText("300");
    Edit("Ed_VlanName")->setText("more");
    dialogs.Clear();
    Click("AddButton");
    ASSERT_TRUE(WaitUntil([&] { return dialogs.Texts().size() >= 2; }));
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(dialogs.Texts().join('|').contains("full")) << dialogs.Texts().join('|').toStdString();
    // The refused write stays in view over the line of the read after it.
    EXPECT_TRUE(Status(page).startsWith("Set: (SNMP) Cannot create/set")) << Status(page).toStdString();
    // The list is read again after the refusal and still holds 15 VLANs.
    EXPECT_EQ(Rows(Vlans()).size(), 15u);
}

TEST_F(VlanTest, PvidsAreCheckedAndWrittenWithTheSwitches) {
    OpenPage();
    ShowTab("TabPvid");
    ClearWrites();
    // Each bad value raises one box and puts the edit back to 1, the value read at opening.
    for (const char* bad : {"", "0", "4095", "x"}) {
        SCOPED_TRACE(bad);
        Edit("Ed_PvidLan")->setText(bad);
        dialogs.Clear();
        Click("Btn_PvidApply");
        EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{{"Warning", "The PVID value range is 1~4094."}}));
        EXPECT_EQ(Edit("Ed_PvidLan")->text(), "1");
    }
    EXPECT_EQ(Writes(), std::vector<std::string>{});
    Edit("Ed_PvidLan")->setText("10");
    Edit("Ed_PvidWdsW4")->setText("4094");
    Click("Btn_PvidApply");
    // A valid apply writes the VLAN status, then 3.6.2.1.0 as 0 (it becomes 1 once
    // CB_PvidAutoStatus is Enable, below), then one PDU of ten PVIDs.
    std::vector<std::string> expected = {"pdu 1", P("3.6.1.1.0|2|1"), "pdu 1", P("3.6.2.1.0|2|0"), "pdu 10"};
    // Column 3 carries the LAN edit's 10 and column 15 the W4 edit's 4094. The other eight keep
    // the 1 read at opening.
    for (int n : {2, 3, 4, 5, 6, 7, 12, 13, 14, 15})
        expected.push_back(P("3.6.2.2.1." + std::to_string(n) + ".1|2|" + (n == 3 ? "10" : n == 15 ? "4094" : "1")));
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(Status(page), "Set OK!");
    EXPECT_EQ(Rows(Find<QTreeWidget>(page, "LV_PortListUser"))[1][3], "10");

    // Assigned by the device: the edits are locked and only the switches are written.
    ClearWrites();
    // With CB_PvidAutoStatus on Enable, the PVID PDU is left out entirely.
    NetworkPageTest::Choose(Find<QComboBox>(page, "CB_PvidAutoStatus"), "Enable");
    EXPECT_FALSE(Edit("Ed_PvidLan")->isEnabled());
    Click("Btn_PvidApply");
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.6.1.1.0|2|1"), "pdu 1", P("3.6.2.1.0|2|1")}));
    EXPECT_EQ(Status(page), "Set OK!");
}

TEST_F(VlanTest, StatusSaveWarnsOfWhatTheDeviceChanges) {
    OpenPage(false);
    struct Case {
        const char* apMode;
        const char* limit;  // device value of managerIpAddressStatus
        const char* text;   // the warning, or none
    } cases[] = {
        {"Wireless Client", "2",
         "If you enable VLAN, AP Mode will be set to 'Access Point' \nand Limit Administrator Status will be disable!"},
        {"WDS", "0", "If you enable VLAN, AP Mode will be set to 'Access Point'!"},
        {"Access Point", "1", "If you enable VLAN, Limit Administrator Status will be disable!"},
        {"Access Point", "3", "If you enable VLAN, Limit Administrator Status will be disable!"},
        {"Access Point", "2", nullptr},
        {"WDS with AP", "1", nullptr},
    };
    // Whether a warning appears depends on both values. For example, 2 warns with Wireless Client
    // but not with Access Point, and 1 warns with Access Point but not with WDS with AP.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.apMode) + "/" + c.limit);
        DeviceHas(std::string("4.10.1.1.0|2|") + c.limit);
        Find<QComboBox>(page, "CB_APMode")->setCurrentText(c.apMode);
        NetworkPageTest::Choose(Find<QComboBox>(page, "CB_VlanStatus"), "Enable");
        ClearWrites();
        dialogs.Clear();
        Click("Btn_Save");
        if (c.text)
            EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{{"Warning", c.text}}));
        else
            EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        // Warned or not, the save writes only the VLAN status PDU.
        EXPECT_EQ(Writes(), StatusWrite());
    }
}

TEST_F(VlanTest, APortListOfAnotherShapeIsNotShown) {
    ASSERT_EQ(sim.Control("rows " + P("3.6.3.2.1") + " 9"), "ok");
    OpenPage();
    // With 9 rows instead of the 10 the page lists by default, the raw list takes all 9 while the
    // user list stays empty.
    EXPECT_EQ(Find<QTreeWidget>(page, "LV_PortList")->topLevelItemCount(), 9);
    EXPECT_EQ(Find<QTreeWidget>(page, "LV_PortListUser")->topLevelItemCount(), 0);
}

}  // namespace
