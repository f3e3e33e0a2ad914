// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_MultiSSIDNewForm.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvOpeningReads.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvSecurityEditor.h"
#include "HvStatusBar.h"
#include "HvTypingLimit.h"
#include "HvVisibleList.h"
#include "HvWirelessSecurity.h"
#include "New_req2Edit.h"
#include "ui_TFM_MultiSSIDNewForm.h"

#include <initializer_list>

using namespace HvWirelessSecurity;

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// clang-format off
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS With Ap"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
// Mode() turns a box position into a value as position + 1, so these entries must stay in value
// order 1 to 4.
const HvOptionList kApMode(kApModePairs);
const HvOptionPair kBandPairs[] = {{0, "2.4GHz"}, {1, "5GHz"}, {0, nullptr}};
const HvOptionList kBand(kBandPairs);
const HvOptionPair kDisabledEnabledPairs[] = {{0, "Disabled"}, {1, "Enabled"}, {0, nullptr}};
const HvOptionList kDisabledEnabled(kDisabledEnabledPairs);
// ValueOf turns the text of these entries back into numbers for Caption; the texts also decide
// "-psk" checks in SsidTableRead and EditableRule.
const HvOptionPair kAuthenticationPairs[] = {
    {1, "opensystem"}, {2, "sharedkey"}, {3, "opensystem-sharedkey"}, {4, "wpa-psk"}, {5, "wpa-eap"},
    {6, "wpa2-psk"}, {7, "wpa2-eap"}, {8, "wpa2-auto-psk"}, {9, "wpa2-auto-eap"}, {10, "dot1x"}, {0, nullptr}};
const HvOptionList kAuthentication(kAuthenticationPairs);
const HvOptionPair kKeyIndexPairs[] = {{1, "first"}, {2, "second"}, {3, "third"}, {4, "fourth"}, {0, nullptr}};
const HvOptionList kKeyIndex(kKeyIndexPairs);
const HvOptionPair kCipherPairs[] = {{1, "auto"}, {2, "aes"}, {3, "tkip"}, {4, "wep"}, {0, nullptr}};
const HvOptionList kCipher(kCipherPairs);
const HvOptionPair kKeyTypePairs[] = {{1, "ascii"}, {2, "hex"}, {0, nullptr}};
const HvOptionList kKeyType(kKeyTypePairs);
const HvOptionPair kPriorityPairs[] = {
    {0, "0"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}, {0, nullptr}};
const HvOptionList kPriority(kPriorityPairs);
// The texts matter: SsidTableRead and EditableRule compare a row's rekey text with "Manual".
const HvOptionPair kRekeyPairs[] = {{0, "Manual"}, {1, "Periodrical Key Change "}, {0, nullptr}};
const HvOptionList kRekey(kRekeyPairs);
const HvOptionPair kWeekPairs[] = {
    {0, "Sun"}, {1, "Mon"}, {2, "Tue"}, {3, "Wed"}, {4, "Thu"}, {5, "Fri"}, {6, "Sat"}, {0, nullptr}};
const HvOptionList kWeek(kWeekPairs);
const HvOptionPair kRadiusSourcePairs[] = {{1, "External"}, {2, "Internal"}, {0, nullptr}};
const HvOptionList kRadiusSource(kRadiusSourcePairs);

// Single values: dot11ApMode, dot11Band and the two switches are read and written apart from the
// SSID table.
const HvSNMPVarDef kModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode}, {}};
enum ModeItem { dot11ApMode };
const HvSNMPVarDef kBandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.34.1", "dot11Band", integer, readwrite, &kBand}, {}};
enum BandItem { dot11Band };
const HvSNMPVarDef kSwitchVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.3.1.1.1.1", "dot11MssidState", integer, readwrite, &kDisabledEnabled},
    {"1.3.6.1.4.1.171.10.37.35.3.3.1.1.2.1", "dot11MssidPriorityState", integer, readwrite, &kDisabledEnabled},
    {}};
enum SwitchItem { dot11MssidState, dot11MssidPriorityState };

// Prefix of the SSID table's columns; each entry below appends its column number.
#define TARVO_MSSID "1.3.6.1.4.1.171.10.37.35.3.3.3.1."
// The first two entries are the row's index values, marked notaccess so no write ever includes
// them.
const HvSNMPVarDef kSsidVars[] = {
    {"", "ifIndex", integer, notaccess},
    {TARVO_MSSID "1", "dot11MssidIndex", integer, notaccess},
    {TARVO_MSSID "2", "dot11MssIndividualState", integer, readwrite, &kDisabledEnabled},
    {TARVO_MSSID "3", "dot11MssidSsid", displaystr, readwrite},
    {TARVO_MSSID "4", "dot11MssidSuppress", integer, readwrite, &kDisabledEnabled},
    {TARVO_MSSID "5", "dot11MssidAuthentication", integer, readwrite, &kAuthentication},
    {TARVO_MSSID "6", "dot11MssidEncryption", integer, readwrite, &kDisabledEnabled},
    {TARVO_MSSID "7", "dot11MssidWepKeyIndex", integer, readwrite, &kKeyIndex},
    {TARVO_MSSID "8", "dot11MssidWepKey", displaystr, readwrite},
    {TARVO_MSSID "9", "dot11MssidVlanTagID", integer, readwrite},
    {TARVO_MSSID "10", "dot11MssidCipherType", integer, readwrite, &kCipher},
    {TARVO_MSSID "11", "dot11MssidPassPhrase", displaystr, readwrite},
    {TARVO_MSSID "12", "dot11MssidKeyType", integer, readwrite, &kKeyType},
    {TARVO_MSSID "14", "dot11MssidWmm", integer, readwrite, &kDisabledEnabled},
    {TARVO_MSSID "15", "dot11MssidGroupKeyUpdateInterval", integer, readwrite},
    {TARVO_MSSID "16", "dot11MssidPriority", integer, readwrite, &kPriority},
    {TARVO_MSSID "17", "dot11MssidAutoRekeyControl", integer, readwrite, &kRekey},
    {TARVO_MSSID "18", "dot11MssidAutoRekeyStartWeek", integer, readwrite, &kWeek},
    {TARVO_MSSID "19", "dot11MssidAutoRekeyStartTime", displaystr, readwrite},
    {TARVO_MSSID "20", "dot11MssidAutoRekeyTimeInterval", integer, readwrite},
    {TARVO_MSSID "21", "dot11MssidAutoRekeyPassPhrase", displaystr, readonly},
    {}};
