// SPDX-License-Identifier: GPL-3.0-or-later
// Tools \ Administration against the simulated device: the checks before any write, what each
// save sends, the administrator IP ranges, and where the password may (not) appear.
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TFM_Admin2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

using namespace tarvo::test;

namespace {

// Prefix shared by the device's own variables. Each expected set-log line is this prefix plus a
// suffix, then "|tag|value", where the cases below use 2 for integers, 4 for strings and 64 for IP
// addresses.
const std::string kP = "1.3.6.1.4.1.171.10.37.35.";
// The administrator password variable. The tests seed it through the simulator and later search
// the set log for it to tell whether a save wrote it.
const std::string kPasswordOid = kP + "4.1.1.1.3.1";
// Typing this known current password into Ed_OPwd is what lets a new password, or a changed user
// name, pass the page's checks.
const std::string kSecret = "s3cret-Pw";

// Every helper looks up widgets by object name on the page opened last, so OpenPage must run
// before any of them; until then page and status are null.
class AdminTest : public PageTest {
protected:
    void OpenPage() {
        page = Open<TFM_Admin2>();
        // The status bar's plain text is how the page reports the outcome of a save, a delete or
        // an add.
        status = Find<HvStatusBar>(page, "StatusBar");
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(page, name); }
    QCheckBox* Box(const char* name) { return Find<QCheckBox>(page, name); }
    // QAbstractButton lets one helper click push buttons, check boxes and radio buttons; click()
    // emits the signals the page reacts to, which a bare setChecked call would not do for clicked
    // handlers.
    void Click(const char* name) { Find<QAbstractButton>(page, name)->click(); }
    QString Status() const { return status->SimpleText(); }
    // Save, and wait until the page has said how it went.
    void Save() {
        Click("OK");
        // The click returns before the writes finish, so this waits for the queued device traffic.
        // An ASSERT in a void helper only returns from Save, so the calling test carries on after
        // a failed wait.
        ASSERT_TRUE(BindingsSettle());
    }
    QStringList Listed() {
        QStringList rows;
        const QTreeWidget* view = Find<QTreeWidget>(page, "ListView_User");
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = view->topLevelItem(i);
            rows << row->text(0) + ' ' + row->text(1) + '-' + row->text(2);
        }
        return rows;
    }
    // True when some text the page shows or holds in a control contains needle.
    bool PageShows(const QString& needle) {
        // Password-mode edits are included: text() returns the real contents whatever the echo
        // mode, so a masked leak is still found.
        for (const QLineEdit* e : page->findChildren<QLineEdit*>())
            if (e->text().contains(needle)) return true;
        for (const QLabel* l : page->findChildren<QLabel*>())
            if (l->text().contains(needle)) return true;
        return Status().contains(needle);
    }

    // Both pointers are set by OpenPage; after Close(page) a test must open the page again before
    // using any helper.
    TFM_Admin2* page = nullptr;
    HvStatusBar* status = nullptr;
};

