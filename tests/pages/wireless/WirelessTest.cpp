// SPDX-License-Identifier: GPL-3.0-or-later
// Home \ Wireless against the simulated device: what each mode and security shows, what
// Save sends for each of them, the checks before it, WDS, site survey and MAC clone, and
// what the page does when the device is silent or refuses.
#include "HvDialogs.h"
#include "HvSNMPRequest2Controls.h"
#include "HvStatusBar.h"
#include "HvSurveyChart.h"
#include "PageFixture.h"
#include "TFM_Wirless.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScatterSeries>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace tarvo::test;

namespace {

using Lines = std::vector<std::string>;
using Pdu = std::vector<std::string>;

class WirelessTest : public PageTest {
protected:
    // An OID of the radio's subtree.
    static std::string W(const std::string& suffix) { return kPrivate + "2.1.3.3." + suffix; }
    static std::string Int(const std::string& suffix, int v) { return W(suffix) + "|2|" + std::to_string(v); }
    static std::string Str(const std::string& suffix, const std::string& v) { return W(suffix) + "|4|" + v; }
    static std::string Mac(const std::string& suffix, const std::string& v) { return W(suffix) + "|4x|" + v; }
    static Lines Expect(std::initializer_list<Pdu> pdus) {
        Lines out;
        for (const Pdu& p : pdus) {
            out.push_back("pdu " + std::to_string(p.size()));
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    }
    // Sets a variable of the radio's subtree without SNMP.
    void Device(const std::string& suffix, const std::string& tagAndValue) {
        // tagAndValue is the tag and value joined by "|", for example "2|6".
        ASSERT_EQ(sim.Control("set " + W(suffix) + "|" + tagAndValue), "ok") << suffix;
    }
    // A variable as the device holds it, in the control channel's model-line form.
    std::string Held(const std::string& oid) { return sim.Control("get " + oid); }
    // The settings the cases change, back to the shipped ones.
    void ResetRadio() {
        // The values the save and check cases start from. Each case resets them first, so what one
        // case writes or sets does not carry into the next. The list includes the Multi-SSID
        // switch outside the radio subtree.
        const std::pair<std::string, std::string> shipped[] = {{W("1.1.1.1.1"), "4|tarvo"},
                                                               {W("1.1.1.3.1"), "2|6"},
                                                               {W("1.1.1.24.1"), "2|1"},
                                                               {W("1.1.1.28.1"), "2|1"},
                                                               {W("1.1.1.29.1"), "2|2"},
                                                               {W("1.1.1.34.1"), "2|0"},
                                                               {W("1.1.1.39.1"), "4|US"},
                                                               {W("2.1.1.1.1"), "2|6"},
                                                               {W("2.1.1.2.1"), "2|0"},
                                                               {W("2.1.1.3.1"), "2|1"},
                                                               {W("2.1.1.4.1"), "4|tarvo-wpa2-key"},
                                                               {W("2.1.1.5.1"), "2|2"},
                                                               {W("2.1.1.6.1"), "2|3600"},
                                                               {W("2.1.1.29.1"), "2|0"},
                                                               {W("2.1.1.32.1"), "2|24"},
                                                               {W("2.2.1.2.1.1"), "2|1"},
                                                               {W("2.2.1.3.1.1"), "4|wepk1"},
                                                               {W("2.1.1.9.1"), "2|1812"},
                                                               {W("2.1.1.10.1"), "4|tarvo-radius"},
                                                               {W("6.1.1.1.1"), "2|0"},
                                                               {W("6.1.1.2.1"), "2|1"},
                                                               {kPrivate + "3.3.1.1.1.1", "2|0"}};
        for (const auto& [oid, value] : shipped)
            ASSERT_EQ(sim.Control("set " + oid + "|" + value), "ok") << oid;
    }

    TFM_Wirless* OpenPage() {
        page = Open<TFM_Wirless>();
        // The status bar is looked up once per page, so Status() reads the bar of the page opened
        // last.
        status = Find<HvStatusBar>(page, "StatusBar");
        return page;
    }
    template <typename T = QWidget>
    T* C(const char* name) const {
        return Find<T>(page, name);
    }
    QComboBox* Box(const char* name) const { return C<QComboBox>(name); }
    QLineEdit* Edit(const char* name) const { return C<QLineEdit>(name); }
    // A choice made by the user: the entry selected and the box's change reported.
    void Choose(const char* box, const QString& text) {
        QComboBox* b = Box(box);
        const int i = b->findText(text);
        ASSERT_GE(i, 0) << box << ": no entry " << text.toStdString();
        b->setCurrentIndex(i);
        emit b->activated(i);
    }
    // Text typed by the user.
    void Type(const char* edit, const QString& text) {
        QLineEdit* e = Edit(edit);
        e->setText(text);
        // QLineEdit::setText clears the modified flag, so it is set again here to make the text
        // count as typed rather than read.
        e->setModified(true);
    }
    QStringList Entries(const char* box) const {
        QStringList out;
        for (int i = 0; i < Box(box)->count(); ++i)
            out << Box(box)->itemText(i);
        return out;
    }
    // isHidden is used rather than isVisible because most pages are never shown on screen, and
    // isVisible would be false for every child.
    bool Shown(const char* name) const { return !C(name)->isHidden(); }
    void Save() {
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        C<QPushButton>("Bt_Apply")->click();
        ASSERT_TRUE(BindingsSettle());
        // Save finishes asynchronously: the page stays busy after its bindings settle until the
        // whole sequence has run.
        ASSERT_TRUE(WaitUntil([&] { return !page->Busy(); }));
    }
    QString Status() const { return status->SimpleText(); }

    TFM_Wirless* page = nullptr;
    HvStatusBar* status = nullptr;
};

// Each mode shows its sections and forced values; with TARVO_SCREENSHOT_DIR the page is
// saved in each mode (scripts/demo --shots).
TEST_F(WirelessTest, ShotOfEachMode) {
    struct Case {
        // Which groups each mode shows, the WDS group's title, and whether the automatic channel
        // scan is locked. In this table only Access Point leaves the scan unlocked.
        int mode;
        const char* name;
        bool wds, survey, clone;
        QString caption;
        bool autoScanLocked;
    } cases[] = {
        {1, "AccessPoint", false, false, false, "", false},
        {2, "WdsWithAp", true, true, false, "WDS with AP", true},
        {3, "Wds", true, true, false, "WDS", true},
        {4, "WirelessClient", false, true, true, "", true},
    };
    const QString shots = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Authentication 6 is set for every mode so that each shows WPA-Personal. "activate" makes
        // the mode active on the device; the WDS test shows a mode that is not active cannot scan.
        Device("1.1.1.28.1", "2|" + std::to_string(c.mode));
        Device("2.1.1.1.1", "2|6");
        ASSERT_EQ(sim.Control("activate"), "ok");
        OpenPage();
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(Shown("GB_Wds"), c.wds);
        EXPECT_EQ(Shown("GB_SiteSurvey"), c.survey);
        EXPECT_EQ(Shown("GB_MacClone"), c.clone);
        if (c.wds) {
            EXPECT_EQ(C<QGroupBox>("GB_Wds")->title(), c.caption);
        }
        EXPECT_EQ(!Box("CB_AuSc")->isEnabled(), c.autoScanLocked);
        EXPECT_EQ(Shown("LV_WdsSiteServey"), c.wds);
        EXPECT_EQ(Shown("LV_ClientSiteServey"), c.mode == 4);
        EXPECT_EQ(Box("CB_SecurityMode")->currentText(), "WPA-Personal");
        // A mode with a survey scans into its own list, so that the shot shows the chart.
        if (c.survey) {
            C<QPushButton>("SiteScan")->click();
            ASSERT_TRUE(WaitUntil([&] { return !page->Busy(); }));
            // The client scans into its own list and the WDS modes into the WDS list.
            EXPECT_GT(C<QTreeWidget>(c.mode == 4 ? "LV_ClientSiteServey" : "LV_WdsSiteServey")->topLevelItemCount(), 0);
        }
        // Shots are taken only when the variable is set. The page is shown and sized before grab
        // so that its layout is computed.
        if (!shots.isEmpty()) {
            page->show();
            page->adjustSize();
            page->grab().save(shots + "/FM_Wirless-" + c.name + ".png");
        }
        Close(page);
    }
}

TEST_F(WirelessTest, OpensWithTheDevicesSettings) {
    OpenPage();
    EXPECT_EQ(Edit("Ed_SSID")->text(), "tarvo");
    EXPECT_EQ(Box("CB_APMode")->currentText(), "Access Point");
    EXPECT_EQ(Box("CB_Band")->currentText(), "2.4GHz");
    // The channel list comes from the device's list for the band, and the box shows the device's
    // channel, 6.
    EXPECT_EQ(Entries("CB_Chanal"), QString("1 2 3 4 5 6 7 8 9 10 11").split(' '));
    EXPECT_EQ(Box("CB_Chanal")->currentText(), "6");
    EXPECT_FALSE(Box("CB_Chanal")->isEnabled()) << "automatic channel scan chooses";
    EXPECT_EQ(Box("CB_SecurityMode")->currentText(), "WPA-Personal");
    EXPECT_EQ(Box("CB_WPAMode")->currentText(), "WPA2 Only");
    EXPECT_EQ(Box("CB_CipherType")->currentText(), "AES");
    EXPECT_EQ(Entries("CB_CipherType"), QStringList({"Auto", "AES", "TKIP"}));
    EXPECT_FALSE(Shown("GB_Keys"));
    EXPECT_TRUE(Shown("GB_Passphrase"));
    EXPECT_EQ(C<QGroupBox>("GB_Passphrase")->title(), "Passphrase Settings");
    EXPECT_FALSE(Shown("GB_Wds"));
    EXPECT_FALSE(Shown("CB_Applicaiton")) << "the application row is for Japanese units";
    // Secrets come masked from the device and stay masked on the page.
    EXPECT_EQ(Edit("Ed_Passphrase")->text(), "**************");
    // Every secret edit uses password echo, so what was read stays masked on screen.
    for (const char* secret : {"Ed_Passphrase", "Ed_ConfirmPass", "Ed_Key1", "Ed_ConfirmKey", "Edt_RadiusSecret"})
        EXPECT_EQ(Edit(secret)->echoMode(), QLineEdit::Password) << secret;
    // The stored key must not appear in the status text either.
    EXPECT_FALSE(Status().contains("tarvo-wpa2-key"));
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

// The channel list by band, country, mode and application, with the defaults for an empty
// list and the first channel for one that is not listed.
TEST_F(WirelessTest, ChannelListsFollowBandCountryModeAndApplication) {
    struct Case {
        // Values set on the device before opening, the channel list expected, the channel
        // selected, and for JP the modes offered. An empty 2.4 GHz list gives 1 to 13, and a
        // channel not in the list selects the first one.
        const char* what;
        std::vector<std::pair<std::string, std::string>> device;
        QString channels;
        QString selected;
        QStringList modes;
    } cases[] = {
        {"2.4 GHz, empty list", {{"1.1.1.4.1", "4|"}}, "1 2 3 4 5 6 7 8 9 10 11 12 13", "6", {}},
        {"5 GHz WDS, empty list",
         {{"1.1.1.34.1", "2|1"}, {"1.1.1.28.1", "2|3"}, {"1.1.1.36.1", "4|"}, {"1.1.1.3.1", "2|44"}},
         "36 40 44 48",
         "44",
         {}},
        {"5 GHz, a channel not listed",
         {{"1.1.1.34.1", "2|1"}, {"1.1.1.3.1", "2|7"}},
         "36 40 44 48 52 56 60 64 100 104 108 112 116 120 124 128 132 136 140",
         "36",
         {}},
        {"JP, 5 GHz outdoor",
         {{"1.1.1.34.1", "2|1"},
          {"1.1.1.39.1", "4|JP"},
          {"1.1.1.40.1", "2|2"},
          {"1.1.1.41.1", "4|"},
          {"1.1.1.3.1", "2|104"}},
         "100 104 108 112 116 120 124 128 132 136 140",
         "104",
         {"Access Point", "Wireless Client"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The automatic channel scan is turned off so that the channel box is enabled; when the
        // scan is on, the open test expects it disabled.
        Device("1.1.1.24.1", "2|0");
        for (const auto& [oid, value] : c.device)
            Device(oid, value);
        OpenPage();
        EXPECT_EQ(Entries("CB_Chanal").join(' '), c.channels);
        EXPECT_EQ(Box("CB_Chanal")->currentText(), c.selected);
        if (!c.modes.isEmpty()) {
            EXPECT_EQ(Entries("CB_APMode"), c.modes);
            EXPECT_TRUE(Shown("CB_Applicaiton"));
        }
        Close(page);
        // This test does not call ResetRadio, so the lists and values the cases change are put
        // back by hand before the next case.
        ASSERT_EQ(sim.Control("set " + W("1.1.1.4.1") + "|4|1 2 3 4 5 6 7 8 9 10 11"), "ok");
        for (const char* list : {"1.1.1.36.1|4|36 40 44 48", "1.1.1.41.1|4|149 153 157 161 165"})
            ASSERT_EQ(sim.Control("set " + W(list)), "ok");
        Device("1.1.1.39.1", "4|US");
        Device("1.1.1.34.1", "2|0");
        Device("1.1.1.28.1", "2|1");
        Device("1.1.1.3.1", "2|6");
    }
}

TEST_F(WirelessTest, ChannelWidthFollowsChannelModeAndSecurity) {
    Device("1.1.1.24.1", "2|0");
    OpenPage();
    auto width = [&] {
        return std::make_pair(Box("CB_ChannelWidth")->currentText(), Box("CB_ChannelWidth")->isEnabled());
    };
    using W = std::pair<QString, bool>;
    // The width box starts unlocked at Auto 20/40 and stays that way on channel 11.
    EXPECT_EQ(width(), W("Auto 20/40 MHz", true));
    Choose("CB_Chanal", "11");
    EXPECT_EQ(width(), W("Auto 20/40 MHz", true));
    // The 2.4 GHz list is extended to 13 and re-read with Refresh so that channel 13 can be
    // chosen.
    Device("1.1.1.4.1", "4|1 2 3 4 5 6 7 8 9 10 11 12 13");
    C<QPushButton>("Bt_Refresh")->click();
    ASSERT_TRUE(BindingsSettle());
    Choose("CB_Chanal", "13");
    EXPECT_EQ(width(), W("20MHz", false)) << "channel 13 is too narrow for 40 MHz";
    // Back on channel 6, the width changes that follow come from the cipher and the security, not
    // the channel.
    Choose("CB_Chanal", "6");
    Choose("CB_CipherType", "TKIP");
    EXPECT_EQ(width(), W("20MHz", false)) << "TKIP";
    Choose("CB_SecurityMode", "Open System");
    Choose("CB_dot11Encryption", "Enable");
    EXPECT_EQ(width(), W("20MHz", false)) << "WEP";
    Choose("CB_dot11Encryption", "Disable");
    EXPECT_TRUE(Box("CB_ChannelWidth")->isEnabled());
    Choose("CB_APMode", "Wireless Client");
    // In client mode the box shows Auto 20/40 but is locked.
    EXPECT_EQ(width(), W("Auto 20/40 MHz", false));
}

// What Save sends for each mode and security: exactly the device's SET log.
TEST_F(WirelessTest, SaveWritesWhatModeAndSecurityCallFor) {
    // The authentication alone, value 6, as the WPA-Personal cases write it.
    const Pdu auth6{Int("2.1.1.1.1", 6)};
    // The passphrase PDU sent when the masked passphrase was not changed: the passphrase itself
    // (2.1.1.4.1) is missing, and the remaining values are as read.
    const Pdu passphraseAsRead{Int("2.1.1.5.1", 2), Int("2.1.1.6.1", 3600), Int("2.1.1.29.1", 0)};
    // The radio PDU of Access Point mode. Width is 2 in the WPA-Personal and WPA-Enterprise cases
    // and 1 in the WEP, TKIP and 802.1x cases below.
    auto basicAp = [](const std::string& ssid, int width) {
        return Pdu{Str("1.1.1.1.1", ssid), Int("1.1.1.2.1", 1),  Int("1.1.1.3.1", 6),
                   Int("1.1.1.24.1", 1),   Int("1.1.1.28.1", 1), Int("1.1.1.29.1", width)};
    };
    // The WDS radio PDU lacks setting 24, and the client's below carries only the SSID, mode and
    // width.
    auto basicWds = [](int mode, int width) {
        return Pdu{Str("1.1.1.1.1", "tarvo"), Int("1.1.1.2.1", 1), Int("1.1.1.3.1", 6), Int("1.1.1.28.1", mode),
                   Int("1.1.1.29.1", width)};
    };
    const Pdu basicClient{Str("1.1.1.1.1", "tarvo"), Int("1.1.1.28.1", 4), Int("1.1.1.29.1", 2)};
    // Both WDS cases end their logs with these two PDUs.
    const Pdu remoteAps[] = {{Int("1.2.2.1.3.1", 1)},
                             {Mac("1.2.2.1.1.1", "00AD25000031"), Mac("1.2.2.1.1.1", "00AD25000032")}};
    // Both client cases end their logs with this single write.
    const Pdu wirelessMode{Int("1.1.1.16.1", 6)};
    struct Case {
        // The device values set after ResetRadio, the user's actions, the exact log Save must
        // leave, and the box texts it must show.
        const char* what;
        std::vector<std::pair<std::string, std::string>> device;
        std::function<void()> user;
        Lines sent;
        QStringList boxes;
    };
    const std::vector<Case> cases = {
        {"AP, WPA-Personal left as read, a new SSID",
         {},
         [&] { Type("Ed_SSID", "office-ap"); },
         Expect({basicAp("office-ap", 2), passphraseAsRead, auth6}),
         {}},
        {"AP, Open System without WEP",
         {},
         [&] { Choose("CB_SecurityMode", "Open System"); },
         Expect({basicAp("tarvo", 2), {Int("2.1.1.1.1", 1), Int("2.1.1.2.1", 0)}}),
         {}},
        {"AP, Open System with a new ASCII key 1",
         {},
         [&] {
             // With WEP on and a new key 1, the log has the key's settings and text in a PDU of
             // their own between the radio and the authentication.
             Choose("CB_SecurityMode", "Open System");
             Choose("CB_dot11Encryption", "Enable");
             Type("Ed_Key1", "abcde");
             Type("Ed_ConfirmKey", "abcde");
         },
         Expect({basicAp("tarvo", 1),
                 {Int("2.2.1.2.1.1", 1), Str("2.2.1.3.1.1", "abcde")},
                 {Int("2.1.1.1.1", 1), Int("2.1.1.3.1", 1), Int("2.1.1.2.1", 1)}}),
         {}},
        {"AP, Share Key with HEX key 2 left as read",
         {},
         [&] {
             // Choosing the second key, whose text stays as read, writes only that key's setting
             // (2.2.1.2.1.2) and no key text.
             Choose("CB_SecurityMode", "Share Key");
             Choose("CB_DefaultKey", "Second");
         },
         Expect({basicAp("tarvo", 1),
                 {Int("2.2.1.2.1.2", 2)},
                 {Int("2.1.1.1.1", 2), Int("2.1.1.3.1", 2), Int("2.1.1.2.1", 1)}}),
         {}},
        {"AP, WPA or WPA2 with TKIP and a new passphrase",
         {},
         [&] {
             // AUTO with TKIP writes authentication 8 and a width of 1. The typed passphrase is
             // sent along with the other passphrase values.
             Choose("CB_WPAMode", "AUTO(WPA or WPA2)");
             Choose("CB_CipherType", "TKIP");
             Type("Ed_Passphrase", "new-passphrase-1");
             Type("Ed_ConfirmPass", "new-passphrase-1");
         },
         Expect(
             {basicAp("tarvo", 1),
              {Str("2.1.1.4.1", "new-passphrase-1"), Int("2.1.1.5.1", 3), Int("2.1.1.6.1", 3600), Int("2.1.1.29.1", 0)},
              {Int("2.1.1.1.1", 8)}}),
         {}},
        {"AP, WPA-Personal with a periodic key change",
         {},
         [&] {
             // The periodic key change adds settings 30 to 32 to the passphrase PDU; "Wed" becomes
             // 3 and the time "07:30". Save then shows the box about the new key.
             Choose("CB_AutoRekeyType", "Periodrical Key Change ");
             Choose("CB_TimeWeek", "Wed");
             Choose("CB_TimeHour", "07");
             Choose("CB_TimeSec", "30");
             Type("Ed_TimeInterval", "12");
         },
         Expect({basicAp("tarvo", 2),
                 {Int("2.1.1.5.1", 2), Int("2.1.1.6.1", 3600), Int("2.1.1.29.1", 1), Int("2.1.1.30.1", 3),
                  Str("2.1.1.31.1", "07:30"), Int("2.1.1.32.1", 12)},
                 auth6}),
         {"Please check the Log or E-mail for the new security key!"}},
        {"AP, WPA-Enterprise with the RADIUS secret left as read",
         {},
         [&] {
             // The RADIUS PDU leaves out the secret (2.1.1.10.1) because it was not typed; the
             // 802.1x case adds it when a new one is typed.
             Choose("CB_SecurityMode", "WPA-Enterprise");
             Choose("CB_WPAMode", "WPA Only");
             Choose("CB_CipherType", "Auto");
         },
         Expect({basicAp("tarvo", 2),
                 {Int("2.1.1.22.1", 0), W("2.1.1.8.1") + "|64|192.168.0.10", Int("2.1.1.9.1", 1812),
                  Int("2.1.1.24.1", 3600)},
                 {Int("2.1.1.5.1", 1), Int("2.1.1.6.1", 3600)},
                 {Int("2.1.1.1.1", 5)}}),
         {}},
        {"AP, 802.1x with a new RADIUS secret",
         {},
         [&] {
             Choose("CB_SecurityMode", "802.1x");
             Type("Edt_RadiusSecret", "radius-2");
         },
         Expect({basicAp("tarvo", 1),
                 {Int("2.1.1.22.1", 0), W("2.1.1.8.1") + "|64|192.168.0.10", Int("2.1.1.9.1", 1812),
                  Str("2.1.1.10.1", "radius-2"), Int("2.1.1.24.1", 3600)},
                 {Int("2.1.1.6.1", 3600)},
                 {Int("2.1.1.1.1", 10)}}),
         {}},
        {"AP with Multi-SSID: the lists without Share Key",
         {{kPrivate + "3.3.1.1.1.1", "2|1"}},
         [&] { Choose("CB_WPAMode", "WPA Only"); },
         Expect({basicAp("tarvo", 2), passphraseAsRead, {Int("2.1.1.1.1", 4)}}),
         {}},
        {"WDS with AP, WPA or WPA2 with AES, the remote APs again",
         {{W("1.1.1.28.1"), "2|2"}, {W("2.1.1.1.1"), "2|8"}, {W("2.1.1.5.1"), "2|1"}},
         [&] { Choose("CB_CipherType", "AES"); },
         Expect({basicWds(2, 2), passphraseAsRead, {Int("2.1.1.1.1", 8)}, remoteAps[0], remoteAps[1]}),
         {}},
        {"AP with Multi-SSID to WDS with Share Key",
         {{kPrivate + "3.3.1.1.1.1", "2|1"}},
         [&] {
             // Leaving Access Point with Multi-SSID on first turns Multi-SSID off in a PDU of its
             // own, with the warning box, before the WDS radio PDU.
             Choose("CB_APMode", "WDS");
             Choose("CB_SecurityMode", "Share Key");
         },
         Expect({{kPrivate + "3.3.1.1.1.1|2|0"},
                 basicWds(3, 1),
                 {Int("2.2.1.2.1.1", 1)},
                 {Int("2.1.1.1.1", 2), Int("2.1.1.3.1", 1), Int("2.1.1.2.1", 1)},
                 remoteAps[0],
                 remoteAps[1]}),
         {"Multi-SSID will be disabled when Tarvo is configured in 'WDS' or 'Wireless Client'."}},
        {"client, WPA Only, a manual MAC clone",
         {{W("1.1.1.28.1"), "2|4"},
          {W("6.1.1.1.1"), "2|1"},
          {W("6.1.1.2.1"), "2|2"},
          {W("6.1.1.3.1"), "4x|001122334455"}},
         [&] { Choose("CB_WPAMode", "WPA Only"); },
         Expect({{Int("6.1.1.1.1", 1)},
                 {Int("6.1.1.2.1", 2), Mac("6.1.1.3.1", "001122334455")},
                 {Int("6.1.1.1.1", 1)},
                 {Int("6.1.1.2.1", 2), Mac("6.1.1.3.1", "001122334455")},
                 basicClient,
                 {Int("2.1.1.5.1", 2), Int("2.1.1.29.1", 0)},
                 {Int("2.1.1.1.1", 4)},
                 wirelessMode}),
         {}},
        {"client, Open System, no clone",
         {{W("1.1.1.28.1"), "2|4"}, {W("2.1.1.1.1"), "2|1"}},
         [] {},
         Expect({{Int("6.1.1.1.1", 0)}, basicClient, {Int("2.1.1.1.1", 1), Int("2.1.1.2.1", 0)}, wirelessMode}),
         {}},
        {"client holding WPA2-Enterprise: kept, the radio written",
         {{W("1.1.1.28.1"), "2|4"}, {W("2.1.1.1.1"), "2|7"}},
         [] {},
         Expect({{Int("6.1.1.1.1", 0)}, basicClient, wirelessMode}),
         {}},
        {"JP unit, to 5 GHz: the application first, the band written",
         {{W("1.1.1.39.1"), "4|JP"}},
         [&] { Choose("CB_Band", "5GHz"); },
         Expect({{Int("1.1.1.40.1", 1)},
                 {Str("1.1.1.1.1", "tarvo"), Int("1.1.1.2.1", 1), Int("1.1.1.3.1", 36), Int("1.1.1.24.1", 1),
                  Int("1.1.1.28.1", 1), Int("1.1.1.34.1", 1), Int("1.1.1.29.1", 2)},
                 passphraseAsRead,
                 auth6}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRadio();
        for (const auto& [oid, value] : c.device)
            ASSERT_EQ(sim.Control("set " + oid + "|" + value), "ok");
        OpenPage();
        dialogs.Clear();
        c.user();
        Save();
        EXPECT_EQ(sim.SetLogLines(), c.sent);
        EXPECT_EQ(dialogs.Texts(), c.boxes);
        EXPECT_EQ(Status(), "Setting Success!");
        Close(page);
    }
}

// The checks before Save, in the page's order: the first that fails says why, takes the
// focus (or empties its edit) and nothing is written; the limits themselves pass.
TEST_F(WirelessTest, ChecksRefuseBeforeAnythingIsWritten) {
    // An SSID with a character outside ASCII.
    const QString e9 = QString::fromLatin1("caf\xE9");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> device;
        std::function<void()> user;
        QString title;  // empty: accepted
        QString text;
        // The widget that must end up focused, and whether its text must be cleared. An empty
        // title means the case is accepted.
        const char* focus = nullptr;
        bool emptied = false;
    };
    auto wep = [this](const char* type, const char* size, const QString& key, const QString& confirm) {
        Choose("CB_SecurityMode", "Open System");
        Choose("CB_dot11Encryption", "Enable");
        Choose("CB_KeyType1", type);
        Choose("CB_WepEncryp1", size);
        Type("Ed_Key1", key);
        Type("Ed_ConfirmKey", confirm);
    };
    auto passphrase = [this](const QString& p) {
        Type("Ed_Passphrase", p);
        Type("Ed_ConfirmPass", p);
    };
    auto radius = [this](const char* security, const QString& server, const QString& port, const QString& secret) {
        Choose("CB_SecurityMode", security);
        Type("Edt_RadiusServer", server);
        Type("Edt_RadiusPort", port);
        Type("Edt_RadiusSecret", secret);
    };
    // Fills the four remote AP slots in order. QStringList::value gives an empty text for the
    // slots the list does not cover.
    auto remote = [this](const QStringList& macs) {
        const char* names[] = {"Ed_ReMAddra0", "Ed_ReMAddra1", "Ed_ReMAddra2", "Ed_ReMAddra3"};
        for (int i = 0; i < 4; ++i)
            Type(names[i], macs.value(i));
    };
    // Device values that put the radio into WDS mode, shared by the remote AP cases.
    const auto wds = std::vector<std::pair<std::string, std::string>>{{W("1.1.1.28.1"), "2|3"}};
    const QString hex25 = QString(25, u'a'), hex26 = QString(26, u'a');
    const std::vector<Case> cases = {
        {"SSID of 33",
         {},
         [&] { Type("Ed_SSID", QString(33, u's')); },
         "Warning",
         "The Max Length of SSID is 32.!",
         "Ed_SSID",
         true},
        {"SSID of 40 read from the device",
         {{W("1.1.1.1.1"), "4|" + std::string(40, 'd')}},
         [] {},
         "Warning",
         "The Max Length of SSID is 32.!",
         "Ed_SSID",
         true},
        {"SSID of 32", {}, [&] { Type("Ed_SSID", QString(32, u's')); }, "", ""},
        {"no SSID", {}, [&] { Type("Ed_SSID", ""); }, "Warning", "Please Input SSID.", "Ed_SSID", true},
        {"SSID starting blank",
         {},
         [&] { Type("Ed_SSID", " x"); },
         "Error",
         "The first character can't be blank.",
         "Ed_SSID",
         true},
        {"SSID not ASCII",
         {},
         [&] { Type("Ed_SSID", e9); },
         "Error",
         "Don't support chinese character !",
         "Ed_SSID",
         true},
        {"HEX 128-bit key of 25",
         {},
         [&] { wep("HEX", "128Bits", hex25, hex25); },
         "Warning",
         "The Length of the 1st key must be 26!",
         "Ed_Key1"},
        {"HEX key with a G",
         {},
         [&] { wep("HEX", "128Bits", QString(25, u'a') + "G", hex26); },
         HvDialogs::ProgramFileName(),
         "Please input  Hexadecimal digits!",
         "Ed_Key1",
         true},
        {"HEX key of 26", {}, [&] { wep("HEX", "128Bits", hex26, hex26); }, "", ""},
        {"ASCII key with blank edges",
         {},
         [&] { wep("ASCII", "64Bits", " abc ", " abc "); },
         "Warning",
         "The first character and last character can't be blank.!",
         "Ed_Key1"},
        {"keys that differ",
         {},
         [&] { wep("ASCII", "64Bits", "abcde", "abcdf"); },
         "Warning",
         "Please input the confirm new password correctly!",
         "Ed_ConfirmKey"},
        {"third key too short",
         {},
         [&] {
             // Key 3 is empty as read, so "ab" is checked against the 5 characters of the default
             // ASCII 64-bit key.
             Choose("CB_SecurityMode", "Share Key");
             Choose("CB_DefaultKey", "Third");
             Type("Ed_Key3", "ab");
         },
         "Warning",
         "The Length of the 3rd key must be 5!",
         "Ed_Key3"},
        {"passphrase of 7",
         {},
         [&] { passphrase("1234567"); },
         "Error",
         "The Passphrase length is between 8 and 63.",
         "Ed_Passphrase"},
        {"passphrase of 64 read from the device",
         {{W("2.1.1.4.1"), "4|" + std::string(64, 'p')}},
         [] {},
         "Error",
         "The max length of Passphrase is 63.",
         "Ed_Passphrase"},
        {"passphrase of 63", {}, [&] { passphrase(QString(63, u'p')); }, "", ""},
        {"passphrases that differ",
         {},
         [&] {
             // The two edits differ only in their last character, and the confirm edit takes the
             // focus.
             Type("Ed_Passphrase", "12345678");
             Type("Ed_ConfirmPass", "12345679");
         },
         "Warning",
         "Please input the confirm new password correctly!",
         "Ed_ConfirmPass"},
        {"group key interval 299",
         {},
         [&] { Type("Ed_UpdateInterval", "299"); },
         "Error",
         "Please input a number between 300 and 9999999.",
         "Ed_UpdateInterval",
         true},
        {"group key interval 10000000",
         {},
         [&] { Type("Ed_UpdateInterval", "10000000"); },
         "Error",
         "Please input a number between 300 and 9999999.",
         "Ed_UpdateInterval",
         true},
        {"group key interval 9999999", {}, [&] { Type("Ed_UpdateInterval", "9999999"); }, "", ""},
        {"re-key interval 169",
         {},
         [&] {
             Choose("CB_AutoRekeyType", "Periodrical Key Change ");
             Type("Ed_TimeInterval", "169");
         },
         "Warning",
         "Invalid Time Interval range!",
         "Ed_TimeInterval"},
        {"re-key interval 0",
         {},
         [&] {
             Choose("CB_AutoRekeyType", "Periodrical Key Change ");
             Type("Ed_TimeInterval", "0");
         },
         "Warning",
         "Invalid Time Interval range!",
         "Ed_TimeInterval"},
        {"RADIUS server",
         {},
         [&] { radius("WPA-Enterprise", "300.1.1.1", "1812", "s"); },
         "Error",
         "The Radius server's IP is illegal.",
         "Edt_RadiusServer"},
        {"RADIUS port 0",
         {},
         [&] { radius("WPA-Enterprise", "10.0.0.2", "0", "s"); },
         "Error",
         "Please input a number between 1 and 65535.",
         "Edt_RadiusPort"},
        {"RADIUS port 65536",
         {},
         [&] { radius("802.1x", "10.0.0.2", "65536", "s"); },
         "Error",
         "Please input a number between 1 and 65535.",
         "Edt_RadiusPort"},
        {"no RADIUS secret",
         {},
         [&] { radius("WPA-Enterprise", "10.0.0.2", "1812", ""); },
         "Error",
         "The shared secret of radius server cannot be empty.",
         "Edt_RadiusSecret"},
        {"RADIUS secret of 65",
         {},
         [&] { radius("WPA-Enterprise", "10.0.0.2", "1812", QString(65, u's')); },
         "Error",
         "The max length of secret of radius server is 64.",
         "Edt_RadiusSecret"},
        {"RADIUS port 65535, secret of 64",
         {},
         [&] { radius("WPA-Enterprise", "10.0.0.2", "65535", QString(64, u's')); },
         "",
         ""},
        {"802.1x key update interval 299",
         {},
         [&] {
             Choose("CB_SecurityMode", "802.1x");
             Type("Ed_Update2", "299");
         },
         "Error",
         "Please input a number between 300 and 9999999.",
         "Ed_Update2",
         true},
        {"WDS without a first remote AP", wds, [&] { remote({}); }, "Warning",
         "Please input MAC address in first blank space!", "Ed_ReMAddra0"},
        {"WDS with the same remote AP twice", wds,
         [&] {
             // The two addresses differ only in letter case and are still reported as the same, at
             // the second slot.
             remote({"00112233AABB", "00112233aabb"});
         },
         "Warning", "Exist same MAC address.", "Ed_ReMAddra1"},
        {"WDS with a group address first", wds, [&] { remote({"01112233AABB"}); }, "Warning", "Invalid MAC Address.",
         "Ed_ReMAddra0", true},
        {"WDS with a short first address", wds, [&] { remote({"00112233AAB"}); }, "Error",
         "The length is 12 Root AP MAC Address.", "Ed_ReMAddra0"},
        {"WDS with a short third address", wds,
         [&] {
             // The empty second slot is skipped, and the short third one is refused with the plain
             // MAC address message.
             remote({"00112233AABB", "", "00112"});
         },
         "Error", "The length is 12 MAC address.", "Ed_ReMAddra2"},
        {"client cloning a group address",
         {{W("1.1.1.28.1"), "2|4"}, {W("6.1.1.1.1"), "2|1"}, {W("6.1.1.2.1"), "2|2"}},
         [&] { Type("Ed_CloneMac", "03AABBCCDDEE"); },
         "Warning",
         "Invalid MAC Address.",
         "Ed_CloneMac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRadio();
        for (const auto& [oid, value] : c.device)
            ASSERT_EQ(sim.Control("set " + oid + "|" + value), "ok");
        OpenPage();
        // The page is shown and activated because a widget can hold focus only in the active
        // window.
        page->show();
        page->activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return page->isActiveWindow(); }));
        dialogs.Clear();
        c.user();
        Save();
        if (c.title.isEmpty()) {
            EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
            EXPECT_EQ(Status(), "Setting Success!");
        } else {
            ASSERT_EQ(dialogs.Boxes().size(), 1) << dialogs.Texts().join('|').toStdString();
            EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
            EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
            // Focus may move after Save returns, so it is awaited.
            EXPECT_TRUE(WaitUntil([&] { return C(c.focus)->hasFocus(); })) << c.focus;
            if (c.emptied) {
                EXPECT_TRUE(Edit(c.focus)->text().isEmpty());
            }
            // A refused case leaves the device's SET log empty and no success status.
            EXPECT_EQ(sim.SetLogLines(), Lines{});
            EXPECT_NE(Status(), "Setting Success!");
        }
        Close(page);
    }
}

// Mode changes: the warnings (the VLAN one at most once), what the new mode offers and
// what Save would write, and the values a client forces undone on the way back.
TEST_F(WirelessTest, ModeChangesWarnPreviewAndRestore) {
    Device("2.1.1.1.1", "2|7");  // WPA2-Enterprise
    Device("2.1.1.22.1", "2|1");
    // VLAN is turned on so that leaving WPA-Enterprise shows the VLAN warning.
    ASSERT_EQ(sim.Control("set " + kPrivate + "3.6.1.1.0|2|1"), "ok");  // VLAN on
    Device("1.1.1.24.1", "2|0");
    // Channel 11, the value 0 of 1.1.1.2.1 and the interval 600 are the values checked after the
    // client mode has forced its own.
    Device("1.1.1.3.1", "2|11");
    Device("1.1.1.2.1", "2|0");
    Device("2.1.1.6.1", "2|600");
    OpenPage();
    EXPECT_EQ(Box("CB_SecurityMode")->currentText(), "WPA-Enterprise");
    EXPECT_FALSE(Shown("LA_Preview"));

    Choose("CB_APMode", "WDS");
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"Multi-SSID will be disabled when Tarvo is configured in 'WDS' or 'Wireless Client'.",
                           "VLAN will be disabled when Authentication is not configured in 'WPA-Enterprise'."}));
    // WDS offers three securities and cannot keep WPA2-Enterprise, so the box falls back to the
    // first entry.
    EXPECT_EQ(Entries("CB_SecurityMode"), QStringList({"Open System", "Share Key", "WPA-Personal"}));
    EXPECT_EQ(Box("CB_SecurityMode")->currentText(), "Open System") << "WDS cannot run WPA2-Enterprise";
    ASSERT_TRUE(Shown("LA_Preview"));
    EXPECT_EQ(C<QLabel>("LA_Preview")->text().toStdString(),
              "WDS on 2.4GHz offers Open System, Share Key, WPA-Personal; channels 1 2 3 4 5 6 7 8 9 10 11.\n"
              "Mode changes to WDS: the security will be Open System/WEP");
    Choose("CB_SecurityMode", "WPA-Personal");
    EXPECT_TRUE(C<QLabel>("LA_Preview")->text().endsWith("the security will be WPA2-PSK/AES"));