// The order must match kSsidVars: SetRowAccess walks ranges such as dot11MssIndividualState to
// dot11MssidAutoRekeyPassPhrase by these numbers.
enum SsidItem { ifIndex, dot11MssidIndex, dot11MssIndividualState, dot11MssidSsid, dot11MssidSuppress,
                dot11MssidAuthentication, dot11MssidEncryption, dot11MssidWepKeyIndex, dot11MssidWepKey,
                dot11MssidVlanTagID, dot11MssidCipherType, dot11MssidPassPhrase, dot11MssidKeyType, dot11MssidWmm,
                dot11MssidGroupKeyUpdateInterval, dot11MssidPriority, dot11MssidAutoRekeyControl,
                dot11MssidAutoRekeyStartWeek, dot11MssidAutoRekeyStartTime, dot11MssidAutoRekeyTimeInterval,
                dot11MssidAutoRekeyPassPhrase };

#define TARVO_MSSID_RADIUS "1.3.6.1.4.1.171.10.37.35.3.3.4.1."
const HvSNMPVarDef kRadiusVars[] = {
    {"", "dot11MssidIndex", integer, notaccess},
    {TARVO_MSSID_RADIUS "1", "dot11MssidRADIUSIndex", integer, notaccess},
    {TARVO_MSSID_RADIUS "2", "dot11MssidRADIUSServer", ipaddress, readwrite},
    {TARVO_MSSID_RADIUS "3", "dot11MssidRADIUSPort", integer, readwrite},
    {TARVO_MSSID_RADIUS "4", "dot11MssidRADIUSSecret", displaystr, readwrite},
    {TARVO_MSSID_RADIUS "5", "dot11MssidRadiusSource", integer, readwrite, &kRadiusSource},
    {TARVO_MSSID_RADIUS "6", "dot11MssidRadiusKeyUpdateInterval", integer, readwrite},
    {}};
// The first name differs from SsidItem's dot11MssidIndex because both unscoped enums share this
// namespace, where one enumerator name cannot be declared twice.
enum RadiusItem { radiusSsidIndex, dot11MssidRADIUSIndex, dot11MssidRADIUSServer, dot11MssidRADIUSPort,
                  dot11MssidRADIUSSecret, dot11MssidRadiusSource, dot11MssidRadiusKeyUpdateInterval };
// clang-format on

const QString kWarning = QStringLiteral("Warning");
// Cells of a row hold option texts, so "Enabled" is compared as text throughout.
const QString kEnabled = QStringLiteral("Enabled");
const QString kOpen = QStringLiteral("Open System");
const QString kPersonal = QStringLiteral("WPA-Personal");
const QString kEnterprise = QStringLiteral("WPA-Enterprise");
const QString kDot1x = QStringLiteral("802.1x");
const QString kSaveSsid = QStringLiteral("Save SSID...!");
const QString kSaveFail = QStringLiteral("Save Fail!");
// Device rows are numbered 1 to 4; the page's combo positions 0 to 3 map to them by adding 1.
const int kRows = 4;  // the primary SSID and SSID 1 to 3

// The security lists of a row by the radio's operating mode. A value a mode cannot show is
// shown with nothing selected and kept by Add, unless the user chooses.
Layout MultiSsidLayout(int mode) {
    const QString autoWpa = QStringLiteral("AUTO(WPA or WPA2)"), wpa2Only = QStringLiteral("WPA2 Only"),
                  wpaOnly = QStringLiteral("WPA Only");
    Layout l;
    switch (mode) {
    // In shown each authentication value goes with a security position and a WPA position; here
    // wpa2_auto_psk shows as {1, 0}, WPA-Personal with "AUTO(WPA or WPA2)", and stored maps that
    // pair back to it.
    case WdsWithAp:
        // This mode lists no enterprise entry: its values are kept, not shown as one.
        l.security = {kOpen, kPersonal};
        l.wpa = {autoWpa, wpa2Only};
        l.shown = {{opensystem, {0, 0}}, {sharedkey, {0, 0}}, {wpa2_psk, {1, 1}}, {wpa2_auto_psk, {1, 0}}};
        l.kept = {wpa2_eap, wpa2_auto_eap};
        l.stored = {{0, -1, opensystem}, {1, 1, wpa2_psk}, {1, 0, wpa2_auto_psk}};
        break;
    case Wds:
        l.security = {kOpen, kPersonal, kEnterprise, kDot1x};
        l.wpa = {wpa2Only};
        // Only "WPA2 Only" is offered here, so EditableRule leaves CB_WPAMode disabled in WDS.
        l.wpaEnabled = false;
        l.shown = {{opensystem, {0, 0}}, {sharedkey, {0, 0}}, {wpa2_psk, {1, 0}}};
        l.stored = {{0, -1, opensystem}, {1, 0, wpa2_psk}};
        break;
    case WirelessClient:
        l.security = {kOpen, kPersonal, kEnterprise, kDot1x};
        l.wpa = {autoWpa, wpa2Only, wpaOnly};
        l.shown = {{opensystem, {0, 0}}, {wpa_psk, {1, 2}}, {wpa2_psk, {1, 1}}, {wpa2_auto_psk, {1, 0}}};
        l.stored = {{0, -1, opensystem}, {1, 0, wpa2_auto_psk}, {1, 1, wpa2_psk}, {1, 2, wpa_psk}};
        break;
    default:
        l.security = {kOpen, kPersonal, kEnterprise, kDot1x};
        l.wpa = {autoWpa, wpa2Only, wpaOnly};
        l.shown = {{opensystem, {0, 0}},    {sharedkey, {0, 0}},     {wpa_psk, {1, 2}},
                   {wpa_eap, {2, 2}},       {wpa2_psk, {1, 1}},      {wpa2_eap, {2, 1}},
                   {wpa2_auto_psk, {1, 0}}, {wpa2_auto_eap, {2, 0}}, {dot1x, {3, 0}}};
        l.stored = {{0, -1, opensystem}, {1, 2, wpa_psk},  {1, 1, wpa2_psk},      {1, 0, wpa2_auto_psk},
                    {2, 2, wpa_eap},     {2, 1, wpa2_eap}, {2, 0, wpa2_auto_eap}, {3, -1, dot1x}};
        break;
    }
    return l;
}

