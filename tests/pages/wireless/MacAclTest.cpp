// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ Wireless MAC ACL against the simulated device: the list and the client list as the
// user sees them, each add, delete and save exactly as the device receives it, the ".acl" file
// both ways over the real TFTP path, plain-text import and export, and what a damaged file, a
// refusing or silent device leave.
#include "HvFileTransfer.h"
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TFM_FilterMACACL.h"
#include "TFM_Waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

using namespace tarvo::test;

namespace {

const std::string kP = "1.3.6.1.4.1.171.10.37.35.";
const std::string kAdd = kP + "2.1.3.3.2.3.2.1.2.1", kDelete = kP + "2.1.3.3.2.3.2.1.3.1",
                  kSlot = kP + "2.1.3.3.2.3.3.1.2.", kAccess = kP + "2.1.3.3.2.3.2.1.1.1",
                  kMode = kP + "2.1.3.3.1.1.1.28.1", kZone = kP + "2.1.3.3.7.1.1.1.1";

class MacAclTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // The device's LAN on loopback, so that the PC address given to it is 127.0.0.1.
        ASSERT_EQ(sim.Control("set " + kP + "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
        ASSERT_EQ(sim.Control("set " + kP + "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    }
    void OpenPage() {
        page = Open<TFM_FilterMACACL>();
        status = Find<HvStatusBar>(page, "StatusBar1");
        ASSERT_TRUE(WaitUntil([&] { return Tree("LV_ClientUser")->topLevelItemCount() > 0; }));
        ASSERT_TRUE(BindingsSettle());
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(page, name); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(page, name); }
    QTreeWidget* Tree(const char* name) { return Find<QTreeWidget>(page, name); }
    void Click(const char* name) { Button(name)->click(); }
    // The visible list as "number mac" texts.
    std::vector<std::string> Listed() {
        std::vector<std::string> rows;
        QTreeWidget* list = Tree("LV_UerMACAddress");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back((list->topLevelItem(i)->text(0) + ' ' + list->topLevelItem(i)->text(1)).toStdString());
        return rows;
    }
    bool BoxShown(const QString& text) {
        return WaitUntil([&] { return dialogs.Texts().contains(text); }, std::chrono::seconds(60));
    }
    void SelectRow(const char* list, const QString& text, int column) {
        QTreeWidget* view = Tree(list);
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            if (view->topLevelItem(i)->text(column) == text) {
                view->setCurrentItem(view->topLevelItem(i));
                return;
            }
        ADD_FAILURE() << "no row " << text.toStdString();
    }
    std::vector<std::string> DeviceList() {
        std::vector<std::string> macs;
        for (int i = 1; i <= 32; ++i)
            if (std::string held = sim.Control("get " + kSlot + std::to_string(i));
                held.find("000000000000") == std::string::npos)
                macs.push_back(held.substr(held.rfind("|4x|") + 4, 12));
        return macs;
    }

    TFM_FilterMACACL* page = nullptr;
    HvStatusBar* status = nullptr;
    TempDir folder;
};

// Unused slots stay out of the visible list, which numbers the used ones from 1; the typed add
// refuses in the given order before anything is sent, and each write carries one address.
TEST_F(MacAclTest, TypedClientAndDeletedAddressesReachTheDevice) {
    ASSERT_EQ(sim.Control("set " + kSlot + "6|4x|0A0B0C0D0E0F"), "ok");
    OpenPage();
    ExpectNames(page, "FM_FilterMACACL", {"CB_ZoneStatus", "Cbox_ACLAPmode", "LV_GetMAC", "LA_Index", "Ed_MACAddr"});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1 00265E1A2B10", "2 00265E1A2B11", "3 0A0B0C0D0E0F"}));
    EXPECT_EQ(Tree("LV_GetMAC")->topLevelItemCount(), 32);
    EXPECT_FALSE(Find<QComboBox>(page, "CB_Band")->isEnabled());
    EXPECT_EQ(Find<QComboBox>(page, "CB_AccessControl")->currentText(), "Disable");
    QTreeWidget* clients = Tree("LV_ClientUser");
    ASSERT_EQ(clients->topLevelItemCount(), 4);
    QStringList first, auth;
    for (int c = 0; c < 4; ++c)
        first << clients->topLevelItem(0)->text(c);
    for (int r = 0; r < 4; ++r)
        auth << clients->topLevelItem(r)->text(3);
    EXPECT_EQ(first, (QStringList{"00265E1A2B10", "Primary", "G", "WPA2-PSK"}));
    EXPECT_EQ(auth, (QStringList{"WPA2-PSK", "WPA2-PSK", "WPA-PSK", "OPEN"}));

    // With "Disable" nothing can be added; "Accept" opens the adds.
    EXPECT_FALSE(Edit("Ed_MacAdd")->isEnabled());
    auto* access = Find<QComboBox>(page, "CB_AccessControl");
    access->setCurrentText("Accept");
    emit access->activated(access->currentIndex());
    ASSERT_TRUE(Button("Btn_Add")->isEnabled());

    struct Refusal {
        const char* typed;
        const char* caption;
        const char* text;
        bool focused;
    };
    const Refusal refusals[] = {
        {"00112233445", "Error", "The length is 12 in MAC Address.", true},
        {"000000000000", "Warning", "Please input a valid MAC Address.", true},
        {"010203040506", "Warning", "Invalid MAC Address.", true},
        {"00265e1a2b10", "Warning", "Reject: The MAC already exists ", false},
    };
    page->show();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.typed);
        dialogs.Clear();
        Button("Bt_Apply")->setFocus();
        Edit("Ed_MacAdd")->setText(r.typed);
        Click("Btn_Add");
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, r.caption);
        EXPECT_EQ(dialogs.Boxes()[0].text, r.text);
        EXPECT_EQ(page->focusWidget() == Edit("Ed_MacAdd"), r.focused);
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    dialogs.Clear();
    Edit("Ed_MacAdd")->setText("00112233445a");
    Click("Btn_Add");
    EXPECT_FALSE(Button("Bt_Apply")->isEnabled());  // until the list is read again
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 4; }));
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Listed()[2], "3 00112233445A");  // the first unused slot
    EXPECT_EQ(Edit("Ed_MacAdd")->text(), "");
    EXPECT_EQ(status->SimpleText(), "Get OK!");
    EXPECT_TRUE(Button("Bt_Apply")->isEnabled());

    // A station already listed is refused; another one is added with its own row's address.
    SelectRow("LV_ClientUser", "00265E1A2B11", 0);
    ASSERT_TRUE(Button("Bt_Add")->isEnabled());
    Click("Bt_Add");
    EXPECT_EQ(dialogs.Texts(), QStringList{"The MAC already exists "});
    EXPECT_TRUE(Button("Bt_Add")->isEnabled());
    SelectRow("LV_ClientUser", "00265E1A2B12", 0);
    Click("Bt_Add");
    EXPECT_FALSE(Button("Bt_Add")->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 5; }));
    ASSERT_TRUE(BindingsSettle());

    // Delete asks first; Cancel sends nothing.
    SelectRow("LV_UerMACAddress", "00265E1A2B11", 1);
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("Bt_Del");
    dialogs.Clear();
    Click("Bt_Del");
    EXPECT_EQ(dialogs.Texts(), QStringList{"Are you sure that you want to delete this mac address?"});
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 4; }));
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Listed(),
              (std::vector<std::string>{"1 00265E1A2B10", "2 00112233445A", "3 00265E1A2B12", "4 0A0B0C0D0E0F"}));
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 1", kAdd + "|4x|00112233445A", "pdu 1", kAdd + "|4x|00265E1A2B12", "pdu 1",
                                        kDelete + "|4x|00265E1A2B11"}));
}

