// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ ARP Spoofing Prevention against the simulated device: the checks before an
// entry is written, what each add and delete sends, the list read back, and the limit of eight.
#include "SecurityPageTest.h"
#include "TFM_ARPSpoofing.h"

#include <QLineEdit>
#include <QPushButton>

using namespace tarvo::test;

namespace {

// Each constant ends with the column, its type tag and the separator, so Entry only appends the
// value.
const std::string kIp = kPrivatePrefix + "3.15.2.1.0|64|";
const std::string kMac = kPrivatePrefix + "3.15.2.2.0|4x|";
const std::string kAction = kPrivatePrefix + "3.15.2.3.0|2|";
// List cells are named by appending ".column.row", so ".3.1" is row 1's MAC text. The bare prefix
// is also what "rows" resizes.
const std::string kList = kPrivatePrefix + "3.15.2.4.1";

class ArpSpoofingTest : public SecurityPageTest {
protected:
    // enable picks Enable in CB_APPstatus, which turns on the add group. OpenPage(false) keeps the
    // status read from the device.
    void OpenPage(bool enable = true) {
        page = Open<TFM_ARPSpoofing>();
        ip = Find<QLineEdit>(page, "Ed_IpAddress");
        mac = Find<QLineEdit>(page, "Ed_MacAddress");
        list = Find<QTreeWidget>(page, "LV_ListViewUser");
        if (enable) Choose(Find<QComboBox>(page, "CB_APPstatus"), "Enable");
    }
    void Click(const char* button) { Find<QPushButton>(page, button)->click(); }
    // Adds one entry through the form and waits until the list has been read back.
    void Add(const QString& address, const QString& station) {
        ip->setText(address);
        mac->setText(station);
        Click("Btn_Add");
        ASSERT_TRUE(BindingsSettle());
    }
    // One PDU of three values. An add sends action 1 and a delete sends 0.
    static std::vector<std::string> Entry(const std::string& address, const std::string& station, int action) {
        return {"pdu 3", kIp + address, kMac + station, kAction + std::to_string(action)};
    }