// The groups and rows a security entry shows on this page.
Sections MultiSsidSections(int mode, const QString& security) {
    Sections s;
    if (security == kOpen) {
        s.keys = true;
        return s;
    }
    const QStringList ciphers =
        mode == WdsWithAp ? QStringList{QStringLiteral("Auto"), QStringLiteral("AES")}
                          : QStringList{QStringLiteral("Auto"), QStringLiteral("AES"), QStringLiteral("TKIP")};
    if (security == kPersonal) {
        s.settings = s.passphrase = s.wpaRow = s.cipherRow = s.groupInterval = true;
        s.settingsTitle = QStringLiteral("PassPhrase Settings");
        s.rekey = mode == AccessPoint;
        s.ciphers = ciphers;
    } else if (security == kEnterprise) {
        s.settings = s.radius = s.wpaRow = s.cipherRow = s.groupInterval = true;
        s.settingsTitle = QStringLiteral("RADIUS Server Settings");
        s.ciphers = ciphers;
    } else if (security == kDot1x) {
        s.settings = s.radius = s.keyUpdate = true;
        s.settingsTitle = QStringLiteral("RADIUS Server Settings");
    }
    return s;
}

// Text back to the option's number; a result that is not a number gives 0.
int ValueOf(const HvOptionList& options, const QString& text) {
    return QString::fromStdString(options.ValueOf(text.toStdString())).toInt();
}

// The overview's name for a row's authentication and encryption.
QString EncryptionText(const QString& authentication, const QString& encryption) {
    static const std::pair<const char*, const char*> names[] = {
        {"wpa-psk", "WPA-Personal"},
        {"wpa-eap", "WPA-Enterprise"},
        {"wpa2-psk", "WPA2-Personal"},
        {"wpa2-eap", "WPA2-Enterprise"},
        {"wpa2-auto-psk", "WPA2-Auto-Personal"},
        {"wpa2-auto-eap", "WPA2-Auto-Enterprise"},
        {"dot1x", "802.1x"},
        {"sharedkey", "SharedKey"},
    };
    if (authentication == u"opensystem")
        return encryption == kEnabled ? QStringLiteral("OpenSystem") : QStringLiteral("None");
    for (const auto& [value, name] : names)
        if (authentication == QLatin1String(value)) return QString::fromLatin1(name);
    return authentication;
}

}  // namespace

TFM_MultiSSIDNewForm::TFM_MultiSSIDNewForm(QWidget* parent)
    : HvPage(parent, "FM_MultiSSIDNewForm", QStringLiteral("Advanced \\ Multi-SSID")),
      ui_(std::make_unique<Ui::FM_MultiSSIDNewForm>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    OnClick(ui_->IfEnabMuSSID, &TFM_MultiSSIDNewForm::IfEnabMuSSIDClick);
    OnClick(ui_->Chk_MultiPri, &TFM_MultiSSIDNewForm::Chk_MultiPriClick);
    OnClick(ui_->AddButton, &TFM_MultiSSIDNewForm::AddButtonClick);
    OnClick(ui_->DelButton, &TFM_MultiSSIDNewForm::DelButtonClick);
    OnClick(ui_->ApplyBtn, &TFM_MultiSSIDNewForm::ApplyBtnClick);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QWidget::close);
    // Routes a box's user choice to a member handler through Guard; programmatic setCurrentIndex
    // calls, as in CB_IndexChange, do not fire activated.
    auto onChoice = [this](QComboBox* box, void (TFM_MultiSSIDNewForm::*handler)()) {
        connect(box, &QComboBox::activated, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    };
    onChoice(ui_->CB_Index, &TFM_MultiSSIDNewForm::CB_IndexChange);
    onChoice(ui_->CB_SSIDSecurityMode, &TFM_MultiSSIDNewForm::CB_SSIDSecurityModeChange);
    onChoice(ui_->CB_MssidEncryption, &TFM_MultiSSIDNewForm::CB_MssidEncryptionChange);
    onChoice(ui_->CB_DefaultKey, &TFM_MultiSSIDNewForm::CB_DefaultKeyChange);
    onChoice(ui_->CB_AutoRekeyType, &TFM_MultiSSIDNewForm::CB_AutoRekeyTypeChange);
    connect(ui_->LV_MultiSSID_User, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guard([this] { LV_MultiSSID_UserClick(); }); });
    Guard([this] { FormCreate(); });
}

TFM_MultiSSIDNewForm::~TFM_MultiSSIDNewForm() = default;

std::vector<const HvSNMPVarDef*> TFM_MultiSSIDNewForm::VarTables() {
    return {kModeVars, kBandVars, kSwitchVars, kSsidVars, kRadiusVars};
}

