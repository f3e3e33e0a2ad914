// SPDX-License-Identifier: GPL-3.0-or-later
// The shared pieces of pages, each on a small page of its own against the simulated device.
#include "HvColumnFit.h"
#include "HvException.h"
#include "HvFileTransfer.h"
#include "HvOptionList.h"
#include "HvPage.h"
#include "HvPageTftpServer.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPSession.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTFTPMsg.h"
#include "HvTableEditor.h"
#include "HvTriggeredList.h"
#include "HvVisibleList.h"
#include "PageFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tarvo::test;
using namespace std::chrono_literals;
using namespace HvSyntax;
using namespace HvAccess;

namespace {

// Common prefix that string-literal concatenation puts in front of every object identifier below,
// both in the definition tables and in the simulator control strings, so the two always agree.
#define P "1.3.6.1.4.1.171.10.37.35."

// Option pairs end with a null-text entry; value 1 carries the label "get", and selecting it makes
// the trigger write 1, which the set log shows as the final "|2|1".
const HvOptionPair kGetPairs[] = {{0, "nothing"}, {1, "get"}, {0, nullptr}};
const HvOptionList kGet(kGetPairs);
// The refresh trigger is one read-write integer; the empty {} entry ends the array, as in every
// definition table here.
const HvSNMPVarDef kClientTrigger[] = {
    {P "2.1.3.3.4.1.1.1.1", "dot11ClientInformationRefresh", integer, readwrite, &kGet},
    {},
};
// Columns of the client table walked after the trigger; the visible list's lambda reads only the
// MAC column.
const HvSNMPVarDef kClients[] = {
    {P "2.1.3.3.4.2.1.1", "dot11ClinetIndex", integer, notaccess},
    {P "2.1.3.3.4.2.1.2", "dot11ClientMacAddress", macaddress, readonly},
    {},
};
// Enumerators follow the order of kClients, so row[dot11ClientMacAddress] is index 1, the second
// column of each walked row.
enum ClientItem { dot11ClinetIndex, dot11ClientMacAddress };

// Action values: 0 for "del" and 1 for "add"; the write tests see them as the last "|2|1" or
// "|2|0" in the set log.
const HvOptionPair kActionPairs[] = {{0, "del"}, {1, "add"}, {0, nullptr}};
const HvOptionList kAction(kActionPairs);
// Scalar entry the table editor writes in one PDU. IP, MAC and action go out in this order, which
// the set-log expectations depend on.
const HvSNMPVarDef kArpEntry[] = {
    {P "3.15.2.1", "dot11ARPSpoofingPreventionIpAddress", ipaddress, readwrite},
    {P "3.15.2.2", "dot11ARPSpoofingPreventionMacAddress", macaddress, readwrite},
    {P "3.15.2.3", "dot11ARPSpoofingPreventionAction", integer, readwrite, &kAction},
    {},
};
// List the editor reads back; its IP and MAC columns become the visible rows.
const HvSNMPVarDef kArpList[] = {
    {P "3.15.2.4.1.1", "dot11ARPSpoofingPreventionIndex", integer, notaccess},
    {P "3.15.2.4.1.2", "dot11ARPSpoofingPreventionListIpAddress", ipaddress, readwrite},
    {P "3.15.2.4.1.3", "dot11ARPSpoofingPreventionListMacAddress", macaddress, readwrite},
    {},
};
// Enumerators match kArpList's order: arpIp is index 1 and arpMac is index 2.
enum ArpListItem { arpIndex, arpIp, arpMac };

// Minimal page that exposes SetBody and builds requests reporting to its own status bar, so tests
// can read StatusBar text.
class TestPage : public HvPage {
public:
    explicit TestPage(QWidget* parent) : HvPage(parent, "FM_Test", QStringLiteral("Test")) {}
    using HvPage::SetBody;
    // Builds a request over defs of the given type. The third HvSNMPVarList argument is 1 only for
    // MVT_FMV and 0 otherwise; the timeout is 1000 and status goes to the page's bar. The caller
    // owns the result.
    std::unique_ptr<HvSNMPRequest2Edits> Request(const HvSNMPVarDef* defs, std::uint8_t type) {
        auto r = std::make_unique<HvSNMPRequest2Edits>(this);
        r->Request.VarList.Assign(HvSNMPVarList(defs, type, type == MVT_FMV ? 1 : 0));
        r->Request.Timeout = 1000;
        r->SetStatusControl(StatusBar);
        return r;
    }
    // Throws an HvException with code -521 so a click handler failing inside the framework can be
    // simulated.
    void Throw() { throw HvException("(HvSNMP++) Bad type of the associated visual control!", -521); }
};

// Fixture for the TEST_F cases; PageTest supplies sim, Main() and dialogs.
class BaseTest : public PageTest {};

// Rules run in order and stop at the first false one. The constant true passes, the lambda
// returning false shows its box and empties the edit, and the third lambda never runs.
TEST(SaveChecks, FirstFailingRuleSpeaksFocusesOrEmptiesAndStops) {
    HvScriptedDialogs dialogs;
    QWidget page;
    auto* ip = new QLineEdit("300.1.1.1", &page);
    bool laterEvaluated = false;
    // The chain converts to bool and is false once any rule has failed.
    const bool ok = HvSaveChecks(&page)
                        .Require(true, "Warning", "never shown")
                        .Require([] { return false; }, "Waring", "Please input valid IP Address.", ip,
                                 HvSaveChecks::EmptyAndFocusEdit)
                        .Require(
                            [&] {
                                laterEvaluated = true;
                                return false;
                            },
                            "Warning", "not reached");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(laterEvaluated);
    // Exactly one box: the passing first rule shows nothing and the third rule is never reached.
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Waring");
    EXPECT_EQ(dialogs.Boxes()[0].text, "Please input valid IP Address.");
    EXPECT_TRUE(ip->text().isEmpty());
    // A fresh chain in which every rule holds reports Passed.
    EXPECT_TRUE(HvSaveChecks(&page).Require(true, "Warning", "x").Passed());
}

// A page that disables itself while it checks (and writes) still gets the cursor into the
// edit a failed rule names, once it is enabled again; an edit disabled on its own is left.
TEST(SaveChecks, TheEditOfAFailedRuleGetsTheFocusOnceThePageIsEnabledAgain) {
    HvScriptedDialogs dialogs;
    QWidget page;
    auto* first = new QLineEdit(&page);
    auto* named = new QLineEdit(&page);
    auto* off = new QLineEdit(&page);
    off->setEnabled(false);
    first->setFocus();
    // A disabled page cannot give focus, so the focus request from the failed rule must wait until
    // the page is enabled again.
    page.setEnabled(false);
    EXPECT_FALSE(HvSaveChecks(&page).Require(false, "Warning", "Please input SSID!", named));
    page.setEnabled(true);
    EXPECT_EQ(page.focusWidget(), named);

    first->setFocus();
    page.setEnabled(false);
    // off is disabled on its own. The rule gives it no focus, and enabling it later still does
    // not, which shows no request stayed pending.
    EXPECT_FALSE(HvSaveChecks(&page).Require(false, "Warning", "x", off));
    page.setEnabled(true);
    EXPECT_NE(page.focusWidget(), off);
    off->setEnabled(true);
    EXPECT_NE(page.focusWidget(), off);  // nothing left waiting
}

// OnClick wraps the member handler. The exception from Throw is caught, and its text, without the
// code, lands in the status bar.
TEST(GuardedClick, AFrameworkFailureBecomesThePagesErrorText) {
    TestPage page(nullptr);
    auto* button = new QPushButton(&page);
    page.OnClick(button, &TestPage::Throw);
    button->click();
    EXPECT_EQ(page.StatusBar->SimpleText(), "(HvSNMP++) Bad type of the associated visual control!");
}

TEST_F(BaseTest, TriggeredListWritesTheTriggerWalksAndRebuildsWhileRefusingToClose) {
    // The simulator answers the walk of the client table with 12 rows.
    ASSERT_EQ(sim.Control("rows " P "2.1.3.3.4.2.1 12"), "ok");
    TestPage page(&Main());
    // The request binds to the hidden tree; HvVisibleList builds the visible tree from those rows
    // through its lambda.
    auto* hidden = new QTreeWidget(&page);
    hidden->hide();
    auto* visible = new QTreeWidget(&page);
    visible->setHeaderLabels({"No.", "MAC Address"});
    auto* getInfo = new QComboBox(&page);
    auto trigger = page.Request(kClientTrigger, MVT_SV);
    trigger->BindComboBox(0, getInfo);
    kGet.SelectIn(*getInfo, "get");
    auto table = page.Request(kClients, MVT_FMV);
    table->BindListView(hidden);
    int number = 0;
    // Numbers rows in walk order, 1 to 12, in the first cell and puts the MAC in the second; it
    // returns true for each row.
    HvVisibleList list(visible, *table, [&](const HvTableRow& row, QStringList& cells) {
        cells << QString::number(++number) << row[dot11ClientMacAddress];
        return true;
    });
    // The refresh writes the trigger, fires OnTriggered, then walks the table into list and calls
    // OnDone.
    HvTriggeredList refresh(&page, trigger.get(), list);
    int done = 0;
    refresh.OnDone = [&](const HvSNMPError& e) {
        EXPECT_EQ(e.Code, 0);
        ++done;
    };
    int triggered = 0;
    // Checks the order: the trigger callback must come while done is still 0, before the walk
    // finishes.
    refresh.OnTriggered = [&] {
        EXPECT_EQ(done, 0) << "before the walk";
        ++triggered;
    };
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    page.show();
    refresh.Start();
    EXPECT_TRUE(refresh.Busy());
    // close() is refused while Busy, and the second Start is ignored, so exactly one set PDU and
    // one OnDone follow.
    page.close();
    EXPECT_TRUE(page.isVisible());  // refused while the refresh runs
    refresh.Start();                // ignored while busy
    ASSERT_TRUE(WaitUntil([&] { return done == 1; }));
    EXPECT_EQ(triggered, 1);
    // Set log format: a "pdu N" line giving the variable count, then one "OID|type|value" line per
    // variable.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", P "2.1.3.3.4.1.1.1.1|2|1"}));
    ASSERT_EQ(visible->topLevelItemCount(), 12);
    EXPECT_EQ(visible->topLevelItem(0)->text(1), "00265E1A2B10");

    // Sorted by the user's click, numbers by value; copied as tab-separated rows.
    visible->header()->sectionClicked(0);
    // Two clicks sort the number column descending. A text sort would put "9" first; "12" first
    // shows the sort goes by numeric value.
    visible->header()->sectionClicked(0);
    EXPECT_EQ(visible->topLevelItem(0)->text(0), "12");
    visible->topLevelItem(0)->setSelected(true);
    // RowsAsText(true) copies only selected rows, with cells joined by tabs and each row ended by
    // a newline; false copies all 12.
    EXPECT_EQ(HvVisibleList::RowsAsText(visible, true), "12\t" + visible->topLevelItem(0)->text(1) + "\n");
    EXPECT_EQ(HvVisibleList::RowsAsText(visible, false).count('\n'), 12);
    // With the refresh done, close now succeeds.
    page.close();
    EXPECT_FALSE(page.isVisible());
}

TEST_F(BaseTest, TableEditorAddsThroughTheActionReadsBackAndSaysWhenTheDeviceIsFull) {
    TestPage page(&Main());
    auto* ip = new QLineEdit(&page);
    auto* mac = new QLineEdit(&page);
    auto* action = new QComboBox(&page);
    auto entry = page.Request(kArpEntry, SVT_SV);
    entry->BindFormat(0, "%s", ip);
    // The MAC edit is bound with "%h" and goes out with type "4x" in the set log; the IP goes out
    // as type 64.
    entry->BindFormat(1, "%h", mac);
    entry->BindComboBox(2, action);
    auto table = page.Request(kArpList, MVT_FMV);
    auto* hidden = new QTreeWidget(&page);
    table->BindListView(hidden);
    auto* visible = new QTreeWidget(&page);
    HvVisibleList list(visible, *table, [](const HvTableRow& row, QStringList& cells) {
        cells << row[arpIp] << row[arpMac];
        return true;
    });
    HvTableEditor editor(&page, *entry, list);
    int refreshed = 0;
    editor.OnRefreshed = [&](const HvSNMPError&) { ++refreshed; };
    // Initial read: the simulator's list starts with one row.
    editor.Refresh();
    ASSERT_TRUE(WaitUntil([&] { return refreshed == 1; }));
    ASSERT_EQ(visible->topLevelItemCount(), 1);

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    ip->setText("192.168.0.254");
    mac->setText("0011223344AA");
    kAction.SelectIn(*action, "add");
    // One PDU carries all three bound variables, with "add" sent as 1. By default a read follows,
    // so refreshed reaches 2 and the new row appears second.
    editor.Write();
    ASSERT_TRUE(WaitUntil([&] { return refreshed == 2; }));
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 3", P "3.15.2.1.0|64|192.168.0.254",
                                                           P "3.15.2.2.0|4x|0011223344AA", P "3.15.2.3.0|2|1"}));
    ASSERT_EQ(visible->topLevelItemCount(), 2);
    EXPECT_EQ(visible->topLevelItem(1)->text(0), "192.168.0.254");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();

    // With the list set to 8 rows, the next write fails with code -113; the editor shows FullText
    // in a box and reads nothing afterwards.
    ASSERT_EQ(sim.Control("rows " P "3.15.2.4.1 8"), "ok");
    ip->setText("192.168.0.253");
    int written = 0;
    editor.OnWritten = [&](const HvSNMPError& e) {
        EXPECT_EQ(e.Code, -113);
        ++written;
    };
    editor.Write();
    ASSERT_TRUE(WaitUntil([&] { return written == 1; }));
    EXPECT_TRUE(dialogs.Texts().contains(editor.FullText)) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(refreshed, 2);  // nothing changed, nothing read

    // A write the page composes itself, whatever the controls hold; the page reads the table.
    ASSERT_EQ(sim.Control("rows " P "3.15.2.4.1 2"), "ok");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    ip->setText("192.168.0.9");
    // With RefreshAfterWrite false, OnWritten fires but no read follows, so refreshed stays 2
    // until Refresh is called.
    editor.RefreshAfterWrite = false;
    editor.OnWritten = [&](const HvSNMPError& e) {
        EXPECT_EQ(e.Code, 0);
        ++written;
    };
    const std::vector<std::string> remove = {"192.168.0.254", "0011223344AA", "del"};
    editor.Write("0,1,2", &remove);
    ASSERT_TRUE(WaitUntil([&] { return written == 2; }));
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 3", P "3.15.2.1.0|64|192.168.0.254",
                                                           P "3.15.2.2.0|4x|0011223344AA", P "3.15.2.3.0|2|0"}));
    EXPECT_EQ(refreshed, 2);
    editor.Refresh();
    ASSERT_TRUE(WaitUntil([&] { return refreshed == 3; }));
    // Of the 2 rows set before the delete, 1 is read back.
    EXPECT_EQ(visible->topLevelItemCount(), 1);
}