    dialogs.Clear();
    Choose("CB_APMode", "Wireless Client");
    // In client mode SSID broadcast is forced to Enable and locked.
    EXPECT_EQ(Box("CB_SsidBroadcast")->currentText(), "Enable");
    EXPECT_FALSE(Box("CB_SsidBroadcast")->isEnabled());
    // A client cannot show the device's WPA2-Enterprise: nothing is chosen, and Save keeps it.
    EXPECT_EQ(Box("CB_SecurityMode")->currentIndex(), -1);
    EXPECT_EQ(Box("CB_SecurityMode")->placeholderText(), "WPA2-EAP/AES (kept)");
    Choose("CB_APMode", "WDS");
    EXPECT_EQ(Box("CB_SecurityMode")->currentText(), "WPA-Personal") << "the choice made in WDS comes back";
    Choose("CB_APMode", "Access Point");
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"Multi-SSID will be disabled when Tarvo is configured in 'WDS' or 'Wireless Client'.",
                           "Multi-SSID will be disabled when Tarvo is configured in 'WDS' or 'Wireless Client'."}))
        << "the VLAN warning once per page";
    // Back in Access Point mode the values read before the client changed them return: Disable,
    // channel 11, and the interval of 600, unlocked.
    EXPECT_EQ(Box("CB_SsidBroadcast")->currentText(), "Disable");
    EXPECT_EQ(Box("CB_Chanal")->currentText(), "11");
    EXPECT_EQ(Edit("Ed_UpdateInterval")->text(), "600");
    EXPECT_TRUE(Edit("Ed_UpdateInterval")->isEnabled());
    EXPECT_FALSE(Shown("LA_Preview"));

    Choose("CB_APMode", "WDS");
    Choose("CB_SecurityMode", "WPA-Personal");
    Type("Ed_ReMAddra0", "0018E7000160");
    // The WDS save stores mode 3 on the device, which has also turned VLAN off.
    Save();
    EXPECT_EQ(Status(), "Setting Success!");
    EXPECT_EQ(Held(W("1.1.1.28.1")), "ok " + W("1.1.1.28.1") + "|2|3|rw|1-4");
    EXPECT_EQ(Held(kPrivate + "3.6.1.1.0"), "ok " + kPrivate + "3.6.1.1.0|2|0|rw|0-1") << "the device turned VLAN off";
}