// Mode, band and switches are read before the table: the overview's Band column, Mode() and the
// first SsidTableRead use their values.
void TFM_MultiSSIDNewForm::FormCreate() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    ui.CB_Index->addItems(
        {QStringLiteral("Primary SSID"), QStringLiteral("SSID 1"), QStringLiteral("SSID 2"), QStringLiteral("SSID 3")});
    ui.CB_Index->setCurrentIndex(0);
    ui.CB_WepEncryp->addItems({QStringLiteral("64Bits"), QStringLiteral("128Bits")});
    // Hours 00 to 23 and, in CB_TimeSec, the 60 entries 00 to 59.
    for (int h = 0; h < 24; ++h)
        ui.CB_TimeHour->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    for (int m = 0; m < 60; ++m)
        ui.CB_TimeSec->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    // Both stay off until a table read: SsidTableRead enables Apply, EditableRule decides Delete.
    ui.ApplyBtn->setEnabled(false);
    ui.DelButton->setEnabled(false);
    HvOpeningReads reads;

    mode_ = NewRequest(kModeVars, MVT_SV, true);
    mode_->BindComboBox(dot11ApMode, ui.CB_ApMode);
    mode_->SetStatusControl(StatusBar);
    reads.Get(*mode_);

    band_ = NewRequest(kBandVars, MVT_SV, true);
    band_->BindComboBox(dot11Band, ui.CB_Band);
    band_->SetStatusControl(StatusBar);
    reads.Get(*band_);

    switches_ = NewRequest(kSwitchVars, MVT_SV, true);
    switches_->BindControl(dot11MssidState, ui.IfEnabMuSSID);
    switches_->BindControl(dot11MssidPriorityState, ui.Chk_MultiPri);
    switches_->SetStatusControl(StatusBar);
    switches_->Texts.SetOk = QStringLiteral("Save OK!");
    switches_->Texts.SetError = kSaveFail;
    // The mode warning is armed only when the switches were actually read.
    SwitchWarningArmed = reads.Get(*switches_);
    // What the device has, not the checkbox: the overview's On/Off column follows this, and only a
    // successful Apply changes it.
    multiSsidOnDevice_ = ui.IfEnabMuSSID->isChecked();

    table_ = NewRequest(kSsidVars, MVT_UMV, true, 2);
    // Far longer than the scalar requests, for a table read of several rows.
    table_->Request.Timeout = 50000;
    table_->BindListView(ui.MulSSIDListView);
    table_->BindControl(ifIndex, ui.Lb_Ifindex);
    table_->BindControl(dot11MssidIndex, ui.Lb_Ssidindex);
    table_->BindComboBox(dot11MssIndividualState, ui.CB_IdvState);
    table_->BindFormat(dot11MssidSsid, QStringLiteral("%s"), ui.Ed_SSID);
    table_->BindComboBox(dot11MssidSuppress, ui.CB_SsidBroadcast);
    table_->BindComboBox(dot11MssidAuthentication, ui.CB_dot11Authentication);
    table_->BindComboBox(dot11MssidEncryption, ui.CB_MssidEncryption);
    table_->BindComboBox(dot11MssidWepKeyIndex, ui.CB_DefaultKey);
    table_->BindFormat(dot11MssidWepKey, QStringLiteral("%s"), ui.Ed_Key);
    table_->BindComboBox(dot11MssidCipherType, ui.CB_Clipher);
    table_->BindFormat(dot11MssidPassPhrase, QStringLiteral("%s"), ui.Ed_Passphrase);
    table_->BindComboBox(dot11MssidKeyType, ui.CB_KeyType);
    table_->BindComboBox(dot11MssidWmm, ui.CB_WMM);
    table_->BindFormat(dot11MssidGroupKeyUpdateInterval, QStringLiteral("%u"), ui.Ed_UpdateInterval);
    table_->BindComboBox(dot11MssidPriority, ui.Cbox_Priority);
    table_->BindComboBox(dot11MssidAutoRekeyControl, ui.CB_AutoRekeyType);
    table_->BindComboBox(dot11MssidAutoRekeyStartWeek, ui.CB_TimeWeek);
    table_->BindFormat(dot11MssidAutoRekeyStartTime, QStringLiteral("%s"), ui.Ed_TimeStart);
    table_->BindFormat(dot11MssidAutoRekeyTimeInterval, QStringLiteral("%u"), ui.Ed_TimeInterval);
    table_->BindFormat(dot11MssidAutoRekeyPassPhrase, QStringLiteral("%s"), ui.Ed_AutoRekeyPassphrase);
    table_->SetStatusControl(StatusBar);
    table_->Texts.GetOk = QStringLiteral("Get OK!");

    radius_ = NewRequest(kRadiusVars, MVT_UMV, true, 2);
    radius_->Request.VarList.Item(dot11MssidRadiusSource).Access = invalid;
    radius_->BindListView(ui.LV_Radius);
    radius_->BindFormat(dot11MssidRADIUSServer, QStringLiteral("%s"), ui.Edt_RadiusServer);
    radius_->BindFormat(dot11MssidRADIUSPort, QStringLiteral("%s"), ui.Edt_RadiusPort);
    radius_->BindFormat(dot11MssidRADIUSSecret, QStringLiteral("%s"), ui.Edt_RadiusSecret);
    radius_->BindComboBox(dot11MssidRadiusSource, ui.Cbox_MultiRadser);
    radius_->BindFormat(dot11MssidRadiusKeyUpdateInterval, QStringLiteral("%u"), ui.Ed_KeyUpdate);
    radius_->SetStatusControl(StatusBar);
    radius_->Texts.GetOk = QStringLiteral("Get OK!");

    HvTypingLimit::Set(ui.Ed_SSID, 32);
    HvTypingLimit::Set(ui.Ed_Passphrase, 63);
    HvTypingLimit::Set(ui.Ed_UpdateInterval, 7);
    HvTypingLimit::Set(ui.Ed_TimeInterval, 3);
    HvTypingLimit::Set(ui.Edt_RadiusServer, 15);
    HvTypingLimit::Set(ui.Edt_RadiusPort, 5);
    HvTypingLimit::Set(ui.Edt_RadiusSecret, 64);
    HvTypingLimit::Set(ui.Ed_KeyUpdate, 7);

    HvSecurityEditor::Controls c = HvSecurityEditor::SameNamedControls(ui);
    c.security = ui.CB_SSIDSecurityMode;
    c.authenticationOptions = &kAuthentication;
    c.encryption = ui.CB_MssidEncryption;
    c.keys = {{ui.CB_KeyType, ui.CB_WepEncryp, ui.Ed_Key}};
    c.keyUpdate = ui.Ed_KeyUpdate;
    security_ = new HvSecurityEditor(this, c);
    security_->encryptionOn = kEnabled;
    HvSecurityEditor::Texts& t = security_->texts;
    t.keyLengthHex = {kWarning, QStringLiteral("The Length of the key  must be {length}!")};
    t.keyLengthAscii = {kWarning, QStringLiteral("The Length of the key in IEEE802.11g must be {length}!")};
    for (HvSecurityEditor::Message* m :
         {&t.interval, &t.passphraseShort, &t.passphraseLong, &t.radiusPort, &t.secretLong, &t.rekeyInterval})
        m->title = kWarning;
    for (QComboBox* box : {ui.CB_KeyType, ui.CB_WepEncryp})
        connect(box, &QComboBox::activated, this, [this] { Guard([this] { security_->KeyLimitsChanged(); }); });

    ui.LV_MultiSSID_User->setRootIsDecorated(false);
    ui.LV_MultiSSID_User->setHeaderLabels({QStringLiteral("Index"), QStringLiteral("SSID"), QStringLiteral("Band"),
                                           QStringLiteral("Encryption"), QStringLiteral("Security"),
                                           QStringLiteral("State")});
    // Returning false hides the row: disabled rows and indexes outside 1 to 4 never appear.
    // Example: enabled row 3 becomes "Multi-SSID2", On only if Multi-SSID is on in the device; row
    // 1 is always On.
    overview_ = std::make_unique<HvVisibleList>(
        ui.LV_MultiSSID_User, *table_, [this](const HvTableRow& row, QStringList& cells) {
            const int index = row[dot11MssidIndex].toInt();
            if (row[dot11MssIndividualState] != kEnabled || index < 1 || index > kRows) return false;
            const QString auth = row[dot11MssidAuthentication], encryption = row[dot11MssidEncryption];
            // At a glance: the cipher in use, and whether the radio serves the SSID now.
            const QString security = Caption(ValueOf(kAuthentication, auth), encryption == kEnabled,
                                             ValueOf(kCipher, row[dot11MssidCipherType]));
            const bool served = index == 1 || multiSsidOnDevice_;
            cells << (index == 1 ? QStringLiteral("Primary SSID") : QStringLiteral("Multi-SSID%1").arg(index - 1))
                  << row[dot11MssidSsid] << ui_->CB_Band->currentText() << EncryptionText(auth, encryption) << security
                  << (served ? QStringLiteral("On") : QStringLiteral("Off"));
            return true;
        });

    // The RADIUS table is read only after the SSID table read worked.
    if (!reads.Silent()) {
        const bool read = reads.Get(*table_);
        if (read) reads.Get(*radius_);
        SsidTableRead(read);
    }
    // Runs even without a read, so the editing controls start in the state the switches allow.
    EditableRule();
    reads.Report(StatusBar);
}