// The page's transfer through the TFTP service (started on demand, as for a user without
// privilege) and through the module's own server: the same exchanges, the same reports.
TEST_F(BaseTest, FileTransferServesTheFileTheDeviceFetches) {
    // The device's LAN on loopback, so that the PC address found is 127.0.0.1.
    ASSERT_EQ(sim.Control("set " P "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
    ASSERT_EQ(sim.Control("set " P "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    TestPage page(&Main());
    // The image is a header line plus 1200 bytes; the progress label must report image.size() in
    // full at 100%.
    const std::string image = "TARVO-IMAGE firmware 9.99.999 1200\n" + std::string(1200, 'x');
    TempDir folder;
    WriteFile(folder.File("fw.bin"), image);
    TempDir runtime;
    HvTFTPTransfers::Settings& settings = HvTFTPTransfers::Configuration();
    // Configuration() returns shared, mutable settings; the copy is restored after the loop so
    // later tests see the original.
    const HvTFTPTransfers::Settings saved = settings;
    const struct {
        HvTFTPTransfers::Way way;
        std::string program, runtime;
    } ways[] = {{HvTFTPTransfers::Way::UserService, BinDir() + "/tarvo-tftpd", runtime.Path()},
                {HvTFTPTransfers::Way::OwnServer, folder.File("no-program"), folder.Path()}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.program);
        settings.Program = w.program;
        settings.RuntimeDirectory = w.runtime;
        auto* server = new QLineEdit(&page);
        auto* remote = new QLineEdit(&page);
        auto* command = new QComboBox(&page);
        auto* progress = new QLabel(&page);
        HvPageTftpServer tftp(&page);
        // The three controls HvFileTransfer fills; server receives the PC address it found.
        HvFileTransfer transfer(&page, tftp, {server, remote, command});
        transfer.ProgressLabel = progress;
        int tftpEnd = 0;
        transfer.OnTftpEnd = [&](const HvTFTPMsg& msg) {
            EXPECT_EQ(msg.Code, HvTFTPMsg::Success);
            ++tftpEnd;
        };
        int commandDone = 0;
        transfer.OnCommandDone = [&](const HvSNMPError& e) {
            EXPECT_EQ(e.Code, 0) << e.Message;
            ++commandDone;
        };
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        // Start returns true once the transfer has begun. Completion arrives through both
        // callbacks and is awaited for up to 30 seconds.
        ASSERT_TRUE(transfer.Start(QString::fromStdString(folder.File("fw.bin")), HvTFTPMsg::ReadRequest, "Get"));
        EXPECT_EQ(tftp.Transfers().Using(), w.way);
        ASSERT_TRUE(WaitUntil([&] { return commandDone == 1 && tftpEnd == 1; }, std::chrono::seconds(30)));
        EXPECT_EQ(server->text(), "127.0.0.1");
        EXPECT_EQ(progress->text(), QString("%1 bytes (100%)").arg(image.size()));
        // Two PDUs: first the server address and file name, then the command value 2.
        EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 2", P "4.3.2.1.0|64|127.0.0.1",
                                                               P "4.3.2.2.0|4|fw.bin", "pdu 1", P "4.3.2.4.0|2|2"}));
        EXPECT_TRUE(page.StatusBar->SimpleText().startsWith("Set: (HvSNMP++) Ok!"));
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        // A service started on demand outlives its modules; this one ends here (its lock goes
        // last, after the port).
        const std::string lock = w.runtime + "/tarvo-tftpd-" + std::to_string(HvPageTftpServer::Port) + ".sock.lock";
        // If no positive pid is read, atoi gives 0 and the cleanup is skipped.
        if (const int pid = std::atoi(ReadFile(lock).c_str()); pid > 0) {
            ::kill(pid, SIGTERM);
            const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_TRUE(WaitUntil([&] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }));
            ::close(fd);
        }
    }
    // Restores the shared settings changed inside the loop.
    settings = saved;

    // A path that names no folder is refused before any traffic.
    HvPageTftpServer tftp(&page);
    HvFileTransfer transfer(&page, tftp, {new QLineEdit(&page), new QLineEdit(&page), new QComboBox(&page)});
    dialogs.Clear();
    // A bare file name has no folder part, so Start fails and shows exactly one box.
    EXPECT_FALSE(transfer.Start("fw.bin", HvTFTPMsg::ReadRequest, "Get"));
    EXPECT_EQ(dialogs.Texts(), QStringList{"The file path is error."});

    // A device name that does not resolve (this one fails without asking the network) gets no
    // transfer at all, where it used to get one offered to every host.
    const std::string address = DefaultDevice.Address;
    // This name has an empty label, so resolving it fails at once. Expect throws HvException with
    // SocketFailed and the text below.
    DefaultDevice.Address = "device..invalid";
    try {
        tftp.Expect(QString::fromStdString(folder.Path()), "fw.bin", HvTFTPMsg::ReadRequest);
        ADD_FAILURE() << "announced";
    } catch (const HvException& e) {
        EXPECT_EQ(e.Code(), HvTFTPMsg::SocketFailed);
        EXPECT_EQ(e.Text(),
                  "(HvTFTP) The device's address \"device..invalid\" cannot be resolved; no file transfer is offered "
                  "to it.");
    }
    // The address is restored before the check; the failed Expect left the way at None.
    DefaultDevice.Address = address;
    EXPECT_EQ(tftp.Transfers().Using(), HvTFTPTransfers::Way::None);
}

