// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ DHCP Server against the simulated device: the pool, the reservations and the
// leases as the user sees them, and exactly what each Save, Del and Refresh writes.
#include "NetworkPageTest.h"
#include "TFM_DHCP.h"

#include <QHeaderView>
#include <QTabWidget>

using namespace tarvo::test;

namespace {

class DhcpTest : public NetworkPageTest {
protected:
    TFM_DHCP* OpenPage() {
        page = Open<TFM_DHCP>();
        return page;
    }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(page, name); }
    void Set(std::initializer_list<std::pair<const char*, QString>> values) const {
        for (const auto& [name, value] : values)
            Edit(name)->setText(value);
    }
    void Click(const char* button) const { Find<QPushButton>(page, button)->click(); }
    QTreeWidget* List(const char* name) const { return Find<QTreeWidget>(page, name); }

    TFM_DHCP* page = nullptr;
};

const std::string kPool = "3.1.2.2.1.";
const std::string kStatic = "3.1.3.2.1.";

TEST(DhcpNames, HostAndDomainNamesAndLeaseTimes) {
    for (const char* good : {"", "printer", "a-b_c.d@e", "HOST9"})
        EXPECT_TRUE(TFM_DHCP::IsValidDhcpName(good)) << good;
    for (const char* bad : {"a b", "caf\xC3\xA9", "x!", "a/b"})
        EXPECT_FALSE(TFM_DHCP::IsValidDhcpName(QString::fromUtf8(bad))) << bad;
    struct Case {
        const char* ticks;
        const char* text;
        qint64 hundredths;
    } cases[] = {
        {"1 day 0:00:00.00", "1 day 0 h 00 min", 8640000},
        {"3 days, 2:05:09.50", "3 days 2 h 05 min", 26670950},
        {"23:59:00.00", "23 h 59 min 00 s", 8634000},
        {"0:04:07.00", "4 min 07 s", 24700},
        {"0:00:42.00", "42 s", 4200},
        {"0:00:00.00", "expired", 0},
        {"(NULL)", "(NULL)", -1},
    };
    for (const Case& c : cases) {
        qint64 hundredths = 0;
        EXPECT_EQ(TFM_DHCP::LeaseText(c.ticks, &hundredths), c.text) << c.ticks;
        EXPECT_EQ(hundredths, c.hundredths) << c.ticks;
    }
}

