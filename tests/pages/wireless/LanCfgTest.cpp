// SPDX-License-Identifier: GPL-3.0-or-later
// Home \ LAN against the simulated device: what each address source shows, the checks before
// a static address is written, which variables each change of source writes, and that the
// module keeps talking to the address it was started with.
#include "HvSNMPSession.h"
#include "RadioPageTest.h"
#include "TFM_LanCfg.h"

#include <QLabel>

using namespace tarvo::test;

namespace {

// Common prefix of the LAN variables. Tests append "1.1" for the address source and "2.1", "3.1"
// or "4.1" for address, mask and gateway, then '|'-separated fields.
const std::string kLan = "2.1.1.1.1.";

// Every helper finds widgets by object name on the page last opened, so OpenPage must run before
// any of them.
class LanCfgTest : public RadioPageTest {
protected:
    TFM_LanCfg* OpenPage() { return page = Open<TFM_LanCfg>(); }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(page, name); }
    QComboBox* Source() const { return Find<QComboBox>(page, "CB_IPFrom"); }
    // Waits for the bindings to settle after the click, so the Writes() and Status() that follow
    // see the finished save. A settle failure is reported but the test goes on.
    void Save() const {
        Find<QPushButton>(page, "BT_LanCfgOk")->click();
        EXPECT_TRUE(BindingsSettle());
    }
    void Enter(const QString& address, const QString& mask, const QString& gateway) const {
        Edit("ED_IpAddr")->setText(address);
        Edit("ED_SubMask")->setText(mask);
        Edit("ED_DefGw")->setText(gateway);
    }
    QLabel* Note() const { return Find<QLabel>(page, "LB_ActivateNote"); }
    // Overloads Source(): this one builds the expected write line for the address source with
    // value v. In the cases below, 1 shows as static and 2 as DHCP.
    static std::string Source(int v) { return P(kLan + "1.1|2|" + std::to_string(v)); }
    // The three expected write lines, in the order address, mask, gateway.
    static Pdu Addresses(const std::string& a, const std::string& m, const std::string& g) {
        return {P(kLan + "2.1|64|" + a), P(kLan + "3.1|64|" + m), P(kLan + "4.1|64|" + g)};
    }

    TFM_LanCfg* page = nullptr;
};

TEST_F(LanCfgTest, OpeningShowsTheSourceAndOnlyAStaticAddress) {
    struct Case {
        int source;
        const char* gateway;
        const char* shown;
        const char* gatewayText;
    } cases[] = {
        {1, "192.168.0.1", "Static IP(Manual)", "192.168.0.1"},
        {1, "0.0.0.0", "Static IP(Manual)", ""},
        {2, "192.168.0.1", "Dynamic IP(DHCP)", "192.168.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown + std::string(" ") + c.gateway);
        // The device's values are set before OpenPage so that the page reads them when it opens.
        DeviceHas(kLan + "1.1|2|" + std::to_string(c.source));
        DeviceHas(kLan + "4.1|64|" + c.gateway);
        OpenPage();
        ExpectNames(
            page, "FM_LanCfg",
            {"CB_IPFrom", "ED_IpAddr", "ED_SubMask", "ED_DefGw", "BT_LanCfgOk", "BT_LanCfgCancel", "StatusBar"});
        EXPECT_EQ(page->windowTitle(), "Home \\ LAN");
        EXPECT_EQ(Source()->currentText(), c.shown);
        EXPECT_EQ(Edit("ED_IpAddr")->text(), "192.168.0.50");
        EXPECT_EQ(Edit("ED_DefGw")->text(), c.gatewayText);
        EXPECT_EQ(Edit("ED_IpAddr")->isHidden(), c.source == 2);
        EXPECT_EQ(Find<QLabel>(page, "Label_DefGw")->isHidden(), c.source == 2);
        EXPECT_TRUE(Note()->isHidden());
        EXPECT_TRUE(dialogs.Boxes().isEmpty());
        // The user's choice shows or hides the fields at once.
        Choose(Source(), c.source == 2 ? "Static IP(Manual)" : "Dynamic IP(DHCP)");
        EXPECT_EQ(Edit("ED_SubMask")->isHidden(), c.source == 1);
        Close(page);
    }
}

TEST_F(LanCfgTest, StaticChecksRunInOrderAndWriteNothing) {
    OpenPage();
    // Clear the writes first, so the final Writes() check covers only the saves in this loop.
    ClearWrites();
    struct Case {
        const char* address;
        const char* mask;
        const char* gateway;
        const char* text;
        const char* emptied;
    } cases[] = {
        {"224.0.0.1", "255.255.255.0", "", "Please input valid IP Address.", "ED_IpAddr"},
        {"192.168.0", "255.255.255.0", "", "Please input valid IP Address.", "ED_IpAddr"},
        {"192.168.0.60", "255.0.255.0", "", "Please input valid Subnet Mask.", "ED_SubMask"},
        {"192.168.0.60", "", "", "Please input valid Subnet Mask.", "ED_SubMask"},
        {"192.168.0.60", "255.255.255.0", "1.2.3", "Invalid gateway address !", "ED_DefGw"},
        {"192.168.0.0", "255.255.255.0", "", "Please input valid IP Address.", "ED_IpAddr"},
        {"192.168.0.255", "255.255.255.0", "", "Please input valid IP Address.", "ED_IpAddr"},
        // A one-bit mask fails the mask check; the first number of the address must be
        // below the mask's.
        {"192.168.1.1", "128.0.0.0", "", "Please input valid Subnet Mask.", "ED_SubMask"},
        {"192.168.1.1", "192.0.0.0", "", "Please input valid IP Address.", "ED_IpAddr"},
        // The gateway must be a host of the address's own subnet.
        {"192.168.0.60", "255.255.255.0", "192.168.1.1", "Invalid gateway address !", "ED_DefGw"},
        {"192.168.0.60", "255.255.255.0", "192.168.0.255", "Invalid gateway address !", "ED_DefGw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.mask + " " + c.gateway);
        Enter(c.address, c.mask, c.gateway);
        // Clearing before each Save leaves only this case's warning in Boxes(); a second box would
        // fail the comparison.
        dialogs.Clear();
        Save();
        EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{{"Warning", c.text}}));
        EXPECT_EQ(Edit(c.emptied)->text(), "");
        EXPECT_EQ(page->focusWidget(), Edit(c.emptied));
    }
    // None of the refused saves reached the device.
    EXPECT_EQ(Writes(), Lines{});
    EXPECT_TRUE(Note()->isHidden());
}