// Nothing selected counts as Access Point; else box position 2 gives value 3, WDS.
int TFM_MultiSSIDNewForm::Mode() const {
    const int index = ui_->CB_ApMode->currentIndex();
    return index < 0 ? AccessPoint : index + 1;
}

// With the mode unknown, no warning is shown and WriteAccessPointMode writes nothing.
bool TFM_MultiSSIDNewForm::ModeWithoutMultiSsid() const {
    return ui_->CB_ApMode->currentIndex() >= 0 && (Mode() == Wds || Mode() == WirelessClient);
}

// Combo position to device row: position 2 finds the row whose dot11MssidIndex is "3"; nullptr
// when the table has no such row.
QTreeWidgetItem* TFM_MultiSSIDNewForm::TableRow(int index) const {
    QTreeWidget* rows = ui_->MulSSIDListView;
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        if (HvTableRow(*table_, *rows->topLevelItem(i))[dot11MssidIndex] == QString::number(index + 1))
            return rows->topLevelItem(i);
    return nullptr;
}

// The SSID's own RADIUS server: the first of its rows.
QTreeWidgetItem* TFM_MultiSSIDNewForm::RadiusRow(int index) const {
    QTreeWidget* rows = ui_->LV_Radius;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        const HvTableRow row(*radius_, *rows->topLevelItem(i));
        // Rows for the same SSID with another RADIUS index are skipped.
        if (row[radiusSsidIndex] == QString::number(index + 1) && row[dot11MssidRADIUSIndex] == u"1")
            return rows->topLevelItem(i);
    }
    return nullptr;
}

// Inclusive range in SsidItem order.
void TFM_MultiSSIDNewForm::SetRowAccess(int first, int last, int access) {
    for (int item = first; item <= last; ++item)
        table_->Request.VarList.Item(item).Access = access;
}

// After a failed read nothing on the page changes. A just-saved table is scanned once over SSID 1
// to 3 for an enabled PSK row with a periodic rekey, which gets a new key from the device, then
// the page starts again from the primary SSID.
void TFM_MultiSSIDNewForm::SsidTableRead(bool ok) {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    if (!ok) return;
    if (ui.CB_ApMode->currentIndex() < 0) mode_->Get();
    if (JustSaved) {
        for (int index = 1; index < kRows; ++index) {
            const QTreeWidgetItem* item = TableRow(index);
            if (!item) continue;
            const HvTableRow row(*table_, *item);
            if (row[dot11MssIndividualState] == kEnabled && row[dot11MssidAuthentication].contains(u"-psk") &&
                row[dot11MssidAutoRekeyControl] != u"Manual") {
                HvDialogs::Message(this, kWarning,
                                   QStringLiteral("Please check the Log or E-mail for the new security key!"));
                break;
            }
        }
        JustSaved = false;
    }
    ui.CB_Index->setCurrentIndex(0);
    CB_IndexChange();
    RebuildOverview();
    ui.ApplyBtn->setEnabled(true);
}