TEST_F(DhcpTest, OpeningShowsThePoolTheReservationsAndTheLeases) {
    DeviceHas(kPool + "4.1|64|192.168.0.150");
    OpenPage();
    EXPECT_EQ(Edit("Ed_IPAF")->text(), "192.168.0.100");
    EXPECT_EQ(Edit("Ed_PoolRan")->text(), "51");  // the device keeps the last address
    EXPECT_EQ(Edit("Ed_Gateway")->text(), "192.168.0.1");
    EXPECT_EQ(Edit("Ed_Wins")->text(), "");  // 0.0.0.0
    EXPECT_EQ(Edit("Ed_Lease")->text(), "86400");
    EXPECT_EQ(Find<QComboBox>(page, "CB_Fuction1")->currentText(), "Enable");
    EXPECT_EQ(Find<QComboBox>(page, "CB_Fuction2")->currentText(), "Enable");
    EXPECT_EQ(Rows(List("User_ListView")), (std::vector<QStringList>{{"0010B5C0FFEE", "192.168.0.20", "printer"},
                                                                     {"001132ABCDEF", "192.168.0.21", "nas"}}));
    ASSERT_EQ(Rows(List("LV_DynPool")).size(), 3u);
    EXPECT_EQ(Rows(List("LV_DynPool"))[1],
              (QStringList{"phone-02", "00265E1A2B11", "192.168.0.101", "23 h 43 min 20 s"}));
    EXPECT_EQ(Rows(List("LV_StaticPool")), (std::vector<QStringList>{{"printer", "0010B5C0FFEE", "192.168.0.20"}}));
    // A new reservation starts from the pool's settings.
    EXPECT_EQ(Edit("ED_StaticSubMask")->text(), "255.255.255.0");
    EXPECT_EQ(Edit("ED_StaticDoname")->text(), "lan");
    EXPECT_EQ(Status(page, "StatusBar1"), "Get OK!");
    EXPECT_EQ(Status(page, "StatusBar2"), "Get OK!");
    EXPECT_EQ(Status(page, "StatusBar3"), "Get OK");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_TRUE(Find<QPushButton>(page, "Bt_Apply")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Del")->isEnabled());
}

TEST_F(DhcpTest, PoolChecksRunInOrderBeforeAnyTraffic) {
    OpenPage();
    ClearWrites();
    struct Case {
        std::vector<std::pair<const char*, QString>> values;
        const char* title;
        const char* text;
        const char* emptied;  // the edit a failure empties, or null
    };
    const std::pair<const char*, QString> good[] = {
        {"Ed_IPAF", "192.168.0.100"}, {"Ed_PoolRan", "20"}, {"Ed_SubMask", "255.255.255.0"},
        {"Ed_Gateway", ""},           {"Ed_Wins", ""},      {"Ed_DNS", ""},
        {"Ed_DomNa", "lan"},          {"Ed_Lease", "600"}};
    const Case cases[] = {
        {{{"Ed_IPAF", ""}}, "Warning", "Please input valid IP address", nullptr},
        {{{"Ed_PoolRan", ""}}, "Warning", "Please input a number between 1 and 254.", nullptr},
        {{{"Ed_PoolRan", "0"}}, "Error", "Please input a number between 1 and 254.", "Ed_PoolRan"},
        {{{"Ed_PoolRan", "255"}}, "Error", "Please input a number between 1 and 254.", "Ed_PoolRan"},
        {{{"Ed_PoolRan", "x"}}, "Error", "Please input a number between 1 and 254.", "Ed_PoolRan"},
        {{{"Ed_IPAF", "192.168.0."}}, "Error", "Please input valid IP address", "Ed_IPAF"},
        {{{"Ed_IPAF", "192.168.0.200"}, {"Ed_PoolRan", "56"}}, "Error", "Invaild IP range!", "Ed_PoolRan"},
        {{{"Ed_DomNa", "my lan"}}, "Warning", "Invaild Domain Name!", "Ed_DomNa"},
        {{{"Ed_Lease", ""}}, "Warning", "Please input a number between 60 and 31536000.", nullptr},
        {{{"Ed_Lease", "59"}}, "Error", "Please input a number between 60 and 31536000.", "Ed_Lease"},
        {{{"Ed_Lease", "31536001"}}, "Error", "Please input a number between 60 and 31536000.", "Ed_Lease"},
        {{{"Ed_IPAF", "224.0.0.10"}}, "Waring", "Please input valid IP address", "Ed_IPAF"},
        {{{"Ed_SubMask", ""}}, "Waring", "Please input valid SubMask.", "Ed_SubMask"},
        {{{"Ed_SubMask", "0.0.0.0"}}, "Waring", "Please input valid SubMask.", "Ed_SubMask"},
        {{{"Ed_SubMask", "255.0.255.0"}}, "Waring", "Please input valid SubMask.", "Ed_SubMask"},
        {{{"Ed_IPAF", "192.168.0.0"}}, "Warning", "Please input valid IP Address.", "Ed_IPAF"},
        {{{"Ed_Gateway", "192.168.0.255"}}, "Waring", "Please input valid Gateway.", "Ed_Gateway"},
        {{{"Ed_Wins", "1.2.3"}}, "Waring", "Invalid WINS!", "Ed_Wins"},
        {{{"Ed_DNS", "0.0.0.0"}}, "Waring", "Please input valid DNS!", "Ed_DNS"},
        {{{"Ed_DNS", "0.1.2.3"}}, "Waring", "Please input valid DNS!", "Ed_DNS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + c.values[0].second.toStdString());
        for (const auto& [name, value] : good)
            Edit(name)->setText(value);
        for (const auto& [name, value] : c.values)
            Edit(name)->setText(value);
        dialogs.Clear();
        Click("Bt_Apply");
        EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{{c.title, c.text}}));
        if (c.emptied) {
            EXPECT_EQ(Edit(c.emptied)->text(), "");
            EXPECT_EQ(page->focusWidget(), Edit(c.emptied));
        }
    }
    EXPECT_EQ(Writes(), std::vector<std::string>{});
}