// Save writes the mode and the access control, as shown; the client mode locks "Disable"; zone
// defence warns when the choice would turn it off.
TEST_F(MacAclTest, SaveWritesModeAndAccessControl) {
    struct Case {
        int mode, access, zone;
        const char* shown;
        bool locked;
        bool warned;
        int saved;
    };
    const Case cases[] = {
        {4, 1, 0, "Disable", true, false, 3},
        {1, 1, 1, "Accept", false, true, 1},
        {1, 3, 1, "Disable", false, true, 3},
        {1, 2, 1, "Reject", false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.access * 10 + c.zone);
        ASSERT_EQ(sim.Control("set " + kMode + "|2|" + std::to_string(c.mode)), "ok");
        ASSERT_EQ(sim.Control("set " + kAccess + "|2|" + std::to_string(c.access)), "ok");
        ASSERT_EQ(sim.Control("set " + kZone + "|2|" + std::to_string(c.zone)), "ok");
        dialogs.Clear();
        OpenPage();
        auto* access = Find<QComboBox>(page, "CB_AccessControl");
        EXPECT_EQ(access->currentText(), c.shown);
        EXPECT_EQ(access->isEnabled(), !c.locked);
        EXPECT_EQ(Button("Btn_Add")->isEnabled(), c.shown != QString("Disable"));
        EXPECT_EQ(dialogs.Texts().contains("Zone defence would be disable!"), c.warned);
        if (c.warned) {
            EXPECT_EQ(dialogs.Boxes()[0].caption, "Waring");
        }
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        Click("Bt_Apply");
        EXPECT_EQ(status->SimpleText(), "Save OK!");
        ASSERT_TRUE(BindingsSettle());
        // The list read again after the save does not hide its result.
        EXPECT_EQ(status->SimpleText(), "Save OK!");
        const std::vector<std::string> log = sim.SetLogLines();
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
                  (std::vector<std::string>{"pdu 1", kMode + "|2|" + std::to_string(c.mode), "pdu 1",
                                            kAccess + "|2|" + std::to_string(c.saved)}));
        Close(page);
    }
}

