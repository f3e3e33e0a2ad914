// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced \ Multi-SSID against the simulated device: the switches, the overview, one row at a
// time, what Add, Delete and Save send for each security, the checks before them, and what the
// page does when the device is silent or refuses.
#include "HvSNMPRequest2Controls.h"
#include "HvStatusBar.h"
#include "HvVisibleList.h"
#include "PageFixture.h"
#include "TFM_MultiSSIDNewForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

using namespace tarvo::test;

namespace {

using Lines = std::vector<std::string>;

class MultiSsidTest : public PageTest {
public:  // the cases' lambdas act through the fixture
    // A cell of the Multi-SSID table: row 1 is the primary SSID, rows 2 to 4 SSID 1 to 3.
    static std::string M(int column, int row) {
        // For example, M(3, 2) is kPrivate + "3.3.3.1.3.1.2", the cell ResetDevice sets to "guest"
        // on SSID 1's row.
        return kPrivate + "3.3.3.1." + std::to_string(column) + ".1." + std::to_string(row);
    }
    // The first RADIUS server of an SSID's row.
    static std::string R(int column, int row) {
        // The column comes first, then the SSID's row, then a fixed 1 for the first server: R(2,
        // 2) is kPrivate + "3.3.4.1.2.2.1".
        return kPrivate + "3.3.4.1." + std::to_string(column) + "." + std::to_string(row) + ".1";
    }
    static std::string I(const std::string& oid, int v) { return oid + "|2|" + std::to_string(v); }
    static std::string S(const std::string& oid, const std::string& v) { return oid + "|4|" + v; }
    // kMode is the value the page writes to 1 before Multi-SSID when the device is in another
    // mode, as SwitchingOnInClientModeSetsAccessPointFirst expects.
    const std::string kMode = kPrivate + "2.1.3.3.1.1.1.28.1";
    const std::string kMssidState = kPrivate + "3.3.1.1.1.1";
    const std::string kPriorityState = kPrivate + "3.3.1.1.2.1";