TEST_F(DhcpTest, PoolSaveWritesTheLastAddressAndEmptyAddressesAsZero) {
    OpenPage();
    ClearWrites();
    Set({{"Ed_IPAF", "192.168.0.200"}, {"Ed_PoolRan", "55"}, {"Ed_Gateway", ""}, {"Ed_Wins", ""}, {"Ed_DNS", ""}});
    Click("Bt_Apply");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.1.1.0|2|1"), "pdu 8", P(kPool + "3.1|64|192.168.0.200"),
                                                  P(kPool + "4.1|64|192.168.0.254"), P(kPool + "6.1|64|255.255.255.0"),
                                                  P(kPool + "7.1|64|0.0.0.0"), P(kPool + "8.1|64|0.0.0.0"),
                                                  P(kPool + "9.1|64|0.0.0.0"), P(kPool + "10.1|4|lan"),
                                                  P(kPool + "11.1|2|86400")}));
    EXPECT_EQ(Edit("Ed_PoolRan")->text(), "55");
    EXPECT_EQ(Edit("Ed_Gateway")->text(), "");
    EXPECT_EQ(Status(page, "StatusBar1"), "Setting Success!");

    // Domain names given by the static pool only: a tab change reads that, and the pool's
    // domain name is neither editable nor written.
    DeviceHas("3.1.2.3.0|2|2");
    auto* tabs = Find<QTabWidget>(page, "PageControl1");
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(Edit("Ed_DomNa")->isEnabled());
    ClearWrites();
    Click("Bt_Apply");
    const std::vector<std::string> writes = Writes();
    ASSERT_EQ(writes.size(), 10u);
    EXPECT_EQ(writes[2], "pdu 7");
    EXPECT_EQ(writes[9], P(kPool + "11.1|2|86400"));

    // Switched off, only the switch is written.
    ClearWrites();
    Choose(Find<QComboBox>(page, "CB_Fuction1"), "Disable");
    EXPECT_EQ(Find<QComboBox>(page, "CB_Fuction2")->currentText(), "Disable");
    EXPECT_FALSE(Edit("Ed_IPAF")->isEnabled());
    Click("Bt_Apply");
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.1.1.0|2|0")}));
    EXPECT_EQ(Status(page, "StatusBar1"), "Setting Success!");
}

// A pool the access point's clients cannot use is written only when the user says so.
TEST_F(DhcpTest, PoolOutsideTheLanOrOverTheAccessPointAsksFirst) {
    OpenPage();
    ClearWrites();
    struct Case {
        const char* start;
        const char* count;
        const char* says;
    } cases[] = {
        {"10.0.0.10", "20", "outside the access point's LAN subnet"},
        {"192.168.0.40", "20", "holds the access point's own address 192.168.0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Set({{"Ed_IPAF", c.start}, {"Ed_PoolRan", c.count}, {"Ed_Gateway", ""}});
        if (std::string(c.start) == "10.0.0.10") Edit("Ed_SubMask")->setText("255.0.0.0");
        dialogs.Clear();
        dialogs.QueueAnswer(HvDialogs::AnswerCancel);
        Click("Bt_Apply");
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].buttons, HvDialogs::OkCancel);
        EXPECT_TRUE(dialogs.Boxes()[0].text.contains(c.says)) << dialogs.Boxes()[0].text.toStdString();
        EXPECT_EQ(Edit("Ed_PoolRan")->text(), c.count);
        EXPECT_EQ(Writes(), std::vector<std::string>{});
        Edit("Ed_SubMask")->setText("255.255.255.0");
    }
    Set({{"Ed_IPAF", "192.168.0.40"}, {"Ed_PoolRan", "20"}});
    dialogs.Clear();
    Click("Bt_Apply");  // answered OK
    EXPECT_EQ(Writes().size(), 11u);
    EXPECT_EQ(Status(page, "StatusBar1"), "Setting Success!");
}