// Selects the SSID's rows in both tables, refills the security lists for the current mode, and
// records the row's rekey and authentication text; EditableRule locks the schedule controls by
// these recorded values, not by later choices.
void TFM_MultiSSIDNewForm::CB_IndexChange() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    const int index = ui.CB_Index->currentIndex();
    HvVisibleList::SelectAlone(ui.MulSSIDListView, TableRow(index));
    HvVisibleList::SelectAlone(ui.LV_Radius, RadiusRow(index));
    security_->ShowLists(MultiSsidLayout(Mode()));
    security_->AfterRead();
    loadedRekey_ = ui.CB_AutoRekeyType->currentText();
    loadedAuthentication_ = ui.CB_dot11Authentication->currentText();
    SectionUpdate();
}

void TFM_MultiSSIDNewForm::LV_MultiSSID_UserClick() {
    QTreeWidgetItem* row = overview_->SelectedHiddenRow();
    if (!row) return;
    // Device index back to combo position; a row index outside 1 to 4 is ignored.
    const int index = HvTableRow(*table_, *row)[dot11MssidIndex].toInt() - 1;
    if (index < 0 || index >= kRows) return;
    ui_->CB_Index->setCurrentIndex(index);
    CB_IndexChange();
}

void TFM_MultiSSIDNewForm::CB_SSIDSecurityModeChange() {
    // A WPA list with entries but no selection gets its first entry, so the sections see a WPA
    // choice.
    if (ui_->CB_WPAMode->currentIndex() < 0 && ui_->CB_WPAMode->count() > 0) ui_->CB_WPAMode->setCurrentIndex(0);
    SectionUpdate();
}

void TFM_MultiSSIDNewForm::CB_MssidEncryptionChange() { EditableRule(); }

// A new key index starts a new key: key and confirmation are typed again.
void TFM_MultiSSIDNewForm::CB_DefaultKeyChange() {
    security_->DefaultKeyChanged();
    ui_->Ed_Key->clear();
    ui_->Ed_ConfirmKey->clear();
}

void TFM_MultiSSIDNewForm::CB_AutoRekeyTypeChange() { EditableRule(); }

void TFM_MultiSSIDNewForm::SectionUpdate() {
    const Sections sections = MultiSsidSections(Mode(), security_->SecurityText());
    security_->ApplySections(sections);
    // The cipher box shows the row's cipher (its first entry for one it does not list).
    const int cipher = CipherEntry(sections.ciphers, ui_->CB_Clipher->currentText());
    ui_->CB_CipherType->setCurrentIndex(cipher < 0 && !sections.ciphers.isEmpty() ? 0 : cipher);
    EditableRule();
}

// Switching on warns once per arming that a WDS or client mode will become Access Point; switching
// off clears priority, goes back to the primary SSID and re-arms the warning.
void TFM_MultiSSIDNewForm::IfEnabMuSSIDClick() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    if (ui.IfEnabMuSSID->isChecked()) {
        if (SwitchWarningArmed && ModeWithoutMultiSsid()) {
            HvDialogs::Message(this, kWarning,
                               QStringLiteral("If you enable Multi-SSID, AP Mode will be set to 'Access Point'!"));
            SwitchWarningArmed = false;
        }
    } else {
        ui.Chk_MultiPri->setChecked(false);
        ui.CB_Index->setCurrentIndex(0);
        CB_IndexChange();
        SwitchWarningArmed = true;
    }
    RebuildOverview();
    EditableRule();
}

void TFM_MultiSSIDNewForm::Chk_MultiPriClick() { EditableRule(); }

// The primary SSID is edited on the Wireless page: here only its priority. Without
// Multi-SSID only the switches are left to save.
void TFM_MultiSSIDNewForm::EditableRule() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    const bool multi = ui.IfEnabMuSSID->isChecked();
    const int index = ui.CB_Index->currentIndex();
    const bool row = multi && index > 0;
    ui.Chk_MultiPri->setEnabled(multi);
    ui.CB_Index->setEnabled(multi);
    ui.AddButton->setEnabled(multi);
    ui.GB_List->setEnabled(multi);
    ui.Cbox_Priority->setEnabled(multi && ui.Chk_MultiPri->isChecked());
    const QTreeWidgetItem* item = TableRow(index);
    ui.DelButton->setEnabled(row && item && HvTableRow(*table_, *item)[dot11MssIndividualState] == kEnabled);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.Ed_SSID, ui.CB_SsidBroadcast, ui.CB_SSIDSecurityMode, ui.CB_WMM, ui.CB_MssidEncryption,
             ui.CB_CipherType, ui.Ed_UpdateInterval, ui.Ed_KeyUpdate, ui.Edt_RadiusServer, ui.Edt_RadiusPort,
             ui.Edt_RadiusSecret, ui.Ed_Passphrase, ui.Ed_ConfirmPass, ui.CB_AutoRekeyType})
        w->setEnabled(row);
    ui.CB_WPAMode->setEnabled(row && MultiSsidLayout(Mode()).wpaEnabled);
    if (row) {
        security_->EncryptionChanged();
        security_->RekeyTypeChanged();
        // A schedule the device runs for a value that is not a pre-shared key stays as it is.
        if (loadedRekey_ != u"Manual" && !loadedAuthentication_.contains(u"-psk"))
            for (QWidget* w : {static_cast<QWidget*>(ui.CB_TimeWeek), static_cast<QWidget*>(ui.CB_TimeHour),
                               static_cast<QWidget*>(ui.CB_TimeSec), static_cast<QWidget*>(ui.Ed_TimeInterval)})
                w->setEnabled(false);
        return;
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui.CB_WepEncryp, ui.CB_KeyType, ui.CB_DefaultKey, ui.Ed_Key, ui.Ed_ConfirmKey,
                                         ui.CB_TimeWeek, ui.CB_TimeHour, ui.CB_TimeSec, ui.Ed_TimeInterval})
        w->setEnabled(false);
}