    // Each group gets a "pdu <count>" line in front. Pdus({{a, b}, {c}}) yields "pdu 2", a, b,
    // "pdu 1", c, and an empty outer list yields no lines.
    static Lines Pdus(std::initializer_list<Lines> pdus) {
        Lines out;
        for (const Lines& p : pdus) {
            out.push_back("pdu " + std::to_string(p.size()));
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    }
    // The simulator must answer "ok" to the set; the failure message names the line that was
    // refused.
    void Device(const std::string& line) { ASSERT_EQ(sim.Control("set " + line), "ok") << line; }
    // Returns the simulator's whole reply, such as "ok <oid>|4|guest|rw", which the cases compare
    // as one string.
    std::string Held(const std::string& oid) { return sim.Control("get " + oid); }

    // Stores the page for C, Close and the focus checks, then drops any boxes recorded so far.
    TFM_MultiSSIDNewForm* OpenPage() {
        page = Open<TFM_MultiSSIDNewForm>();
        dialogs.Clear();
        return page;
    }
    template <typename T = QWidget>
    T* C(const char* name) const {
        return Find<T>(page, name);
    }
    QLineEdit* Edit(const char* name) const { return C<QLineEdit>(name); }
    // Fails if the text is not an entry. It sets the index and emits activated by hand, because
    // setCurrentIndex alone emits only currentIndexChanged and never activated, the signal a
    // user's pick raises.
    void Choose(const char* box, const QString& text) {
        QComboBox* b = C<QComboBox>(box);
        const int i = b->findText(text);
        ASSERT_GE(i, 0) << box << ": no entry " << text.toStdString();
        b->setCurrentIndex(i);
        emit b->activated(i);
    }
    // setText leaves the modified flag clear. Setting it makes the page treat the text as typed,
    // which is what separates a new secret from one left as read in the Add cases.
    void Type(const char* edit, const QString& text) {
        Edit(edit)->setText(text);
        Edit(edit)->setModified(true);
    }
    // The log is cleared before the click and the bindings must settle after it, so SetLogLines
    // then holds only what this click sent.
    void Click(const char* button) {
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        C<QAbstractButton>(button)->click();
        ASSERT_TRUE(BindingsSettle());
    }
    QString Status() const { return C<HvStatusBar>("StatusBar")->SimpleText(); }
    // The rows come back as tab-separated text, one newline-ended line per row, in the list's
    // current order.
    QString Overview() const { return HvVisibleList::RowsAsText(C<QTreeWidget>("LV_MultiSSID_User"), false); }
    // Exactly one item may match caption exactly in column 0. setCurrentItem then drives the page
    // the way a user's selection would.
    void SelectLine(const QString& caption) {
        QTreeWidget* list = C<QTreeWidget>("LV_MultiSSID_User");
        const QList<QTreeWidgetItem*> found = list->findItems(caption, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        list->setCurrentItem(found[0]);
    }
    // The rows and switches the cases change, back to the shipped ones.
    void ResetDevice() {
        // Each line is a separate Device set, so any refused value fails the case. SSID 2's
        // 13-character passphrase here is why the page shows 13 asterisks for it.
        for (const std::string& line : {I(kMode, 1),
                                        I(kMssidState, 1),
                                        I(kPriorityState, 0),
                                        I(M(2, 2), 1),
                                        S(M(3, 2), "guest"),
                                        I(M(5, 2), 1),
                                        I(M(6, 2), 0),
                                        I(M(7, 2), 1),
                                        S(M(8, 2), ""),
                                        I(M(10, 2), 1),
                                        S(M(11, 2), ""),
                                        I(M(12, 2), 1),
                                        I(M(17, 2), 0),
                                        I(M(2, 3), 1),
                                        S(M(3, 3), "voice"),
                                        I(M(5, 3), 4),
                                        I(M(6, 3), 1),
                                        I(M(10, 3), 3),
                                        S(M(11, 3), "iot-pass-2026"),
                                        I(M(17, 3), 0),
                                        I(M(16, 1), 0),
                                        I(R(3, 2), 1812)})
            Device(line);
    }

    // Set by OpenPage and null until then; C, Close and the focus checks all use it.
    TFM_MultiSSIDNewForm* page = nullptr;
};

TEST_F(MultiSsidTest, OpeningShowsTheSwitchesTheOverviewAndOneRowAtATime) {
    OpenPage();
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Status(), "Get OK!");
    EXPECT_TRUE(C<QCheckBox>("IfEnabMuSSID")->isChecked());
    EXPECT_FALSE(C<QCheckBox>("Chk_MultiPri")->isChecked());
    EXPECT_FALSE(C<QComboBox>("Cbox_Priority")->isEnabled());
    // Each SSID's security and whether the radio serves it, at a glance; the list sorts.
    EXPECT_EQ(Overview(),
              "Primary SSID\ttarvo\t2.4GHz\tWPA2-Personal\tWPA2-PSK/AES\tOn\n"
              "Multi-SSID1\tguest\t2.4GHz\tNone\tOpen System\tOn\n"
              "Multi-SSID2\tvoice\t2.4GHz\tWPA-Personal\tWPA-PSK/TKIP\tOn\n");
    // Clicking header section 1 sorts by SSID name, giving guest, tarvo, voice.
    emit C<QTreeWidget>("LV_MultiSSID_User")->header()->sectionClicked(1);
    EXPECT_EQ(Overview(),
              "Multi-SSID1\tguest\t2.4GHz\tNone\tOpen System\tOn\n"
              "Primary SSID\ttarvo\t2.4GHz\tWPA2-Personal\tWPA2-PSK/AES\tOn\n"
              "Multi-SSID2\tvoice\t2.4GHz\tWPA-Personal\tWPA-PSK/TKIP\tOn\n");

    // The primary SSID is edited on the Wireless page: shown here, not editable.
    EXPECT_EQ(C<QComboBox>("CB_Index")->currentText(), "Primary SSID");
    // On open, the index box sits on the primary row.
    EXPECT_EQ(Edit("Ed_SSID")->text(), "tarvo");
    EXPECT_FALSE(Edit("Ed_SSID")->isEnabled());
    // For the primary row, every security control is disabled.
    for (const char* name : {"CB_SSIDSecurityMode", "CB_WPAMode", "CB_CipherType", "Ed_Passphrase", "Ed_ConfirmPass",
                             "Ed_UpdateInterval", "CB_AutoRekeyType", "CB_TimeWeek"})
        EXPECT_FALSE(C(name)->isEnabled()) << name;
    // Delete is off for the primary row, but Add stays on because Add is what saves the primary
    // SSID's priority (see the last Add case).
    EXPECT_FALSE(C<QPushButton>("DelButton")->isEnabled());
    EXPECT_TRUE(C<QPushButton>("AddButton")->isEnabled());

    // A line of the overview selects its row; the secrets stay masked.
    SelectLine("Multi-SSID2");
    EXPECT_EQ(C<QComboBox>("CB_Index")->currentText(), "SSID 2");
    EXPECT_EQ(Edit("Ed_SSID")->text(), "voice");
    EXPECT_TRUE(Edit("Ed_SSID")->isEnabled());
    EXPECT_EQ(C<QComboBox>("CB_SSIDSecurityMode")->currentText(), "WPA-Personal");
    EXPECT_EQ(C<QComboBox>("CB_WPAMode")->currentText(), "WPA Only");
    EXPECT_EQ(C<QComboBox>("CB_CipherType")->currentText(), "TKIP");
    EXPECT_EQ(C<QGroupBox>("GB_Passphrase")->title(), "PassPhrase Settings");
    EXPECT_TRUE(C<QGroupBox>("GB_Keys")->isHidden());
    // The 13 asterisks follow the length of SSID 2's stored passphrase, not its text.
    EXPECT_EQ(Edit("Ed_Passphrase")->text(), QString(13, u'*'));
    EXPECT_EQ(Edit("Ed_Passphrase")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit("Ed_ConfirmPass")->text(), Edit("Ed_Passphrase")->text());
    EXPECT_TRUE(C<QPushButton>("DelButton")->isEnabled());

    // The index box selects the same way; an open row shows its key settings.
    Choose("CB_Index", "SSID 1");
    EXPECT_EQ(Edit("Ed_SSID")->text(), "guest");
    EXPECT_EQ(C<QComboBox>("CB_SSIDSecurityMode")->currentText(), "Open System");
    // Open System swaps the passphrase group for the WEP key group.
    EXPECT_FALSE(C<QGroupBox>("GB_Keys")->isHidden());
    EXPECT_TRUE(C<QGroupBox>("GB_Passphrase")->isHidden());
    EXPECT_FALSE(Edit("Ed_Key")->isEnabled()) << "encryption is off";
    // The same group box is reused for 802.1x with a RADIUS title.
    Choose("CB_SSIDSecurityMode", "802.1x");
    EXPECT_EQ(C<QGroupBox>("GB_Passphrase")->title(), "RADIUS Server Settings");
    EXPECT_EQ(Edit("Edt_RadiusSecret")->echoMode(), QLineEdit::Password);
}

TEST_F(MultiSsidTest, WithoutMultiSsidOnlySaveIsLeft) {
    // This is set before OpenPage, so the page reads Multi-SSID as off.
    Device(I(kMssidState, 0));
    OpenPage();
    for (const char* name : {"CB_Index", "AddButton", "DelButton", "Chk_MultiPri", "Ed_SSID", "Cbox_Priority"})
        EXPECT_FALSE(C(name)->isEnabled()) << name;
    // Save stays available so the switches can still be written.
    EXPECT_TRUE(C(("ApplyBtn"))->isEnabled());
    EXPECT_TRUE(Overview().contains("Multi-SSID1\tguest\t2.4GHz\tNone\tOpen System\tOff\n"))
        << Overview().toStdString();

    // Switched on, the rows can be edited; Save writes both switches.
    Click("IfEnabMuSSID");
    EXPECT_TRUE(C("CB_Index")->isEnabled());
    EXPECT_TRUE(C("AddButton")->isEnabled());
    Click("Chk_MultiPri");
    EXPECT_TRUE(C("Cbox_Priority")->isEnabled());
    // One PDU carries both switches, and afterwards the overview shows guest as On.
    Click("ApplyBtn");
    EXPECT_EQ(sim.SetLogLines(), Pdus({{I(kMssidState, 1), I(kPriorityState, 1)}}));
    EXPECT_EQ(Status(), "Save OK!");
    EXPECT_TRUE(C(("ApplyBtn"))->isEnabled());
    EXPECT_TRUE(Overview().contains("Multi-SSID1\tguest\t2.4GHz\tNone\tOpen System\tOn\n"));

    // Switched off again, priority goes with it.
    Click("IfEnabMuSSID");
    // Unchecking Multi-SSID also unchecks priority, so Save sends 0 for both.
    EXPECT_FALSE(C<QCheckBox>("Chk_MultiPri")->isChecked());
    EXPECT_FALSE(C("AddButton")->isEnabled());
    Click("ApplyBtn");
    EXPECT_EQ(sim.SetLogLines(), Pdus({{I(kMssidState, 0), I(kPriorityState, 0)}}));
}

// What Add sends for each security of a row, and only that: untouched secrets stay on the device.
TEST_F(MultiSsidTest, AddWritesTheRowOfEachSecurity) {
    // 26 hex digits is the key length for 128-bit WEP.
    const std::string hex26 = "00112233445566778899AABBCC";
    // This is what Add sends for SSID 1 renamed to lobby with encryption off. The first case
    // expects it in two separate PDUs.
    const Lines openRow = {I(M(2, 2), 1), S(M(3, 2), "lobby"), I(M(4, 2), 0),
                           I(M(5, 2), 1), I(M(6, 2), 0),       I(M(14, 2), 1)};
    // device lines go in after ResetDevice and before OpenPage. index is the CB_Index entry, user
    // acts on the page, sent is the whole expected set log, and boxes are the texts of the dialogs
    // raised by Add.
    struct Case {
        const char* what;
        Lines device;  // set before the page opens
        const char* index;
        std::function<void(MultiSsidTest&)> user;
        Lines sent;
        QStringList boxes;
    } cases[] = {
        {"open without encryption, written twice",
         {},
         "SSID 1",
         [](MultiSsidTest& t) { t.Type("Ed_SSID", "lobby"); },
         Pdus({openRow, openRow}),
         {}},
        {"WEP with a HEX 128-bit key of 26 digits",
         {},
         "SSID 1",
         [&](MultiSsidTest& t) {
             t.Choose("CB_MssidEncryption", "Enabled");
             t.Choose("CB_KeyType", "hex");
             t.Choose("CB_WepEncryp", "128Bits");
             // Both key edits are typed, so the key counts as new and goes into the row along with
             // the key type.
             t.Type("Ed_Key", QString::fromStdString(hex26));
             t.Type("Ed_ConfirmKey", QString::fromStdString(hex26));
         },
         Pdus({{I(M(2, 2), 1), S(M(3, 2), "guest"), I(M(4, 2), 0), I(M(5, 2), 1), I(M(6, 2), 1), I(M(7, 2), 1),
                S(M(8, 2), hex26), I(M(12, 2), 2), I(M(14, 2), 1)}}),
         {}},
        {"a WEP key left as read is not written",
         {I(M(5, 3), 1), I(M(6, 3), 1), S(M(8, 3), "abcde")},
         "SSID 2",
         [](MultiSsidTest&) {},
         Pdus({{I(M(2, 3), 1), S(M(3, 3), "voice"), I(M(4, 3), 0), I(M(5, 3), 1), I(M(6, 3), 1), I(M(7, 3), 1),
                I(M(12, 3), 1), I(M(14, 3), 1)}}),
         {}},
        {"WPA2-Personal with a new passphrase",
         {},
         "SSID 1",
         [](MultiSsidTest& t) {
             t.Choose("CB_SSIDSecurityMode", "WPA-Personal");
             t.Choose("CB_WPAMode", "WPA2 Only");
             t.Choose("CB_CipherType", "AES");
             // A typed passphrase is written. In the next case SSID 2's stored one is not typed
             // and is left out of the PDU.
             t.Type("Ed_Passphrase", "new-pass-123");
             t.Type("Ed_ConfirmPass", "new-pass-123");
         },
         Pdus({{I(M(2, 2), 1), S(M(3, 2), "guest"), I(M(4, 2), 0), I(M(5, 2), 6), I(M(10, 2), 2),
                S(M(11, 2), "new-pass-123"), I(M(14, 2), 1), I(M(15, 2), 3600), I(M(17, 2), 0)}}),
         {}},
        {"a passphrase left as read is not written",
         {},
         "SSID 2",
         [](MultiSsidTest&) {},
         Pdus({{I(M(2, 3), 1), S(M(3, 3), "voice"), I(M(4, 3), 0), I(M(5, 3), 4), I(M(10, 3), 3), I(M(14, 3), 1),
                I(M(15, 3), 3600), I(M(17, 3), 0)}}),
         {}},
        {"periodic key change: the device makes the key and the page says where to find it",
         {},
         "SSID 2",
         [](MultiSsidTest& t) {
             // The entry text must match exactly, trailing blank included, or Choose fails.
             t.Choose("CB_AutoRekeyType", "Periodrical Key Change ");
             t.Choose("CB_TimeWeek", "Tue");
             t.Choose("CB_TimeHour", "07");
             t.Choose("CB_TimeSec", "30");
         },
         Pdus({{I(M(2, 3), 1), S(M(3, 3), "voice"), I(M(4, 3), 0), I(M(5, 3), 4), I(M(10, 3), 3), I(M(14, 3), 1),
                I(M(15, 3), 3600), I(M(17, 3), 1), I(M(18, 3), 2), S(M(19, 3), "07:30"), I(M(20, 3), 24)}}),
         {"Please check the Log or E-mail for the new security key!"}},
        {"WPA-Enterprise: the RADIUS server first",
         {},
         "SSID 1",
         [](MultiSsidTest& t) {
             // The RADIUS server goes in its own PDU, which the expected log puts before the row's
             // PDU.
             t.Choose("CB_SSIDSecurityMode", "WPA-Enterprise");
             t.Type("Edt_RadiusServer", "10.0.0.5");
             t.Type("Edt_RadiusPort", "1645");
             t.Type("Edt_RadiusSecret", "radius-secret");
         },
         Pdus({{R(2, 2) + "|64|10.0.0.5", I(R(3, 2), 1645), S(R(4, 2), "radius-secret")},
               {I(M(2, 2), 1), S(M(3, 2), "guest"), I(M(4, 2), 0), I(M(5, 2), 9), I(M(10, 2), 1), I(M(14, 2), 1),
                I(M(15, 2), 3600)}}),
         {}},
        {"802.1x with its key update interval; a secret left as read is not written",
         {S(R(4, 2), "kept-secret")},
         "SSID 1",
         [](MultiSsidTest& t) {
             // The port keeps ResetDevice's 1812 and is still sent. The secret preset to
             // kept-secret is never typed, so it is absent from the RADIUS PDU.
             t.Choose("CB_SSIDSecurityMode", "802.1x");
             t.Type("Edt_RadiusServer", "10.0.0.6");
             t.Type("Ed_KeyUpdate", "600");
         },
         Pdus({{R(2, 2) + "|64|10.0.0.6", I(R(3, 2), 1812), I(R(6, 2), 600)},
               {I(M(2, 2), 1), S(M(3, 2), "guest"), I(M(4, 2), 0), I(M(5, 2), 10), I(M(14, 2), 1)}}),
         {}},
        {"priority on: the row carries it",
         {I(kPriorityState, 1)},
         "SSID 1",
         [](MultiSsidTest& t) { t.Choose("Cbox_Priority", "5"); },
         Pdus({Lines{I(M(2, 2), 1), S(M(3, 2), "guest"), I(M(4, 2), 0), I(M(5, 2), 1), I(M(6, 2), 0), I(M(14, 2), 1),
                     I(M(16, 2), 5)},
               Lines{I(M(2, 2), 1), S(M(3, 2), "guest"), I(M(4, 2), 0), I(M(5, 2), 1), I(M(6, 2), 0), I(M(14, 2), 1),
                     I(M(16, 2), 5)}}),
         {}},
        {"the primary SSID: its priority only",
         {I(kPriorityState, 1)},
         "Primary SSID",
         [](MultiSsidTest& t) { t.Choose("Cbox_Priority", "3"); },
         Pdus({{I(M(16, 1), 3)}}),
         {}},
    };
    // Each case resets the device, applies its own lines, opens a fresh page and closes it at the
    // end, so no case sees another's edits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDevice();
        for (const std::string& line : c.device)
            Device(line);
        OpenPage();
        Choose("CB_Index", c.index);
        c.user(*this);
        Click("AddButton");
        EXPECT_EQ(sim.SetLogLines(), c.sent);
        EXPECT_EQ(dialogs.Texts(), c.boxes);
        // After Add the status reads the same whether or not a box was shown.
        EXPECT_EQ(Status(), "Save SSID...!");
        EXPECT_TRUE(page->isEnabled());
        Close(page);
    }
    // What was typed is what the device holds; nothing secret went to the device's log.
    EXPECT_EQ(Held(R(4, 2)), "ok " + R(4, 2) + "|4|kept-secret|rw|0-64");
    EXPECT_EQ(sim.Control("log").find("radius-secret"), std::string::npos);
}

// The checks before Add, in the page's order: the first that fails says why and nothing is
// written.
TEST_F(MultiSsidTest, AddChecksRefuseBeforeAnythingIsWritten) {
    // focus is set only for checks that move the cursor into the failing edit. The others keep
    // null and skip the focus check.
    struct Case {
        const char* what;
        const char* index;
        std::function<void(MultiSsidTest&)> user;
        QString title;
        QString text;
        const char* focus = nullptr;  // the edit the cursor is put into
    } cases[] = {
        {"no SSID", "SSID 1", [](MultiSsidTest& t) { t.Type("Ed_SSID", ""); }, "Warning", "Please input SSID!",
         "Ed_SSID"},
        {"leading blank", "SSID 1", [](MultiSsidTest& t) { t.Type("Ed_SSID", " hall"); }, "Warning",
         "The first character can't be blank!", "Ed_SSID"},
        {"33 characters", "SSID 1", [](MultiSsidTest& t) { t.Type("Ed_SSID", QString(33, u'x')); }, "Warning",
         "The Max Length of SSID is 32!", "Ed_SSID"},
        {"not ASCII", "SSID 1", [](MultiSsidTest& t) { t.Type("Ed_SSID", QStringLiteral("caf\u00e9")); }, "Warning",
         "There are some invalid characters in the SSID field.Please check it.", "Ed_SSID"},
        {"the primary SSID's name", "SSID 1", [](MultiSsidTest& t) { t.Type("Ed_SSID", "tarvo"); }, "Warning",
         "The 11g SSID 1's SSID is same as Primary SSID", "Ed_SSID"},
        {"another SSID's name", "SSID 1", [](MultiSsidTest& t) { t.Type("Ed_SSID", "voice"); }, "Warning",
         "The 11g SSID 1's SSID is same as SSID 2", "Ed_SSID"},
        {"HEX 64-bit key of 9", "SSID 1",
         [](MultiSsidTest& t) {
             // Hex is chosen with no length picked, and 9 digits fall short of the 10 the message
             // asks for.
             t.Choose("CB_MssidEncryption", "Enabled");
             t.Choose("CB_KeyType", "hex");
             t.Type("Ed_Key", "001122334");
         },
         "Warning", "The Length of the key  must be 10!"},
        {"HEX key with other letters", "SSID 1",
         [](MultiSsidTest& t) {
             t.Choose("CB_MssidEncryption", "Enabled");
             t.Choose("CB_KeyType", "hex");
             t.Type("Ed_Key", "00112233XY");
         },
         "", "Please input  Hexadecimal digits!"},
        {"ASCII 64-bit key of 2", "SSID 1",
         [](MultiSsidTest& t) {
             t.Choose("CB_MssidEncryption", "Enabled");
             t.Type("Ed_Key", "ab");
         },
         "Warning", "The Length of the key in IEEE802.11g must be 5!"},
        {"ASCII key with blank edges", "SSID 1",
         [](MultiSsidTest& t) {
             t.Choose("CB_MssidEncryption", "Enabled");
             t.Type("Ed_Key", " abc ");
         },
         "Error", "The first character and last character can't be blank."},
        {"WEP confirmation differs", "SSID 1",
         [](MultiSsidTest& t) {
             t.Choose("CB_MssidEncryption", "Enabled");
             t.Type("Ed_Key", "abcde");
             t.Type("Ed_ConfirmKey", "abcdf");
         },
         "Warning", "Please input the confirm new password correctly!"},
        {"group key interval 299", "SSID 2", [](MultiSsidTest& t) { t.Type("Ed_UpdateInterval", "299"); }, "Warning",
         "Please input a number between 300 and 9999999.", "Ed_UpdateInterval"},
        {"passphrase of 7", "SSID 2",
         [](MultiSsidTest& t) {
             t.Type("Ed_Passphrase", "1234567");
             t.Type("Ed_ConfirmPass", "1234567");
         },
         "Warning", "The Passphrase length is between 8 and 63."},
        {"re-key interval 169", "SSID 2",
         [](MultiSsidTest& t) {
             t.Choose("CB_AutoRekeyType", "Periodrical Key Change ");
             t.Type("Ed_TimeInterval", "169");
         },
         "Warning", "Invalid Time Interval range!"},
        {"RADIUS server", "SSID 1",
         [](MultiSsidTest& t) {
             t.Choose("CB_SSIDSecurityMode", "WPA-Enterprise");
             t.Type("Edt_RadiusServer", "10.0.0");
         },
         "Error", "The Radius server's IP is illegal."},
        {"RADIUS port 65536", "SSID 1",
         [](MultiSsidTest& t) {
             t.Choose("CB_SSIDSecurityMode", "802.1x");
             t.Type("Edt_RadiusServer", "10.0.0.5");
             t.Type("Edt_RadiusPort", "65536");
         },
         "Warning", "Please input a number between 1 and 65535."},
        {"RADIUS secret of 65", "SSID 1",
         [](MultiSsidTest& t) {
             t.Choose("CB_SSIDSecurityMode", "802.1x");
             t.Type("Edt_RadiusServer", "10.0.0.5");
             t.Type("Edt_RadiusSecret", QString(65, u's'));
         },
         "Warning", "The max length of secret of radius server is 64."},
        {"the primary SSID without priority", "Primary SSID", [](MultiSsidTest&) {}, "Warning",
         "Settings is not changed."},
    };
    // All cases share this one shown page. No case writes, so the device stays as it was when the
    // page opened.
    OpenPage();
    page->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Focus is moved to Cancel first, so a later match proves the check moved the cursor
        // itself.
        C("CancelBtn")->setFocus();
        Choose("CB_Index", c.index);
        // Boxes raised by the index change are dropped, so only Add's boxes count.
        dialogs.Clear();
        c.user(*this);
        Click("AddButton");
        // Exactly one box is expected: the first failing check stops the others.
        ASSERT_EQ(dialogs.Boxes().size(), 1) << dialogs.Texts().join('|').toStdString();
        // An empty title skips the caption comparison, as in the hex-digit case.
        if (!c.title.isEmpty()) EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        // An empty set log shows the refusal happened before any write.
        EXPECT_EQ(sim.SetLogLines(), Lines{});
        EXPECT_TRUE(page->isEnabled());
        // The page is disabled while it checks; the cursor still lands in the edit.
        if (c.focus) {
            EXPECT_EQ(page->focusWidget(), Edit(c.focus));
        }
    }
}

