// SPDX-License-Identifier: GPL-3.0-or-later
// Status \ Log \ Log Settings against the simulated device: the opening reads, the enabling
// rule, the ordered checks, what each Save writes (never an untouched password) and the
// provider preview that leaves the device's saved provider alone.
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TLogSetForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <map>

using namespace tarvo::test;

namespace {

// Scalars of the log settings, each addressed with its ".0" suffix.
const std::string kLog = "1.3.6.1.4.1.171.10.37.35.5.4.";
// Columns of the mail table's row 1; every mail value is addressed as column then ".1".
const std::string kMail = "1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.";
// The page writes Ed_UserName's text to this scalar, in a SET of its own, separate from the mail
// row.
const std::string kAccount = "1.3.6.1.4.1.171.10.37.35.4.9.5.0";

class LogSettingsTest : public PageTest {
protected:
    // Collects the eight line edits into a map by object name. Any other name used with edits
    // would insert a null pointer.
    void OpenPage() {
        page = Open<TLogSetForm>();
        for (const char* name : {"Ed_LogServerIp", "Ed_MailServerIp", "Ed_SntpPort", "Edt_FEail", "Ed_TMail",
                                 "Ed_UserName", "Ed_Password", "Ed_Conpass"})
            edits[name] = Find<QLineEdit>(page, name);
        notify = Find<QCheckBox>(page, "CheckBox_EMNotifca");
        provider = Find<QComboBox>(page, "CB_OutServer");
        status = Find<HvStatusBar>(page, "StatusBar");
    }
    // The writes are complete by the time the click returns, so the tests read the status and the
    // log right after it.
    void Save() { Find<QPushButton>(page, "Bt_Apply")->click(); }
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. It is
    // emitted here so the page's provider handler runs.
    void Choose(int index) {
        provider->setCurrentIndex(index);
        emit provider->activated(index);
    }
    // Fills the e-mail section with values that pass every check.
    void FillMail() {
        notify->setChecked(true);
        edits["Ed_MailServerIp"]->setText("192.168.0.25");
        edits["Ed_SntpPort"]->setText("2525");
        edits["Edt_FEail"]->setText("ap@example.net");
        edits["Ed_TMail"]->setText("ops@example.org");
        edits["Ed_UserName"]->setText("mailer");
    }

    TLogSetForm* page = nullptr;
    std::map<std::string, QLineEdit*> edits;
    QCheckBox* notify = nullptr;
    QComboBox* provider = nullptr;
    HvStatusBar* status = nullptr;
};

TEST_F(LogSettingsTest, OpeningShowsTheSettingsAndNotificationOffWritesOnlyWhatItMust) {
    ASSERT_EQ(sim.Control("set " + kAccount + "|4|admin"), "ok");
    // The schedule is stored as text on the device; the combo box shows it as its current entry.
    ASSERT_EQ(sim.Control("set " + kMail + "9.1|4|2.5"), "ok");
    ASSERT_EQ(sim.Control("set " + kMail + "7.1|4|s3cret"), "ok");
    OpenPage();
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(edits["Ed_LogServerIp"]->text(), "");  // 0.0.0.0
    EXPECT_EQ(edits["Ed_MailServerIp"]->text(), "");
    EXPECT_EQ(edits["Ed_UserName"]->text(), "");  // "admin"
    EXPECT_EQ(edits["Ed_SntpPort"]->text(), "25");
    // The device's password fills the confirm edit, while the password edit itself is masked.
    EXPECT_EQ(edits["Ed_Conpass"]->text(), "s3cret");
    EXPECT_EQ(edits["Ed_Password"]->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Find<QComboBox>(page, "CB_Schedule")->currentText(), "2.5");
    EXPECT_EQ(Find<QComboBox>(page, "CB_Schedule")->count(), 49);
    EXPECT_TRUE(Find<QCheckBox>(page, "CheckBox_System")->isChecked());
    EXPECT_FALSE(notify->isChecked());
    // With notification off, the log server edit is the only one enabled.
    for (const auto& [name, edit] : edits)
        EXPECT_EQ(edit->isEnabled(), name == "Ed_LogServerIp") << name;
    EXPECT_FALSE(provider->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(page, "Cbk_Auth")->isEnabled());

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Find<QCheckBox>(page, "CheckBox_Notice")->setChecked(false);
    Find<QComboBox>(page, "CB_Schedule")->setCurrentText("3");
    Save();
    EXPECT_EQ(status->SimpleText(), "Set Success!");
    EXPECT_EQ(edits["Ed_LogServerIp"]->text(), "0.0.0.0");
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 5", kLog + "1.0|2|1", kLog + "2.0|2|1",
                                                           kLog + "3.0|2|0", kLog + "9.0|64|0.0.0.0", kLog + "8.0|2|0",
                                                           "pdu 1", kMail + "2.1|2|0", "pdu 1", kMail + "9.1|4|3"}));
}

