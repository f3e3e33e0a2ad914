#include "TFM_DevInfo.h"

#include "HvException.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// clang-format off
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
const HvSNMPVarDef kFirmwareVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.1.1", "deviceInformationFirmwareVersion", displaystr, readonly},
    {},
};
const HvSNMPVarDef kWirelessVars[] = {
    {"", "ifIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.1", "dot11Ssid", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.3", "dot11Channel", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.11", "dot11DataRate", displaystr, readwrite},
    {},
};
const HvOptionPair kAuthenticationPairs[] = {
    {1, "opensystem"}, {2, "sharedkey"}, {3, "opensystem-sharedkey"}, {4, "wpa-psk"}, {5, "wpa-eap"},
    {6, "wpa2-psk"}, {7, "wpa2-eap"}, {8, "wpa2-auto-psk"}, {9, "wpa2-auto-eap"}, {10, "dot1x"}, {0, nullptr},
};
const HvOptionList kAuthentication(kAuthenticationPairs);
const HvOptionPair kEncryptionPairs[] = {{0, "disabled"}, {1, "enabled"}, {0, nullptr}};
const HvOptionList kEncryption(kEncryptionPairs);
const HvOptionPair kCipherPairs[] = {{1, "auto"}, {2, "aes"}, {3, "tkip"}, {4, "wep"}, {0, nullptr}};
const HvOptionList kCipher(kCipherPairs);
const HvSNMPVarDef kSecurityVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.1.1.1.1", "dot11Authentication", integer, readwrite, &kAuthentication},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.1.1.2.1", "dot11Encryption", integer, readwrite, &kEncryption},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.1.1.5.1", "dot11CipherType", integer, readwrite, &kCipher},
    {},
};
const HvOptionPair kKeyTypePairs[] = {{1, "ascii"}, {2, "hex"}, {0, nullptr}};
const HvOptionList kKeyType(kKeyTypePairs);
const HvSNMPVarDef kWepKeyVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.3.3.1.12.1.1", "dot11MssidKeyType", integer, readwrite, &kKeyType},
    {"1.3.6.1.4.1.171.10.37.35.3.3.3.1.8.1.1", "dot11WepKey", displaystr, readwrite},
    {},
};
const HvOptionPair kBandPairs[] = {{0, "2.4GHz"}, {1, "5GHz"}, {0, nullptr}};
const HvOptionList kBand(kBandPairs);
const HvSNMPVarDef kBandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.34.1", "dot11Band", integer, readwrite, &kBand},
    {},
};
const HvOptionPair kRolePairs[] = {{1, "Master"}, {2, "Masterbackup"}, {3, "Slave"}, {0, nullptr}};
const HvOptionList kRole(kRolePairs);
const HvSNMPVarDef kArrayVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.3", "dot11ApArrayName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.2", "dot11APArrayModeSelect", integer, readwrite, &kRole},
    {"1.3.6.1.2.1.1.6", "sysLocation", displaystr, readwrite},
    {},
};
// clang-format on

const QString kNotAvailable = QStringLiteral("N/A");

QLineEdit* Field(QWidget* parent, const char* name) {
    auto* e = HvPage::Named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    e->setMinimumWidth(180);
    return e;
}

