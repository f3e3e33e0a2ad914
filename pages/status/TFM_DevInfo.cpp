// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_DevInfo.h"

#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "ui_TFM_DevInfo.h"

#include <QLabel>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// clang-format off
// A. Addresses.
const HvSNMPVarDef kAddressVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.2.1", "ifIpAddress", ipaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.3.1", "ifSubnetMask", ipaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.4.1", "ifDefaultGateway", ipaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.5.1", "ifMacAddress", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.5.1", "ifPriMacAddress", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.11.1", "ifMacAddress", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.12.1", "ifMacAddress", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.13.1", "ifMacAddress", macaddress, readonly},
    {},
};
// Indices into kAddressVars, row for row. The last three table rows all carry the name
// ifMacAddress; here they are ifMacAddress1 to 3, so the enumerator, not the name, tells them
// apart.
enum AddressItem { ifIpAddress, ifSubnetMask, ifDefaultGateway, ifMacAddress, ifPriMacAddress, ifMacAddress1,
                   ifMacAddress2, ifMacAddress3 };
// B. Firmware.
const HvSNMPVarDef kFirmwareVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.1.1", "deviceInformationFirmwareVersion", displaystr, readonly},
    {},
};
enum FirmwareItem { deviceInformationFirmwareVersion };
// C. First wireless network: one walk step from the start of the table.
const HvSNMPVarDef kWirelessVars[] = {
    {"", "ifIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.1", "dot11Ssid", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.3", "dot11Channel", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.11", "dot11DataRate", displaystr, readwrite},
    {},
};
// Indices into kWirelessVars; ifIndex is the table's first row, with no OID and no access.
enum WirelessItem { ifIndex, dot11Ssid, dot11Channel, dot11DataRate };
// Value and shown name of each authentication mode. SecurityDescription matches the shown names,
// so renaming one here, such as dot1x or opensystem, changes the security text.
const HvOptionPair kAuthenticationPairs[] = {
    {1, "opensystem"}, {2, "sharedkey"}, {3, "opensystem-sharedkey"}, {4, "wpa-psk"}, {5, "wpa-eap"},
    {6, "wpa2-psk"}, {7, "wpa2-eap"}, {8, "wpa2-auto-psk"}, {9, "wpa2-auto-eap"}, {10, "dot1x"}, {0, nullptr},
};
const HvOptionList kAuthentication(kAuthenticationPairs);
// SecurityDescription treats any current index other than 0 as encrypted.
const HvOptionPair kEncryptionPairs[] = {{0, "disabled"}, {1, "enabled"}, {0, nullptr}};
const HvOptionList kEncryption(kEncryptionPairs);
// The cipher's name, upper-cased, ends the WPA text, so aes gives AES.
const HvOptionPair kCipherPairs[] = {{1, "auto"}, {2, "aes"}, {3, "tkip"}, {4, "wep"}, {0, nullptr}};
const HvOptionList kCipher(kCipherPairs);
// D. Security settings.
const HvSNMPVarDef kSecurityVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.1.1.1.1", "dot11Authentication", integer, readwrite, &kAuthentication},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.1.1.2.1", "dot11Encryption", integer, readwrite, &kEncryption},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.1.1.5.1", "dot11CipherType", integer, readwrite, &kCipher},
    {},
};
enum SecurityItem { dot11Authentication, dot11Encryption, dot11CipherType };
// SecurityDescription reads key entry index 0 with lengths 5 and 13, and index 1 with lengths 10
// and 26.
const HvOptionPair kKeyTypePairs[] = {{1, "ascii"}, {2, "hex"}, {0, nullptr}};
const HvOptionList kKeyType(kKeyTypePairs);
// E. WEP key of the first network.
const HvSNMPVarDef kWepKeyVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.3.3.1.12.1.1", "dot11MssidKeyType", integer, readwrite, &kKeyType},
    {"1.3.6.1.4.1.171.10.37.35.3.3.3.1.8.1.1", "dot11WepKey", displaystr, readwrite},
    {},
};
enum WepKeyItem { dot11MssidKeyType, dot11WepKey };
const HvOptionPair kBandPairs[] = {{0, "2.4GHz"}, {1, "5GHz"}, {0, nullptr}};
const HvOptionList kBand(kBandPairs);
// F. Band.
const HvSNMPVarDef kBandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.34.1", "dot11Band", integer, readwrite, &kBand},
    {},
};
enum BandItem { dot11Band };
// The role's shown name is copied into Ed_Role after the read.
const HvOptionPair kRolePairs[] = {{1, "Master"}, {2, "Masterbackup"}, {3, "Slave"}, {0, nullptr}};
const HvOptionList kRole(kRolePairs);
// G. AP array.
const HvSNMPVarDef kArrayVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.3", "dot11ApArrayName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.2", "dot11APArrayModeSelect", integer, readwrite, &kRole},
    {"1.3.6.1.2.1.1.6", "sysLocation", displaystr, readwrite},
    {},
};
enum ArrayItem { dot11ApArrayName, dot11APArrayModeSelect, sysLocation };
// clang-format on