// Saving as opened writes the console, the name and the limit, never the password, and the
// password never sits in a control or a status line.
TEST_F(AdminTest, PasswordStaysOutOfControlsAndIsWrittenOnlyWhenTyped) {
    // A known password is stored before the page opens, so the test can prove the page never
    // copies it into a control. Each simulator control command answers "ok" on success.
    ASSERT_EQ(sim.Control("set " + kPasswordOid + "|4|" + kSecret), "ok");
    OpenPage();
    EXPECT_EQ(Edit("Ed_Usr")->text(), "admin");
    // All three password edits start empty and masked, whatever the device holds.
    for (const char* name : {"Ed_OPwd", "Ed_NPwd", "Ed_CNP"}) {
        EXPECT_EQ(Edit(name)->text(), "") << name;
        EXPECT_EQ(Edit(name)->echoMode(), QLineEdit::Password) << name;
    }
    EXPECT_FALSE(PageShows(QString::fromStdString(kSecret)));
    // The device runs both consoles; the radio buttons can show one of them.
    EXPECT_TRUE(Box("CheckBox_Console")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(page, "RB_SHH")->isChecked());

    // "setlog clear" empties the simulator's record of sets, so the next check sees only what this
    // save sent.
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Save();
    EXPECT_EQ(Status(), "Set OK!");
    // If the check fails, the message lists every dialog text joined by '|'.
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    // Each "pdu N" line opens one request and is followed by its N bindings. For example, "pdu 2"
    // carries the system name and the location together, while every other setting goes alone. The
    // whole vector is compared, so order matters.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{
                                     "pdu 1", kP + "4.4.2.0|2|1",          // ssh only
                                     "pdu 1", kP + "4.4.3.0|2|2",          // time-out
                                     "pdu 1", kP + "4.1.1.1.2.1|4|admin",  // name, no password
                                     "pdu 2", "1.3.6.1.2.1.1.5.0|4|tarvo-ap", "1.3.6.1.2.1.1.6.0|4|Server room 2",
                                     "pdu 1", kP + "4.10.1.1.0|2|0",  // no limit, no VLAN tag
                                 }));
    EXPECT_TRUE(page->isEnabled());  // the progress note is gone

    // A new password needs the current one and a matching confirmation.
    struct Case {
        QString old, fresh, confirm;
        const char* text;
        const char* focus;
    };
    const QString secret = QString::fromStdString(kSecret);
    // Each case must be refused before any traffic, with one Warning box, focus on the named edit
    // and an empty log. An empty or wrong current password is caught first; 65 characters is one
    // past the limit of 64.
    const Case refused[] = {
        {"", "n3w", "n3w", "Please input the current password correctly!", "Ed_OPwd"},
        {"wrong", "n3w", "n3w", "Please input the current password correctly!", "Ed_OPwd"},
        {secret, "n3w", "n3x", "Please input the confirm new password correctly!", "Ed_NPwd"},
        {secret, QString(65, u'p'), QString(65, u'p'), "Please limit password to 64 characters!", "Ed_NPwd"},
    };
    // The page is shown before the cases that check where the refused check leaves focus.
    page->show();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        Edit("Ed_OPwd")->setText(c.old);
        Edit("Ed_NPwd")->setText(c.fresh);
        Edit("Ed_CNP")->setText(c.confirm);
        // Cleared before each click, so Texts holds only this attempt's box.
        dialogs.Clear();
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        Click("OK");
        EXPECT_EQ(dialogs.Texts(), QStringList{c.text});
        EXPECT_EQ(dialogs.Boxes().value(0).caption, "Warning");
        EXPECT_EQ(page->focusWidget(), Edit(c.focus));
        EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
    }

    Edit("Ed_OPwd")->setText(secret);
    Edit("Ed_NPwd")->setText("n3w-Pass");
    Edit("Ed_CNP")->setText("n3w-Pass");
    dialogs.Clear();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Save();
    EXPECT_EQ(Status(), "Set OK!");
    const std::vector<std::string> log = sim.SetLogLines();
    // The new password is counted rather than found at a position, because the rest of the save is
    // in the same log; it must appear exactly once.
    EXPECT_EQ(std::count(log.begin(), log.end(), kPasswordOid + "|4|n3w-Pass"), 1);
    // The simulator's "get" answers "ok oid|tag|value|access", which shows the device now holds
    // the new password.
    EXPECT_EQ(sim.Control("get " + kPasswordOid), "ok " + kPasswordOid + "|4|n3w-Pass|rw");
    // After a successful change, all three password edits are emptied.
    for (const char* name : {"Ed_OPwd", "Ed_NPwd", "Ed_CNP"})
        EXPECT_EQ(Edit(name)->text(), "") << name;
    EXPECT_FALSE(PageShows("n3w-Pass"));

    // The changed password is the current one now; a later save leaves it alone.
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // With the password edits empty, a save must not write the password variable at all, so any
    // log line containing its OID fails.
    Save();
    for (const std::string& line : sim.SetLogLines())
        EXPECT_EQ(line.find(kPasswordOid), std::string::npos) << line;
}