// A pasted separated address becomes 12 digits; typing is filtered as before.
TEST_F(MacAclTest, PastedSeparatedAddressesBecomeTwelveDigits) {
    ASSERT_EQ(sim.Control("set " + kAccess + "|2|1"), "ok");
    OpenPage();
    QLineEdit* edit = Edit("Ed_MacAdd");
    const std::pair<const char*, const char*> pastes[] = {
        {"aa:bb:cc:dd:ee:ff", "aabbccddeeff"},
        {"00-26-5E-1A-2B-20", "00265E1A2B20"},
        {" 00:26:5e:1a:2b:21 ", "00265e1a2b21"},
        {"00265E1A2B22", "00265E1A2B22"},
        {"00:26-5e:1a:2b:23", ""},  // mixed separators: not an address form, too long to take
    };
    for (const auto& [pasted, shown] : pastes) {
        SCOPED_TRACE(pasted);
        edit->clear();
        QApplication::clipboard()->setText(pasted);
        edit->paste();
        EXPECT_EQ(edit->text(), shown);
    }
    edit->clear();
    edit->setFocus();
    for (QChar c : QStringLiteral("00:26:5e"))
        edit->insert(c);
    EXPECT_EQ(edit->text(), "00265e");

    // A pasted address is added like a typed one.
    edit->clear();
    QApplication::clipboard()->setText("00:26:5e:1a:2b:20");
    edit->paste();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Btn_Add");
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 3; }));
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kAdd + "|4x|00265E1A2B20"}));
}

// Save to the PC and back: the device's file lands byte for byte under the chosen name, and a
// changed file sent back replaces the device's list.
TEST_F(MacAclTest, AclFilesMoveByteForByteBothWays) {
    OpenPage();
    const std::string stored = folder.File("mylist.acl");
    WriteFile(stored, "an older file, replaced whole\n");
    struct Download {
        std::string chosen, stored, remote;
    };
    const Download downloads[] = {
        {folder.File("mylist"), folder.File("mylist.acl"), "mylist.acl"},
        {folder.File("mylist.ACL.bak"), folder.File("mylist.ACL.bak"), "mylist.ACL.bak"},
    };
    const std::string deviceFile = "# Tarvo wireless MAC access-control list\n00265E1A2B10\n00265E1A2B11\n";
    for (const Download& d : downloads) {
        SCOPED_TRACE(d.chosen);
        dialogs.Clear();
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        dialogs.QueueFileName(QString::fromStdString(d.chosen));
        Click("Btn_Download");
        ASSERT_TRUE(BoxShown("The ACL file saved successfully!")) << dialogs.Texts().join('|').toStdString();
        ASSERT_TRUE(BindingsSettle());
        EXPECT_EQ(dialogs.Boxes().last().caption, "OK");
        EXPECT_EQ(dialogs.Texts().size(), 1);
        EXPECT_EQ(ReadFile(d.stored), deviceFile);
        EXPECT_TRUE(page->isEnabled());
        EXPECT_EQ(sim.SetLogLines(),
                  (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|" + d.remote,
                                            "pdu 1", kP + "4.3.2.4.0|2|5", "pdu 1", kP + "4.3.2.5.0|2|9"}));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);  // nothing half-written

    const std::string sent = "# desk\r\n0a:0b:0c:0d:0e:0f\r\n00265E1A2B20\n";
    WriteFile(folder.File("new.acl"), sent);
    dialogs.Clear();
    dialogs.QueueFileName(QString::fromStdString(folder.File("new.acl")));
    Click("Btn_Browse");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Btn_Upload");
    ASSERT_TRUE(BoxShown("The ACL file update successfully!")) << dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(dialogs.Texts(), QStringList{"The ACL file update successfully!"});
    EXPECT_EQ(Edit("Ed_UpgFile")->text().toStdString(), folder.File("new.acl"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1 0A0B0C0D0E0F", "2 00265E1A2B20"}));
    EXPECT_EQ(DeviceList(), (std::vector<std::string>{"0A0B0C0D0E0F", "00265E1A2B20"}));
    EXPECT_EQ(ReadFile(folder.File("new.acl")), sent);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|new.acl", "pdu 1",
                                        kP + "4.3.2.4.0|2|2", "pdu 1", kP + "4.3.2.5.0|2|9"}));
}