const QString kNotAvailable = QStringLiteral("N/A");
// The same format is used by every BindFormat call on this page.
const QString kFormat = QStringLiteral("%s");
}  // namespace

TFM_DevInfo::TFM_DevInfo(QWidget* parent)
    : HvPage(parent, "FM_DevInfo", QStringLiteral("Status \\ Device Information")),
      ui_(std::make_unique<Ui::FM_DevInfo>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    // An error stops the sequence; what was read so far stays.
    Guard([this] { FormCreate(); });
}

TFM_DevInfo::~TFM_DevInfo() = default;

// All seven tables, in the order FormCreate reads them.
std::vector<const HvSNMPVarDef*> TFM_DevInfo::VarTables() {
    return {kAddressVars, kFirmwareVars, kWirelessVars, kSecurityVars, kWepKeyVars, kBandVars, kArrayVars};
}

// Each request is kept in requests_ for the page's life, reports to the page's status bar, and is
// returned for binding.
HvSNMPRequest2Edits& TFM_DevInfo::AddRequest(const HvSNMPVarDef* defs, std::uint8_t itemType, bool synchronous) {
    requests_.push_back(NewRequest(defs, itemType, synchronous));
    requests_.back()->SetStatusControl(StatusBar);
    return *requests_.back();
}

// Reads sections A to G one after another. Each step binds its controls and reads before the next
// step, so later code can take values from the controls: the security text from D and E, the group
// title from F and the role from G.
void TFM_DevInfo::FormCreate() {
    Ui::FM_DevInfo& ui = *ui_;
    HvSNMPRequest2Edits& a = AddRequest(kAddressVars, MVT_SV, true);
    a.BindFormat(ifIpAddress, kFormat, ui.Ed_IPaddr);
    a.BindFormat(ifSubnetMask, kFormat, ui.Ed_SubMask);
    a.BindFormat(ifDefaultGateway, kFormat, ui.Ed_Gate);
    a.BindFormat(ifMacAddress, kFormat, ui.Ed_Mac);
    a.BindControl(ifPriMacAddress, ui.LAB_Primary);
    a.BindControl(ifMacAddress1, ui.Lab_Seccondary1);
    a.BindControl(ifMacAddress2, ui.Lab_Seccondary2);
    a.BindControl(ifMacAddress3, ui.Lab_Seccondary7);
    a.Get();
    if (ui.Ed_Gate->text() == u"0.0.0.0") ui.Ed_Gate->setText(kNotAvailable);
    for (QLabel* mac : {ui.Lab_Seccondary1, ui.Lab_Seccondary2, ui.Lab_Seccondary7})
        if (mac->text() == u"000000000000") mac->setText(kNotAvailable);

    HvSNMPRequest2Edits& b = AddRequest(kFirmwareVars, SVT_SV, false);
    b.BindFormat(deviceInformationFirmwareVersion, kFormat, ui.Ed_Firmware);
    b.Get();

    // The first row only: one walk step, shown as a get shows a scalar row.
    HvSNMPRequest2Edits& c = AddRequest(kWirelessVars, MVT_UMV, true);
    c.BindFormat(dot11Ssid, kFormat, ui.Ed_SSID);
    c.BindFormat(dot11Channel, kFormat, ui.Ed_Channel);
    c.BindFormat(dot11DataRate, kFormat, ui.Ed_DRate);
    std::uint8_t ok = 1;
    c.Request.GetRow(ok, true);
    c.ValuesToControls(-1);

    HvSNMPRequest2Edits& d = AddRequest(kSecurityVars, MVT_SV, true);
    d.BindComboBox(dot11Authentication, ui.CB_Authentication);
    d.BindComboBox(dot11Encryption, ui.CB_Encryption);
    d.BindComboBox(dot11CipherType, ui.CB_CipherType);
    d.Get();

    HvSNMPRequest2Edits& e = AddRequest(kWepKeyVars, MVT_SV, true);
    e.BindComboBox(dot11MssidKeyType, ui.CB_WepKeyEntryMethod);
    e.BindFormat(dot11WepKey, kFormat, ui.ED_Key);
    e.Get();
    // Built from the controls filled by D and E: authentication and cipher as shown, encryption
    // and key type as indices, and the key's length.
    ui.Ed_Sec->setText(SecurityDescription(ui.CB_Authentication->currentText(), ui.CB_Encryption->currentIndex(),
                                           ui.CB_CipherType->currentText(), ui.CB_WepKeyEntryMethod->currentIndex(),
                                           ui.ED_Key->text().size()));
    ui.ED_Key->clear();  // only its length was needed

    HvSNMPRequest2Edits& f = AddRequest(kBandVars, MVT_SV, true);
    f.BindComboBox(dot11Band, ui.CB_Band);
    f.Get();
    // Index 0 of the band combo box titles the group 2.4GHz, and any other index titles it 5GHz.
    ui.GroupWireless->setTitle(ui.CB_Band->currentIndex() == 0 ? QStringLiteral("Wireless(2.4GHz)")
                                                               : QStringLiteral("Wireless(5GHz)"));

    HvSNMPRequest2Edits& g = AddRequest(kArrayVars, SVT_SV, true);
    g.BindFormat(dot11ApArrayName, kFormat, ui.Ed_Array);
    g.BindComboBox(dot11APArrayModeSelect, ui.Cbox_Role);
    g.BindFormat(sysLocation, kFormat, ui.Ed_Location);
    g.Get();
    // The role combo box is used only for its shown name.
    ui.Ed_Role->setText(ui.Cbox_Role->currentText());
}