TEST_F(DhcpTest, ReservationChecksRunInOrderBeforeAnyTraffic) {
    OpenPage();
    ClearWrites();
    struct Case {
        std::vector<std::pair<const char*, QString>> values;
        const char* title;
        const char* text;
        const char* emptied;
    };
    const std::pair<const char*, QString> good[] = {{"ED_StaticHostName", "cam"},
                                                    {"ED_StaticDoname", "lan"},
                                                    {"ED_StaticAssignIP", "192.168.0.30"},
                                                    {"ED_StaticAssignMAC", "0011AABBCC01"},
                                                    {"ED_StaticSubMask", "255.255.255.0"},
                                                    {"ED_StaticGateway", ""},
                                                    {"ED_StaticWins", ""},
                                                    {"ED_StaticDNS", ""}};
    const Case cases[] = {
        {{{"ED_StaticHostName", ""}}, "Warning", "Invalid Host Name!", nullptr},
        {{{"ED_StaticHostName", "my cam"}}, "Warning", "Invalid Host Name!", nullptr},
        {{{"ED_StaticDoname", "a,b"}}, "Warning", "Invalid Domain Name!", nullptr},
        {{{"ED_StaticAssignIP", ""}}, "Warning", "Please input valid IP address", nullptr},
        {{{"ED_StaticAssignIP", "0.0.0.0"}}, "Waring", "Please input valid IP address", "ED_StaticAssignIP"},
        {{{"ED_StaticAssignIP", "192.168.0.50"}}, "Waring", "Please input valid IP address.", "ED_StaticAssignIP"},
        {{{"ED_StaticAssignMAC", ""}}, "Waring", "Please input valid MAC address.", "ED_StaticAssignMAC"},
        {{{"ED_StaticAssignMAC", "000000000000"}}, "Waring", "Please input valid MAC address.", "ED_StaticAssignMAC"},
        {{{"ED_StaticAssignMAC", "0011AABBCC"}}, "Waring", "Please input valid MAC address.", "ED_StaticAssignMAC"},
        {{{"ED_StaticAssignMAC", "0111AABBCC01"}}, "Warning", "Invalid MAC Address.", "ED_StaticAssignMAC"},
        {{{"ED_StaticSubMask", "255.255.0.255"}}, "Waring", "Please input valid SubMask.", "ED_StaticSubMask"},
        {{{"ED_StaticAssignIP", "192.168.0.255"}}, "Warning", "Please input valid IP Address.", "ED_StaticAssignIP"},
        {{{"ED_StaticGateway", "300.0.0.1"}}, "Waring", "Please input valid Gateway.", "ED_StaticGateway"},
        {{{"ED_StaticWins", "0.0.0.0"}}, "Waring", "Please input valid Wins.", "ED_StaticWins"},
        {{{"ED_StaticDNS", "x"}}, "Waring", "Please input valid DNS.", "ED_StaticDNS"},
        {{{"ED_StaticAssignMAC", "001132abcdef"}},
         "Warning",
         "Reject: The MAC has already existed in IP Static pool.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + c.values[0].second.toStdString());
        for (const auto& [name, value] : good)
            Edit(name)->setText(value);
        for (const auto& [name, value] : c.values)
            Edit(name)->setText(value);
        dialogs.Clear();
        Click("Btn_Add");
        EXPECT_EQ(Boxes(), (std::vector<std::pair<QString, QString>>{{c.title, c.text}}));
        if (c.emptied) {
            EXPECT_EQ(Edit(c.emptied)->text(), "");
        }
        EXPECT_TRUE(Find<QPushButton>(page, "Btn_Add")->isEnabled());
    }
    EXPECT_EQ(Writes(), std::vector<std::string>{});
}

TEST_F(DhcpTest, ReservationsAreAddedEditedAndDeletedInTheirOwnRows) {
    DeviceHas("3.1.2.3.0|2|1");             // domain names: dynamic only
    DeviceHas(kStatic + "4.1|64|0.0.0.0");  // the first row is free, the second holds "nas"
    OpenPage();
    ClearWrites();
    Set({{"ED_StaticHostName", "cam"}, {"ED_StaticAssignIP", "192.168.0.30"}, {"ED_StaticAssignMAC", "0011aabbcc01"}});
    Click("Btn_Add");
    ASSERT_TRUE(WaitUntil([&] { return Rows(List("User_ListView")).size() == 2; }));
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Writes(), (std::vector<std::string>{
                            "pdu 1", P("3.1.3.1.0|2|1"), "pdu 8", P(kStatic + "2.1|2|1"), P(kStatic + "3.1|4|cam"),
                            P(kStatic + "4.1|64|192.168.0.30"), P(kStatic + "5.1|4x|0011AABBCC01"),
                            P(kStatic + "6.1|64|255.255.255.0"), P(kStatic + "7.1|64|192.168.0.1"),
                            P(kStatic + "8.1|64|192.168.0.1"), P(kStatic + "9.1|64|0.0.0.0")}));
    EXPECT_EQ(Status(page, "StatusBar2"), "Setting Success!");
    EXPECT_EQ(Rows(List("User_ListView"))[0], (QStringList{"0011AABBCC01", "192.168.0.30", "cam"}));

    // Editing "nas" rewrites its own row.
    ClearWrites();
    List("User_ListView")->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(Edit("ED_StaticHostName")->text(), "nas");
    EXPECT_EQ(Edit("ED_StaticWins")->text(), "");
    EXPECT_TRUE(Find<QPushButton>(page, "Btn_Del")->isEnabled());
    Edit("ED_StaticHostName")->setText("nas2");
    Click("Btn_Add");
    ASSERT_TRUE(WaitUntil([&] { return Status(page, "StatusBar2") == "Setting Success!"; }));
    ASSERT_TRUE(BindingsSettle());
    const std::vector<std::string> writes = Writes();
    ASSERT_EQ(writes.size(), 11u);
    EXPECT_EQ(writes[4], P(kStatic + "3.2|4|nas2"));

    // Delete asks, and writes the row's index only when the user agrees.
    List("User_ListView")->topLevelItem(1)->setSelected(true);
    ClearWrites();
    dialogs.Clear();
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("Btn_Del");
    EXPECT_EQ(
        Boxes(),
        (std::vector<std::pair<QString, QString>>{{"Warning", "Are you sure that you want to delete this entry?"}}));
    EXPECT_EQ(Writes(), std::vector<std::string>{});
    Click("Btn_Del");
    ASSERT_TRUE(WaitUntil([&] { return Status(page, "StatusBar2") == "Delete OK!"; }));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.1.3.3.0|2|2")}));
    EXPECT_EQ(Rows(List("User_ListView")).size(), 1u);
}

