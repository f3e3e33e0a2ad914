// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The security controls of a page that edits an SSID's security, driven by the lists and
// rules of HvWirelessSecurity: the security and WPA boxes that show the device's one
// authentication value (and map it back), the cipher box, the WEP keys with their sizes and
// typing limits, the passphrase with the periodic re-key schedule, the RADIUS server, the
// sections each choice shows, and the checks Save runs on them.
//
// The page owns the controls (named as its form says) and the bindings; it hands the editor
// pointers to them once. Secret edits are masked; clicking one that still holds what the
// device returned empties it for a new value, and a secret the user did not type is never
// written (Modified() tells the page which items to leave out).
#include "HvWirelessSecurity.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class HvOptionList;
class HvSaveChecks;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

class HvSecurityEditor : public QObject {
    Q_OBJECT
public:
    struct Key {
        QComboBox* type = nullptr;  // entry method: "ASCII", "HEX"
        QComboBox* size = nullptr;  // "64Bits", "128Bits"
        QLineEdit* edit = nullptr;
    };
    // Any control a page does not have stays null.
    struct Controls {
        QComboBox* security = nullptr;
        QComboBox* wpa = nullptr;
        QComboBox* authentication = nullptr;  // hidden, bound to the authentication value
        const HvOptionList* authenticationOptions = nullptr;
        QComboBox* cipher = nullptr;        // the visible entries
        QComboBox* cipherOption = nullptr;  // hidden, bound to the cipher value
        QComboBox* encryption = nullptr;
        QComboBox* defaultKey = nullptr;
        std::vector<Key> keys;
        QLineEdit* confirmKey = nullptr;
        QLineEdit* passphrase = nullptr;
        QLineEdit* confirmPassphrase = nullptr;
        QLineEdit* rekeyPassphrase = nullptr;
        QComboBox* rekeyType = nullptr;
        QComboBox* rekeyWeek = nullptr;
        QComboBox* rekeyHour = nullptr;
        QComboBox* rekeyMinute = nullptr;
        QLineEdit* rekeyStart = nullptr;  // hidden "hh:mm"
        QLineEdit* rekeyInterval = nullptr;
        QLineEdit* groupInterval = nullptr;
        QLineEdit* keyUpdate = nullptr;
        QLineEdit* radiusServer = nullptr;
        QLineEdit* radiusPort = nullptr;
        QLineEdit* radiusSecret = nullptr;
        QComboBox* accessProtection = nullptr;
        QGroupBox* keyGroup = nullptr;
        QGroupBox* settingsGroup = nullptr;  // passphrase or RADIUS settings
        QFormLayout* settingsRows = nullptr;
        QWidget* radiusGroup = nullptr;  // a row of settingsRows
    };
    // The controls that every security form names alike; the page adds those its form names
    // its own way (security and encryption boxes, WEP keys, key update interval).
    template <class Form>
    static Controls SameNamedControls(Form& ui) {
        Controls c;
        c.wpa = ui.CB_WPAMode;
        c.authentication = ui.CB_dot11Authentication;
        c.cipher = ui.CB_CipherType;
        c.cipherOption = ui.CB_Clipher;
        c.defaultKey = ui.CB_DefaultKey;
        c.confirmKey = ui.Ed_ConfirmKey;
        c.passphrase = ui.Ed_Passphrase;
        c.confirmPassphrase = ui.Ed_ConfirmPass;
        c.rekeyPassphrase = ui.Ed_AutoRekeyPassphrase;
        c.rekeyType = ui.CB_AutoRekeyType;
        c.rekeyWeek = ui.CB_TimeWeek;
        c.rekeyHour = ui.CB_TimeHour;
        c.rekeyMinute = ui.CB_TimeSec;
        c.rekeyStart = ui.Ed_TimeStart;
        c.rekeyInterval = ui.Ed_TimeInterval;
        c.groupInterval = ui.Ed_UpdateInterval;
        c.radiusServer = ui.Edt_RadiusServer;
        c.radiusPort = ui.Edt_RadiusPort;
        c.radiusSecret = ui.Edt_RadiusSecret;
        c.keyGroup = ui.GB_Keys;
        c.settingsGroup = ui.GB_Passphrase;
        c.settingsRows = ui.PassphraseRows;
        c.radiusGroup = ui.GB_Radius;
        return c;
    }
    struct Message {
        QString title;
        QString text;
    };
    // The messages of the checks; a page with other wording replaces some.
    struct Texts {
        // "{key}" and "{length}" as in HvWirelessSecurity::KeyLengthText.
        Message keyLengthHex{QStringLiteral("Warning"),
                             QStringLiteral("The Length of the {key} key must be {length}!")};
        Message keyLengthAscii{QStringLiteral("Warning"),
                               QStringLiteral("The Length of the {key} key must be {length}!")};
        QString hexDigits = QStringLiteral("Please input  Hexadecimal digits!");  // plain message
        Message blankEdge{QStringLiteral("Warning"),
                          QStringLiteral("The first character and last character can't be blank.!")};
        Message confirm{QStringLiteral("Warning"), QStringLiteral("Please input the confirm new password correctly!")};
        Message interval{QStringLiteral("Error"), QStringLiteral("Please input a number between 300 and 9999999.")};
        Message passphraseShort{QStringLiteral("Error"), QStringLiteral("The Passphrase length is between 8 and 63.")};
        Message passphraseLong{QStringLiteral("Error"), QStringLiteral("The max length of Passphrase is 63.")};
        Message rekeyInterval{QStringLiteral("Warning"), QStringLiteral("Invalid Time Interval range!")};
        Message radiusServer{QStringLiteral("Error"), QStringLiteral("The Radius server's IP is illegal.")};
        Message radiusPort{QStringLiteral("Error"), QStringLiteral("Please input a number between 1 and 65535.")};
        Message secretEmpty{QStringLiteral("Error"),
                            QStringLiteral("The shared secret of radius server cannot be empty.")};
        Message secretLong{QStringLiteral("Error"), QStringLiteral("The max length of secret of radius server is 64.")};
    };

