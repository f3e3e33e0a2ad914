// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ WLAN Partition against the simulated device: what each operating mode and
// Multi-SSID state lets the user change, how the station-connection choices map to the
// device's values both ways, the warning, and what Save sends.
#include "HvRadioGroup.h"
#include "RadioPageTest.h"
#include "TFM_WLANPart.h"

using namespace tarvo::test;

namespace {

const std::string kPart = "2.1.3.3.2.3.1.1.";

class WlanPartitionTest : public RadioPageTest {
protected:
    TFM_WLANPart* OpenPage() { return page = Open<TFM_WLANPart>(); }
    HvRadioGroup* Group(int n) const { return Find<HvRadioGroup>(page, ("RadioGroup" + std::to_string(n)).c_str()); }
    QComboBox* Box(const char* name) const { return Find<QComboBox>(page, name); }
    void Save() const {
        Find<QPushButton>(page, "Btn_Apply")->click();
        EXPECT_TRUE(BindingsSettle());
    }
    // The device's primary and first three additional SSIDs' station connection.
    void Stations(int p, int m1, int m2, int m3) {
        int n = 4;
        for (int v : {p, m1, m2, m3})
            DeviceHas(kPart + std::to_string(n++) + ".1|2|" + std::to_string(v));
    }
    static Pdu Written(int access, int p, int m1, int m2, int m3, int link) {
        return {P(kPart + "2.1|2|" + std::to_string(access)), P(kPart + "4.1|2|" + std::to_string(p)),
                P(kPart + "5.1|2|" + std::to_string(m1)),     P(kPart + "6.1|2|" + std::to_string(m2)),
                P(kPart + "7.1|2|" + std::to_string(m3)),     P("3.2.1.1.3.1|2|" + std::to_string(link))};
    }

    TFM_WLANPart* page = nullptr;
};

TEST_F(WlanPartitionTest, TheModeAndMultiSsidDecideWhatCanChangeAndSaveWritesWhatIsShown) {
    struct Case {
        int mode;
        int mssid;
        bool settings;    // Ethernet access, link integrity, primary SSID
        bool additional;  // the additional SSIDs
    } cases[] = {
        {1, 1, true, true}, {3, 1, true, true}, {1, 0, true, false}, {4, 1, false, false}, {4, 0, false, false},
    };
    Stations(1, 0, 2, 1);
    DeviceHas("2.1.3.3.1.1.1.34.1|2|1");
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " multi-SSID " + std::to_string(c.mssid));
        DeviceHas("2.1.3.3.1.1.1.28.1|2|" + std::to_string(c.mode));
        DeviceHas("3.3.1.1.1.1|2|" + std::to_string(c.mssid));
        OpenPage();
        EXPECT_EQ(page->windowTitle(), "Advanced \\WLAN Partition");
        EXPECT_EQ(Box("CB_WBand")->currentText(), "5GHz");
        EXPECT_FALSE(Box("CB_WBand")->isEnabled());
        EXPECT_EQ(Box("CB_WLANAccess")->currentText(), "Enable");
        EXPECT_EQ(Box("Cbox_LinkInte")->currentText(), "Disable");
        // Each radio group shows the choice its value names.
        EXPECT_EQ(Group(1)->SelectedText(), "Enable");
        EXPECT_EQ(Group(2)->SelectedText(), "Disable ");
        EXPECT_EQ(Group(3)->SelectedText(), "GuestMode");
        EXPECT_EQ(Group(4)->SelectedText(), "Enable");
        EXPECT_EQ(Box("CB_WLANAccess")->isEnabled(), c.settings);
        EXPECT_EQ(Box("Cbox_LinkInte")->isEnabled(), c.settings);
        EXPECT_EQ(Group(1)->isEnabled(), c.settings);
        for (int n = 2; n <= 8; ++n)
            EXPECT_EQ(Group(n)->isEnabled(), c.additional) << n;
        EXPECT_TRUE(Group(5)->isHidden());
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        // Save writes the four SSIDs and the two switches as shown, also where they are locked.
        ClearWrites();
        Save();
        EXPECT_EQ(Writes(), Expect({Written(1, 1, 0, 2, 1, 0)}));
        EXPECT_EQ(Status(page), "Setting Success!");
        Close(page);
    }
}

TEST_F(WlanPartitionTest, ChoicesAreWrittenAsTheValuesTheyName) {
    OpenPage();
    ClearWrites();
    Group(1)->SetItemIndex(2);  // GuestMode
    Group(2)->SetItemIndex(1);  // Disable
    Group(3)->SetItemIndex(0);  // Enable
    Choose(Box("Cbox_LinkInte"), "Enable");
    Save();
    EXPECT_EQ(Writes(), Expect({Written(1, 2, 0, 1, 1, 1)}));
    EXPECT_EQ(sim.Control("get " + P(kPart + "4.1")), "ok " + P(kPart + "4.1|2|2|rw|0-2"));
}

TEST_F(WlanPartitionTest, DisablingEthernetAccessWarnsAtOnceAndWritesNothing) {
    OpenPage();
    ClearWrites();
    Choose(Box("CB_WLANAccess"), "Enable");
    EXPECT_TRUE(dialogs.Boxes().isEmpty());
    Choose(Box("CB_WLANAccess"), "Disable");
    EXPECT_EQ(
        Boxes(),
        (std::vector<std::pair<QString, QString>>{
            {"Waring", "AP will block all multicast/broadcast packets from Ethernet to wireless,except DHCP'S !"}}));
    EXPECT_EQ(Writes(), Lines{});
}

TEST_F(WlanPartitionTest, FailuresAreReportedAndTheChoicesStay) {
    OpenPage();
    Group(1)->SetItemIndex(2);
    ASSERT_EQ(sim.Control("error " + P(kPart + "4.1") + " 10 set"), "ok");
    Save();
    EXPECT_EQ(Status(page), "Setting Error!");
    EXPECT_EQ(Group(1)->SelectedText(), "GuestMode");
    EXPECT_EQ(Box("Cbox_PriSSID")->currentText(), "Guestmode");
    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    Close(page);

    // A silent device: the page still opens and says so; nothing is chosen for the user.
    dialogs.Clear();
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        OpenPage();
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_TRUE(Status(page).contains("timed out")) << Status(page).toStdString();
    EXPECT_EQ(Group(1)->ItemIndex(), -1);
    EXPECT_EQ(dialogs.Boxes().size(), 1);  // the first unanswered read ends the opening
    // Nothing was read, so there is nothing to write back.
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Apply")->isEnabled());
}

}  // namespace
