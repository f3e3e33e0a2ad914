// SPDX-License-Identifier: GPL-3.0-or-later
// The security lists, mappings, sections and rules of HvWirelessSecurity.
#include "HvWirelessSecurity.h"

#include <gtest/gtest.h>

using namespace HvWirelessSecurity;

namespace {

// The four operating modes every table test runs through.
const int kModes[] = {AccessPoint, WdsWithAp, Wds, WirelessClient};

}  // namespace

// Every value a mode shows maps back to itself, and every combination a mode stores shows
// again as the same choice: the two directions of each table agree.
TEST(WirelessSecurity, BothDirectionsAgreeInEveryModeAndMultiSsidState) {
    // Each pair of mode and Multi-SSID state has its own Layout, so both tables are checked in all
    // eight.
    for (int mode : kModes) {
        for (bool multi : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " multi-SSID " << multi);
            const Layout& l = RadioLayout(mode, multi);
            // For each entry a mode shows, the choice's indices must lie inside the layout's
            // lists, and Store of that choice must give the entry's authentication value.
            for (const Layout::Shown& s : l.shown) {
                EXPECT_LT(s.choice.security, l.security.size());
                EXPECT_LT(s.choice.wpa, l.wpa.size());
                EXPECT_EQ(l.Store(s.choice.security, s.choice.wpa), s.authentication) << s.authentication;
            }
            // For each value a mode stores, Show must choose the same security. The WPA index is
            // compared only when the entry names one (wpa >= 0), because some values do not set
            // the WPA box.
            for (const Layout::Stored& s : l.stored) {
                std::optional<Choice> shown = l.Show(s.authentication);
                ASSERT_TRUE(shown) << s.authentication;
                EXPECT_EQ(shown->security, s.security) << s.authentication;
                if (s.wpa >= 0) {
                    EXPECT_EQ(shown->wpa, s.wpa) << s.authentication;
                }
            }
        }
    }
}

TEST(WirelessSecurity, ReadValuesSelectTheEntriesOfTheMode) {
    // A null security means Show returns nothing for this value in this mode. Some values foreign
    // to a mode still show a security: for example, wpa_eap in WdsWithAp shows "Open System".
    struct Case {
        int mode;
        bool multi;
        int authentication;
        const char* security;  // nullptr: nothing selected
        const char* wpa;       // nullptr: the WPA box is left as it is
    } cases[] = {
        {AccessPoint, false, wpa2_auto_psk, "WPA-Personal", "AUTO(WPA or WPA2)"},
        {AccessPoint, false, sharedkey, "Share Key", "AUTO(WPA or WPA2)"},
        {AccessPoint, false, wpa_eap, "WPA-Enterprise", "WPA Only"},
        {AccessPoint, false, dot1x, "802.1x", nullptr},
        {AccessPoint, true, wpa2_eap, "WPA-Enterprise", "WPA2 Only"},
        {AccessPoint, true, sharedkey, nullptr, nullptr},
        {AccessPoint, true, opensharedkey, nullptr, nullptr},
        {WdsWithAp, true, wpa2_psk, "WPA-Personal", "WPA2 Only"},
        {WdsWithAp, false, wpa2_auto_psk, "WPA-Personal", "AUTO(WPA or WPA2)"},
        {WdsWithAp, false, wpa_eap, "Open System", "AUTO(WPA or WPA2)"},
        {Wds, false, wpa2_psk, "WPA-Personal", "WPA2 Only"},
        {Wds, true, sharedkey, "Share Key", "WPA2 Only"},
        {Wds, false, wpa2_auto_psk, "Open System", "WPA2 Only"},
        {WirelessClient, false, wpa_psk, "WPA-Personal", "WPA Only"},
        {WirelessClient, true, sharedkey, "Open System", "AUTO(WPA or WPA2)"},
        {WirelessClient, false, wpa2_eap, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " multi " << c.multi << " auth " << c.authentication);
        const Layout& l = RadioLayout(c.mode, c.multi);
        std::optional<Choice> choice = l.Show(c.authentication);
        // The choice exists exactly when the case names a security.
        ASSERT_EQ(choice.has_value(), c.security != nullptr);
        if (!choice) continue;
        EXPECT_EQ(l.security.value(choice->security), QString::fromLatin1(c.security));
        // With no WPA index, an empty QString is compared against fromLatin1 of a null pointer,
        // which also gives an empty string, so the two agree.
        EXPECT_EQ(choice->wpa < 0 ? QString() : l.wpa.value(choice->wpa), QString::fromLatin1(c.wpa));
    }
}