// Access protection and an administrator limit by VLAN ID exclude each other: turning the
// protection on warns (only then), and after Save the device has dropped the limit.
TEST_F(WirelessTest, AccessProtectionWarnsAboutTheAdministratorLimit) {
    const std::string limit = kPrivate + "4.10.1.1.0";
    // Limits the administrator by VLAN ID before the page opens.
    ASSERT_EQ(sim.Control("set " + limit + "|2|1"), "ok");  // limited by VLAN ID
    Device("2.1.1.1.1", "2|7");
    Device("2.1.1.22.1", "2|0");
    OpenPage();
    dialogs.Clear();
    // Choosing Disable shows nothing; only turning protection on warns.
    Choose("CB_NetProtect", "Disable");
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    Choose("CB_NetProtect", "Enable");
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"If Network Access Protection enable,\nLimit Administrator Status will be disable !"}));
    Save();
    EXPECT_EQ(Status(), "Setting Success!");
    EXPECT_EQ(Held(limit), "ok " + limit + "|2|0|rw|0-3");
}

// The remote APs as read, read-only outside the WDS modes; a WDS survey with its chart, and
// its rows offered to the free slots.
TEST_F(WirelessTest, WdsSlotsAndSurvey) {
    // Gives the device two remote AP rows, which the page reads into the first two slots.
    ASSERT_EQ(sim.Control("rows " + W("1.2.1.1") + " 2"), "ok");
    OpenPage();
    QLineEdit* slot[] = {Edit("Ed_ReMAddra0"), Edit("Ed_ReMAddra1"), Edit("Ed_ReMAddra2"), Edit("Ed_ReMAddra3")};
    EXPECT_EQ(slot[0]->text().toStdString(), "00AD25000031");
    EXPECT_EQ(slot[1]->text().toStdString(), "00AD25000032");
    EXPECT_TRUE(slot[2]->text().isEmpty());
    EXPECT_TRUE(slot[3]->text().isEmpty());
    EXPECT_TRUE(slot[0]->isReadOnly()) << "in Access Point mode";
    // A read-only slot is painted with the page's button colour.
    EXPECT_EQ(slot[0]->palette().color(QPalette::Base), page->palette().color(QPalette::Button));
    Close(page);

    Device("1.1.1.28.1", "2|3");
    OpenPage();
    // A mode not yet activated cannot scan; an active one can.
    EXPECT_FALSE(C<QPushButton>("SiteScan")->isEnabled());
    Close(page);
    ASSERT_EQ(sim.Control("activate"), "ok");
    OpenPage();
    ASSERT_TRUE(C<QPushButton>("SiteScan")->isEnabled());
    EXPECT_FALSE(Edit("Ed_ReMAddra0")->isReadOnly());
    C<QPushButton>("SiteScan")->click();
    // While the scan runs the status reads "Detecting..." and Apply is disabled.
    EXPECT_EQ(Status(), "Detecting...");
    EXPECT_FALSE(C<QPushButton>("Bt_Apply")->isEnabled());
    ASSERT_TRUE(BindingsSettle());
    ASSERT_TRUE(WaitUntil([&] { return !page->Busy(); }));
    EXPECT_TRUE(C<QPushButton>("Bt_Close")->isEnabled());
    auto* list = C<QTreeWidget>("LV_WdsSiteServey");
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->headerItem()->text(0), "CH");
    // The chart: the networks and the strongest signal on each channel, the one in use marked.
    std::map<int, int> networks, strongest;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const int channel = list->topLevelItem(i)->text(0).toInt(), signal = list->topLevelItem(i)->text(1).toInt();
        // The post-increment returns the count before this row. The first row of a channel takes
        // its own signal, and later rows keep the larger. For example, two networks on channel 6
        // leave the stronger signal.
        strongest[channel] = networks[channel]++ ? std::max(strongest[channel], signal) : signal;
    }
    EXPECT_EQ(networks, (std::map<int, int>{{1, 1}, {6, 2}, {11, 1}}));
    QChart* chart = C<QChartView>("CV_SurveyChannels")->chart();
    auto* bars = qobject_cast<QBarSeries*>(chart->series().value(0));
    auto* peaks = qobject_cast<QScatterSeries*>(chart->series().value(1));
    auto* x = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(bars && peaks && x);
    // The chart has one category for each entry of the channel box, in the same order.
    ASSERT_EQ(x->categories(), Entries("CB_Chanal"));
    QBarSet* found = bars->barSets().value(0);
    // Each bar holds the number of networks on its channel, 0 where none were found.
    for (int i = 0; i < x->count(); ++i) {
        const int channel = x->at(i).toInt();
        EXPECT_EQ(found->at(i), networks.count(channel) ? networks[channel] : 0) << channel;
    }
    // Only the bar of the channel in use, 6, is selected.
    EXPECT_EQ(found->selectedBars(), QList<int>{int(x->categories().indexOf("6"))}) << "the channel in use";
    // A peak point's x is a category index, and its y must equal that channel's strongest signal.
    for (const QPointF& p : peaks->points())
        EXPECT_EQ(p.y(), strongest[x->at(int(p.x())).toInt()]) << p.x();
    // Three peaks: one for each channel with networks.
    EXPECT_EQ(peaks->count(), 3);

    // A row goes into the first free slot, once.
    QTreeWidgetItem* bridge = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(4) == "bridge-b") bridge = list->topLevelItem(i);
    ASSERT_NE(bridge, nullptr);
    // The two slots read from the device are taken, so the row's MAC (column 2) goes into the
    // third slot.
    emit list->itemClicked(bridge, 0);
    EXPECT_EQ(Edit("Ed_ReMAddra2")->text().toStdString(), bridge->text(2).toStdString());
    dialogs.Clear();
    // Clicking the same row again shows the duplicate message and leaves the fourth slot empty.
    emit list->itemClicked(bridge, 0);
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"There is an existent entry with the same MAC Address\nPlease change the MAC Address."}));
    EXPECT_TRUE(Edit("Ed_ReMAddra3")->text().isEmpty());
}

