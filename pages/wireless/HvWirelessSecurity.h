// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An SSID's security as the pages present it. The device keeps one authentication value;
// a page shows it as a security mode and a WPA mode whose lists depend on the operating
// mode, and maps the two choices back before it writes. This file holds those lists and
// mappings, the sections and ciphers each choice offers, and the rules for WEP keys,
// passphrases, intervals and RADIUS settings. No widgets: HvSecurityEditor applies them.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace HvWirelessSecurity {

// dot11Authentication values.
enum Authentication {
    opensystem = 1,
    sharedkey = 2,
    opensharedkey = 3,
    wpa_psk = 4,
    wpa_eap = 5,
    wpa2_psk = 6,
    wpa2_eap = 7,
    wpa2_auto_psk = 8,
    wpa2_auto_eap = 9,
    dot1x = 10
};
// dot11ApMode values.
enum Mode { AccessPoint = 1, WdsWithAp = 2, Wds = 3, WirelessClient = 4 };
// dot11CipherType values.
enum Cipher { CipherAuto = 1, CipherAes = 2, CipherTkip = 3, CipherWep = 4 };
// WEP key entry method values and key size entries.
enum KeyMethod { Ascii = 1, Hex = 2 };
enum KeySize { Bits64 = 0, Bits128 = 1 };

// Indexes into the security and WPA lists; wpa -1 leaves the WPA box as it is.
struct Choice {
    int security = 0;
    int wpa = 0;
    bool operator==(const Choice&) const = default;
};

// The lists one operating mode offers and the mapping in both directions.
struct Layout {
    struct Shown {
        int authentication;
        Choice choice;
    };
    struct Stored {
        int security;
        int wpa;  // -1: any WPA entry
        int authentication;
    };

    QStringList security;
    QStringList wpa;
    bool wpaEnabled = true;
    std::vector<Shown> shown;
    // Values shown with nothing selected (Save then keeps them unless the user chooses).
    std::vector<int> kept;
    // Every other value; none: nothing is selected either.
    std::optional<Choice> otherwise;
    std::vector<Stored> stored;

    // The boxes that show an authentication value; none when this mode cannot show it.
    std::optional<Choice> Show(int authentication) const;
    // The authentication value of a choice (wpa < 0: none selected, counts as the first);
    // none when the combination is not one of this mode's.
    std::optional<int> Store(int security, int wpa) const;
};

// The radio page's lists by operating mode and Multi-SSID state.
const Layout& RadioLayout(int mode, bool multiSsid);

// The security groups shown for one security entry, and what is fixed in them.
struct Sections {
    bool keys = false;             // WEP key settings
    bool forceEncryption = false;  // shared key: encryption on and locked
    bool settings = false;         // the passphrase or RADIUS group
    QString settingsTitle;         // "Passphrase Settings" or "RADIUS Server Settings"
    bool radius = false;
    bool passphrase = false;
    bool rekey = false;
    bool wpaRow = false;
    bool wpaLocked = false;
    bool cipherRow = false;
    bool cipherLocked = false;
    bool groupInterval = false;
    bool groupIntervalLocked = false;
    bool keyUpdate = false;
    bool accessProtection = false;
    QStringList ciphers;
};

// The radio page's sections by operating mode and security text.
Sections RadioSections(int mode, const QString& security);

// The entry of a cipher list that shows a cipher option text ("auto" shows "Auto"), or -1.
int CipherEntry(const QStringList& ciphers, const QString& optionText);
// The cipher value of an entry text ("Auto", "AES", "TKIP", "WEP"), or 0.
int CipherValue(const QString& entry);

// WEP keys. Key numbers are 1 to 4.
QString Ordinal(int key);
// A key-length message: "{key}" becomes the key's ordinal, "{length}" the length it must have.
// A page whose message names no key leaves "{key}" out.
QString KeyLengthText(const QString& text, int key, int length);
// The size a key read from the device has, by its length.
KeySize KeySizeOf(int method, qsizetype length);
// The length a key of that method and size must have.
int KeyLength(int method, KeySize size);
// Every character is "*": the masked value the device returns.
bool IsMasked(const QString& text);
bool IsHexDigits(const QString& text);

// The number in an edit; 0 when the text is not a number.
qlonglong NumberOf(const QString& text);
// Not empty and a number from low to high.
bool InRange(const QString& text, qlonglong low, qlonglong high);

// Re-key start time "hh:mm" split into its two boxes and joined again.
QString StartHour(const QString& time);
QString StartMinute(const QString& time);
QString StartTime(const QString& hour, const QString& minute);

// "WPA2-PSK/AES", "Open System/WEP", "802.1x": what an authentication, encryption and
// cipher value amount to, in one short caption.
QString Caption(int authentication, bool encryption, int cipher);
// "Mode changes to WDS: the security will be WPA2-PSK/AES".
QString ModeChangeLine(const QString& mode, const QString& caption);

}  // namespace HvWirelessSecurity