// Each case fills the fields so that every earlier check passes and only the intended one fails;
// the log is checked once, after all eight refusals.
TEST_F(AdminTest, ChecksRunInOrderAndStopBeforeAnyTraffic) {
    ASSERT_EQ(sim.Control("set " + kPasswordOid + "|4|" + kSecret), "ok");
    OpenPage();
    page->show();
    const QString secret = QString::fromStdString(kSecret);
    struct Case {
        bool vid;
        QString vidText, name, location, user, old;
        const char* title;
        const char* text;
        const char* emptied;  // the edit the check empties, or nullptr
    };
    // The order traced: first a VLAN ID outside 0-4095 (4096 or empty); then a blank system name;
    // then a leading space in the name or location, which gets the caption "Error"; then a changed
    // user name ("root") without the current password. Only with the password given are a
    // 65-character name and an embedded space reached.
    const Case refused[] = {
        {true, "4096", "ap", "", "admin", "", "Warning", "Please input a number between 0 and 4095!", "Ed_VID"},
        {true, "", "ap", "", "admin", "", "Warning", "Please input a number between 0 and 4095!", "Ed_VID"},
        {false, "", "", "", "admin", "", "Warning", "The System Name field can not be blank!", nullptr},
        {false, "", " ap", "", "admin", "", "Error", "The first character can't be blank.", nullptr},
        {false, "", "ap", " here", "admin", "", "Error", "The first character can't be blank.", nullptr},
        {false, "", "ap", "", "root", "", "Warning", "Please input the current password correctly!", nullptr},
        {false, "", "ap", "", QString(65, u'u'), secret, "Warning", "Please limit user name to 64 characters!",
         "Ed_Usr"},
        {false, "", "ap", "", "ad min", secret, "Warning", "Invaild UserName!", "Ed_Usr"},
    };
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        Box("CheckBox_VID")->setChecked(c.vid);
        Edit("Ed_VID")->setText(c.vidText);
        Edit("Ed_SysName")->setText(c.name);
        Edit("Ed_Location")->setText(c.location);
        Edit("Ed_Usr")->setText(c.user);
        Edit("Ed_OPwd")->setText(c.old);
        dialogs.Clear();
        Click("OK");
        // Exactly one box per refused click.
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        if (c.emptied) EXPECT_EQ(Edit(c.emptied)->text(), "");
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    // The ends of the VLAN ID range, an empty location and a new user name with the password.
    for (const char* vid : {"0", "4095"}) {
        SCOPED_TRACE(vid);
        Box("CheckBox_VID")->setChecked(true);
        Edit("Ed_VID")->setText(vid);
        Edit("Ed_SysName")->setText("ap");
        Edit("Ed_Location")->setText("");
        Edit("Ed_Usr")->setText("ops.admin@x_1-2");
        Edit("Ed_OPwd")->setText(secret);
        dialogs.Clear();
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        Save();
        EXPECT_EQ(Status(), "Set OK!");
        const std::vector<std::string> log = sim.SetLogLines();
        // The limit is written last: first its state set to 1, then the VLAN ID. For "4095", the
        // last line carries 4095.
        EXPECT_EQ(log.back(), kP + "4.10.3.0|2|" + vid);
        EXPECT_EQ(log[log.size() - 2], kP + "4.10.1.1.0|2|1");
        // The user-name set has no fixed place in the log, so only its presence is checked.
        EXPECT_NE(std::find(log.begin(), log.end(), kP + "4.1.1.1.2.1|4|ops.admin@x_1-2"), log.end());
    }
}

// With the console on and Telnet chosen, only the Telnet variable and the time-out are written.
// With the console off, both protocol variables go to 0 in one request and no time-out is sent.
TEST_F(AdminTest, ConsoleChoiceWritesOnlyTheChosenProtocolOrTurnsBothOff) {
    OpenPage();
    struct Case {
        bool console;
        const char* radio;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {true, "RB_Telnet", {"pdu 1", kP + "4.4.1.0|2|1", "pdu 1", kP + "4.4.3.0|2|2"}},
        {false, "RB_Telnet", {"pdu 2", kP + "4.4.1.0|2|0", kP + "4.4.2.0|2|0"}},
    };
    for (const Case& c : cases) {
        // The box is clicked rather than set, so the page's handler enables or disables the
        // dependent controls checked next.
        if (Box("CheckBox_Console")->isChecked() != c.console) Click("CheckBox_Console");
        if (c.console) Click(c.radio);
        EXPECT_EQ(Find<QRadioButton>(page, "RB_SHH")->isEnabled(), c.console);
        EXPECT_EQ(Find<QComboBox>(page, "CB_Timeout")->isEnabled(), c.console);
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        Save();
        const std::vector<std::string> log = sim.SetLogLines();
        // Only the leading part of the log is compared; the name and limit sets that follow are
        // not this test's concern.
        ASSERT_GE(log.size(), c.log.size());
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + c.log.size()), c.log);
    }
    // The last case left SSH off on the device; here "get" also reports the value range "0-1".
    EXPECT_EQ(sim.Control("get " + kP + "4.4.2.0"), "ok " + kP + "4.4.2.0|2|0|rw|0-1");
}