// A client's survey offers a network's SSID and channel; a row of the other band is not
// taken. The list sorts by signal strength.
TEST_F(WirelessTest, ClientSurveyOffersSsidAndChannel) {
    // A client on 5 GHz, channel 36, activated so that it can scan.
    Device("1.1.1.28.1", "2|4");
    Device("1.1.1.34.1", "2|1");
    Device("1.1.1.3.1", "2|36");
    ASSERT_EQ(sim.Control("activate"), "ok");
    OpenPage();
    C<QPushButton>("SiteScan")->click();
    ASSERT_TRUE(BindingsSettle());
    ASSERT_TRUE(WaitUntil([&] { return !page->Busy(); }));
    auto* list = C<QTreeWidget>("LV_ClientSiteServey");
    ASSERT_GE(list->topLevelItemCount(), 6);
    EXPECT_EQ(list->headerItem()->text(4), " SSID");
    // Sorting by signal (column 1) in descending order; the loop checks the numeric order.
    list->sortItems(1, Qt::DescendingOrder);
    for (int i = 1; i < list->topLevelItemCount(); ++i)
        EXPECT_GE(list->topLevelItem(i - 1)->text(1).toInt(), list->topLevelItem(i)->text(1).toInt());
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == "44") row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    // Clicking the channel-44 row takes its SSID and switches the channel box to 44.
    emit list->itemClicked(row, 0);
    EXPECT_EQ(Edit("Ed_SSID")->text(), row->text(4));
    EXPECT_EQ(Box("CB_Chanal")->currentText(), "44");

    Edit("Ed_SSID")->setText("mine");
    // On 2.4 GHz the same 5 GHz row is ignored, and the SSID typed before stays.
    Choose("CB_Band", "2.4GHz");
    emit list->itemClicked(row, 0);
    EXPECT_EQ(Edit("Ed_SSID")->text(), "mine") << "a 5 GHz network is no choice on 2.4 GHz";
    // SignalFraction maps -30 to 1 and -100 to 0.
    EXPECT_DOUBLE_EQ(HvSurveyChart::SignalFraction(-30), 1.0);
    EXPECT_DOUBLE_EQ(HvSurveyChart::SignalFraction(-100), 0.0);
}

