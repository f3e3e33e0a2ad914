// SPDX-License-Identifier: GPL-3.0-or-later
// Get and Set sequences of the binding objects against a real agent: net-snmp's snmpd,
// started per test on a free loopback port with its values given by "override" lines.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <fstream>
#include <gtest/gtest.h>

#include "HvMessages.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPSession.h"
#include "HvScriptedDialogs.h"
#include "New_req2Edit.h"
#include "TestSupport.h"

using namespace HvSyntax;
using namespace HvAccess;
using tarvo::test::ChildProcess;
using tarvo::test::WaitUntil;

namespace {

// Values 0 and 1 map to these texts, and the {0, nullptr} pair ends the list. The combo box
// therefore shows "Enable" for the agent's 1.
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);

// Joined to item numbers by string-literal concatenation: SCALAR "8" becomes
// "1.3.6.1.4.1.99999.1.8".
#define SCALAR "1.3.6.1.4.1.99999.1."
#define TABLE "1.3.6.1.4.1.99999.2.1."

// Item indexes used below: 0 mode, 1 name, 2 bits, 3 spare. The empty entry ends the list.
const HvSNMPVarDef kScalars[] = {
    {SCALAR "1", "mode", integer, readwrite, &kSwitch},
    {SCALAR "2", "name", displaystr, readwrite},
    {SCALAR "6", "bits", octetstr, readwrite},
    {SCALAR "8", "spare", integer, readwrite},
    {},
};

// The index column is not accessible, yet the view shows it as its first column: "3" for the third
// row.
const HvSNMPVarDef kTable[] = {
    {TABLE "1", "tIndex", integer, notaccess},
    {TABLE "2", "tMac", macaddress, readwrite},
    {TABLE "3", "tName", displaystr, readwrite},
    {},
};

// Rows 1, 3 and 6 hold distinct values. NumberedRowsSkipUnusedEntries expects only those three to
// remain once rows equal to SkipValue are dropped.
const char* const kMacs[8] = {"0x001122334455", "0x000000000000", "0x00AABBCCDDEE", "0x000000000000",
                              "0x000000000000", "0x0012345678AB", "0x000000000000", "0x000000000000"};

class AgentBindingTest : public ::testing::Test {
protected:
    // The session is opened once for the whole suite, and the static directory outlives every test
    // that uses it.
    static void SetUpTestSuite() {
        static tarvo::test::TempDir state;
        if (!SnmpSessionOpen()) OpenSnmpSession(state.Path());
    }