TEST(WirelessSecurity, ChoicesMapBackToTheValueTheModeWrites) {
    // authentication 0 stands for "Store returns nothing", because value_or(0) turns an empty
    // result into 0. A WPA index of -1 still maps, as the AccessPoint WPA-Personal case shows.
    struct Case {
        int mode;
        bool multi;
        QString security;
        int wpa;
        int authentication;  // 0: not a combination of the mode (the value is kept)
    } cases[] = {
        {AccessPoint, false, "Share Key", 0, sharedkey},
        {AccessPoint, false, "WPA-Personal", 0, wpa2_auto_psk},
        {AccessPoint, true, "WPA-Enterprise", 2, wpa_eap},
        {AccessPoint, true, "802.1x", 1, dot1x},
        {AccessPoint, false, "WPA-Personal", -1, wpa2_auto_psk},
        {WdsWithAp, true, "WPA-Personal", 1, wpa2_psk},
        {WdsWithAp, false, "Share Key", 0, sharedkey},
        {WdsWithAp, false, "WPA-Personal", 2, 0},
        // WDS always writes WPA2-PSK for WPA-Personal; its "Share Key" stays the shared key
        // when Multi-SSID is still on (it goes off in this mode).
        {Wds, false, "WPA-Personal", 0, wpa2_psk},
        {Wds, true, "WPA-Personal", 0, wpa2_psk},
        {Wds, true, "Share Key", 0, sharedkey},
        {WirelessClient, true, "WPA-Personal", 0, wpa2_auto_psk},
        {WirelessClient, false, "WPA-Personal", 2, wpa_psk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " multi " << c.multi << " "
                                          << c.security.toStdString() << " wpa " << c.wpa);
        const Layout& l = RadioLayout(c.mode, c.multi);
        // The security entry is found by its text, and the assertion stops the case if the mode
        // does not list it.
        const int s = int(l.security.indexOf(c.security));
        ASSERT_GE(s, 0);
        EXPECT_EQ(l.Store(s, c.wpa).value_or(0), c.authentication);
    }
    // Store with no security chosen (-1) returns an empty optional, so the page keeps the device's
    // value.
    EXPECT_FALSE(RadioLayout(AccessPoint, true).Store(-1, 0)) << "no security chosen keeps the value";
}

namespace {

// The sections in a short form: K keys (E encryption forced), then the settings group title
// and its rows R F T W C G U N (lower case when locked), then the ciphers.
std::string Describe(const Sections& s) {
    // For example, WDS with WPA-Personal gives "Passphrase Settings: F w c G [AES]": the WPA and
    // cipher rows are shown but locked.
    std::string out;
    // The keys group comes first; "E" is added only when encryption is forced on.
    if (s.keys) out += s.forceEncryption ? "K E" : "K";
    if (s.settings) {
        out += s.settingsTitle.toStdString() + ":";
        auto row = [&](bool shown, bool locked, char c) {
            // A shown row adds its letter, in lower case when locked. Rows that take false as the
            // lock flag are printed in upper case.
            if (shown) out += std::string(" ") + char(locked ? std::tolower(c) : c);
        };
        row(s.radius, false, 'R');
        row(s.passphrase, false, 'F');
        row(s.rekey, false, 'T');
        row(s.wpaRow, s.wpaLocked, 'W');
        row(s.cipherRow, s.cipherLocked, 'C');
        row(s.groupInterval, s.groupIntervalLocked, 'G');
        row(s.keyUpdate, false, 'U');
        row(s.accessProtection, false, 'N');
        // The cipher entries follow in brackets, separated by spaces, only when there are any.
        if (!s.ciphers.isEmpty()) out += " [" + s.ciphers.join(u' ').toStdString() + "]";
    }
    return out;
}

}  // namespace

TEST(WirelessSecurity, EachModeAndSecurityShowItsSections) {
    // The two group titles as Describe prints them, with the colon it adds.
    const std::string personal = "Passphrase Settings:", radius = "RADIUS Server Settings:";
    struct Case {
        int mode;
        const char* security;
        std::string shown;
    } cases[] = {
        {AccessPoint, "Open System", "K"},
        {AccessPoint, "Share Key", "K E"},
        {AccessPoint, "WPA-Personal", personal + " F T W C G [Auto AES TKIP]"},
        {AccessPoint, "WPA-Enterprise", radius + " R W C G N [Auto AES TKIP]"},
        {AccessPoint, "802.1x", radius + " R U"},
        {WdsWithAp, "Share Key", "K E"},
        {WdsWithAp, "WPA-Personal", personal + " F W C G [Auto AES]"},
        {Wds, "WPA-Personal", personal + " F w c G [AES]"},
        {WirelessClient, "Open System", "K"},
        {WirelessClient, "WPA-Personal", personal + " F W C g [Auto AES TKIP]"},
        {WirelessClient, "WPA-Enterprise", ""},
        {AccessPoint, "", ""},
    };
    // An empty security, and WPA-Enterprise in client mode, both give an empty description: no
    // keys group and no settings group.
    for (const Case& c : cases)
        EXPECT_EQ(Describe(RadioSections(c.mode, QString::fromLatin1(c.security))), c.shown)
            << c.mode << " " << c.security;
}

