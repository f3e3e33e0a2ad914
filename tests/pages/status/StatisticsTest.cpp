// SPDX-License-Identifier: GPL-3.0-or-later
// Status \ Stats \ Ethernet and WLAN against the simulated device: the counters, Refresh
// (with the WLAN page's pause), Clear and its failure, and the live traffic chart.
#include "HvStatsPage.h"
#include "HvStatusBar.h"
#include "HvTrafficChart.h"
#include "PageFixture.h"
#include "TFM_StatWLAN.h"
#include "TFM_Static.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>

using namespace tarvo::test;

namespace {

const std::string kEthernet = "1.3.6.1.4.1.171.10.37.35.5.2.1.1.1.1.";
const std::string kWlan = "1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.";

const std::vector<const char*> kEthernetFields = {"Ed_TranPCount",   "Edt_TransBCount", "Edt_DropPCount",
                                                  "Edt_RecPacCount", "Edt_RecByCount",  "Edt_DropPacCount"};
const std::vector<const char*> kWlanFields = {"Ed_TranPCount",      "Edt_TransBCount",   "Edt_DropPCount",
                                              "Ed_TranReCount",     "Edt_RecPacCount",   "Edt_RecByCount",
                                              "Edt_DropPacCount",   "Edt_RecCRCCount",   "Edt_RecDecErrCount",
                                              "Edt_RecMICErrCount", "Edt_RecPHYErrCount"};

class StatisticsTest : public PageTest {
protected:
    static QStringList Texts(const QObject* page, const std::vector<const char*>& fields) {
        QStringList texts;
        for (const char* f : fields)
            texts << Find<QLineEdit>(page, f)->text();
        return texts;
    }
    static QString Status(const QObject* page) { return Find<HvStatusBar>(page, "StatusBar1")->SimpleText(); }
};

TEST_F(StatisticsTest, EthernetCountersRefreshAndClear) {
    ASSERT_EQ(sim.Control("set " + kEthernet + "1.1|2|1234"), "ok");
    ASSERT_EQ(sim.Control("set " + kEthernet + "4.1|2|-2"), "ok");  // past 2^31, as the device carries it
    auto* page = Open<TFM_Static>();
    EXPECT_EQ(Status(page), "Ethernet Info Get OK!");
    QStringList shown = Texts(page, kEthernetFields);
    EXPECT_GE(shown[0].toLongLong(), 1234);
    for (const QString& t : shown) {
        bool number = false;
        t.toLongLong(&number);
        EXPECT_TRUE(number) << t.toStdString();
    }
    Find<QPushButton>(page, "Btn_Refresh")->click();
    ASSERT_TRUE(WaitUntil([&] { return Status(page) == "Refresh Ethernet Info OK!"; })) << Status(page).toStdString();

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Find<QPushButton>(page, "Btn_Clear")->click();
    ASSERT_TRUE(WaitUntil([&] { return Status(page) == "Clear Ethernet Info is OK!"; })) << Status(page).toStdString();
    EXPECT_EQ(Texts(page, kEthernetFields), QStringList(6, "0"));
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kEthernet + "16.1|2|1"}));
    // A refresh after the clear shows what the device counted since.
    Find<QPushButton>(page, "Btn_Refresh")->click();
    ASSERT_TRUE(WaitUntil([&] { return Status(page) == "Refresh Ethernet Info OK!"; }));
    EXPECT_LT(Texts(page, kEthernetFields)[0].toLongLong(), 1234);
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

// A clear the device refused or never answered keeps the counts shown and says so.
TEST_F(StatisticsTest, FailedClearKeepsTheCountsShown) {
    auto* ethernet = Open<TFM_Static>();
    const QStringList before = Texts(ethernet, kEthernetFields);
    ASSERT_EQ(sim.Control("error " + kEthernet + "16.1 17"), "ok");  // notWritable
    Find<QPushButton>(ethernet, "Btn_Clear")->click();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Texts(ethernet, kEthernetFields), before);
    EXPECT_TRUE(Status(ethernet).endsWith("Clear Ethernet Info Error!")) << Status(ethernet).toStdString();
    EXPECT_EQ(dialogs.Boxes().size(), 1);

    auto* wlan = Open<TFM_StatWLAN>();
    const QStringList wlanBefore = Texts(wlan, kWlanFields);
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Find<QPushButton>(wlan, "Btn_Clear")->click();
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Texts(wlan, kWlanFields), wlanBefore);
    EXPECT_TRUE(Status(wlan).endsWith("Clear Wlan Info Error!")) << Status(wlan).toStdString();
}