// The device's rows are all taken: nothing is written over a reservation, and a device that
// answers "table full" gets its table shown as it holds it.
TEST_F(DhcpTest, AFullTableIsSaidAndReadAgain) {
    for (int row = 3; row <= 8; ++row)
        DeviceHas(kStatic + "4." + std::to_string(row) + "|64|192.168.0." + std::to_string(60 + row));
    OpenPage();
    ClearWrites();
    Set({{"ED_StaticHostName", "cam"}, {"ED_StaticAssignIP", "192.168.0.30"}, {"ED_StaticAssignMAC", "0011AABBCC01"}});
    Click("Btn_Add");
    ASSERT_TRUE(BindingsSettle());
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].contains("full")) << dialogs.Texts()[0].toStdString();
    EXPECT_EQ(Writes(), std::vector<std::string>{});

    ASSERT_EQ(sim.Control("rows " + P("3.1.3.2.1") + " 2"), "ok");
    ASSERT_EQ(sim.Control("rows " + P("3.1.3.2.1") + " 3"), "ok");
    DeviceHas(kStatic + "4.3|64|0.0.0.0");
    Close(page);
    OpenPage();
    ASSERT_EQ(sim.Control("error " + P(kStatic + "3.3") + " 13 set"), "ok");
    dialogs.Clear();
    Set({{"ED_StaticHostName", "cam"}, {"ED_StaticAssignIP", "192.168.0.30"}, {"ED_StaticAssignMAC", "0011AABBCC01"}});
    Click("Btn_Add");
    ASSERT_TRUE(WaitUntil([&] { return dialogs.Texts().size() >= 2; }));
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(dialogs.Texts().join('|').contains("full")) << dialogs.Texts().join('|').toStdString();
    // Read again; the refused write stays in view over the read's line.
    EXPECT_EQ(Status(page, "StatusBar2"), "Setting Error!");
    EXPECT_TRUE(Find<QPushButton>(page, "Btn_Add")->isEnabled());
}