// A device on none of this PC's networks: the page says what was looked for and found, and
// the user chooses the PC address to tell the device (a router between them), which is kept
// for the device. A cancelled choice sends nothing.
TEST_F(BaseTest, FileTransferToADeviceOffThePcsNetworksUsesTheChosenPcAddress) {
    ASSERT_EQ(sim.Control("set " P "2.1.1.1.1.2.1|64|198.51.100.50"), "ok");
    ASSERT_EQ(sim.Control("set " P "2.1.1.1.1.3.1|64|255.255.255.0"), "ok");
    ASSERT_EQ(sim.Control("set " P "5.1.2.1.1.2.1|64|198.51.100.50"), "ok");
    TestPage page(&Main());
    // Waits until the main window has no outstanding reads and its address edit shows the device
    // address set above.
    ASSERT_TRUE(
        WaitUntil([&] { return !Main().ReadsOutstanding() && Main().IPAddressEdit->text() == "198.51.100.50"; }));
    TempDir folder;
    WriteFile(folder.File("fw.bin"), "TARVO-IMAGE firmware 9.99.999 10\n0123456789");
    const QString path = QString::fromStdString(folder.File("fw.bin"));
    auto* server = new QLineEdit(&page);
    HvPageTftpServer tftp(&page);
    HvFileTransfer transfer(&page, tftp, {server, new QLineEdit(&page), new QComboBox(&page)});
    int commandDone = 0;
    transfer.OnCommandDone = [&](const HvSNMPError& e) {
        EXPECT_EQ(e.Code, 0) << e.Message;
        ++commandDone;
    };

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    dialogs.Clear();
    // First Start fails: no PC network contains the device, so the page explains in the status
    // line, offers a choice box, and writes nothing (empty set log).
    EXPECT_FALSE(transfer.Start(path, HvTFTPMsg::ReadRequest, "Get"));
    const QString said = page.StatusBar->SimpleText();
    EXPECT_TRUE(said.startsWith("The device 198.51.100.50/24 is on none of this PC's networks ("))
        << said.toStdString();
    EXPECT_TRUE(said.contains("127.0.0.1/8")) << said.toStdString();
    EXPECT_TRUE(said.endsWith("): the device could not reach this PC's TFTP service.")) << said.toStdString();
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].kind, HvScriptedDialogs::Shown::Choice);
    EXPECT_TRUE(dialogs.Boxes()[0].text.startsWith(said));
    EXPECT_TRUE(dialogs.Boxes()[0].items.contains("127.0.0.1"));
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    dialogs.Clear();
    dialogs.QueueChoice("127.0.0.1");
    ASSERT_TRUE(transfer.Start(path, HvTFTPMsg::ReadRequest, "Get"));
    ASSERT_TRUE(WaitUntil([&] { return commandDone == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(server->text(), "127.0.0.1");
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 2", P "4.3.2.1.0|64|127.0.0.1", P "4.3.2.2.0|4|fw.bin",
                                                           "pdu 1", P "4.3.2.4.0|2|2"}));

    // Kept for the device: the next transfer asks nothing.
    dialogs.Clear();
    // The chosen address is kept for this device, so this third Start shows no box.
    ASSERT_TRUE(transfer.Start(path, HvTFTPMsg::ReadRequest, "Get"));
    ASSERT_TRUE(WaitUntil([&] { return commandDone == 2; }, std::chrono::seconds(30)));
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(server->text(), "127.0.0.1");
}