// Cancelled from the progress note while the file moves: the device keeps its list and loads
// nothing, the note goes, the page is usable again and says so, and no message box shows.
TEST_F(MacAclTest, CancelledUploadLeavesTheDeviceListAsItWas) {
    OpenPage();
    const std::vector<std::string> held = DeviceList();
    ASSERT_FALSE(held.empty());
    std::string sent;
    while (sent.size() < 3000)  // several blocks
        sent += "# a comment the device skips\n";
    sent += "00265E1A2B51\n";
    WriteFile(folder.File("long.acl"), sent);
    auto* transfer = page->findChild<HvFileTransfer*>();
    ASSERT_TRUE(transfer);
    bool clicked = false;
    transfer->OnProgress = [&](qint64, int) {
        if (clicked) return;
        clicked = true;
        auto* note = page->findChild<TFM_Waiting*>();
        ASSERT_TRUE(note && note->isVisible() && note->OffersCancel());
        note->findChild<QPushButton*>("Bt_Cancel")->click();
    };
    Edit("Ed_UpgFile")->setText(QString::fromStdString(folder.File("long.acl")));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Btn_Upload");
    ASSERT_TRUE(WaitUntil([&] { return status->SimpleText() == HvFileTransfer::CancelledText && page->isEnabled(); },
                          std::chrono::seconds(60)))
        << status->SimpleText().toStdString() << ' ' << dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(page->findChild<TFM_Waiting*>(), nullptr);
    EXPECT_EQ(DeviceList(), held);
    EXPECT_EQ(ReadFile(folder.File("long.acl")), sent);
    // "getacl" goes out with the fetch; the device, with nothing fetched, refuses it.
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 2", kP + "4.3.2.1.0|64|127.0.0.1", kP + "4.3.2.2.0|4|long.acl", "pdu 1",
                                        kP + "4.3.2.4.0|2|2", "pdu 1", kP + "4.3.2.5.0|2|9"}));
}

// Plain text: export writes the listed addresses, import adds the new ones only, and the
// connected clients not yet listed are offered together.
TEST_F(MacAclTest, PlainTextAndConnectedClientsAddOnlyWhatIsNew) {
    ASSERT_EQ(sim.Control("set " + kAccess + "|2|2"), "ok");
    OpenPage();
    dialogs.QueueFileName(QString::fromStdString(folder.File("out.txt")));
    Click("Btn_Export");
    EXPECT_EQ(ReadFile(folder.File("out.txt")), "00265E1A2B10\n00265E1A2B11\n");

    WriteFile(folder.File("in.txt"), "00:11:22:33:44:55\n00265e1a2b10\n\n00-11-22-33-44-66\n");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    dialogs.QueueFileName(QString::fromStdString(folder.File("in.txt")));
    Click("Btn_Import");
    ASSERT_TRUE(WaitUntil([&] { return status->SimpleText() == "2 of 2 addresses added."; }));
    EXPECT_EQ(sim.SetLogLines(),
              (std::vector<std::string>{"pdu 1", kAdd + "|4x|001122334455", "pdu 1", kAdd + "|4x|001122334466"}));

    // A damaged file adds nothing.
    WriteFile(folder.File("bad.txt"), "001122334477\nnot an address\n");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    dialogs.QueueFileName(QString::fromStdString(folder.File("bad.txt")));
    Click("Btn_Import");
    EXPECT_EQ(dialogs.Texts(), QStringList{"Nothing was imported: line 2 is not a station MAC address."});
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    Click("Btn_AddClients");
    auto* chooser = page->findChild<QDialog*>("DL_AddClients");
    ASSERT_NE(chooser, nullptr);
    auto* offered = Find<QListWidget>(chooser, "LB_Clients");
    ASSERT_EQ(offered->count(), 2);  // 00265E1A2B10 and ...11 are listed already
    EXPECT_TRUE(offered->item(0)->text().startsWith("00265E1A2B12"));
    offered->item(0)->setCheckState(Qt::Unchecked);
    Find<QPushButton>(chooser, "Btn_AddChosen")->click();
    ASSERT_TRUE(WaitUntil([&] { return status->SimpleText() == "1 of 1 addresses added."; }));
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kAdd + "|4x|00265E1A2B13"}));
    EXPECT_EQ(Listed().size(), 5u);
}