// A silent device at opening: every field shows the failure value and the page's error text.
TEST_F(StatisticsTest, SilentDeviceAtOpening) {
    Main();
    const FastTimeouts fast;
    ASSERT_EQ(sim.Control("drop 1"), "ok");
    auto* page = Open<TFM_Static>();
    ASSERT_EQ(sim.Control("drop 0"), "ok");
    EXPECT_EQ(Texts(page, kEthernetFields), QStringList(6, "(NULL)"));
    EXPECT_TRUE(Status(page).endsWith("Ethernet Info Get Error!")) << Status(page).toStdString();
}

// The WLAN refresh holds both buttons for the read and the pause; the result comes after it.
TEST_F(StatisticsTest, WlanRefreshHoldsTheButtonsThroughThePause) {
    auto* page = Open<TFM_StatWLAN>();
    EXPECT_EQ(Status(page), "Wlan Info Get OK!");
    auto* refresh = Find<QPushButton>(page, "Btn_Refresh");
    auto* clear = Find<QPushButton>(page, "Btn_Clear");
    const int pause = TFM_StatWLAN::PauseMs;
    TFM_StatWLAN::PauseMs = 200;
    refresh->click();
    EXPECT_EQ(Status(page), "Wlan Info Refresh...");
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    ASSERT_TRUE(BindingsSettle());
    EXPECT_FALSE(refresh->isEnabled());  // the pause after the read
    EXPECT_EQ(Status(page), "Wlan Info Refresh...");
    ASSERT_TRUE(WaitUntil([&] { return refresh->isEnabled(); }));
    TFM_StatWLAN::PauseMs = pause;
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_EQ(Status(page), "Refresh Wlan Info OK!");

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    clear->click();
    ASSERT_TRUE(WaitUntil([&] { return Status(page).endsWith("Clear Wlan Info OK!"); })) << Status(page).toStdString();
    EXPECT_EQ(Texts(page, kWlanFields), QStringList(11, "0"));
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kWlan + "30.1|2|1"}));
}

// Auto refresh adds a chart point per read; a counter that wraps at 32 bits or drops on a
// clear never makes a negative or huge rate.
TEST_F(StatisticsTest, AutoRefreshChartsRatesThroughAWrap) {
    const int interval = HvStatsPage::AutoRefreshMs;
    HvStatsPage::AutoRefreshMs = 50;
    ASSERT_EQ(sim.Control("set " + kEthernet + "4.1|2|-40"), "ok");  // 40 below the wrap
    auto* page = Open<TFM_Static>();
    auto* chart = Find<HvTrafficChart>(page, "TrafficChart");
    const QLineSeries* rx = chart->Series(HvTraffic::RxPackets);
    EXPECT_EQ(rx->count(), 0);
    EXPECT_EQ(chart->accessibleDescription(), "Packets and bytes per second, sent and received: no rate read yet.");
    // The chart keeps its last points only: new points show as a later time.
    auto last = [&] { return rx->count() == 0 ? -1.0 : rx->at(rx->count() - 1).x(); };
    Find<QCheckBox>(page, "Ckb_AutoRefresh")->setChecked(true);
    ASSERT_TRUE(WaitUntil([&] { return rx->count() >= 2; }));
    ASSERT_TRUE(
        WaitUntil([&] { return Texts(page, {"Edt_RecPacCount"})[0].toLongLong() > 0; }, std::chrono::seconds(20)));
    // Counting from zero again (a clear by another manager, the page's own clear) is no
    // spike either.
    ASSERT_EQ(sim.Control("set " + kEthernet + "4.1|2|0"), "ok");
    const double wrapped = last();
    ASSERT_TRUE(WaitUntil([&] { return rx->count() >= 2 && rx->at(rx->count() - 2).x() > wrapped; }));
    auto* autoRefresh = Find<QCheckBox>(page, "Ckb_AutoRefresh");
    autoRefresh->setChecked(false);
    ASSERT_TRUE(BindingsSettle());
    Find<QPushButton>(page, "Btn_Clear")->click();
    ASSERT_TRUE(WaitUntil([&] { return Status(page) == "Clear Ethernet Info is OK!"; })) << Status(page).toStdString();
    const double cleared = last();
    autoRefresh->setChecked(true);
    ASSERT_TRUE(WaitUntil([&] { return rx->count() >= 2 && rx->at(rx->count() - 2).x() > cleared; }));
    autoRefresh->setChecked(false);
    HvStatsPage::AutoRefreshMs = interval;
    ASSERT_TRUE(BindingsSettle());
    // The device adds at most 44 packets a second; a wrap or clear taken as movement
    // would be billions.
    for (const QPointF& p : rx->points()) {
        EXPECT_GE(p.y(), 0);
        EXPECT_LT(p.y(), 1e6) << "at " << p.x();
    }
    // A screen reader hears the latest rates the chart draws.
    const QString received = QString::number(qRound64(rx->at(rx->count() - 1).y()));
    EXPECT_TRUE(chart->accessibleDescription().contains("receiving " + received + " packets/s"))
        << chart->accessibleDescription().toStdString();
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

}  // namespace