    // Each test starts its own snmpd on a fresh port, so values written by one test never reach
    // another.
    void SetUp() override {
        port = tarvo::test::FreeUdpPort();
        std::ofstream conf(dir.File("snmpd.conf"));
        // Reads and writes use separate communities, both limited to the loopback address. Each
        // override line fixes a starting value and makes it writable with -rw.
        conf << "rocommunity bindread 127.0.0.1\nrwcommunity bindwrite 127.0.0.1\n"
             << "override -rw ." SCALAR "1.0 integer 1\n"
             << "override -rw ." SCALAR "2.0 octet_str lobby\n"
             << "override -rw ." SCALAR "6.0 octet_str 0x8040\n"
             << "override -rw ." SCALAR "8.0 integer 7\n";
        for (int row = 1; row <= 8; ++row)
            conf << "override -rw ." TABLE "2." << row << " octet_str " << kMacs[row - 1] << "\n"
                 << "override -rw ." TABLE "3." << row << " octet_str ap" << row << "\n";
        conf.close();
        // -f keeps snmpd in the foreground, so the child process is the agent itself. -C makes it
        // read only the configuration written above.
        agent = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/sbin/snmpd", "-f", "-r", "-C", "-c", dir.File("snmpd.conf"), "-Lf",
                                     dir.File("snmpd.log"), "-p", dir.File("snmpd.pid"),
                                     "udp:127.0.0.1:" + std::to_string(port)},
            std::vector<std::string>{"SNMP_PERSISTENT_DIR=" + dir.Path(), "MIBS=", "MIBDIRS=" + dir.Path()});
        // The agent is ready once spare reads back as 7. A 0.2 s time-out lets the wait retry
        // quickly while the agent starts.
        ASSERT_TRUE(WaitUntil([&] { return Peer({"snmpget", "-t0.2"}, SCALAR "8.0") == "7"; })) << agent->Output();

        // Points the defaults at this agent and its two communities before each test builds its
        // binding.
        DefaultDevice.Address = "127.0.0.1";
        DefaultDevice.Port = std::uint16_t(port);
        DefaultSecurity.Version = 1;
        DefaultSecurity.ReadCommunity = "bindread";
        DefaultSecurity.WriteCommunity = "bindwrite";
    }

    // What the agent holds, read by net-snmp's own tools.
    std::string Peer(std::vector<std::string> command, const std::string& oid) {
        // -Oqv prints the value alone and -r1 allows one retry. The read community is enough for
        // checking.
        command[0] = "/usr/bin/" + command[0];
        for (const char* a : {"-v2c", "-c", "bindread", "-Oqv", "-r1"})
            command.push_back(a);
        command.push_back("127.0.0.1:" + std::to_string(port));
        command.push_back(oid);
        ChildProcess tool(command, {"MIBS="});
        tool.Wait();
        std::string out = tool.Output();
        // Only trailing newlines and spaces are removed. A space inside the quotes, as in "C0 40
        // ", stays.
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        return out;
    }

    template <typename Binding>
    void Load(Binding& b, const HvSNMPVarDef* defs, std::uint8_t type, int keys) {
        // Failures reported through OnError are collected so that tests can count and inspect
        // them.
        b.Request.VarList.Assign(HvSNMPVarList(defs, type, keys));
        b.Request.Timeout = 200;
        b.Request.OnError = [this](const HvSNMPError& e) { errors.push_back(e); };
    }

    tarvo::test::TempDir dir;
    int port = 0;
    // The address of a device that never answers.
    const tarvo::test::SilentUdpPort silent;
    std::unique_ptr<ChildProcess> agent;
    std::vector<HvSNMPError> errors;
    HvScriptedDialogs dialogs;
    QWidget page;
};

TEST_F(AgentBindingTest, SynchronousGetShowsAndSetWrites) {
    HvSNMPRequest2Edits b(&page);
    Load(b, kScalars, SVT_SV, 0);
    b.Asynchronous = 0;
    // Spare is left out of the write, so it still reads 7 afterwards.
    b.Request.VarList.Item(3).Access = invalid;  // not part of this page's write
    auto* combo = new QComboBox(&page);
    auto* name = new QLineEdit(&page);
    std::vector<QCheckBox*> bits{new QCheckBox(&page), new QCheckBox(&page), new QCheckBox(&page)};
    b.BindComboBox(0, combo);
    b.BindFormat(1, "%s", name);
    // The check boxes stand for bits 0, 1 and 9. The agent's 0x8040 sets bit 0 (0x80 of the first
    // byte) and bit 9 (0x40 of the second), so boxes 0 and 2 are checked. Ticking box 1 later
    // writes 0xC040.
    b.BindBits(2, "0,1,9", bits);

    ASSERT_TRUE(b.Get());
    EXPECT_EQ(combo->currentText(), "Enable");
    EXPECT_EQ(name->text(), "lobby");
    EXPECT_TRUE(bits[0]->isChecked());
    EXPECT_FALSE(bits[1]->isChecked());
    EXPECT_TRUE(bits[2]->isChecked());
    // A synchronous success is still reported once through OnError, with code 0 and sequence -1.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Code, 0);
    EXPECT_EQ(errors[0].Sequence, -1);
    EXPECT_EQ(errors[0].Message, "(HvSNMP++) Ok!");

    combo->setCurrentIndex(0);
    name->setText("hall");
    bits[1]->setChecked(true);
    ASSERT_TRUE(b.Set());
    EXPECT_EQ(Peer({"snmpget"}, SCALAR "1.0"), "0");
    EXPECT_EQ(Peer({"snmpget"}, SCALAR "2.0"), "\"hall\"");
    EXPECT_EQ(Peer({"snmpget"}, SCALAR "6.0"), "\"C0 40 \"");
    EXPECT_EQ(Peer({"snmpget"}, SCALAR "8.0"), "7");
    EXPECT_FALSE(b.Busy);
}

