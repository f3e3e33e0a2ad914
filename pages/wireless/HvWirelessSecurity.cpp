// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvWirelessSecurity.h"

#include <QRegularExpression>

#include <algorithm>

namespace HvWirelessSecurity {

namespace {

// These are the texts the security and WPA boxes show. RadioSections compares a security text
// against the same constants, so renaming an entry here changes both the lists and the choice of
// sections.
const QString kOpen = QStringLiteral("Open System");
const QString kShare = QStringLiteral("Share Key");
const QString kPersonal = QStringLiteral("WPA-Personal");
const QString kEnterprise = QStringLiteral("WPA-Enterprise");
const QString kDot1x = QStringLiteral("802.1x");
const QString kAutoWpa = QStringLiteral("AUTO(WPA or WPA2)");
const QString kWpa2Only = QStringLiteral("WPA2 Only");
const QString kWpaOnly = QStringLiteral("WPA Only");

// Access Point: the personal and enterprise entries with the three WPA modes, from the
// index of "WPA-Personal" on.
Layout AccessPointLayout(bool shareKey) {
    // p, e and x are the indexes of "WPA-Personal", "WPA-Enterprise" and "802.1x". With "Share
    // Key" listed each moves up by one: shareKey true gives 2, 3 and 4; false gives 1, 2 and 3.
    const int p = shareKey ? 2 : 1, e = p + 1, x = p + 2;
    Layout l;
    l.security = shareKey ? QStringList{kOpen, kShare, kPersonal, kEnterprise, kDot1x}
                          : QStringList{kOpen, kPersonal, kEnterprise, kDot1x};
    l.wpa = {kAutoWpa, kWpa2Only, kWpaOnly};
    // In each Choice the wpa index is a position in l.wpa: 0 is auto, 1 is WPA2 only, 2 is WPA
    // only. dot1x carries -1, which leaves the WPA box as it is.
    l.shown = {{opensystem, {0, 0}}, {wpa_psk, {p, 2}},       {wpa_eap, {e, 2}},       {wpa2_psk, {p, 1}},
               {wpa2_eap, {e, 1}},   {wpa2_auto_psk, {p, 0}}, {wpa2_auto_eap, {e, 0}}, {dot1x, {x, -1}}};
    // Store takes the first matching row, and the wpa -1 rows accept any WPA index. No otherwise
    // is set, so Show returns none for a value missing from shown, such as opensharedkey (3).
    l.stored = {{0, -1, opensystem}, {p, 2, wpa_psk},  {p, 1, wpa2_psk},      {p, 0, wpa2_auto_psk},
                {e, 2, wpa_eap},     {e, 1, wpa2_eap}, {e, 0, wpa2_auto_eap}, {x, -1, dot1x}};
    if (shareKey) {
        // Security index 1 appears in no other row, so appending sharedkey last cannot change
        // which row Store matches first.
        l.shown.push_back({sharedkey, {1, 0}});
        l.stored.push_back({1, -1, sharedkey});
    }
    return l;
}

// WDS with AP offers only Open System and WPA-Personal, with auto or WPA2 only. p follows the same
// Share Key shift as in AccessPointLayout.
Layout WdsWithApLayout(bool shareKey) {
    const int p = shareKey ? 2 : 1;
    Layout l;
    l.security = shareKey ? QStringList{kOpen, kShare, kPersonal} : QStringList{kOpen, kPersonal};
    l.wpa = {kAutoWpa, kWpa2Only};
    l.shown = {{opensystem, {0, 0}}, {wpa2_psk, {p, 1}}, {wpa2_auto_psk, {p, 0}}};
    // A value this mode cannot show, such as wpa2_eap, is shown as Open System with the first WPA
    // entry. Store(0, 0) of that choice then gives opensystem.
    l.otherwise = Choice{0, 0};
    l.stored = {{0, -1, opensystem}, {p, 1, wpa2_psk}, {p, 0, wpa2_auto_psk}};
    if (shareKey) {
        l.shown.push_back({sharedkey, {1, 0}});
        l.stored.push_back({1, -1, sharedkey});
    }
    return l;
}

// WDS lists "Share Key" whatever the Multi-SSID state (Multi-SSID goes off in this mode),
// so its second entry always means the shared key.
Layout WdsLayout() {
    Layout l;
    l.security = {kOpen, kShare, kPersonal};
    l.wpa = {kWpa2Only};
    // The WPA box holds only "WPA2 Only" and is disabled, so WPA-Personal always stores wpa2_psk
    // through WPA index 0.
    l.wpaEnabled = false;
    l.shown = {{opensystem, {0, 0}}, {sharedkey, {1, 0}}, {wpa2_psk, {2, 0}}};
    l.otherwise = Choice{0, 0};
    l.stored = {{0, -1, opensystem}, {1, -1, sharedkey}, {2, 0, wpa2_psk}};
    return l;
}

// A client cannot show an enterprise value: nothing is selected for wpa2-eap, so Save
// keeps it unless the user chooses.
Layout ClientLayout() {
    Layout l;
    l.security = {kOpen, kPersonal};
    l.wpa = {kAutoWpa, kWpa2Only, kWpaOnly};
    l.shown = {{opensystem, {0, 0}}, {wpa_psk, {1, 2}}, {wpa2_psk, {1, 1}}, {wpa2_auto_psk, {1, 0}}};
    l.otherwise = Choice{0, 0};
    // Listing wpa2_eap in kept makes Show return none for it instead of the Open System fallback.
    // Other unshown values, such as wpa_eap, still fall to otherwise {0, 0}.
    l.kept = {wpa2_eap};
    // With nothing selected in the WPA box, Store(1, -1) counts the WPA index as 0 and gives
    // wpa2_auto_psk.
    l.stored = {{0, -1, opensystem}, {1, 0, wpa2_auto_psk}, {1, 1, wpa2_psk}, {1, 2, wpa_psk}};
    return l;
}

}  // namespace

// Lookup order is shown, then kept, then otherwise. For the client layout, wpa2_eap gives none and
// wpa_eap gives {0, 0}.
std::optional<Choice> Layout::Show(int authentication) const {
    for (const Shown& s : shown)
        if (s.authentication == authentication) return s.choice;
    if (std::find(kept.begin(), kept.end(), authentication) != kept.end()) return std::nullopt;
    return otherwise;
}

std::optional<int> Layout::Store(int security, int wpa) const {
    // For Access Point without Share Key, Store(1, -1) uses w = 0, matches {p, 0} and returns
    // wpa2_auto_psk.
    const int w = wpa < 0 ? 0 : wpa;
    for (const Stored& s : stored)
        if (s.security == security && (s.wpa < 0 || s.wpa == w)) return s.authentication;
    return std::nullopt;
}

const Layout& RadioLayout(int mode, bool multiSsid) {
    // The function-local statics are built once, on the first call, so the returned references
    // stay valid for the rest of the program.
    static const Layout apShared = AccessPointLayout(true), apMulti = AccessPointLayout(false),
                        wdsApShared = WdsWithApLayout(true), wdsApMulti = WdsWithApLayout(false), wds = WdsLayout(),
                        client = ClientLayout();
    // Any mode value other than 2, 3 or 4, including AccessPoint (1), gets an Access Point layout.
    // In both WDS with AP and Access Point, multiSsid true selects the list without "Share Key".
    switch (mode) {
    case WdsWithAp:
        return multiSsid ? wdsApMulti : wdsApShared;
    case Wds:
        return wds;
    case WirelessClient:
        return client;
    default:
        return multiSsid ? apMulti : apShared;
    }
}

// The security text is compared with the exact entry texts. A text matching none of them, such as
// an empty one, returns Sections with every flag false.
Sections RadioSections(int mode, const QString& security) {
    Sections s;
    if (security == kOpen || security == kShare) {
        s.keys = true;
        // Of the two texts reaching this line only kShare contains "Share", so forceEncryption is
        // set only for "Share Key".
        s.forceEncryption = security.contains(QLatin1String("Share"));
        return s;
    }
    const QStringList all{QStringLiteral("Auto"), QStringLiteral("AES"), QStringLiteral("TKIP")};
    if (security == kPersonal) {
        s.settings = s.passphrase = s.wpaRow = s.cipherRow = s.groupInterval = true;
        s.settingsTitle = QStringLiteral("Passphrase Settings");
        // The re-key row appears only in Access Point mode; the cipher list is then narrowed per
        // mode below.
        s.rekey = mode == AccessPoint;
        s.ciphers = all;
        if (mode == WdsWithAp) s.ciphers = {QStringLiteral("Auto"), QStringLiteral("AES")};
        // WDS offers AES alone, and both the WPA and cipher boxes are locked.
        if (mode == Wds) {
            s.ciphers = {QStringLiteral("AES")};
            s.wpaLocked = s.cipherLocked = true;
        }
        s.groupIntervalLocked = mode == WirelessClient;
        return s;
    }
    // Enterprise and 802.1x sections exist only in Access Point mode; any other mode gets every
    // flag false for them.
    if (mode != AccessPoint) return s;
    if (security == kEnterprise) {
        s.settings = s.radius = s.wpaRow = s.cipherRow = s.groupInterval = s.accessProtection = true;
        s.settingsTitle = QStringLiteral("RADIUS Server Settings");
        s.ciphers = all;
    } else if (security == kDot1x) {
        // 802.1x shows no WPA or cipher row, so ciphers stays empty.
        s.settings = s.radius = s.keyUpdate = true;
        s.settingsTitle = QStringLiteral("RADIUS Server Settings");
    }
    return s;
}

int CipherEntry(const QStringList& ciphers, const QString& optionText) {
    for (int i = 0; i < ciphers.size(); ++i)
        if (ciphers[i].compare(optionText, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int CipherValue(const QString& entry) {
    static const QStringList names{QStringLiteral("Auto"), QStringLiteral("AES"), QStringLiteral("TKIP"),
                                   QStringLiteral("WEP")};
    // indexOf is case-sensitive and returns -1 for an unknown text, which becomes 0. "AES" gives 1
    // + 1 = 2, the value of CipherAes.
    return int(names.indexOf(entry)) + 1;
}

QString Ordinal(int key) {
    static const char* const names[] = {"1st", "2nd", "3rd", "4th"};
    // A number outside 1 to 4 is shown as digits: 5 gives "5" and 0 gives "0".
    return key >= 1 && key <= 4 ? QString::fromLatin1(names[key - 1]) : QString::number(key);
}

QString KeyLengthText(const QString& text, int key, int length) {
    // The copy keeps the caller's text unchanged, because replace works in place. A text without
    // placeholders comes back as it was.
    return QString(text)
        .replace(QLatin1String("{key}"), Ordinal(key))
        .replace(QLatin1String("{length}"), QString::number(length));
}

// Only the exact 128-bit length counts. Hex 26 or ASCII 13 gives Bits128; any other length,
// including 0, gives Bits64.
KeySize KeySizeOf(int method, qsizetype length) { return length == (method == Hex ? 26 : 13) ? Bits128 : Bits64; }

int KeyLength(int method, KeySize size) {
    // Any method other than Hex takes the ASCII lengths, 13 or 5.
    if (method == Hex) return size == Bits128 ? 26 : 10;
    return size == Bits128 ? 13 : 5;
}

bool IsMasked(const QString& text) {
    // The empty check matters because all_of is true on an empty range: "" is not masked, while
    // "*****" is.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'*'; });
}

bool IsHexDigits(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    // The pattern allows zero digits, so empty text also counts as hex.
    return hex.match(text).hasMatch();
}

qlonglong NumberOf(const QString& text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    // Text that does not convert counts as 0. For example, InRange("x", 0, 10) is true.
    return ok ? n : 0;
}

bool InRange(const QString& text, qlonglong low, qlonglong high) {
    // Blank or whitespace-only text fails before any number is read.
    if (text.trimmed().isEmpty()) return false;
    const qlonglong n = NumberOf(text);
    return n >= low && n <= high;
}

// "08:30" gives "08" and "30". Text without a colon gives an empty minute, and each part is cut to
// two characters.
QString StartHour(const QString& time) { return time.section(u':', 0, 0).left(2); }

QString StartMinute(const QString& time) { return time.section(u':', 1, 1).left(2); }

// No padding is added: hour "8" and minute "5" give "8:5".
QString StartTime(const QString& hour, const QString& minute) { return hour + u':' + minute; }

QString Caption(int authentication, bool encryption, int cipher) {
    static const QStringList ciphers{QStringLiteral("Auto"), QStringLiteral("AES"), QStringLiteral("TKIP"),
                                     QStringLiteral("WEP")};
    // A cipher value outside 1 to 4 is captioned "Auto"; 2 gives "AES".
    const QString c = cipher >= 1 && cipher <= 4 ? ciphers[cipher - 1] : QStringLiteral("Auto");
    switch (authentication) {
    case opensystem:
        // The encryption flag only affects opensystem; sharedkey and opensharedkey always read as
        // WEP.
        return encryption ? QStringLiteral("Open System/WEP") : QStringLiteral("Open System");
    case sharedkey:
        return QStringLiteral("Shared Key/WEP");
    case opensharedkey:
        return QStringLiteral("Open System or Shared Key/WEP");
    case wpa_psk:
        return QStringLiteral("WPA-PSK/") + c;
    case wpa_eap:
        return QStringLiteral("WPA-EAP/") + c;
    case wpa2_psk:
        return QStringLiteral("WPA2-PSK/") + c;
    case wpa2_eap:
        return QStringLiteral("WPA2-EAP/") + c;
    case wpa2_auto_psk:
        return QStringLiteral("WPA or WPA2-PSK/") + c;
    case wpa2_auto_eap:
        return QStringLiteral("WPA or WPA2-EAP/") + c;
    case dot1x:
        return QStringLiteral("802.1x");
    default:
        // Any other value, such as 0, gets "unchanged".
        return QStringLiteral("unchanged");
    }
}

QString ModeChangeLine(const QString& mode, const QString& caption) {
    return QStringLiteral("Mode changes to %1: the security will be %2").arg(mode, caption);
}

}  // namespace HvWirelessSecurity