// A transfer cancelled from its Cancel button while it runs, each way and through each back
// end. The device (the simulator's TFTP client) hears an ERROR and gives up at once, not at its
// time-out; an upload leaves the user's file as it was and nothing beside it; the device's retry
// is refused; the page hears OnCancelled once, its status line says so and the button goes. A
// download whose last block is already out when the cancel comes completes instead, and is
// reported as completed only.
TEST_F(BaseTest, FileTransferCancelledWhileItRunsEndsOnBothSides) {
    ASSERT_EQ(sim.Control("set " P "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
    ASSERT_EQ(sim.Control("set " P "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    TestPage page(&Main());
    TempDir folder;
    // Far more than the device can fetch before the TFTP service hears of the cancel.
    WriteFile(folder.File("fw.bin"), std::string(30 << 20, 'x'));
    WriteFile(folder.File("small.bin"), "one block only");
    // cfg.dcf is rewritten with this text before each case; a cancelled upload must leave it
    // unchanged.
    const std::string oldConfig = "old configuration\n";
    // Sent by the retry upload; its text must never reach cfg.dcf.
    WriteFile(folder.File("retry.dcf"), "from a retry\n");
    // elsewhere receives the retry download outside folder, so the folder listing stays exact.
    TempDir runtime, elsewhere;
    HvTFTPTransfers::Settings& settings = HvTFTPTransfers::Configuration();
    const HvTFTPTransfers::Settings saved = settings;
    const struct {
        HvTFTPTransfers::Way way;
        std::string program, runtime;
    } ways[] = {{HvTFTPTransfers::Way::UserService, BinDir() + "/tarvo-tftpd", runtime.Path()},
                {HvTFTPTransfers::Way::OwnServer, folder.File("no-program"), folder.Path()}};
    // small.bin has cancelled false because its single block may be complete before the click
    // lands.
    const struct {
        const char* file;
        int mode;
        const char* command;
        bool cancelled;
    } cases[] = {
        {"fw.bin", HvTFTPMsg::ReadRequest, "Get", true},
        {"cfg.dcf", HvTFTPMsg::WriteRequest, "Put", true},
        {"small.bin", HvTFTPMsg::ReadRequest, "Get", false},
    };
    for (const auto& w : ways) {
        settings.Program = w.program;
        settings.RuntimeDirectory = w.runtime;
        for (const auto& k : cases) {
            SCOPED_TRACE(w.program + " " + k.file);
            WriteFile(folder.File("cfg.dcf"), oldConfig);
            auto* row = new QWidget(&page);
            auto* progress = new QLabel(row);
            (new QHBoxLayout(row))->addWidget(progress);
            HvPageTftpServer tftp(&page);
            HvFileTransfer transfer(&page, tftp, {new QLineEdit(&page), new QLineEdit(&page), new QComboBox(&page)});
            transfer.ProgressLabel = progress;
            // Collects every OnTftpEnd code; exactly one is expected per case.
            std::vector<int> ends;
            transfer.OnTftpEnd = [&](const HvTFTPMsg& msg) { ends.push_back(msg.Code); };
            int commandDone = 0, cancelled = 0;
            transfer.OnCommandDone = [&](const HvSNMPError& e) {
                EXPECT_EQ(e.Code, 0) << e.Message;
                ++commandDone;
            };
            transfer.OnCancelled = [&] { ++cancelled; };
            qint64 moved = 0;
            bool clicked = false;
            // The first progress report clicks Cancel, only once; moved keeps the last byte count
            // for the download check.
            transfer.OnProgress = [&](qint64 bytes, int) {
                moved = bytes;
                if (clicked) return;
                clicked = true;
                ASSERT_TRUE(transfer.CancelButton());
                // The one-block file may have arrived whole already.
                if (k.cancelled) EXPECT_TRUE(transfer.CancelButton()->isVisibleTo(&page));
                transfer.CancelButton()->click();
            };
            ASSERT_EQ(sim.Control("setlog clear"), "ok");
            // Device log line count before the transfer, parsed from the reply after its first
            // three characters; only lines added after it are checked.
            const int logLines = std::atoi(sim.Control("log").substr(3).c_str());
            ASSERT_TRUE(transfer.Start(QString::fromStdString(folder.File(k.file)), k.mode, k.command));
            EXPECT_EQ(tftp.Transfers().Using(), w.way);
            // Waits up to 60 seconds until either the command completes or the transfer is
            // cancelled, once in all, and a TFTP end has been heard.
            ASSERT_TRUE(WaitUntil([&] { return commandDone + cancelled == 1 && !ends.empty(); }, 60s));
            EXPECT_TRUE(clicked);
            // Whatever the outcome, cancelling is no longer possible and the button is hidden.
            EXPECT_FALSE(transfer.CanCancel());
            EXPECT_FALSE(transfer.CancelButton()->isVisibleTo(&page));
            EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
            const std::string deviceLog = sim.Control("log");
            const std::size_t newLines = std::count(deviceLog.begin(), deviceLog.end(), '\n') - logLines;
            // small.bin finished before the click could stop it: one Success end, OnCommandDone
            // once, no cancel text and no new device log line.
            if (!k.cancelled) {
                EXPECT_EQ(ends, std::vector<int>{HvTFTPMsg::Success});
                EXPECT_EQ(commandDone, 1);
                EXPECT_EQ(cancelled, 0);
                EXPECT_NE(page.StatusBar->SimpleText(), HvFileTransfer::CancelledText);
                EXPECT_EQ(newLines, 0u) << deviceLog;
                continue;
            }
            EXPECT_EQ(ends, std::vector<int>{HvTFTPMsg::Cancelled});
            EXPECT_EQ(cancelled, 1);
            EXPECT_EQ(commandDone, 0);
            EXPECT_EQ(page.StatusBar->SimpleText(), HvFileTransfer::CancelledText);
            // The progress label is emptied; the cancellation is reported only in the status line.
            EXPECT_EQ(progress->text(), "");  // said once, in the status line
            // A cancelled download moved fewer than all 31,457,280 bytes.
            if (k.mode == HvTFTPMsg::ReadRequest) EXPECT_LT(moved, 30 << 20);
            // The device's own account: its transfer failed on the ERROR, not at a time-out.
            ASSERT_EQ(newLines, 1u) << deviceLog;
            const std::string line = deviceLog.substr(deviceLog.rfind('\n') + 1);
            EXPECT_NE(line.find(std::string("TFTP transfer of ") + k.file + " failed: "), std::string::npos) << line;
            EXPECT_EQ(line.find("imeout"), std::string::npos) << line;

            // The device tries again on its own: refused, and the user's file stays.
            const std::string url = "tftp://127.0.0.1:" + std::to_string(HvPageTftpServer::Port) + "/" + k.file;
            // Downloads fetch into elsewhere and uploads send retry.dcf; --max-time 20 bounds each
            // attempt.
            ChildProcess retry(k.mode == HvTFTPMsg::ReadRequest
                                   ? std::vector<std::string>{"/usr/bin/curl", "-sS", "--tftp-no-options", "--max-time",
                                                              "20", "-o", elsewhere.File("retry.bin"), url}
                                   : std::vector<std::string>{"/usr/bin/curl", "-sS", "--tftp-no-options", "--max-time",
                                                              "20", "-T", folder.File("retry.dcf"), url});
            ASSERT_TRUE(WaitUntil([&] { return !retry.Running(); }, 30s));
            // A non-zero exit with no time-out text means the retry was refused outright.
            EXPECT_NE(retry.Wait(), 0);
            EXPECT_EQ(retry.Output().find("imeout"), std::string::npos) << retry.Output();
            // cfg.dcf keeps its old text, and no partial or temporary file remains beside the four
            // written here.
            EXPECT_EQ(ReadFile(folder.File("cfg.dcf")), oldConfig);
            std::set<std::string> left;
            for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
                left.insert(e.path().filename().string());
            EXPECT_EQ(left, (std::set<std::string>{"fw.bin", "small.bin", "cfg.dcf", "retry.dcf"}));
        }
        // Stops the on-demand service once all cases of this way have run, as in the test above.
        const std::string lock = w.runtime + "/tarvo-tftpd-" + std::to_string(HvPageTftpServer::Port) + ".sock.lock";
        if (const int pid = std::atoi(ReadFile(lock).c_str()); pid > 0) {
            ::kill(pid, SIGTERM);
            const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_TRUE(WaitUntil([&] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }));
            ::close(fd);
        }
    }
    // Restores the shared settings for later tests.
    settings = saved;
}

}  // namespace

// A page taller than the screen scrolls its body; its buttons and status line stay on the
// screen. When the body needs less again, the page shrinks to it.
TEST_F(BaseTest, ATallPageScrollsItsBodyAndKeepsItsButtonsOnTheScreen) {
    TestPage page(&Main());
    auto* rows = new QVBoxLayout;
    std::vector<QLineEdit*> edits;
    // 80 edits make the body taller than the available screen, which the ASSERT_GT confirms.
    for (int i = 0; i < 80; ++i) {
        edits.push_back(new QLineEdit(QString::number(i)));
        rows->addWidget(edits.back());
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("Save"));
    buttons->addWidget(save);
    // The rows go into a scroll area; the buttons layout stays outside it, as the checks below
    // show.
    page.SetBody({rows, buttons});
    page.show();
    const QRect screen = page.screen()->availableGeometry();
    ASSERT_GT(rows->sizeHint().height(), screen.height());
    // The whole frame, buttons and status bar all stay on the screen.
    EXPECT_TRUE(screen.contains(page.frameGeometry()));
    EXPECT_TRUE(page.rect().contains(QRect(save->mapTo(&page, QPoint(0, 0)), save->size())));
    EXPECT_TRUE(page.rect().contains(QRect(page.StatusBar->mapTo(&page, QPoint(0, 0)), page.StatusBar->size())));
    // SetBody created the QScrollArea as a child of the page.
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isAncestorOf(edits.front()));
    EXPECT_FALSE(scroll->isAncestorOf(save));
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());

    // Hiding all but 5 edits lets the body fit, so the scroll bar goes and the page shrinks below
    // half the screen height.
    for (std::size_t i = 5; i < edits.size(); ++i)
        edits[i]->hide();
    ASSERT_TRUE(WaitUntil([&] { return !scroll->verticalScrollBar()->isVisible(); }));
    EXPECT_LT(page.height(), screen.height() / 2);
}