TEST_F(LogSettingsTest, SaveChecksRunInOrder) {
    OpenPage();
    struct Case {
        const char* field;
        const char* value;
        const char* title;
        const char* text;
        const char* focus;
        bool emptied;
    };
    // A field with emptied true is cleared when its check refuses it; the name and confirm checks
    // keep the text. The order is log server, mail server, port (65536 and 0 both refused),
    // sender, recipient, blank name, leading blank, confirm mismatch.
    const Case refused[] = {
        {"Ed_LogServerIp", "10.0.0.256", "Warning", "Please input valid IP Address.", "Ed_LogServerIp", true},
        {"Ed_MailServerIp", "224.0.0.1", "Warning", "Please input valid IP Address.", "Ed_MailServerIp", true},
        {"Ed_SntpPort", "65536", "Warning", "Please input valid SMTP Port.", "Ed_SntpPort", true},
        {"Ed_SntpPort", "0", "Warning", "Please input valid SMTP Port.", "Ed_SntpPort", true},
        {"Edt_FEail", "ap@example", "Warning", "Wrong SMTP Sender format!", "Edt_FEail", true},
        {"Ed_TMail", "-ops@example.org", "Warning", "Wrong SMTP Recipient format!", "Ed_TMail", true},
        {"Ed_UserName", "", "Warning", "The Name field can not be blank.", "Ed_UserName", false},
        {"Ed_UserName", " mailer", "Error", "The first character can't be blank.", "Ed_UserName", false},
        {"Ed_Conpass", "other", "Warning", "Please input the confirm new password correctly!", "Ed_Conpass", false},
    };
    page->show();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        FillMail();
        // Empty passes the log server check, since the first test saved an empty field as 0.0.0.0.
        edits["Ed_LogServerIp"]->setText("");
        // Matching passwords pass the confirm check unless a case breaks Ed_Conpass.
        edits["Ed_Password"]->setText("pw");
        edits["Ed_Conpass"]->setText("pw");
        edits[c.field]->setText(c.value);
        dialogs.Clear();
        Save();
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        // The blank-name case is empty because of its own value, not because the page cleared it.
        EXPECT_EQ(edits[c.field]->text().isEmpty(), c.emptied || std::string(c.value).empty());
        EXPECT_EQ(page->focusWidget(), edits[c.focus]);
    }
    // No refused save sent anything to the device.
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