// In a mode without Multi-SSID the page warns once when it is switched on, and writes the mode
// only with what it is for: never for an Add its checks refused.
TEST_F(MultiSsidTest, SwitchingOnInClientModeSetsAccessPointFirst) {
    // A mode other than 1 is set before opening, together with Multi-SSID off.
    Device(I(kMode, 4));
    Device(I(kMssidState, 0));
    OpenPage();
    // The mode warning comes when the box is switched on, before anything is saved.
    Click("IfEnabMuSSID");
    EXPECT_EQ(dialogs.Texts(), QStringList{"If you enable Multi-SSID, AP Mode will be set to 'Access Point'!"});
    dialogs.Clear();
    Choose("CB_Index", "SSID 1");
    Type("Ed_SSID", "");
    // The Add refused by its SSID check writes nothing, not even the mode.
    Click("AddButton");
    EXPECT_EQ(dialogs.Texts(), QStringList{"Please input SSID!"});
    EXPECT_EQ(sim.SetLogLines(), Lines{});

    // Save writes the mode alone in a first PDU, then both switches in a second.
    Click("ApplyBtn");
    EXPECT_EQ(sim.SetLogLines(), Pdus({{I(kMode, 1)}, {I(kMssidState, 1), I(kPriorityState, 0)}}));
    EXPECT_EQ(Status(), "Save OK!");
    EXPECT_EQ(Held(kMssidState), "ok " + kMssidState + "|2|1|rw|0-1");
}