// The survey chart's count axis ticks at whole numbers only.
TEST(SurveyChart, CountAxisTicksAtWholeRoundNumbers) {
    // Each pair is the largest count and the expected tick step. For example, 24 steps by 5 and 25
    // by 10.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1},  {4, 1},  {5, 2},   {7, 2},
                                         {9, 2}, {10, 5}, {24, 5}, {25, 10}, {99, 20}};
    for (const auto& [most, step] : cases)
        EXPECT_EQ(HvSurveyChart::CountStep(most), step) << most;
}

TEST_F(WirelessTest, MacCloneSourceScanAndChoice) {
    // Client mode with cloning on (6.1.1.1.1 = 1) and the manual source (6.1.1.2.1 = 2).
    Device("1.1.1.28.1", "2|4");
    Device("6.1.1.1.1", "2|1");
    Device("6.1.1.2.1", "2|2");
    OpenPage();
    EXPECT_TRUE(Shown("GB_MacClone"));
    EXPECT_TRUE(Edit("Ed_CloneMac")->text().isEmpty()) << "000000000000 is shown empty";
    EXPECT_TRUE(Edit("Ed_CloneMac")->isEnabled());
    EXPECT_TRUE(C<QPushButton>("Bt_CloneScan")->isEnabled());
    Choose("Cbox_MacSource", "Auto");
    // The Auto source locks the address edit.
    EXPECT_FALSE(Edit("Ed_CloneMac")->isEnabled());
    Choose("Cbox_MacSource", "Manual");

    // A short address is refused before the scan.
    Type("Ed_CloneMac", "0011");
    dialogs.Clear();
    C<QPushButton>("Bt_CloneScan")->click();
    EXPECT_EQ(dialogs.Texts(), QStringList({"The length is 12 in MAC Address."}));
    // An empty address is not refused, and the scan runs.
    Edit("Ed_CloneMac")->clear();
    C<QPushButton>("Bt_CloneScan")->click();
    ASSERT_TRUE(BindingsSettle());
    ASSERT_TRUE(WaitUntil([&] { return !page->Busy(); }));
    EXPECT_EQ(Status(), "Scan Success");
    auto* list = C<QTreeWidget>("LV_MacClone");
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // Clicking the second row copies its MAC into the edit.
    emit list->itemClicked(list->topLevelItem(1), 0);
    EXPECT_EQ(Edit("Ed_CloneMac")->text(), "00265E1A2B11");

    // Makes the device refuse the scan OID with error 5, so the next scan fails.
    ASSERT_EQ(sim.Control("error " + W("6.1.1.4.1") + " 5"), "ok");
    C<QPushButton>("Bt_CloneScan")->click();
    ASSERT_TRUE(BindingsSettle());
    ASSERT_TRUE(WaitUntil([&] { return !page->Busy(); }));
    EXPECT_EQ(Status(), "Scan Fail!");

    // Turning clone status off locks both the source and the scan button.
    Choose("Cbox_Status", "Disable");
    EXPECT_FALSE(Box("Cbox_MacSource")->isEnabled());
    EXPECT_FALSE(C<QPushButton>("Bt_CloneScan")->isEnabled());
}