// With notification on, Save writes the e-mail section; the password only once the user
// changed it.
TEST_F(LogSettingsTest, PasswordIsWrittenOnlyWhenTheUserChangedIt) {
    ASSERT_EQ(sim.Control("set " + kMail + "7.1|4|s3cret"), "ok");
    OpenPage();
    FillMail();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Save();
    ASSERT_EQ(status->SimpleText(), "Set Success!") << dialogs.Texts().join('|').toStdString();
    // Traced: five log scalars with 3.0 now 1, since notice keeps its opened state. Then one SET
    // of eight mail columns without column 7, the account set to "mailer", and the schedule last
    // on its own.
    const std::vector<std::string> withoutPassword = {"pdu 5",
                                                      kLog + "1.0|2|1",
                                                      kLog + "2.0|2|1",
                                                      kLog + "3.0|2|1",
                                                      kLog + "9.0|64|0.0.0.0",
                                                      kLog + "8.0|2|0",
                                                      "pdu 8",
                                                      kMail + "12.1|2|1",
                                                      kMail + "2.1|2|1",
                                                      kMail + "3.1|4|ap@example.net",
                                                      kMail + "4.1|4|ops@example.org",
                                                      kMail + "5.1|64|192.168.0.25",
                                                      kMail + "10.1|2|2525",
                                                      kMail + "6.1|2|0",
                                                      kMail + "11.1|2|0",
                                                      "pdu 1",
                                                      kAccount + "|4|mailer",
                                                      "pdu 1",
                                                      kMail + "9.1|4|0"};
    EXPECT_EQ(sim.SetLogLines(), withoutPassword);

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // setText does not emit textEdited, which Qt sends only for user edits. The signal is emitted
    // by hand so the page marks the password as changed.
    edits["Ed_Password"]->setText("n3w");
    emit edits["Ed_Password"]->textEdited("n3w");  // as typed
    edits["Ed_Conpass"]->setText("n3w");
    edits["Ed_LogServerIp"]->setText("10.1.2.3");
    Save();
    ASSERT_EQ(status->SimpleText(), "Set Success!");
    const std::vector<std::string> lines = sim.SetLogLines();
    // Only after the edit signal does the save carry the new password in column 7.
    EXPECT_NE(std::find(lines.begin(), lines.end(), kMail + "7.1|4|n3w"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), kLog + "8.0|2|1"), lines.end());  // remote logging on
    // The device stored the new password.
    EXPECT_EQ(sim.Control("get " + kMail + "7.1"), "ok " + kMail + "7.1|4|n3w|rw");
}

// Choosing a provider shows its presets for a moment; the device keeps its saved provider.
TEST_F(LogSettingsTest, ProviderPreviewLeavesTheSavedProviderAlone) {
    // Notification on, so the provider box is enabled.
    ASSERT_EQ(sim.Control("set " + kMail + "2.1|2|1"), "ok");
    OpenPage();
    ASSERT_TRUE(notify->isChecked());
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // Choosing entry 1 writes 2 to column 12 and then writes 1 back, each in its own one-varbind
    // SET. Entry 2 below writes 3 in the same way.
    Choose(1);  // Gmail
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kMail + "12.1|2|2", "pdu 1", kMail + "12.1|2|1"}));
    EXPECT_EQ(edits["Ed_SntpPort"]->text(), "465");
    EXPECT_TRUE(Find<QCheckBox>(page, "Cbk_Auth")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(page, "Cbk_Auth")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(page, "Cbk_SSL")->isEnabled());
    EXPECT_TRUE(notify->isChecked());
    // After the preview the device still holds 1 in column 12.
    EXPECT_EQ(sim.Control("get " + kMail + "12.1"), "ok " + kMail + "12.1|2|1|rw|1-3");

    // Refused by the device: the switch back is still sent.
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // Code 5 refuses both writes of the preview. The switch back is still sent, as the log below
    // shows.
    ASSERT_EQ(sim.Control("error " + kMail + "12.1 5"), "ok");
    dialogs.Clear();
    Choose(2);  // Hotmail
    // Cleared after the log check is prepared, so the fault does not reach later commands.
    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 1", kMail + "12.1|2|3", "pdu 1", kMail + "12.1|2|1"}));
    EXPECT_FALSE(dialogs.Boxes().isEmpty());
}

// A device that refuses one write: every write is still tried, and the page says so.
TEST_F(LogSettingsTest, RefusedWriteGivesSetError) {
    OpenPage();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // Code 17 refuses the first log scalar of the save.
    ASSERT_EQ(sim.Control("error " + kLog + "1.0 17"), "ok");
    Save();
    EXPECT_EQ(status->SimpleText(), "Set Error!");
    const std::vector<std::string> lines = sim.SetLogLines();
    // The last write of the save, the schedule, still went out after the refused one.
    EXPECT_NE(std::find(lines.begin(), lines.end(), kMail + "9.1|4|0"), lines.end());
}

}  // namespace