// The key size comes first. With key entry index 0, length 5 or 0 is 64bits and 13 is 128bits;
// with index 1, 10 or 0 is 64bits and 26 is 128bits. Other lengths or indices leave it empty.
QString TFM_DevInfo::SecurityDescription(const QString& authentication, int encryptionIndex, const QString& cipher,
                                         int keyEntryIndex, qsizetype keyLength) {
    QString keySize;
    if (keyEntryIndex == 0)
        keySize = keyLength == 5 || keyLength == 0 ? QStringLiteral("64bits")
                  : keyLength == 13                ? QStringLiteral("128bits")
                                                   : QString();
    else if (keyEntryIndex == 1)
        keySize = keyLength == 10 || keyLength == 0 ? QStringLiteral("64bits")
                  : keyLength == 26                 ? QStringLiteral("128bits")
                                                    : QString();
    const QString cipherText = cipher.toUpper();
    const bool encrypted = encryptionIndex != 0;

    // Open system shows None when unencrypted. When encrypted, key entry index 1 with 26
    // characters gives "Open / 128bits". Shared key always adds the key size, even when it is
    // empty, and dot1x gives fixed text.
    if (authentication == u"opensystem")
        return encrypted ? QStringLiteral("Open / ") + keySize : QStringLiteral("None");
    if (authentication == u"sharedkey") return QStringLiteral("Shared Key / ") + keySize;
    if (authentication == u"dot1x") return QStringLiteral("802.1x / WEP");
    // The WPA modes map to a prefix followed by the upper-cased cipher, so wpa2-psk with aes gives
    // "WPA2-Personal / AES".
    static const std::pair<const char*, const char*> kByCipher[] = {
        {"wpa-psk", "WPA-Personal / "},
        {"wpa-eap", "WPA-Enterprise / "},
        {"wpa2-psk", "WPA2-Personal / "},
        {"wpa2-eap", "WPA2-Enterprise / "},
        {"wpa2-auto-psk", "WPA2-Auto-Personal / "},
        {"wpa2-auto-eap", "WPA2-Auto-Enterprise / "},
    };
    for (const auto& [auth, prefix] : kByCipher)
        if (authentication == QLatin1String(auth)) return QString::fromLatin1(prefix) + cipherText;
    // Any other name, opensystem-sharedkey included, gives an empty text.
    return {};
}