TEST(WirelessSecurity, CiphersKeysNumbersAndTimes) {
    const QStringList all{"Auto", "AES", "TKIP"};
    // CipherEntry finds the entry regardless of case ("auto" gives 0, "tkip" gives 2) and returns
    // -1 when the list lacks it. CipherValue gives 0 for an unknown name.
    EXPECT_EQ(CipherEntry(all, "auto"), 0);
    EXPECT_EQ(CipherEntry(all, "tkip"), 2);
    EXPECT_EQ(CipherEntry({"AES"}, "tkip"), -1);
    EXPECT_EQ(CipherValue("TKIP"), CipherTkip);
    EXPECT_EQ(CipherValue("none"), 0);

    // A length that matches the 128-bit length for its method gives Bits128, and any other length
    // gives Bits64. For example, ASCII 26 or HEX 25 is reported as Bits64.
    struct Key {
        int method;
        int length;
        KeySize size;
    } keys[] = {{Ascii, 5, Bits64}, {Ascii, 13, Bits128}, {Ascii, 26, Bits64}, {Hex, 10, Bits64},
                {Hex, 26, Bits128}, {Hex, 25, Bits64},    {Hex, 0, Bits64}};
    for (const Key& k : keys)
        EXPECT_EQ(KeySizeOf(k.method, k.length), k.size) << k.method << " " << k.length;
    EXPECT_EQ(KeyLength(Ascii, Bits64), 5);
    EXPECT_EQ(KeyLength(Ascii, Bits128), 13);
    EXPECT_EQ(KeyLength(Hex, Bits64), 10);
    EXPECT_EQ(KeyLength(Hex, Bits128), 26);
    EXPECT_EQ(Ordinal(3), "3rd");
    // {key} is replaced by the ordinal and {length} by the length. A message without {key} still
    // gets its length.
    EXPECT_EQ(KeyLengthText("The Length of the {key} key must be {length}!", 4, 26),
              "The Length of the 4th key must be 26!");
    EXPECT_EQ(KeyLengthText("The Length of the key in IEEE802.11g must be {length}!", 1, 13),
              "The Length of the key in IEEE802.11g must be 13!")
        << "a message without the key's ordinal keeps the length in its place";
    // IsMasked is true for a non-empty text of asterisks only; an empty text and a text with any
    // other character are false.
    EXPECT_TRUE(IsMasked("**********"));
    EXPECT_FALSE(IsMasked(""));
    EXPECT_FALSE(IsMasked("****a"));
    EXPECT_TRUE(IsHexDigits("00aaBBff99"));
    EXPECT_FALSE(IsHexDigits("00112233GG"));

    // Both bounds are inclusive (300 and 9999999 pass, 299 and 10000000 fail); an empty or
    // non-numeric text is out of range.
    struct Range {
        const char* text;
        qlonglong low, high;
        bool in;
    } ranges[] = {{"299", 300, 9999999, false},
                  {"300", 300, 9999999, true},
                  {"9999999", 300, 9999999, true},
                  {"10000000", 300, 9999999, false},
                  {"", 300, 9999999, false},
                  {"abc", 1, 10, false},
                  {"0", 1, 168, false},
                  {"169", 1, 168, false},
                  {"168", 1, 168, true},
                  {"65536", 1, 65535, false},
                  {"65535", 1, 65535, true}};
    for (const Range& r : ranges)
        EXPECT_EQ(InRange(QString::fromLatin1(r.text), r.low, r.high), r.in) << r.text;
    // A number followed by other characters counts as 0.
    EXPECT_EQ(NumberOf("12x"), 0);

    // StartHour and StartMinute split an "HH:MM" text, and an empty text gives an empty hour.
    // StartTime joins the two parts back with a colon.
    EXPECT_EQ(StartHour("07:45"), "07");
    EXPECT_EQ(StartMinute("07:45"), "45");
    EXPECT_EQ(StartHour(""), "");
    EXPECT_EQ(StartTime("23", "05"), "23:05");
}

TEST(WirelessSecurity, CaptionsSayWhatAModeChangeWrites) {
    // Caption adds the cipher after "/" for a WPA value, "/WEP" for Open System with WEP on, and
    // nothing for 802.1x. ModeChangeLine wraps it in the mode-change sentence.
    EXPECT_EQ(ModeChangeLine("WDS", Caption(wpa2_psk, false, CipherAes)),
              "Mode changes to WDS: the security will be WPA2-PSK/AES");
    EXPECT_EQ(Caption(opensystem, true, CipherAuto), "Open System/WEP");
    EXPECT_EQ(Caption(opensystem, false, CipherAuto), "Open System");
    EXPECT_EQ(Caption(wpa2_auto_psk, false, CipherTkip), "WPA or WPA2-PSK/TKIP");
    EXPECT_EQ(Caption(dot1x, false, CipherAes), "802.1x");
}