// Nothing is written when Multi-SSID is off or the mode allows it; otherwise the box is set to
// Access Point and that value written, and the box keeps it even if the write fails.
bool TFM_MultiSSIDNewForm::WriteAccessPointMode() {
    if (!ui_->IfEnabMuSSID->isChecked() || !ModeWithoutMultiSsid()) return true;
    kApMode.SelectIn(*ui_->CB_ApMode, "Access Point");
    return mode_->Set();
}

// Only other enabled rows count as duplicates. Example: SSID 2 named like the primary gives "The
// 11g SSID 2's SSID is same as Primary SSID". size() counts UTF-16 units.
bool TFM_MultiSSIDNewForm::RowChecks() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    const QString ssid = ui.Ed_SSID->text();
    const int index = ui.CB_Index->currentIndex();
    QString duplicate;
    for (int other = 0; other < kRows && duplicate.isEmpty(); ++other) {
        const QTreeWidgetItem* item = other == index ? nullptr : TableRow(other);
        if (!item) continue;
        const HvTableRow row(*table_, *item);
        if (row[dot11MssIndividualState] != kEnabled || row[dot11MssidSsid] != ssid) continue;
        duplicate = QStringLiteral("The 11g SSID %1's SSID is same as ").arg(index) +
                    (other == 0 ? QStringLiteral("Primary SSID") : QStringLiteral("SSID %1").arg(other));
    }
    return HvSaveChecks(this)
        .Require(!ssid.isEmpty(), kWarning, QStringLiteral("Please input SSID!"), ui.Ed_SSID)
        .Require(!ssid.startsWith(u' '), kWarning, QStringLiteral("The first character can't be blank!"), ui.Ed_SSID)
        .Require(ssid.size() <= 32, kWarning, QStringLiteral("The Max Length of SSID is 32!"), ui.Ed_SSID)
        .Require([&] { return HvInputChecks::IsAsciiText(ssid); }, kWarning,
                 QStringLiteral("There are some invalid characters in the SSID field.Please check it."), ui.Ed_SSID)
        .Require(duplicate.isEmpty(), kWarning, duplicate, ui.Ed_SSID)
        .Passed();
}

bool TFM_MultiSSIDNewForm::WriteRadius(bool dot1x) {
    HvSNMPVarList& vars = radius_->Request.VarList;
    // A secret the user did not change is left out of the write; the key update interval goes only
    // for 802.1x. Both are set back to readwrite after, so reads keep them.
    vars.Item(dot11MssidRADIUSSecret).Access = HvSecurityEditor::Modified(ui_->Edt_RadiusSecret) ? readwrite : readonly;
    vars.Item(dot11MssidRadiusKeyUpdateInterval).Access = dot1x ? readwrite : readonly;
    radius_->Texts.SetError = kSaveFail;
    const bool ok = radius_->Set(false);
    vars.Item(dot11MssidRADIUSSecret).Access = readwrite;
    vars.Item(dot11MssidRadiusKeyUpdateInterval).Access = readwrite;
    return ok;
}

// Order: row checks, security values mapped into the bound boxes, checks for the chosen security,
// then mode, RADIUS and table writes; a failed mode or RADIUS write stops before the table is
// touched.
bool TFM_MultiSSIDNewForm::WriteRow() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    if (!RowChecks()) return false;
    security_->MapBack(MultiSsidLayout(Mode()));
    auto include = [this](std::initializer_list<int> items) {
        for (int item : items)
            table_->Request.VarList.Item(item).Access = readwrite;
    };
    const QString security = security_->SecurityText();
    const bool wep = ui.CB_MssidEncryption->currentText() == kEnabled;
    HvSecurityEditor::Texts& texts = security_->texts;
    HvSaveChecks checks(this);
    if (security == kOpen && wep) {
        texts.blankEdge = {QStringLiteral("Error"),
                           QStringLiteral("The first character and last character can't be blank.")};
        security_->CheckKey(checks);
    } else if (security == kPersonal) {
        texts.blankEdge = {kWarning, QStringLiteral("The first character and last character can't be blank.!")};
        security_->CheckInterval(checks, ui.Ed_UpdateInterval);
        if (security_->PeriodicRekey())
            security_->CheckRekeyInterval(checks);
        else
            security_->CheckPassphrase(checks);
    } else if (security == kEnterprise || security == kDot1x) {
        security_->CheckInterval(checks, security == kDot1x ? ui.Ed_KeyUpdate : ui.Ed_UpdateInterval);
        security_->CheckRadius(checks);
    }
    if (!checks) return false;

    // Only a warning: another enabled open WEP row using the same key index shares the key, and
    // the save goes on.
    if (security == kOpen && wep) {
        const QString keyIndex = ui.CB_DefaultKey->currentText();
        for (int other = 0; other < kRows; ++other) {
            const QTreeWidgetItem* item = other == ui.CB_Index->currentIndex() ? nullptr : TableRow(other);
            if (!item) continue;
            const HvTableRow row(*table_, *item);
            if (row[dot11MssIndividualState] == kEnabled && row[dot11MssidEncryption] == kEnabled &&
                row[dot11MssidAuthentication].startsWith(u"opensystem") && row[dot11MssidWepKeyIndex] == keyIndex) {
                HvDialogs::Message(
                    this, kWarning,
                    QStringLiteral("Key value is used by SSID! \nTo change Key value affects other SSID settings."));
                break;
            }
        }
    }
    if (!WriteAccessPointMode()) return false;
    if (security == kEnterprise || security == kDot1x) {
        if (!WriteRadius(security == kDot1x)) return false;
    }
    // All row columns are first left out, then only those of the chosen security are included.
    SetRowAccess(dot11MssIndividualState, dot11MssidAutoRekeyPassPhrase, readonly);
    include({dot11MssIndividualState, dot11MssidSsid, dot11MssidSuppress, dot11MssidAuthentication, dot11MssidWmm});
    if (ui.Chk_MultiPri->isChecked()) include({dot11MssidPriority});
    if (security == kOpen) {
        include({dot11MssidEncryption});
        if (wep) {
            include({dot11MssidWepKeyIndex, dot11MssidKeyType});
            // A key the user did not type is the device's mask: never written back.
            if (HvSecurityEditor::Modified(ui.Ed_Key)) include({dot11MssidWepKey});
        }
    } else if (security == kPersonal || security == kEnterprise) {
        security_->CipherToOption();
        include({dot11MssidCipherType, dot11MssidGroupKeyUpdateInterval});
        if (security == kPersonal) include({dot11MssidAutoRekeyControl});
        if (security == kPersonal && security_->PeriodicRekey()) {
            security_->JoinStartTime();
            include({dot11MssidAutoRekeyStartWeek, dot11MssidAutoRekeyStartTime, dot11MssidAutoRekeyTimeInterval});
        } else if (security == kPersonal && HvSecurityEditor::Modified(ui.Ed_Passphrase)) {
            include({dot11MssidPassPhrase});
        }
    }
    // Marks the row Enabled, so Add also turns on an SSID that was off.
    kDisabledEnabled.SelectIn(*ui.CB_IdvState, "Enabled");
    table_->Texts.SetOk = kSaveSsid;
    table_->Texts.SetError = kSaveFail;
    // Open without encryption is written twice; the second write decides.
    if (security == kOpen && !wep) table_->Set(false);
    return table_->Set(false);
}

