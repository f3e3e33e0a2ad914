// SPDX-License-Identifier: GPL-3.0-or-later
// Home \ Information against the simulated device: what the user sees, what reaches the
// device, and what a failed exchange leaves on the page.
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TFM_Information.h"

#include <QLineEdit>
#include <QPushButton>

#include <map>

using namespace tarvo::test;

namespace {

class InformationTest : public PageTest {
protected:
    // Only these six edits are collected. Indexing edits with any other name would insert a null
    // pointer through std::map::operator[].
    void OpenPage() {
        page = Open<TFM_Information>();
        for (const char* name : {"Ed_SD", "Ed_SO", "Ed_SU", "Ed_SC", "Ed_SN", "Ed_SL"})
            edits[name] = Find<QLineEdit>(page, name);
        status = Find<HvStatusBar>(page, "StatusBar");
    }
    QString Status() const { return status->SimpleText(); }

    TFM_Information* page = nullptr;
    std::map<std::string, QLineEdit*> edits;
    HvStatusBar* status = nullptr;
};

TEST_F(InformationTest, ChecksRunInOrderBeforeAnyTraffic) {
    OpenPage();
    EXPECT_EQ(edits["Ed_SN"]->text(), "tarvo-ap");
    EXPECT_EQ(edits["Ed_SD"]->text(), "Tarvo AP-3690 Dual Band Wireless N Access Point");
    EXPECT_EQ(edits["Ed_SO"]->text(), "1.3.6.1.4.1.171.10.37.35.1");
    EXPECT_FALSE(edits["Ed_SU"]->text().isEmpty());
    // From here on, any SET a check lets through would show in the log.
    ASSERT_EQ(sim.Control("setlog clear"), "ok");

    // A non-ASCII character, which each field's validity check refuses.
    const QString e9 = QString::fromLatin1("caf\xE9");
    struct Case {
        QString contact, name, location;
        const char* title;
        const char* text;
        // Left null where the page's focus is not checked, as in the length errors.
        const char* focus = nullptr;
    };
    // Each row passes every check before the one it fails, so the table also fixes the order.
    // Blank name comes first, then the lengths of contact (255), name (32) and location (32), then
    // the leading-blank check on name before location's. Validity is checked on location, then
    // name, then contact. For example, the row with the character in all three fields reports
    // Location.
    const Case refused[] = {
        {"a", "", "b", "Warning", "The System Name field can not be blank!", "Ed_SN"},
        {QString(256, u'c'), "ap", "b", "Error", "The Max Lengh of the SystemContact is 255."},
        {"a", QString(33, u'n'), "b", "Error", "The Max Lengh of the SystemName is 32."},
        {"a", "ap", QString(33, u'l'), "Error", "The Max Lengh of the SystemLocation is 32."},
        {"a", " ap", " b", "Warning", "The first character of System Name can not be blank!", "Ed_SN"},
        {"a", "ap", " b", "Warning", "The first character of Location can not be blank!", "Ed_SL"},
        {e9, e9, e9, "Warning", "Please input valid Location!", "Ed_SL"},
        {e9, e9, "b", "Warning", "Please input valid System Name!", "Ed_SN"},
        {e9, "ap", "b", "Warning", "Please input valid System Contact!", "Ed_SC"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        edits["Ed_SC"]->setText(c.contact);
        edits["Ed_SN"]->setText(c.name);
        edits["Ed_SL"]->setText(c.location);
        dialogs.Clear();
        Find<QPushButton>(page, "Btn_Sa")->click();
        // Exactly one box per click, since the save stops at the first check that fails.
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
        if (c.focus) {
            EXPECT_EQ(page->focusWidget(), edits[c.focus]);
        }
    }
    // None of the nine refused saves reached the device.
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

TEST_F(InformationTest, SaveWritesTheThreeTextsAndRefreshReadsAgain) {
    OpenPage();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // Exactly at the 32-character limit that refuses 33.
    const QString location32(32, u'L');
    edits["Ed_SC"]->setText("");  // an empty contact is accepted
    edits["Ed_SN"]->setText("ap 7");
    edits["Ed_SL"]->setText(location32);
    Find<QPushButton>(page, "Btn_Sa")->click();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Save OK!"; })) << Status().toStdString();
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    // One SET of three varbinds, in the order contact, name, location. The empty contact goes out
    // as an empty value.
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 3", "1.3.6.1.2.1.1.4.0|4|", "1.3.6.1.2.1.1.5.0|4|ap 7",
                                                           "1.3.6.1.2.1.1.6.0|4|" + location32.toStdString()}));
    Find<QPushButton>(page, "Btn_Re")->click();
    // Refresh reads the device again, and the saved name comes back into the edit.
    EXPECT_TRUE(WaitUntil([&] { return Status() == "Get OK!"; })) << Status().toStdString();
    EXPECT_EQ(edits["Ed_SN"]->text(), "ap 7");
}

// A contact longer than the typing limit, as another manager may have set it, is shown
// whole and refused by the page's check; it is never cut and written back.
TEST_F(InformationTest, LongDeviceValueIsShownWholeAndRefusedOnSave) {
    // One character over the 255 limit of the contact check.
    const std::string contact(256, 'c');
    ASSERT_EQ(sim.Control("set 1.3.6.1.2.1.1.4.0|4|" + contact), "ok");
    OpenPage();
    EXPECT_EQ(edits["Ed_SC"]->text().toStdString(), contact);
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Find<QPushButton>(page, "Btn_Sa")->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{"The Max Lengh of the SystemContact is 255."});
    // The refused save sent nothing, so the long value on the device is untouched.
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});
}

// A failed refresh or save never leaves an earlier success text behind: the binding reports
// the failure, and a failed read shows the failure values instead of the old ones.
TEST_F(InformationTest, FailedRefreshAndSaveAreReported) {
    OpenPage();
    // A successful read puts "Get OK!" on the status first, so the check below shows that the
    // failure replaces it.
    Find<QPushButton>(page, "Btn_Re")->click();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Get OK!"; }));
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Find<QPushButton>(page, "Btn_Re")->click();
        ASSERT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_TRUE(Status().startsWith("Get: (SNMPClass) SNMP request timed out!")) << Status().toStdString();
    EXPECT_EQ(dialogs.Texts(), QStringList{"(SNMPClass) SNMP request timed out!"});
    // After the failed read the edits show these failure values, not the ones read earlier.
    EXPECT_EQ(edits["Ed_SN"]->text(), "");
    EXPECT_EQ(edits["Ed_SO"]->text(), "(NULL)");
    EXPECT_EQ(edits["Ed_SU"]->text(), "(NULL)");

    dialogs.Clear();
    edits["Ed_SN"]->setText("ap");
    // Code 17 on the name; the save of the three texts then fails.
    ASSERT_EQ(sim.Control("error 1.3.6.1.2.1.1.5.0 17"), "ok");  // notWritable
    Find<QPushButton>(page, "Btn_Sa")->click();
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(Status().startsWith("Set: ")) << Status().toStdString();
    // The earlier "Get OK!" or any success text must not remain.
    EXPECT_NE(Status(), "Save OK!");
    EXPECT_EQ(dialogs.Boxes().size(), 1);
    // A failed write leaves the user's text in place rather than reloading it.
    EXPECT_EQ(edits["Ed_SN"]->text(), "ap");  // as the user typed it
}

}  // namespace