// Item 3 is writable but bound to nothing, so the write sends 0 for it. Item 0 is written back as
// it was read, 1.
TEST_F(AgentBindingTest, UnboundWritableItemIsSentAsZero) {
    HvSNMPRequest2Edits b(&page);
    Load(b, kScalars, SVT_SV, 0);
    b.Asynchronous = 0;
    b.Request.VarList.Item(1).Access = invalid;
    b.Request.VarList.Item(2).Access = invalid;
    b.BindComboBox(0, new QComboBox(&page));
    ASSERT_TRUE(b.Get());
    ASSERT_TRUE(b.Set());
    EXPECT_EQ(Peer({"snmpget"}, SCALAR "8.0"), "0");
    EXPECT_EQ(Peer({"snmpget"}, SCALAR "1.0"), "1");
}

TEST_F(AgentBindingTest, GetAfterTimeOutShowsNull) {
    HvSNMPRequest2Edits b(&page);
    Load(b, kScalars, SVT_SV, 0);
    b.Asynchronous = 0;
    // The silent port makes the request time out. Get returns false, the bound edit shows
    // "(NULL)", and one -405 error is logged.
    b.Request.Port = std::uint16_t(silent.Port());
    b.Request.Timeout = 10;
    b.Request.Retries = 0;
    auto* mode = new QLineEdit(&page);
    b.BindFormat(3, "%u", mode);
    mode->setText("5");
    EXPECT_FALSE(b.Get());
    EXPECT_EQ(mode->text(), "(NULL)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Code, -405);
    EXPECT_FALSE(b.Busy);
}

TEST_F(AgentBindingTest, AsynchronousGetAndSetCompleteThroughTheEventLoop) {
    HvSNMPRequest2Edits b(&page);
    Load(b, kScalars, SVT_SV, 0);
    b.Request.VarList.Item(3).Access = invalid;
    auto* combo = new QComboBox(&page);
    auto* name = new QLineEdit(&page);
    b.BindComboBox(0, combo);
    b.BindFormat(1, "%s", name);
    std::vector<HvSNMPError> gets, sets;
    b.OnGetDone = [&](HvSNMPRequest2Controls& sender, const HvSNMPError& e) {
        EXPECT_EQ(&sender, &b);
        gets.push_back(e);
    };
    b.OnSetDone = [&](HvSNMPRequest2Controls&, const HvSNMPError& e) { sets.push_back(e); };

    ASSERT_TRUE(b.Get());
    // Asynchronously, Get returns true at once and Busy stays set. The edits change only when the
    // reply is handled in the event loop.
    EXPECT_TRUE(b.Busy);
    EXPECT_EQ(name->text(), "");
    // WaitUntil runs the event loop until OnGetDone has been called.
    ASSERT_TRUE(WaitUntil([&] { return !gets.empty(); }));
    EXPECT_EQ(gets[0].Code, 0);
    EXPECT_FALSE(b.Busy);
    EXPECT_EQ(combo->currentText(), "Enable");
    EXPECT_EQ(name->text(), "lobby");

    combo->setCurrentIndex(0);
    name->setText("hall");
    ASSERT_TRUE(b.Set());
    ASSERT_TRUE(WaitUntil([&] { return !sets.empty(); }));
    EXPECT_EQ(sets[0].Code, 0);
    EXPECT_EQ(b.LastOperation, 1);
    EXPECT_EQ(Peer({"snmpget"}, SCALAR "1.0"), "0");
    EXPECT_EQ(Peer({"snmpget"}, SCALAR "2.0"), "\"hall\"");

    // A failed exchange reaches the page only through OnGetDone.
    errors.clear();
    b.Request.Port = std::uint16_t(silent.Port());
    b.Request.Timeout = 10;
    b.Request.Retries = 0;
    b.Get();
    ASSERT_TRUE(WaitUntil([&] { return gets.size() == 2; }));
    EXPECT_EQ(gets[1].Code, -405);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(b.Busy);
}

TEST_F(AgentBindingTest, ListViewRowsAreReplacedSelectedAndWrittenBack) {
    HvSNMPRequest2Edits b(&page);
    Load(b, kTable, MVT_FMV, 1);
    b.Asynchronous = 0;
    auto* view = new QTreeWidget(&page);
    auto* index = new QLineEdit(&page);
    auto* name = new QLineEdit(&page);
    // The view gets one column per table item, three here.
    b.BindListView(view);
    b.BindFormat(0, "%u", index);
    b.BindFormat(2, "%s", name);

    ASSERT_TRUE(b.Get());
    ASSERT_EQ(view->topLevelItemCount(), 8);
    EXPECT_EQ(view->columnCount(), 3);
    EXPECT_EQ(view->topLevelItem(2)->text(0), "3");
    EXPECT_EQ(view->topLevelItem(2)->text(1), "00AABBCCDDEE");
    EXPECT_FALSE(name->isEnabled());  // until a row is chosen

    // A second Get replaces the rows instead of appending to them, so there are still eight.
    ASSERT_TRUE(b.Get());
    EXPECT_EQ(view->topLevelItemCount(), 8);
    EXPECT_EQ(view->columnCount(), 3);

    // Choosing a row fills the bound edits from it and enables them: row 6 gives index 6 and name
    // ap6.
    view->setCurrentItem(view->topLevelItem(5));
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(index->text(), "6");
    EXPECT_EQ(name->text(), "ap6");

    // No row selected: the bound edits are written, everything else as empty text.
    view->clearSelection();
    // With no row selected, the index edit chooses the row written: 3.
    index->setText("3");
    name->setText("store");
    ASSERT_TRUE(b.Set());
    EXPECT_EQ(Peer({"snmpget"}, TABLE "3.3"), "\"store\"");
    // The MAC column has no bound edit, so it is written as an empty string.
    EXPECT_EQ(Peer({"snmpget"}, TABLE "2.3"), "\"\"");
    // Row 6 is left as it was.
    EXPECT_EQ(Peer({"snmpget"}, TABLE "3.6"), "\"ap6\"");
    // Read again after the write.
    EXPECT_EQ(view->topLevelItemCount(), 8);
    EXPECT_EQ(view->topLevelItem(2)->text(2), "store");
}

TEST_F(AgentBindingTest, NumberedRowsSkipUnusedEntries) {
    New_req2Edit b(&page);
    Load(b, kTable, MVT_FMV, 1);
    auto* view = new QTreeWidget(&page);
    b.BindListView(view);
    // Rows whose MAC equals SkipValue are left out. With RowNumber 1 the first column reads 1, 2,
    // 3, not the table indexes 1, 3, 6.
    b.SkipValue = "000000000000";
    int done = 0;
    b.OnGetDone = [&](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        EXPECT_EQ(e.Code, 0);
        ++done;
    };

    // Synchronously, then asynchronously: the walk steps through the event loop.
    for (int pass = 0; pass < 2; ++pass) {
        b.Asynchronous = std::uint8_t(pass);
        b.RowNumber = 1;
        ASSERT_TRUE(b.Get());
        ASSERT_TRUE(WaitUntil([&] { return !b.Busy; }));
        // OnGetDone is not called on the synchronous pass and is called once on the asynchronous
        // one, so done equals the pass number.
        EXPECT_EQ(done, pass);
        ASSERT_EQ(view->topLevelItemCount(), 3);
        const char* macs[] = {"001122334455", "00AABBCCDDEE", "0012345678AB"};
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(view->topLevelItem(r)->text(0), QString::number(r + 1));
            EXPECT_EQ(view->topLevelItem(r)->text(1), macs[r]);
        }
        // The third row shown is table row 6.
        EXPECT_EQ(view->topLevelItem(2)->text(2), "ap6");
    }
}