TEST_F(DhcpTest, WirelessClientModeLocksBothSwitchesOff) {
    DeviceHas("2.1.3.3.1.1.1.28.1|2|4");
    OpenPage();
    for (const char* name : {"CB_Fuction1", "CB_Fuction2"}) {
        EXPECT_EQ(Find<QComboBox>(page, name)->currentText(), "Disable") << name;
        EXPECT_FALSE(Find<QComboBox>(page, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(Edit("Ed_IPAF")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(page, "Bt_RefreshDynamicPool")->isEnabled());
    List("LV_DynPool")->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Reserve")->isEnabled());
}

TEST_F(DhcpTest, LeasesRefreshSortByTimeLeftAndBecomeReservations) {
    OpenPage();
    ClearWrites();
    DeviceHas(kPool + "11.1|2|250000");
    Click("Bt_RefreshDynamicPool");
    ASSERT_TRUE(WaitUntil([&] { return Status(page, "StatusBar3") == "Get OK"; }));
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.1.4.1.0|2|1")}));
    QTreeWidget* leases = List("LV_DynPool");
    ASSERT_GE(leases->topLevelItemCount(), 3);
    EXPECT_EQ(leases->topLevelItem(0)->text(0), "station-1");
    EXPECT_EQ(leases->topLevelItem(0)->text(3), "2 days 21 h 26 min");
    leases->header()->sectionClicked(3);  // fewest time left first
    EXPECT_EQ(leases->topLevelItem(0)->text(0), QString("station-%1").arg(leases->topLevelItemCount()));
    EXPECT_EQ(leases->topLevelItem(leases->topLevelItemCount() - 1)->text(0), "station-1");

    // "Reserve" prepares a reservation from the lease; Save writes it into a free row.
    const QString mac = leases->topLevelItem(0)->text(1), ip = leases->topLevelItem(0)->text(2);
    leases->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(Find<QPushButton>(page, "Btn_Reserve")->isEnabled());
    Click("Btn_Reserve");
    EXPECT_EQ(Find<QTabWidget>(page, "PageControl1")->currentWidget()->objectName(), "TabStatic");
    EXPECT_EQ(Edit("ED_StaticAssignMAC")->text(), mac);
    EXPECT_EQ(Edit("ED_StaticAssignIP")->text(), ip);
    EXPECT_EQ(Edit("ED_StaticHostName")->text(), leases->topLevelItem(0)->text(0));
    ClearWrites();
    Click("Btn_Add");
    ASSERT_TRUE(WaitUntil([&] { return Rows(List("User_ListView")).size() == 3; }));
    const std::vector<std::string> writes = Writes();
    ASSERT_EQ(writes.size(), 12u);
    EXPECT_EQ(writes[6], P(kStatic + "5.3|4x|" + mac.toStdString()));

    ClearWrites();
    Click("Bt_RefreshStaticPool");
    ASSERT_TRUE(WaitUntil([&] { return Rows(List("LV_StaticPool")).size() == 3; }));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"pdu 1", P("3.1.4.3.0|2|1")}));
}

// A silent or refusing device: the page says so, and a failed read of the reservations does
// not keep the page from closing.
TEST_F(DhcpTest, FailuresAreReportedAndThePageStillCloses) {
    ASSERT_EQ(sim.Control("error " + P(kStatic + "2.1") + " 5"), "ok");
    OpenPage();
    EXPECT_TRUE(Status(page, "StatusBar2").startsWith("Get: ")) << Status(page, "StatusBar2").toStdString();
    EXPECT_EQ(Status(page, "StatusBar1"), Status(page, "StatusBar2"));
    EXPECT_FALSE(dialogs.Boxes().isEmpty());
    page->show();
    Click("Bt_Cancel");
    EXPECT_FALSE(page->isVisible());

    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    Close(page);
    OpenPage();
    dialogs.Clear();
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Click("Bt_RefreshDynamicPool");
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Status(page, "StatusBar3"), "Setting Error!");
    EXPECT_EQ(dialogs.Texts(), QStringList{"(SNMPClass) SNMP request timed out!"});
    EXPECT_EQ(Rows(List("LV_DynPool")).size(), 3u);  // the list keeps what it showed
}

}  // namespace
