// SPDX-License-Identifier: GPL-3.0-or-later
// Status \ Client Information against the simulated device: the trigger, the walk, the rows
// the user sees and the close rule while a refresh runs.
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TClientInformation.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace tarvo::test;

namespace {

// Prefix of the station table; each test appends column then row, so kStation + "2.4" is column 2
// of device row 4, which holds that station's client MAC.
const std::string kStation = "1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.";
// The page writes this scalar with value 1 to start detection. Each opening or refresh is expected
// to send exactly one SET carrying it and nothing else.
const std::string kTrigger = "1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.1.1.1.1";

class ClientInformationTest : public PageTest {
protected:
    // Open returns before the walk has finished, so every test waits on the count label before it
    // reads rows.
    void OpenPage() {
        page = Open<TClientInformation>();
        list = Find<QTreeWidget>(page, "User_ListView");
        status = Find<HvStatusBar>(page, "StatusBar");
        count = Find<QLabel>(page, "NumOfRecord");
    }
    // topLevelItem returns null for an index at or past topLevelItemCount, so callers check the
    // row count before asking for a row.
    QStringList Row(int i) const {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        return cells;
    }
    // SimpleText is the status bar's plain text, which the tests compare against exact strings or
    // prefixes.
    QString Status() const { return status->SimpleText(); }

    TClientInformation* page = nullptr;
    QTreeWidget* list = nullptr;
    HvStatusBar* status = nullptr;
    QLabel* count = nullptr;
};

// Four device rows go in. Row 2 has an all-zero MAC and is dropped, so the list shows device rows
// 1, 3 and 4 as running numbers 1, 2 and 3.
TEST_F(ClientInformationTest, OpeningDetectsAndListsTheAssociatedStations) {
    // An unused row, a station in power-saving state 2, a 5 GHz radio and a client MAC of
    // 3 bytes, which no station has.
    ASSERT_EQ(sim.Control("set " + kStation + "2.2|4x|000000000000"), "ok");
    ASSERT_EQ(sim.Control("set " + kStation + "2.4|4x|001122"), "ok");
    ASSERT_EQ(sim.Control("set " + kStation + "6.3|2|2"), "ok");
    ASSERT_EQ(sim.Control("set " + kStation + "6.4|2|1"), "ok");
    ASSERT_EQ(sim.Control("set 1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.34.1|2|1"), "ok");
    // Cleared after the setup writes, so the log holds only what the opening itself sends.
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return count->text() == "3"; })) << count->text().toStdString();
    // "pdu 1" heads a SET of one varbind. The walk is a read and leaves no line in this log.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kTrigger + "|2|1"}));
    EXPECT_EQ(Find<QLabel>(page, "Lb_Band")->text(), "5GHZ");
    EXPECT_TRUE(Status().startsWith("Get: (HvSNMP++) Ok!")) << Status().toStdString();
    EXPECT_TRUE(dialogs.Boxes().isEmpty());
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->header()->sectionSize(0), 0);  // the running number is not shown
    const QStringList first = Row(0);
    EXPECT_EQ(first.mid(0, 5), (QStringList{"1", "Primary", "00265E1A2B10", "G", "wpa2-psk"}));
    EXPECT_LT(first[5].toInt(), 0);  // dBm as the device measured it
    EXPECT_EQ(first[6], "Off");
    EXPECT_EQ(Row(1).mid(0, 5), (QStringList{"2", "SSID1", "00265E1A2B12", "N", "wpa-psk"}));
    // Device row 3 was given 2 in column 6, and the page shows that value as the number itself.
    EXPECT_EQ(Row(1)[6], "2");
    EXPECT_EQ(Row(2).mid(0, 5), (QStringList{"3", "SSID2", "001122 (invalid)", "N", "opensystem"}));
    // Device row 4 was given 1 in column 6, which the page shows as "On". A row with no value set
    // there shows "Off".
    EXPECT_EQ(Row(2)[6], "On");
}

// All four rows are unused, so the count is 0. Without the band write of the first test, the label
// keeps 2.4GHZ.
TEST_F(ClientInformationTest, EveryRowUnusedGivesAnEmptyList) {
    for (const char* row : {"1", "2", "3", "4"})
        ASSERT_EQ(sim.Control("set " + kStation + "2." + row + "|4x|000000000000"), "ok");
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return count->text() == "0"; })) << count->text().toStdString();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(Find<QLabel>(page, "Lb_Band")->text(), "2.4GHZ");
}

// Refresh refuses to close the page until the table has arrived; then Close works.
TEST_F(ClientInformationTest, RefreshRefusesToCloseUntilTheTableArrives) {
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return count->text() == "4"; }));
    page->show();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // Each reply is held for 300 ms, so the clicks below land while the trigger or the walk is
    // still out.
    ASSERT_EQ(sim.Control("delay 300"), "ok");
    Find<QPushButton>(page, "Bt_Rfrsh")->click();
    // The click empties the list and sets this text at once, before the trigger's reply has
    // arrived.
    EXPECT_EQ(Status(), "Detect Client Info...");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // Refused while the trigger is out.
    Find<QPushButton>(page, "Bt_Close")->click();
    EXPECT_TRUE(page->isVisible());
    // This text marks the walk phase; a Close tried here is refused as well.
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Get Client info...!"; })) << Status().toStdString();
    Find<QPushButton>(page, "Bt_Close")->click();
    EXPECT_TRUE(page->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return list->topLevelItemCount() == 4; }));
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    EXPECT_EQ(count->text(), "4");
    // A refresh sends the same single trigger SET as the opening did.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kTrigger + "|2|1"}));
    Find<QPushButton>(page, "Bt_Close")->click();
    EXPECT_FALSE(page->isVisible());
}

TEST_F(ClientInformationTest, FailedTriggerOrWalkIsReportedAndLeavesTheListEmpty) {
    OpenPage();
    ASSERT_TRUE(WaitUntil([&] { return count->text() == "4"; }));
    page->show();
    {
        // Short timeouts are held only for this block, so the dropped request fails quickly.
        const FastTimeouts fast;
        // The device drops requests, so the trigger gets no answer and the page never starts the
        // walk.
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Find<QPushButton>(page, "Bt_Rfrsh")->click();
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    // A trigger timeout has the "Detect timed out!" prefix in front of the transport's message.
    EXPECT_EQ(Status(), "Detect timed out!(SNMPClass) SNMP request timed out!");
    EXPECT_EQ(count->text(), "0");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // Closable again once the refresh has ended.
    Find<QPushButton>(page, "Bt_Close")->click();
    EXPECT_FALSE(page->isVisible());

    // The device takes the trigger but refuses the walk.
    page->show();
    // Cleared so that the box from the timeout case is not counted below.
    dialogs.Clear();
    // The trigger is accepted, but the first cell of the walk fails with code 5. The failure comes
    // from the walk, which gives a "Get: " status and one box.
    ASSERT_EQ(sim.Control("error " + kStation + "2.1 5"), "ok");  // genErr
    Find<QPushButton>(page, "Bt_Rfrsh")->click();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(Status().startsWith("Get: ")) << Status().toStdString();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(count->text(), "0");
    EXPECT_EQ(dialogs.Boxes().size(), 1);
}

}  // namespace