TEST_F(MultiSsidTest, DeleteAsksAndTurnsOnlyTheStateOff) {
    OpenPage();
    SelectLine("Multi-SSID1");
    // The queued Cancel answers the next question, so this Delete writes nothing.
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    Click("DelButton");
    EXPECT_EQ(dialogs.Texts(), QStringList{"Are you sure that you want to delete this SSID?"});
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
    EXPECT_EQ(sim.SetLogLines(), Lines{});

    // With no answer queued this time, the question lets Delete go ahead, as the write below
    // shows.
    SelectLine("Multi-SSID1");
    Click("DelButton");
    // Only the row's column 2 is set to 0. Nothing else of the row is written.
    EXPECT_EQ(sim.SetLogLines(), Pdus({{I(M(2, 2), 0)}}));
    EXPECT_EQ(Overview(),
              "Primary SSID\ttarvo\t2.4GHz\tWPA2-Personal\tWPA2-PSK/AES\tOn\n"
              "Multi-SSID2\tvoice\t2.4GHz\tWPA-Personal\tWPA-PSK/TKIP\tOn\n");
    EXPECT_EQ(Held(M(3, 2)), "ok " + M(3, 2) + "|4|guest|rw") << "the row stays, disabled";
}

TEST_F(MultiSsidTest, FailuresAreReportedAndNothingElseIsWritten) {
    OpenPage();
    const QString before = Overview();
    // The device refuses the row: the page says so and keeps what it showed.
    ASSERT_EQ(sim.Control("error " + M(3, 2) + " 17 set"), "ok");
    Choose("CB_Index", "SSID 1");
    Type("Ed_SSID", "lobby");
    Click("AddButton");
    EXPECT_EQ(Status(), "Save Fail!");
    // The open-row Add writes in two PDUs, as in the first Add case, so each failure raises its
    // own box.
    EXPECT_EQ(dialogs.Boxes().size(), 2) << "one box for each of the two writes";
    EXPECT_EQ(Overview(), before);
    EXPECT_TRUE(page->isEnabled());
    // The fault is cleared so it cannot affect the Save part below.
    ASSERT_EQ(sim.Control("clearfaults"), "ok");

    // A device that does not answer Save: reported, and Save can be tried again.
    dialogs.Clear();
    {
        // fast lives only inside this block. drop 0 turns answering back on before the block ends.
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        // The button is clicked directly instead of through Click, so the set log is not cleared
        // and no set-log comparison follows.
        C<QPushButton>("ApplyBtn")->click();
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Status(), "Save Fail!");
    EXPECT_FALSE(dialogs.Boxes().isEmpty());
    // Save is enabled again, so it can be retried after the failure.
    EXPECT_TRUE(C<QPushButton>("ApplyBtn")->isEnabled());
    EXPECT_EQ(Overview(), before);
}

}  // namespace