// Client MACs no station has (3 bytes, 300 bytes, a group address): the client table marks
// them, and neither the chooser nor the add button lets one reach the device.
TEST_F(MacAclTest, MalformedClientMacsAreMarkedAndNeverAdded) {
    const std::string clientMac = kP + "2.1.3.3.4.2.1.2.";
    ASSERT_EQ(sim.Control("set " + clientMac + "1|4x|001122"), "ok");
    ASSERT_EQ(sim.Control("set " + clientMac + "2|4x|" + std::string(600, 'A')), "ok");
    ASSERT_EQ(sim.Control("set " + clientMac + "3|4x|01005E000001"), "ok");
    ASSERT_EQ(sim.Control("set " + kAccess + "|2|2"), "ok");
    OpenPage();
    QTreeWidget* clients = Tree("LV_ClientUser");
    QStringList shown;
    for (int i = 0; i < clients->topLevelItemCount(); ++i)
        shown << clients->topLevelItem(i)->text(0);
    shown.sort();
    EXPECT_EQ(shown.join(" | ").toStdString(),
              "001122 (invalid) | 00265E1A2B13 | 01005E000001 (invalid) | AAAAAAAAAAAA\u2026 (invalid)");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const char* invalid : {"001122 (invalid)", "01005E000001 (invalid)"}) {
        SelectRow("LV_ClientUser", invalid, 0);
        EXPECT_FALSE(Button("Bt_Add")->isEnabled()) << invalid;
    }

    Click("Btn_AddClients");
    auto* chooser = page->findChild<QDialog*>("DL_AddClients");
    ASSERT_NE(chooser, nullptr);
    auto* offered = Find<QListWidget>(chooser, "LB_Clients");
    ASSERT_EQ(offered->count(), 4);
    int ticked = 0;
    for (int i = 0; i < offered->count(); ++i) {
        QListWidgetItem* item = offered->item(i);
        SCOPED_TRACE(item->text().toStdString());
        if (item->text().contains("(invalid)")) {
            EXPECT_FALSE(item->flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
            EXPECT_EQ(item->checkState(), Qt::Unchecked);
            // Ticked all the same by other means, it is still left out.
            item->setCheckState(Qt::Checked);
        } else {
            EXPECT_EQ(item->checkState(), Qt::Checked);
            ++ticked;
        }
    }
    EXPECT_EQ(ticked, 1);
    Find<QPushButton>(chooser, "Btn_AddChosen")->click();
    ASSERT_TRUE(WaitUntil([&] { return status->SimpleText() == "1 of 1 addresses added."; }));
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kAdd + "|4x|00265E1A2B13"}));
}