TEST_F(LanCfgTest, StaticSaveWritesTheThreeAddressesAndTheModuleStaysWhereItIs) {
    OpenPage();
    ClearWrites();
    // Kept before saving, to prove afterwards that the module did not move to 192.168.0.60.
    const std::string agent = DefaultDevice.Address;
    Enter("192.168.0.60", "255.255.255.0", "");
    Save();
    // The source is unchanged, so only the three address lines go out; the empty gateway is
    // written as 0.0.0.0.
    EXPECT_EQ(Writes(), Expect({Addresses("192.168.0.60", "255.255.255.0", "0.0.0.0")}));
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Status(page), "Set OK!");
    EXPECT_EQ(Edit("ED_DefGw")->text(), "");  // read back as 0.0.0.0
    EXPECT_EQ(Edit("ED_IpAddr")->text(), "192.168.0.60");
    EXPECT_FALSE(Note()->isHidden());
    EXPECT_EQ(Note()->text(), QString::fromStdString("The device answers at 192.168.0.60 only after \"Save and "
                                                     "Activate\" (Configuration menu). This module keeps talking to " +
                                                     agent + "."));
    // Nothing moved: the module still manages the device at the address it was started with,
    // and the device has not taken the new address into use.
    EXPECT_EQ(DefaultDevice.Address, agent);
    // No "LAN address" entry in the simulator's log means the device did not take the new address
    // into use.
    EXPECT_EQ(sim.Control("log").find("LAN address"), std::string::npos);
}

// Static to DHCP writes only the source. DHCP to DHCP writes nothing and leaves the status empty.
// DHCP to static writes the source first, then the addresses already in the fields. The note shows
// exactly when something was written.
TEST_F(LanCfgTest, TheSourceIsWrittenOnlyWhenItChangesAndBeforeTheAddresses) {
    struct Case {
        int device;
        const char* choice;
        Lines writes;
        const char* status;
    } cases[] = {
        {1, "Dynamic IP(DHCP)", Expect({{Source(2)}}), "Set OK!"},
        {2, "Dynamic IP(DHCP)", {}, ""},
        {2, "Static IP(Manual)", Expect({{Source(1)}, Addresses("192.168.0.50", "255.255.255.0", "192.168.0.1")}),
         "Set OK!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + " -> " + c.choice);
        DeviceHas(kLan + "1.1|2|" + std::to_string(c.device));
        OpenPage();
        ClearWrites();
        // Empty the status bar so that an empty status afterwards proves no save message was set.
        Find<HvStatusBar>(page, "StatusBar")->SetSimpleText("");
        Choose(Source(), c.choice);
        Save();
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(Status(page), c.status);
        EXPECT_EQ(Note()->isHidden(), c.writes.empty());
        // A second Save of the same choice has nothing new for the source.
        ClearWrites();
        Save();
        // Only the static value of the source is looked for here.
        for (const std::string& line : Writes())
            EXPECT_NE(line, P(kLan + "1.1|2|1")) << "source written twice";
        Close(page);
    }
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

// A refused save, then a timed-out save, then a good one: the last Save still writes the source
// first, although the device already took it during the refused save.
TEST_F(LanCfgTest, AFailedWriteKeepsTheSourceToWriteAgain) {
    DeviceHas(kLan + "1.1|2|2");
    OpenPage();
    Choose(Source(), "Static IP(Manual)");
    {
        // The device refuses the addresses after it took the source.
        ASSERT_EQ(sim.Control("error " + P(kLan + "2.1") + " 10 set"), "ok");
        ClearWrites();
        Save();
        EXPECT_EQ(Status(page), "Set Error!");
        EXPECT_TRUE(Note()->isHidden());
        // Faults are cleared so that the refusal does not carry into the timeout block.
        ASSERT_EQ(sim.Control("clearfaults"), "ok");
    }
    {
        // A silent device: the source write times out.
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Save();
        ASSERT_EQ(sim.Control("drop 0"), "ok");
        EXPECT_EQ(Status(page), "Set Error!");
        EXPECT_TRUE(Note()->isHidden());
    }
    EXPECT_FALSE(dialogs.Boxes().isEmpty());  // the framework reported each failure
    ClearWrites();
    dialogs.Clear();
    Save();
    EXPECT_EQ(Writes(), Expect({{Source(1)}, Addresses("192.168.0.50", "255.255.255.0", "192.168.0.1")}));
    EXPECT_EQ(Status(page), "Set OK!");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

}  // namespace