QLabel* Value(QWidget* parent, const char* name) {
    auto* l = HvPage::Named(new QLabel(parent), name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

template <typename W>
W* Hidden(W* w, const char* name) {
    HvPage::Named(w, name)->hide();
    return w;
}

QGroupBox* Group(QWidget* parent, const QString& caption,
                 std::initializer_list<std::pair<const char*, QWidget*>> rows) {
    auto* box = new QGroupBox(caption, parent);
    auto* form = new QFormLayout(box);
    for (const auto& [label, field] : rows)
        form->addRow(QString::fromLatin1(label), field);
    return box;
}
}  // namespace

TFM_DevInfo::TFM_DevInfo(QWidget* parent)
    : HvPage(parent, "FM_DevInfo", QStringLiteral("Status \\ Device Information")),
      Ed_Firmware(Field(this, "Ed_Firmware")),
      Ed_Mac(Field(this, "Ed_Mac")),
      LAB_Primary(Value(this, "LAB_Primary")),
      Lab_Seccondary1(Value(this, "Lab_Seccondary1")),
      Lab_Seccondary2(Value(this, "Lab_Seccondary2")),
      Lab_Seccondary7(Value(this, "Lab_Seccondary7")),
      Ed_IPaddr(Field(this, "Ed_IPaddr")),
      Ed_SubMask(Field(this, "Ed_SubMask")),
      Ed_Gate(Field(this, "Ed_Gate")),
      WirelessGroup(nullptr),
      Ed_SSID(Field(this, "Ed_SSID")),
      Ed_Channel(Field(this, "Ed_Channel")),
      Ed_DRate(Field(this, "Ed_DRate")),
      Ed_Sec(Field(this, "Ed_Sec")),
      Ed_Array(Field(this, "Ed_Array")),
      Ed_Role(Field(this, "Ed_Role")),
      Ed_Location(Field(this, "Ed_Location")),
      CB_Authentication(Hidden(new QComboBox(this), "CB_Authentication")),
      CB_Encryption(Hidden(new QComboBox(this), "CB_Encryption")),
      CB_CipherType(Hidden(new QComboBox(this), "CB_CipherType")),
      CB_WepKeyEntryMethod(Hidden(new QComboBox(this), "CB_WepKeyEntryMethod")),
      CB_Band(Hidden(new QComboBox(this), "CB_Band")),
      Cbox_Role(Hidden(new QComboBox(this), "Cbox_Role")),
      ED_Key(Hidden(new QLineEdit(this), "ED_Key")) {
    auto* macs = new QWidget(this);
    auto* macGrid = new QGridLayout(macs);
    macGrid->setContentsMargins(0, 0, 0, 0);
    macGrid->addWidget(new QLabel(QStringLiteral("Primary:"), macs), 0, 0);
    macGrid->addWidget(LAB_Primary, 0, 1);
    macGrid->addWidget(new QLabel(QStringLiteral("SSID 1: "), macs), 1, 0);
    macGrid->addWidget(Lab_Seccondary1, 1, 1);
    macGrid->addWidget(new QLabel(QStringLiteral("SSID 2: "), macs), 2, 0);
    macGrid->addWidget(Lab_Seccondary2, 2, 1);
    macGrid->addWidget(new QLabel(QStringLiteral("SSID 3: "), macs), 3, 0);
    macGrid->addWidget(Lab_Seccondary7, 3, 1);

    auto* device = Group(this, QStringLiteral("Device Information"),
                         {{"Firmware Version:", Ed_Firmware}, {"MAC Address:", Ed_Mac}, {"WLAN1 MAC Address: ", macs}});
    auto* ethernet = Group(this, QStringLiteral("Ethernet"),
                           {{"IP Address: ", Ed_IPaddr}, {"Subnet Mask:", Ed_SubMask}, {"Gateway: ", Ed_Gate}});
    WirelessGroup =
        Group(this, QStringLiteral("Wireless(2.4GHz)"),
              {{"SSID", Ed_SSID}, {"Channel ", Ed_Channel}, {"Data Rate", Ed_DRate}, {"Security Level:", Ed_Sec}});
    auto* array =
        Group(this, QStringLiteral("Ap Array"), {{"Ap Array", Ed_Array}, {"Role", Ed_Role}, {"Location", Ed_Location}});

    auto* grid = new QGridLayout;
    grid->addWidget(device, 0, 0);
    grid->addWidget(ethernet, 0, 1);
    grid->addWidget(WirelessGroup, 1, 0);
    grid->addWidget(array, 1, 1);
    SetBody({grid});

    FormCreate();
}

TFM_DevInfo::~TFM_DevInfo() = default;

HvSNMPRequest2Edits& TFM_DevInfo::AddRequest(const HvSNMPVarDef* defs, std::uint8_t itemType, bool synchronous) {
    requests_.push_back(NewRequest(defs, itemType, synchronous));
    return *requests_.back();
}

void TFM_DevInfo::FormCreate() {
    const QString s = QStringLiteral("%s");
    try {
        HvSNMPRequest2Edits& a = AddRequest(kAddressVars, MVT_SV, true);
        a.BindFormat(0, s, Ed_IPaddr);
        a.BindFormat(1, s, Ed_SubMask);
        a.BindFormat(2, s, Ed_Gate);
        a.BindFormat(3, s, Ed_Mac);
        a.BindControl(4, LAB_Primary);
        a.BindControl(5, Lab_Seccondary1);
        a.BindControl(6, Lab_Seccondary2);
        a.BindControl(7, Lab_Seccondary7);
        a.Get();
        if (Ed_Gate->text() == u"0.0.0.0") Ed_Gate->setText(kNotAvailable);
        for (QLabel* mac : {Lab_Seccondary1, Lab_Seccondary2, Lab_Seccondary7})
            if (mac->text() == u"000000000000") mac->setText(kNotAvailable);

        HvSNMPRequest2Edits& b = AddRequest(kFirmwareVars, SVT_SV, false);
        b.BindFormat(0, s, Ed_Firmware);
        b.Get();

        // One walk step from the start of the table: the first network only.
        HvSNMPRequest2Edits& c = AddRequest(kWirelessVars, MVT_UMV, true);
        c.BindFormat(1, s, Ed_SSID);
        c.BindFormat(2, s, Ed_Channel);
        c.BindFormat(3, s, Ed_DRate);
        std::uint8_t ok = 1;
        c.Request.GetRow(ok, true);
        c.ValuesToControls(-1);

        HvSNMPRequest2Edits& d = AddRequest(kSecurityVars, MVT_SV, true);
        d.BindComboBox(0, CB_Authentication);
        d.BindComboBox(1, CB_Encryption);
        d.BindComboBox(2, CB_CipherType);
        d.Get();

        HvSNMPRequest2Edits& e = AddRequest(kWepKeyVars, MVT_SV, true);
        e.BindComboBox(0, CB_WepKeyEntryMethod);
        e.BindFormat(1, s, ED_Key);
        e.Get();
        Ed_Sec->setText(SecurityDescription(CB_Authentication->currentText(), CB_Encryption->currentIndex(),
                                            CB_CipherType->currentText(), CB_WepKeyEntryMethod->currentIndex(),
                                            ED_Key->text().size()));
        ED_Key->clear();  // only its length was needed

        HvSNMPRequest2Edits& f = AddRequest(kBandVars, MVT_SV, true);
        f.BindComboBox(0, CB_Band);
        f.Get();
        WirelessGroup->setTitle(CB_Band->currentIndex() == 0 ? QStringLiteral("Wireless(2.4GHz)")
                                                             : QStringLiteral("Wireless(5GHz)"));

        HvSNMPRequest2Edits& g = AddRequest(kArrayVars, SVT_SV, true);
        g.BindFormat(0, s, Ed_Array);
        g.BindComboBox(1, Cbox_Role);
        g.BindFormat(2, s, Ed_Location);
        g.Get();
        Ed_Role->setText(Cbox_Role->currentText());
    } catch (const HvException& ex) {
        ShowError(ex);
    }
}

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

    if (authentication == u"opensystem")
        return encrypted ? QStringLiteral("Open / ") + keySize : QStringLiteral("None");
    if (authentication == u"sharedkey") return QStringLiteral("Shared Key / ") + keySize;
    if (authentication == u"dot1x") return QStringLiteral("802.1x / WEP");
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
    return {};
}
