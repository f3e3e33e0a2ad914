// SPDX-License-Identifier: GPL-3.0-or-later
// Status \ WDS Information against the simulated device: the heading, the peers as the user
// sees them, repeated refreshes and what a failure leaves on the page.
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TFM_WDSInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace tarvo::test;

namespace {

const std::string kPeer = "1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.";
const std::string kTrigger = "1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.1.1.1.1";

class WDSInfoTest : public PageTest {
protected:
    void OpenPage() {
        page = Open<TFM_WDSInfo>();
        list = Find<QTreeWidget>(page, "WDS_ClientListView");
        status = Find<HvStatusBar>(page, "StatusBar1");
    }
    QStringList Row(int i) const {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        return cells;
    }
    QString Status() const { return status->SimpleText(); }

    TFM_WDSInfo* page = nullptr;
    QTreeWidget* list = nullptr;
    HvStatusBar* status = nullptr;
};

TEST_F(WDSInfoTest, OpeningShowsTheChannelAndThePeers) {
    // The unlinked peer without a MAC: still listed.
    ASSERT_EQ(sim.Control("set " + kPeer + "2.1.2|4x|000000000000"), "ok");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "OK"; })) << Status().toStdString();
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kTrigger + "|2|1"}));
    EXPECT_EQ(Find<QLabel>(page, "Lb_Channel")->text(), "6");
    EXPECT_EQ(Find<QLabel>(page, "Lb_Band")->text(), "2.437 GHz");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The linked peer was measured again by the refresh; the other one has no signal.
    const QStringList linked = Row(0);
    EXPECT_EQ(linked.mid(0, 3), (QStringList{"Primary", "00AD25000031", "wpa2-eap"}));
    EXPECT_TRUE(linked[3].endsWith('%') && linked[3].chopped(1).toInt() >= 40) << linked[3].toStdString();
    EXPECT_EQ(linked[4], "On");
    EXPECT_EQ(Row(1), (QStringList{"Primary", "", "wpa2-eap", "", "Off"}));
    EXPECT_TRUE(dialogs.Boxes().isEmpty());
}

// Two quick refreshes each send the trigger, and each completion rebuilds the list.
TEST_F(WDSInfoTest, EveryRefreshSendsTheTrigger) {
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "OK"; }));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // A status spelled by another firmware gets no cell.
    ASSERT_EQ(sim.Control("set " + kPeer + "9.1.2|4|Off"), "ok");
    Find<QPushButton>(page, "Btn_Refresh")->click();
    EXPECT_EQ(Status(), "Refresh WDS Info...");
    EXPECT_EQ(list->topLevelItemCount(), 2);  // not emptied
    Find<QPushButton>(page, "Btn_Refresh")->click();
    ASSERT_TRUE(WaitUntil([&] { return sim.SetLogLines().size() == 4; }));
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Status(), "OK");
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kTrigger + "|2|1", "pdu 1", kTrigger + "|2|1"}));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(Row(1)[4], "");
}

TEST_F(WDSInfoTest, FailuresKeepTheRowsShown) {
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "OK"; }));
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Find<QPushButton>(page, "Btn_Refresh")->click();
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Status(), "Get timed out!(SNMPClass) SNMP request timed out!");
    EXPECT_EQ(list->topLevelItemCount(), 2);

    ASSERT_EQ(sim.Control("error " + kPeer + "2.1.1 5"), "ok");  // genErr on the walk
    Find<QPushButton>(page, "Btn_Refresh")->click();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(Status().startsWith("Get: ")) << Status().toStdString();
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // A closed page needs no refresh to end: Close works at once.
    page->show();
    Find<QPushButton>(page, "Btn_Close")->click();
    EXPECT_FALSE(page->isVisible());
}

// The channel is read once, synchronously: a silent device shows the failure values.
TEST_F(WDSInfoTest, SilentDeviceAtOpeningShowsFailureValues) {
    Main();
    const FastTimeouts fast;
    ASSERT_EQ(sim.Control("drop 1"), "ok");
    OpenPage();
    ASSERT_EQ(sim.Control("drop 0"), "ok");
    EXPECT_EQ(Find<QLabel>(page, "Lb_Channel")->text(), "(NULL)");
    EXPECT_EQ(Find<QLabel>(page, "Lb_Band")->text(), "");
    EXPECT_TRUE(Status().startsWith("Get timed out!")) << Status().toStdString();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

}  // namespace