// A silent device: the reads stop after the first that went unanswered, and the page says
// so. A device that refuses a write: Save stops there and says what the device now holds.
TEST_F(WirelessTest, SilentAndRefusingDevicesAreReported) {
    // The main window's reads settle before the device goes silent, so the dropped requests are
    // the page's.
    Main();
    ASSERT_TRUE(BindingsSettle());
    dialogs.Clear();
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        OpenPage();
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_TRUE(Status().startsWith("Get: (SNMPClass) SNMP request timed out!")) << Status().toStdString();
    EXPECT_TRUE(Status().endsWith("The device does not answer; the other settings were not read."));
    EXPECT_EQ(dialogs.Boxes().size(), 1) << dialogs.Texts().join(u'|').toStdString();
    // Refresh stays enabled after the failed read, and a refresh with answers restores the values.
    EXPECT_TRUE(C<QPushButton>("Bt_Refresh")->isEnabled());
    C<QPushButton>("Bt_Refresh")->click();
    ASSERT_TRUE(BindingsSettle());
    ASSERT_TRUE(WaitUntil([&] { return !page->Busy(); }));
    EXPECT_EQ(Edit("Ed_SSID")->text(), "tarvo");

    // The device refuses the authentication write with error 17.
    ASSERT_EQ(sim.Control("error " + W("2.1.1.1.1") + " 17"), "ok");
    Type("Ed_Passphrase", "another-key-1");
    Type("Ed_ConfirmPass", "another-key-1");
    dialogs.Clear();
    Save();
    EXPECT_EQ(Status(), "Setting error! Not written: authentication. Written before it: radio settings, passphrase.");
    EXPECT_FALSE(Status().contains("another-key-1"));
    EXPECT_EQ(dialogs.Boxes().size(), 1);
    // The 14 lines are 7 for the radio PDU (the header plus 6 values), 5 for the new passphrase
    // PDU (the header plus 4) and 2 for the refused authentication.
    EXPECT_EQ(sim.SetLogLines().size(), 14u) << "radio, passphrase and the refused authentication, nothing after";
    EXPECT_TRUE(C<QPushButton>("Bt_Apply")->isEnabled());
}