    HvSecurityEditor(QWidget* page, const Controls& controls);

    // The authentication value the hidden box holds, 0 when none.
    int Authentication() const;
    // Rebuilds the security and WPA boxes for a mode and selects the entries that show the
    // held value. A value the mode cannot show leaves the security box empty, with the
    // value as its placeholder, and is kept by MapBack.
    void ShowLists(const HvWirelessSecurity::Layout& layout);
    QString SecurityText() const;
    // The choice mapped back into the hidden box; false when it is none of the mode's.
    bool MapBack(const HvWirelessSecurity::Layout& layout);

    // Shows the groups and rows of a choice and fills the cipher box.
    void ApplySections(const HvWirelessSecurity::Sections& sections);
    // The hidden cipher box from the visible one ("Auto", "AES", "TKIP"), before a write.
    void CipherToOption();
    // The cipher value the visible box stands for (the held one when it shows none).
    int Cipher() const;

    // After a read: key sizes from the key lengths, confirmations from their fields, the
    // re-key start time into its boxes.
    void AfterRead();
    // The selected key's controls shown, the others hidden, typing limits applied.
    void DefaultKeyChanged();
    // Key type or size changed: limits again.
    void KeyLimitsChanged();
    // Encryption on enables the key controls, off disables them.
    void EncryptionChanged();
    // The periodic re-key shows the device's generated passphrase instead of the fields,
    // and enables its schedule.
    void RekeyTypeChanged();
    bool PeriodicRekey() const;
    // The start time boxes joined into the hidden edit, before a write.
    void JoinStartTime();
    // The key number (1 to 4) the default-key box selects.
    int SelectedKey() const;

    // True when the user typed into the edit since it was last filled.
    static bool Modified(const QLineEdit* edit);

    // The checks of each security case, appended to a page's ordered checks.
    void CheckKey(HvSaveChecks& checks) const;
    void CheckInterval(HvSaveChecks& checks, QLineEdit* edit) const;
    void CheckPassphrase(HvSaveChecks& checks) const;
    void CheckRekeyInterval(HvSaveChecks& checks) const;
    void CheckRadius(HvSaveChecks& checks) const;

    Texts texts;
    // The encryption box's entry that turns WEP on ("Enable", or "Enabled" on pages whose
    // option list says so).
    QString encryptionOn = QStringLiteral("Enable");
    // Called where the channel-width rule must run again (cipher and encryption changes).
    std::function<void()> OnCipherOrEncryption;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchSecret(QLineEdit* edit);
    void ShowRow(QWidget* field, bool shown);
    int KeyLimit(int key) const;

    QWidget* page_;
    Controls c_;
    HvWirelessSecurity::Sections sections_;  // as last applied
};