TEST_F(AgentBindingTest, FailureWhileDeliveringAnAsynchronousRowIsShown) {
    HvSNMPRequest2Edits b(&page);
    Load(b, kScalars, SVT_SV, 0);
    b.BindControl(3, new QCheckBox(&page));  // an integer without options cannot drive a check box
    bool called = false;
    b.OnGetDone = [&](HvSNMPRequest2Controls&, const HvSNMPError&) { called = true; };
    ASSERT_TRUE(b.Get());
    // The failure shows a message box captioned with the program file name. OnGetDone is not
    // called and Busy is cleared.
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.Boxes().isEmpty(); }));
    EXPECT_EQ(dialogs.Boxes()[0].text.toStdString(),
              "(HvSNMP++) Bad syntax of the associated SNMP variable's (partial) data!");
    EXPECT_EQ(dialogs.Boxes()[0].caption, HvDialogs::ProgramFileName());
    EXPECT_FALSE(b.Busy);
    EXPECT_FALSE(called);

    // With a status control the text goes to the status line instead.
    auto* status = new QPlainTextEdit(&page);
    b.SetStatusControl(status);
    dialogs.Clear();
    b.Get();
    ASSERT_TRUE(WaitUntil([&] { return !status->toPlainText().isEmpty(); }));
    EXPECT_TRUE(status->toPlainText().startsWith("Get: (HvSNMP++) Bad syntax")) << status->toPlainText().toStdString();
    EXPECT_TRUE(dialogs.Boxes().isEmpty());
}