// A file is checked before the device hears of it: the Part's checks in their order, then the
// file's own content and size.
TEST_F(MacAclTest, UploadRefusesBadFilesBeforeAnyTraffic) {
    OpenPage();
    std::string many;
    for (int i = 0; i < 33; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "0A00000000%02X\n", i);
        many += line;
    }
    WriteFile(folder.File("list.txt"), "00265E1A2B30\n");
    WriteFile(folder.File("damaged.acl"), "00265E1A2B30\nhello\n");
    WriteFile(folder.File("group.acl"), "# multicast\n01005E000001\n");
    WriteFile(folder.File("binary.acl"), std::string("\x7f"
                                                     "ELF\0\0",
                                                     6));
    WriteFile(folder.File("many.acl"), many);
    WriteFile(folder.File("big.acl"), std::string(70000, '#'));
    WriteFile(folder.File("here.acl"), "00265E1A2B30\n");
    struct Case {
        std::string path;
        const char* text;
    };
    const Case cases[] = {
        {"", "Empty file is not accepted."},
        {folder.File("missing.acl"), "File format error! Please try again!"},
        {folder.File("list.txt"), "File format error! Please try again!"},
        {folder.File("damaged.acl"), "The ACL file is damaged: line 2 is not a station MAC address."},
        {folder.File("group.acl"), "The ACL file is damaged: line 2 is not a station MAC address."},
        {folder.File("binary.acl"), "The ACL file is damaged: line 1 is not a station MAC address."},
        {folder.File("many.acl"), "The ACL file holds 33 addresses; the device keeps at most 32."},
        {folder.File("big.acl"), "The file is too large for an ACL file (70000 bytes, at most 65536)."},
        {"here.acl", "The file path is error."},  // in the current folder, typed without one
    };
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder.Path()));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        dialogs.Clear();
        Edit("Ed_UpgFile")->setText(QString::fromStdString(c.path));
        Click("Btn_Upload");
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        EXPECT_TRUE(page->isEnabled());
    }
    QDir::setCurrent(cwd);
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
    EXPECT_EQ(DeviceList(), (std::vector<std::string>{"00265E1A2B10", "00265E1A2B11"}));
}

// Each failure ends in the failure message with the page usable and the device's list kept.
TEST_F(MacAclTest, RefusedAndSilentTransfersEndInTheFailureMessage) {
    OpenPage();
    const QString failed = "Fail to save the ACL file!";
    WriteFile(folder.File("good.acl"), "00265E1A2B40\n");

    // The device refuses to load the file.
    ASSERT_EQ(sim.Control("error " + kP + "4.3.2.5.0 5 set"), "ok");
    Edit("Ed_UpgFile")->setText(QString::fromStdString(folder.File("good.acl")));
    Click("Btn_Upload");
    ASSERT_TRUE(BoxShown(failed)) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(dialogs.Boxes().last().caption, "ERROR");
    ASSERT_TRUE(BindingsSettle());
    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    EXPECT_TRUE(page->isEnabled());

    // The file is gone before the device fetches it: the TFTP side refuses, and the device
    // does not load the file it fetched before.
    dialogs.Clear();
    Click("Btn_Upload");
    ASSERT_TRUE(BoxShown("The ACL file update successfully!"));
    ASSERT_TRUE(BindingsSettle());
    ASSERT_EQ(DeviceList(), std::vector<std::string>{"00265E1A2B40"});
    ASSERT_EQ(sim.Control("set " + kSlot + "1|4x|00265E1A2B41"), "ok");
    dialogs.Clear();
    Click("Btn_Upload");
    std::filesystem::remove(folder.File("good.acl"));
    ASSERT_TRUE(BoxShown(failed)) << dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(DeviceList(), std::vector<std::string>{"00265E1A2B41"});
    EXPECT_TRUE(page->isEnabled());

    // A silent device: the save ends in the failure message, no file is left behind.
    dialogs.Clear();
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        dialogs.QueueFileName(QString::fromStdString(folder.File("quiet.acl")));
        Click("Btn_Download");
        ASSERT_TRUE(BoxShown(failed)) << dialogs.Texts().join('|').toStdString();
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(folder.File("quiet.acl")));

    // A refused add leaves the list as it was and the page usable.
    ASSERT_EQ(sim.Control("set " + kAccess + "|2|1"), "ok");
    ASSERT_EQ(sim.Control("error " + kAdd + " 13 set"), "ok");
    auto* access = Find<QComboBox>(page, "CB_AccessControl");
    access->setCurrentText("Accept");
    emit access->activated(access->currentIndex());
    dialogs.Clear();
    Edit("Ed_MacAdd")->setText("00265E1A2B42");
    Click("Btn_Add");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(Button("Bt_Apply")->isEnabled());
    EXPECT_TRUE(Button("Bt_Del")->isEnabled());
    EXPECT_EQ(Listed(), std::vector<std::string>{"1 00265E1A2B40"});  // as last read
    EXPECT_TRUE(status->SimpleText().startsWith("Set: ")) << status->SimpleText().toStdString();
}

}  // namespace