// With either mode on, the page shows both limits unchecked and disabled, even though the device
// holds a nonzero limit value set just before opening.
TEST_F(AdminTest, LimitsAreOffWhereTheDeviceCannotHaveThem) {
    struct Case {
        std::string on, off;
    };
    const Case cases[] = {{"3.11.1.1.1.0|2|1", "3.11.1.1.1.0|2|0"},               // AP array
                          {"2.1.3.3.1.1.1.28.1|2|4", "2.1.3.3.1.1.1.28.1|2|1"}};  // Wireless Client
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        ASSERT_EQ(sim.Control("set " + kP + "4.10.1.1.0|2|3"), "ok");
        ASSERT_EQ(sim.Control("set " + kP + c.on), "ok");
        // Each case opens a fresh page, so it reads the device state set just above.
        OpenPage();
        for (const char* name : {"CheckBox_VID", "CkBx_ManagerState"}) {
            EXPECT_FALSE(Box(name)->isChecked()) << name;
            EXPECT_FALSE(Box(name)->isEnabled()) << name;
        }
        EXPECT_FALSE(Edit("Ed_VID")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(page, "Btn_Add")->isEnabled());
        Close(page);
        // Each mode is turned off again, so the next case and the VLAN part start with neither on.
        ASSERT_EQ(sim.Control("set " + kP + c.off), "ok");
    }
    // With VLAN on, limiting by VLAN ID warns that the device turns VLAN off, and saves.
    ASSERT_EQ(sim.Control("set " + kP + "4.10.1.1.0|2|0"), "ok");
    // VLAN status is on before opening. No box appears on open; the warning comes only when the
    // user turns the VLAN limit on.
    ASSERT_EQ(sim.Control("set " + kP + "3.6.1.1.0|2|1"), "ok");
    OpenPage();
    EXPECT_TRUE(dialogs.Boxes().isEmpty());
    Click("CheckBox_VID");
    // The text is compared exactly, including its spelling and the embedded newline.
    EXPECT_EQ(dialogs.Texts(), QStringList{"If Limit Administrator Status enable, VLAN Status,Web Redireciton \n"
                                           "and Network Access Protection Status will be disable!"});
    Edit("Ed_VID")->setText("12");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Save();
    EXPECT_EQ(Status(), "Set OK!");
    EXPECT_EQ(sim.Control("get " + kP + "4.10.3.0"), "ok " + kP + "4.10.3.0|2|12|rw");
    // After the save, the device's VLAN status reads 0.
    EXPECT_EQ(sim.Control("get " + kP + "3.6.1.1.0"), "ok " + kP + "3.6.1.1.0|2|0|rw|0-1");
}