TEST_F(AgentBindingTest, PageMayCloseFromItsSetCompletion) {
    // A table write would read the table again; the page closing from OnSetDone stops that.
    auto* b = new HvSNMPRequest2Edits(&page);
    Load(*b, kTable, MVT_FMV, 1);
    auto* view = new QTreeWidget(&page);
    b->BindListView(view);
    int gets = 0;
    b->OnBeforeGet = [&] { ++gets; };
    bool closed = false;
    // The completion deletes its own binding. The test passes only if the binding touches nothing
    // afterwards and never starts the read that would follow a table write.
    b->OnSetDone = [&](HvSNMPRequest2Controls& sender, const HvSNMPError& e) {
        EXPECT_EQ(e.Code, 0);
        delete &sender;
        closed = true;
    };
    // Item 0 names row 4 and item 1, the MAC, is left out, so only the name is written.
    b->Request.VarList.Item(1).Access = invalid;
    b->Request.VarList.Item(0).Value = "4";
    b->Request.VarList.Item(2).Value = "porch";
    ASSERT_TRUE(b->Set(true, false));
    ASSERT_TRUE(WaitUntil([&] { return closed; }));
    EXPECT_EQ(gets, 0);
    EXPECT_EQ(Peer({"snmpget"}, TABLE "3.4"), "\"porch\"");
}

TEST_F(AgentBindingTest, ClosingWithAnOutstandingGetCallsNothing) {
    auto* name = new QLineEdit(&page);
    bool called = false;
    {
        HvSNMPRequest2Edits b(&page);
        Load(b, kScalars, SVT_SV, 0);
        b.BindFormat(1, "%s", name);
        b.OnGetDone = [&](HvSNMPRequest2Controls&, const HvSNMPError&) { called = true; };
        ASSERT_TRUE(b.Get());
        ASSERT_TRUE(b.Busy);
    }  // waits for the reply, which finds nobody to deliver to
    EXPECT_FALSE(called);
    // The reply did not reach the edit either.
    EXPECT_EQ(name->text(), "");
    name->setText("still works");
    EXPECT_EQ(name->text(), "still works");
}