void TFM_MultiSSIDNewForm::AddButtonClick() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    setEnabled(false);
    struct Enable {
        QWidget* page;
        ~Enable() { page->setEnabled(true); }
    } enable{this};
    bool written = false;
    // The primary SSID gets only its priority written here, and only with priority on.
    if (ui.CB_Index->currentIndex() == 0) {
        if (!ui.Chk_MultiPri->isChecked()) {
            HvDialogs::Message(this, kWarning, QStringLiteral("Settings is not changed."));
            return;
        }
        if (!WriteAccessPointMode()) return;
        SetRowAccess(dot11MssIndividualState, dot11MssidAutoRekeyPassPhrase, readonly);
        table_->Request.VarList.Item(dot11MssidPriority).Access = readwrite;
        table_->Texts.SetOk = kSaveSsid;
        table_->Texts.SetError = kSaveFail;
        written = table_->Set(false);
    } else {
        written = WriteRow();
    }
    // The range ends before dot11MssidAutoRekeyPassPhrase, which kSsidVars defines as readonly and
    // must stay so.
    SetRowAccess(dot11MssIndividualState, dot11MssidAutoRekeyTimeInterval, readwrite);
    if (!written) return;
    // Makes the next SsidTableRead check for a new rekey key.
    JustSaved = true;
    ReadBack(kSaveSsid);
}

void TFM_MultiSSIDNewForm::DelButtonClick() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    // The primary row cannot be deleted; deleting writes only dot11MssIndividualState as Disabled.
    if (ui.CB_Index->currentIndex() <= 0) return;
    if (!HvDialogs::Confirm(this, kWarning, QStringLiteral("Are you sure that you want to delete this SSID?"))) return;
    SetRowAccess(dot11MssIndividualState, dot11MssidAutoRekeyPassPhrase, readonly);
    table_->Request.VarList.Item(dot11MssIndividualState).Access = readwrite;
    kDisabledEnabled.SelectIn(*ui.CB_IdvState, "Disabled");
    StatusBar->SetSimpleText(QStringLiteral("Deleting..."));
    // No success text from the write; the read that follows sets the status.
    table_->Texts.SetOk.clear();
    table_->Texts.SetError = kSaveFail;
    const bool written = table_->Set(false);
    SetRowAccess(dot11MssIndividualState, dot11MssidAutoRekeyTimeInterval, readwrite);
    if (written) ReadBack(QString());
}

void TFM_MultiSSIDNewForm::ApplyBtnClick() {
    Ui::FM_MultiSSIDNewForm& ui = *ui_;
    ui.ApplyBtn->setEnabled(false);
    JustSaved = false;
    // A failed mode write skips the switch write.
    if (WriteAccessPointMode() && switches_->Set(false)) {
        multiSsidOnDevice_ = ui.IfEnabMuSSID->isChecked();
        ReadBack(QStringLiteral("Save OK!"));
        return;
    }
    // Nothing to read back after a failed write; Save can be tried again.
    StatusBar->SetSimpleText(kSaveFail);
    ui.ApplyBtn->setEnabled(true);
}

void TFM_MultiSSIDNewForm::RebuildOverview() {
    // Hidden rows are decided again here, as a switch or a read changes them.
    overview_->Rebuild();
    for (int column = 0; column < ui_->LV_MultiSSID_User->columnCount(); ++column)
        ui_->LV_MultiSSID_User->resizeColumnToContents(column);
}

bool TFM_MultiSSIDNewForm::ReadTables() {
    const bool read = table_->Get();
    // RADIUS rows are read only after the SSID table came in.
    if (read) radius_->Get();
    SsidTableRead(read);
    return read;
}

// The result text shows only when the read back worked and there is a text; Apply is enabled again
// either way.
void TFM_MultiSSIDNewForm::ReadBack(const QString& result) {
    const bool read = ReadTables();
    ui_->ApplyBtn->setEnabled(true);
    if (read && !result.isEmpty()) StatusBar->SetSimpleText(result);
}