    TFM_ARPSpoofing* page = nullptr;
    QLineEdit* ip = nullptr;
    QLineEdit* mac = nullptr;
    QTreeWidget* list = nullptr;
};

TEST_F(ArpSpoofingTest, AddChecksRunInOrderBeforeAnythingIsSent) {
    // The device lists its MAC texts in upper case.
    ASSERT_EQ(sim.Control("set " + kList + ".3.1|4x|00AABBCCDDEE"), "ok");
    OpenPage();
    // The listed MAC keeps the device's upper case.
    ASSERT_EQ(Rows(list), std::vector<std::string>{"1|192.168.0.1|00AABBCCDDEE"});
    ClearSetLog();
    // ipEmptied and macEmptied say whether the page clears that edit after showing the box.
    struct Case {
        const char *ip, *mac, *title, *text;
        bool ipEmptied, macEmptied;
    };
    // The cases follow the page's order: blank IP, an address ending in .255 (IP emptied), a
    // 10-digit MAC (MAC emptied), a group MAC, then an IP and a MAC already listed. The last
    // matches 00AABBCCDDEE despite its lower case.
    const Case refused[] = {
        {"", "0000AA00BB01", "Warning", "The IP Address can not be blank!", false, false},
        {"192.168.0.255", "0000AA00BB01", "Warning", "Please input valid IP Address.", true, false},
        {"192.168.0.9", "0000AA00BB", "Error", "The length is 12 MAC Address.", false, true},
        {"192.168.0.9", "010000AABB01", "Warning", "Invalid MAC Address.", false, false},  // a group address
        {"192.168.0.1", "0000AA00BB01", "Warning", "The IP Address has already been added in the list!", false, false},
        {"192.168.0.9", "00aabbccddee", "Warning", "The MAC Address has already been added in the list!", false, false},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        ip->setText(c.ip);
        mac->setText(c.mac);
        dialogs.Clear();
        Click("Btn_Add");
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        // A blank IP reads empty because it was never filled.
        EXPECT_EQ(ip->text().isEmpty(), c.ipEmptied || QString(c.ip).isEmpty());
        EXPECT_EQ(mac->text().isEmpty(), c.macEmptied);
        // Focus goes to whichever field the message names.
        EXPECT_EQ(page->focusWidget(), QString(c.text).contains("MAC") ? mac : ip);
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

TEST_F(ArpSpoofingTest, AddAndDeleteWriteOneEntryEachAndReadTheListBack) {
    OpenPage();
    ClearSetLog();
    Add("192.168.0.254", "0000AA00BB01");
    // The list is read back after the write, so the new entry appears as row 2.
    EXPECT_EQ(sim.SetLogLines(), Entry("192.168.0.254", "0000AA00BB01", 1));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"1|192.168.0.1|001122334455", "2|192.168.0.254|0000AA00BB01"}));
    // A successful add empties both edits, and Btn_Del waits for a selection.
    EXPECT_TRUE(ip->text().isEmpty());
    EXPECT_TRUE(mac->text().isEmpty());
    EXPECT_TRUE(Find<QPushButton>(page, "Btn_Delall")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Del")->isEnabled());

    // Selecting a row shows it; Delete removes that row even when the edits were changed since.
    list->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(ip->text(), "192.168.0.1");
    EXPECT_EQ(mac->text(), "001122334455");
    ASSERT_TRUE(Find<QPushButton>(page, "Btn_Del")->isEnabled());
    // The IP edit changes after selecting, yet the delete still sends the selected row's own IP
    // and MAC.
    ip->setText("192.168.0.77");
    ClearSetLog();
    Click("Btn_Del");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(sim.SetLogLines(), Entry("192.168.0.1", "001122334455", 0));
    // The remaining entry is renumbered 1.
    EXPECT_EQ(Rows(list), std::vector<std::string>{"1|192.168.0.254|0000AA00BB01"});
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

TEST_F(ArpSpoofingTest, ANinthEntryIsRefused) {
    ASSERT_EQ(sim.Control("rows " + kList + " 8"), "ok");
    OpenPage();
    ASSERT_EQ(list->topLevelItemCount(), 8);
    ClearSetLog();
    // Refused before the duplicate checks: this address is listed already.
    Add("192.168.0.1", "0000AA00BB01");
    EXPECT_EQ(dialogs.Boxes().size(), 1);
    // The caption is checked exactly as the page spells it.
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Waring");
    EXPECT_EQ(dialogs.Texts(), QStringList{"The Max number is 8,is full now!"});
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    // A device that filled up behind the page's back says so, and the page reads what it holds.
    Close(page);
    dialogs.Clear();
    // The page reads seven rows before the device grows to eight. The page's own count then lets
    // the add through, and the device refuses it.
    ASSERT_EQ(sim.Control("rows " + kList + " 7"), "ok");
    OpenPage();
    ASSERT_EQ(list->topLevelItemCount(), 7);
    ASSERT_EQ(sim.Control("rows " + kList + " 8"), "ok");
    ClearSetLog();
    Add("192.168.0.200", "0000AA00BB01");
    EXPECT_EQ(sim.SetLogLines(), Entry("192.168.0.200", "0000AA00BB01", 1));
    EXPECT_TRUE(dialogs.Texts().contains("The Max number is 8,is full now!"))
        << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Status(page, "StatusBar1"), "Error!");
    EXPECT_TRUE(ip->text().isEmpty());
}

TEST_F(ArpSpoofingTest, DeleteAllAsksThenDeletesEveryRowOneByOne) {
    ASSERT_EQ(sim.Control("rows " + kList + " 3"), "ok");
    OpenPage();
    const std::vector<std::string> rows = Rows(list);
    ASSERT_EQ(rows.size(), 3u);
    ClearSetLog();
    // Cancel leaves everything in place.
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("Btn_Delall");
    EXPECT_EQ(dialogs.Texts(), QStringList{"Are you sure delete all the rules?"});
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    // No answer is queued this time and the rows are deleted, so the unqueued default accepts the
    // question.
    Click("Btn_Delall");
    ASSERT_TRUE(BindingsSettle());
    std::vector<std::string> expected;
    // One delete entry is built per row from the rows read before, split as "n|ip|mac" and kept in
    // list order.
    for (const std::string& row : rows) {
        const QStringList cells = QString::fromStdString(row).split(u'|');
        const auto entry = Entry(cells[1].toStdString(), cells[2].toStdString(), 0);
        expected.insert(expected.end(), entry.begin(), entry.end());
    }
    EXPECT_EQ(sim.SetLogLines(), expected);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Delall")->isEnabled());
}

TEST_F(ArpSpoofingTest, SaveWritesOnlyTheSwitch) {
    OpenPage(false);
    EXPECT_EQ(Find<QComboBox>(page, "CB_APPstatus")->currentText(), "Disable");
    EXPECT_FALSE(Find<QWidget>(page, "GB_AddGateway")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Delall")->isEnabled());
    Choose(Find<QComboBox>(page, "CB_APPstatus"), "Enable");
    EXPECT_TRUE(Find<QWidget>(page, "GB_AddGateway")->isEnabled());
    ClearSetLog();
    Click("Btn_Save");
    EXPECT_EQ(Status(page, "StatusBar1"), "Save OK!");
    // Save sends only the switch, never the list.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kPrivate + "3.15.1.1.0|2|1"}));

    // Refusing the switch with error 5 gives "Save Error!" and one box.
    ASSERT_EQ(sim.Control("error " + kPrivate + "3.15.1.1.0 5"), "ok");
    Click("Btn_Save");
    EXPECT_EQ(Status(page, "StatusBar1"), "Save Error!");
    EXPECT_EQ(dialogs.Boxes().size(), 1);
}

TEST_F(ArpSpoofingTest, WirelessClientModeLocksTheSwitchOff) {
    // The switch is stored as on, yet with 4 at the other OID the page shows Disable and locks
    // every control.
    ASSERT_EQ(sim.Control("set " + kPrivate + "3.15.1.1.0|2|1"), "ok");
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.3.3.1.1.1.28.1|2|4"), "ok");
    OpenPage(false);
    auto* status = Find<QComboBox>(page, "CB_APPstatus");
    EXPECT_EQ(status->currentText(), "Disable");
    EXPECT_FALSE(status->isEnabled());
    for (const char* name : {"GB_AddGateway", "GB_GatewayList", "Btn_Add", "Btn_Del", "Btn_Delall"})
        EXPECT_FALSE(Find<QWidget>(page, name)->isEnabled()) << name;
    EXPECT_EQ(list->topLevelItemCount(), 1) << "the list is shown all the same";
}

TEST_F(ArpSpoofingTest, AFailedWriteSaysErrorAndKeepsTheList) {
    OpenPage();
    // Refusing the action column fails the whole entry. The status says "Error!", one box appears,
    // the list is unchanged and the edits are emptied.
    ASSERT_EQ(sim.Control("error " + kPrivate + "3.15.2.3.0 5"), "ok");
    Add("192.168.0.254", "0000AA00BB01");
    EXPECT_EQ(Status(page, "StatusBar1"), "Error!");
    EXPECT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(Rows(list), std::vector<std::string>{"1|192.168.0.1|001122334455"});
    EXPECT_TRUE(ip->text().isEmpty());
    EXPECT_TRUE(mac->text().isEmpty());
}

// A silent device: the add says "Error!", the list keeps its rows and the edits are emptied.
TEST_F(ArpSpoofingTest, ASilentDeviceSaysErrorAndKeepsTheList) {
    OpenPage();
    {
        // The shortened timeouts and the dropped requests last only for this add.
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Add("192.168.0.254", "0000AA00BB01");
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Status(page, "StatusBar1"), "Error!");
    EXPECT_EQ(Rows(list), std::vector<std::string>{"1|192.168.0.1|001122334455"});
    EXPECT_TRUE(ip->text().isEmpty());
    EXPECT_TRUE(mac->text().isEmpty());
}

}  // namespace