// The binding reports every exchange by itself: one log line in the status control after
// each get and set, the framework's box for a failure, and the failure values in the
// controls after a failed read, whether the exchange timed out or the agent refused it.
TEST_F(AgentBindingTest, EveryOutcomeIsReportedByTheBindingItself) {
    // Two items the agent holds and one it does not.
    const HvSNMPVarDef kWithMissing[] = {
        {SCALAR "2", "name", displaystr, readwrite},
        {SCALAR "8", "spare", integer, readwrite},
        {SCALAR "9", "missing", integer, readwrite},  // noSuchName in SNMPv1
        {},
    };
    struct Case {
        bool async, set, silent;
    };
    // Every combination of synchronous or asynchronous, get or set, time-out or refusal.
    const Case cases[] = {
        {false, false, true}, {false, false, false}, {false, true, true}, {false, true, false},
        {true, false, true},  {true, false, false},  {true, true, true},  {true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.async ? "async " : "sync ") + (c.set ? "set " : "get ") +
                     (c.silent ? "time-out" : "error status"));
        dialogs.Clear();
        HvSNMPRequest2Edits b(&page);
        Load(b, kWithMissing, SVT_SV, 0);
        b.Asynchronous = c.async;
        if (c.silent) {
            b.Request.Port = std::uint16_t(silent.Port());
            b.Request.Timeout = 10;
            b.Request.Retries = 0;
        } else {
            b.Request.Version = 0;  // SNMPv1: the missing variable fails the whole request
        }
        auto* memo = new QPlainTextEdit(&page);
        auto* name = new QLineEdit(&page);
        auto* spare = new QLineEdit(&page);
        b.SetStatusControl(memo);
        b.BindFormat(0, "%s", name);
        b.BindFormat(1, "%s", spare);
        name->setText("old");
        spare->setText("3");
        // FailureCount is a running total kept across bindings, so the check compares it with its
        // value before the call: one more per failure.
        const int failures = HvSNMPRequest2Controls::FailureCount();
        const bool ok = c.set ? b.Set() : b.Get();
        // Asynchronous calls return true once the request is sent and report the failure later;
        // synchronous calls return false.
        EXPECT_EQ(ok, c.async);
        ASSERT_TRUE(WaitUntil([&] { return !b.Busy && !memo->toPlainText().isEmpty(); }));
        // -405 is the code the time-out cases give and -102 the one the refusal gives here.
        // MessageText turns either code into the text that is shown.
        const std::string message = MessageText(c.silent ? -405 : -102);
        const QStringList lines = memo->toPlainText().split('\n');
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(c.set ? "Set: " : "Get: ")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QString::fromStdString(message))) << lines[0].toStdString();
        EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromStdString(message)});
        EXPECT_EQ(HvSNMPRequest2Controls::FailureCount(), failures + 1);
        if (!c.set) {
            // After a failed read the string edit is emptied and the integer edit shows "(NULL)".
            EXPECT_EQ(name->text(), "");
            EXPECT_EQ(spare->text(), "(NULL)");
        }
        // Pending events are run to show that no second log line arrives late.
        QCoreApplication::processEvents();
        EXPECT_EQ(memo->toPlainText().split('\n').size(), 1);
    }
}

TEST_F(AgentBindingTest, PageTextsFollowTheLogLineAndBackgroundReadsShowNoBox) {
    HvSNMPRequest2Edits b(&page);
    Load(b, kScalars, SVT_SV, 0);
    b.Asynchronous = 0;
    auto* name = new QLineEdit(&page);
    b.BindFormat(1, "%s", name);
    QPlainTextEdit memo;
    b.SetStatusControl(&memo);
    // The four page texts are get success, get failure, set success and set failure. Each is
    // appended as its own line after the log line.
    b.Texts = {"Get OK!", "Get Error!", "Setting Success!", "Setting Error!"};
    ASSERT_TRUE(b.Get());
    ASSERT_TRUE(b.Set());
    const QStringList ok = memo.toPlainText().split('\n');
    ASSERT_EQ(ok.size(), 4);
    EXPECT_TRUE(ok[0].startsWith("Get: (HvSNMP++) Ok!")) << ok[0].toStdString();
    EXPECT_EQ(ok[1], "Get OK!");
    EXPECT_TRUE(ok[2].startsWith("Set: (HvSNMP++) Ok!")) << ok[2].toStdString();
    EXPECT_EQ(ok[3], "Setting Success!");

    memo.clear();
    // With ErrorBox false, failures show no message box, but the log lines still come.
    b.ErrorBox = false;
    b.Request.Port = std::uint16_t(silent.Port());
    b.Request.Timeout = 10;
    b.Request.Retries = 0;
    // Both calls fail on the silent port, and each logs two lines.
    EXPECT_FALSE(b.Get());
    EXPECT_FALSE(b.Set());
    const QStringList failed = memo.toPlainText().split('\n');
    ASSERT_EQ(failed.size(), 4);
    EXPECT_EQ(failed[1], "Get Error!");
    EXPECT_EQ(failed[3], "Setting Error!");
    EXPECT_TRUE(dialogs.Boxes().isEmpty());
}

}  // namespace