// The reads run without holding the window: a slow device leaves it painting and refusing
// Save until they are done.
TEST_F(WirelessTest, ReadsOfASlowDeviceDoNotHoldTheWindow) {
    // Each answer is delayed by 150. The page is built directly so that its constructor can be
    // seen returning while the reads still run.
    ASSERT_EQ(sim.Control("delay 150"), "ok");
    auto* slow = new TFM_Wirless(&Main());
    EXPECT_TRUE(slow->Busy()) << "the constructor returned while the reads go on";
    EXPECT_FALSE(slow->findChild<QPushButton*>("Bt_Apply")->isEnabled());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // The timer ticks only while the event loop runs, so more than 3 ticks show the window kept
    // working during the reads.
    timer.start(10);
    EXPECT_TRUE(WaitUntil([&] { return !slow->Busy(); }, std::chrono::seconds(60)));
    EXPECT_GT(ticks, 3);
    EXPECT_TRUE(slow->findChild<QPushButton*>("Bt_Apply")->isEnabled());
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    // The page is deleted here so it does not outlive the test, and the delay is removed first.
    delete slow;
}

// A masked secret that still holds what was read empties when clicked, for a new one.
TEST_F(WirelessTest, ClickingAMaskedSecretEmptiesIt) {
    OpenPage();
    QLineEdit* phrase = Edit("Ed_Passphrase");
    ASSERT_FALSE(phrase->text().isEmpty());
    // A left-button press at the edit's top-left corner, as a click would send.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(phrase, &press);
    EXPECT_TRUE(phrase->text().isEmpty());
    Type("Ed_Passphrase", "typed-by-me");
    // A second press after typing leaves the typed text alone.
    QApplication::sendEvent(phrase, &press);
    EXPECT_EQ(phrase->text(), "typed-by-me") << "what the user typed stays";
    // The confirm edit keeps its 14 masked characters; only the clicked secret empties.
    EXPECT_EQ(Edit("Ed_ConfirmPass")->text().size(), 14) << "the other secrets keep theirs";
}

}  // namespace