// Columns are as wide as their header and their cells, up to a limit; a cell cut by the limit
// shows its whole text as tool tip, a whole one none.
TEST(ColumnFit, ColumnsFitHeadersAndCellsAndCutCellsShowTheirText) {
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("Power Saving Mode"), QStringLiteral("SSID"), QStringLiteral("Band")});
    // Every column starts at 30 so any widening comes from the fitting.
    for (int c = 0; c < 3; ++c)
        list.setColumnWidth(c, 30);
    list.resize(1000, 200);
    list.show();
    // Attach returns the same object on a second call for the same view.
    const HvColumnFit* fit = HvColumnFit::Attach(&list);
    EXPECT_EQ(HvColumnFit::Attach(&list), fit);
    // 120 'w' characters are wider than MaxCellWidth, so column 1 is capped at that limit.
    const QString longName(120, u'w');
    auto* row = new QTreeWidgetItem(&list, {QStringLiteral("On"), longName, QStringLiteral("2.4GHz")});
    QHeaderView* header = list.header();
    // Fitting happens after the row is added, so the test waits for column 1 to reach the limit.
    ASSERT_TRUE(WaitUntil([&] { return header->sectionSize(1) >= fit->MaxCellWidth(); }));
    const QFontMetrics fm = header->fontMetrics();
    EXPECT_GT(header->sectionSize(0), fm.horizontalAdvance(QStringLiteral("Power Saving Mode")));
    EXPECT_EQ(header->sectionSize(1), fit->MaxCellWidth());
    EXPECT_GT(header->sectionSize(2), list.fontMetrics().horizontalAdvance(QStringLiteral("2.4GHz")));

    // Sends a tool-tip help event to the centre of the row's cell in column and returns the tip
    // shown, or an empty string.
    const auto tipAt = [&](int column) {
        const QRect cell = list.visualItemRect(row).intersected(
            QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), list.viewport()->height()));
        QHelpEvent tip(QEvent::ToolTip, cell.center(), list.viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(list.viewport(), &tip);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // "On" fits whole and gets no tip; the cut name shows its full text.
    EXPECT_EQ(tipAt(0), QString());
    EXPECT_EQ(tipAt(1), longName);
}
