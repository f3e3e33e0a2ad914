// SPDX-License-Identifier: GPL-3.0-or-later
// Status \ Device Information against the simulated device.
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TFM_DevInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace tarvo::test;

namespace {

class DevInfoTest : public PageTest {
protected:
    // A line edit is tried first and then a label, so a name works whichever kind of control holds
    // it. If neither is found, the failure is recorded and an empty QString is returned.
    static QString Text(const QObject* page, const char* name) {
        if (auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(name))) return edit->text();
        if (auto* label = page->findChild<QLabel*>(QString::fromLatin1(name))) return label->text();
        ADD_FAILURE() << "no control " << name;
        return {};
    }
    // The caption of the group that holds the SSID.
    static QString WirelessCaption(const QObject* page) {
        // Climbs the parent chain from the SSID edit and returns the title of the first QGroupBox
        // it meets. It returns empty if there is none.
        for (QWidget* w = Find<QLineEdit>(page, "Ed_SSID"); w; w = w->parentWidget())
            if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
        return {};
    }
};

TEST_F(DevInfoTest, ShowsTheSummary) {
    // Every expected value comes from the simulator's default state, with nothing set beforehand.
    auto page = Open<TFM_DevInfo>();
    EXPECT_EQ(Text(page, "Ed_IPaddr"), "192.168.0.50");
    EXPECT_EQ(Text(page, "Ed_Gate"), "192.168.0.1");
    EXPECT_EQ(Text(page, "Ed_Mac"), "00AD24000001");
    EXPECT_EQ(Text(page, "Lab_Seccondary2"), "00AD24000003");
    EXPECT_EQ(Text(page, "Ed_SSID"), "tarvo");
    EXPECT_EQ(Text(page, "Ed_Channel"), "6");
    EXPECT_EQ(Text(page, "Ed_Sec"), "WPA2-Personal / AES");
    EXPECT_EQ(WirelessCaption(page), "Wireless(2.4GHz)");
    EXPECT_EQ(Text(page, "Ed_Array"), "tarvo-array");
    EXPECT_EQ(Text(page, "Ed_Role"), "Master");
    EXPECT_EQ(Text(page, "Ed_Location"), "Server room 2");
    EXPECT_EQ(Text(page, "Ed_Firmware"), "2.10.015");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

TEST_F(DevInfoTest, NotAvailableValuesAndOpenSecurity) {
    // Each command must answer "ok". The failing command is streamed into the message, so a bad
    // OID is named in the output.
    for (const std::string& set : {
             "set " + kPrivate + "5.1.2.1.1.4.1|64|0.0.0.0",
             "set " + kPrivate + "5.1.2.1.1.5.1|4x|000000000000",
             "set " + kPrivate + "5.1.2.1.1.12.1|4x|000000000000",
             "set " + kPrivate + "2.1.3.3.2.1.1.1.1|2|1",
             "set " + kPrivate + "2.1.3.3.2.1.1.2.1|2|1",
             "set " + kPrivate + "3.3.3.1.12.1.1|2|1",
             "set " + kPrivate + "3.3.3.1.8.1.1|4|abcdefghijklm",
             "set " + kPrivate + "2.1.3.3.1.1.1.34.1|2|1",
         })
        ASSERT_EQ(sim.Control(set), "ok") << set;
    auto page = Open<TFM_DevInfo>();
    EXPECT_EQ(Text(page, "Ed_Gate"), "N/A");
    EXPECT_EQ(Text(page, "LAB_Primary"), "000000000000");  // the primary address is shown as it is
    // An all-zero secondary MAC becomes N/A, while the primary one just above keeps its zeros.
    EXPECT_EQ(Text(page, "Lab_Seccondary2"), "N/A");
    EXPECT_EQ(Text(page, "Ed_Sec"), "Open / 128bits");
    EXPECT_EQ(WirelessCaption(page), "Wireless(5GHz)");
    // With open security the key field stays empty.
    EXPECT_TRUE(Text(page, "ED_Key").isEmpty());
}

// A device that refuses one read: the sequence goes on, the failure is reported.
TEST_F(DevInfoTest, ARefusedReadIsReportedAndTheRestIsShown) {
    ASSERT_EQ(sim.Control("error " + kPrivate + "2.1.3.3.1.1.1.34.1 5"), "ok");  // the band
    auto page = Open<TFM_DevInfo>();
    // The band read was refused, yet the caption reads 5GHz, not the 2.4GHz of the default
    // summary.
    EXPECT_EQ(WirelessCaption(page), "Wireless(5GHz)");
    // The single refused read gives exactly one box; the later reads add none.
    EXPECT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(Text(page, "Ed_Array"), "tarvo-array");
    // The reads after it do not hide the failure behind their "Ok!".
    const QString status = Find<HvStatusBar>(page, "StatusBar")->SimpleText();
    // The status keeps the refused read's message even though later reads succeeded.
    EXPECT_TRUE(status.startsWith("Get: (SNMP) Cannot perform operation, General Error!")) << status.toStdString();
}

}  // namespace