TEST_F(AdminTest, RangesGoIntoFreeRowsWithoutOverlapAndAreDeleted) {
    OpenPage();
    // The device starts with one range in row 1. Add stays disabled until the manager state box is
    // clicked.
    EXPECT_EQ(Listed(), QStringList{"1 192.168.0.2-192.168.0.30"});
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Add")->isEnabled());
    Click("CkBx_ManagerState");
    ASSERT_TRUE(Find<QPushButton>(page, "Btn_Add")->isEnabled());

    struct Case {
        QString from, to;
        const char* title;
        const char* text;
    };
    const char* bad = "Invalid IP address range for Administrator!";
    const Case refused[] = {
        {"192.168.0.300", "192.168.0.31", "Waring", "Please input valid IP address"},
        {"192.168.0.40", "", "Waring", "Please input valid IP address"},
        {"192.168.0.40", "192.168.0.39", "Warning", bad},
        {"192.168.0.1", "192.168.0.2", "Warning", bad},    // ends on the first address
        {"192.168.0.30", "192.168.0.40", "Warning", bad},  // starts on the last
        {"192.168.0.1", "192.168.0.100", "Warning", bad},  // encloses it
    };
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.from.toStdString() + "-" + c.to.toStdString());
        Edit("Ed_FromIP")->setText(c.from);
        Edit("Ed_ToIP")->setText(c.to);
        dialogs.Clear();
        Click("Btn_Add");
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    dialogs.Clear();
    // Three ranges fill rows 2 to 4; a single-address range, where from equals to, is accepted.
    const char* added[][2] = {{"10.0.0.1", "10.0.0.9"}, {"10.0.1.1", "10.0.1.1"}, {"10.0.2.1", "10.0.2.9"}};
    for (const auto& range : added) {
        Edit("Ed_FromIP")->setText(range[0]);
        Edit("Ed_ToIP")->setText(range[1]);
        Click("Btn_Add");
        // The edits are emptied as soon as Add is clicked, before the writes settle.
        EXPECT_EQ(Edit("Ed_FromIP")->text(), "");
        ASSERT_TRUE(BindingsSettle());
        EXPECT_EQ(Status(), "Set OK!");
    }
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(Listed(), (QStringList{"1 192.168.0.2-192.168.0.30", "2 10.0.0.1-10.0.0.9", "3 10.0.1.1-10.0.1.1",
                                     "4 10.0.2.1-10.0.2.9"}));
    const std::vector<std::string> log = sim.SetLogLines();
    // Nine lines: three adds, each a "pdu 2" with its from and to address. The first add's OIDs
    // end in row 2.
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(
        std::vector<std::string>(log.begin(), log.begin() + 3),
        (std::vector<std::string>{"pdu 2", kP + "4.10.1.4.1.3.2|64|10.0.0.1", kP + "4.10.1.4.1.4.2|64|10.0.0.9"}));

    // A fifth range is refused once four rows are used, and the edits are still emptied.
    Edit("Ed_FromIP")->setText("10.0.3.1");
    Edit("Ed_ToIP")->setText("10.0.3.2");
    Click("Btn_Add");
    EXPECT_EQ(dialogs.Texts(), QStringList{"Maximum number of IP Range List is 4!!"});
    EXPECT_EQ(Edit("Ed_FromIP")->text(), "");

    // Deleting the second range frees row 2; a new range goes there, after the last used
    // rows were still checked for overlap.
    EXPECT_FALSE(Find<QPushButton>(page, "Btn_Del")->isEnabled());
    QTreeWidget* list = Find<QTreeWidget>(page, "ListView_User");
    // Selecting the second row is what enables Delete.
    list->topLevelItem(1)->setSelected(true);
    ASSERT_TRUE(Find<QPushButton>(page, "Btn_Del")->isEnabled());
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Btn_Del");
    ASSERT_TRUE(BindingsSettle());
    EXPECT_EQ(Status(), "Delete OK!");
    // The delete is a single set whose value is the device row, 2.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kP + "4.10.1.3.0|2|2"}));
    // The first column counts rows by position, so the remaining ranges now show as 2 and 3.
    EXPECT_EQ(Listed(), (QStringList{"1 192.168.0.2-192.168.0.30", "2 10.0.1.1-10.0.1.1", "3 10.0.2.1-10.0.2.9"}));
    dialogs.Clear();
    Edit("Ed_FromIP")->setText("10.0.2.5");
    Edit("Ed_ToIP")->setText("10.0.2.6");
    Click("Btn_Add");
    EXPECT_EQ(dialogs.Texts(), QStringList{bad});
}

// A silent or refusing device: the page says so, and the progress note never stays up.
TEST_F(AdminTest, FailedSavesAreReportedAndLeaveThePageUsable) {
    OpenPage();
    // Only the system-name set is made to fail; the rest of the save still goes out.
    ASSERT_EQ(sim.Control("error 1.3.6.1.2.1.1.5.0 17"), "ok");  // notWritable
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Save();
    EXPECT_EQ(Status(), "Setting Error!");
    // A single box reports the refused save.
    EXPECT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_TRUE(page->isEnabled());
    // The sets before and after the refused one were made.
    const std::vector<std::string> log = sim.SetLogLines();
    // The limit, the last set of a full save, was still sent after the refused name.
    EXPECT_EQ(log.back(), kP + "4.10.1.1.0|2|0");
    // The injected error is removed, so the second half tests a silent device rather than a
    // refusing one.
    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    {
        // FastTimeouts shortens waits within this scope, so the dropped requests fail quickly.
        // "drop 1" keeps the simulator from answering until "drop 0", which is restored before the
        // scope ends.
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Save();
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Status(), "Setting Error!");
    EXPECT_TRUE(page->isEnabled());
}

}  // namespace
