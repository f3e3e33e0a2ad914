// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Wirless.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPSession.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvSecurityEditor.h"
#include "HvStatusBar.h"
#include "HvSteps.h"
#include "HvSurveyChart.h"
#include "HvTriggeredList.h"
#include "HvTypingLimit.h"
#include "HvVisibleList.h"
#include "TFM_WirlessVars.h"
#include "ui_TFM_Wirless.h"

#include <QShowEvent>

using namespace HvSyntax;
using namespace HvAccess;
using namespace TFM_WirlessVars;
namespace Sec = HvWirelessSecurity;

namespace {

// Title used for every warning box this page shows.
const QString kWarning = QStringLiteral("Warning");
const QString kEnable = QStringLiteral("Enable");
const QString kDisable = QStringLiteral("Disable");
const QString kAccessPoint = QStringLiteral("Access Point");
const QString kWdsWithAp = QStringLiteral("WDS with AP");
const QString kWds = QStringLiteral("WDS");
const QString kClient = QStringLiteral("Wireless Client");
// A remote-AP slot or clone MAC edit holding exactly this text is cleared when shown and counted
// as a free slot when a BSSID is offered.
const QString kNoMac = QStringLiteral("000000000000");
// Plain text format used for most string bindings; numeric items use "%u" instead.
const QString kFormat = QStringLiteral("%s");

// Fallback channel lists, used only when the device leaves the matching list edit empty;
// FillChannels then writes the fallback into that edit.
const char* const kChannels24 = "1 2 3 4 5 6 7 8 9 10 11 12 13";
const char* const kChannelsIndoorWds = "36 40 44 48";
const char* const kChannelsIndoor = "36 40 44 48 52 56 60 64 100 104 108 112 116 120 124 128 132 136 140";
const char* const kChannelsOutdoor = "100 104 108 112 116 120 124 128 132 136 140";

// Sets the access of the listed items of one request; items not named keep the access they already
// have.
void SetAccess(HvSNMPRequest2Edits& r, std::initializer_list<int> items, std::uint32_t access) {
    for (int i : items)
        r.Request.VarList.Item(i).Access = access;
}

// Inclusive range, so it relies on the item numbers between first and last being consecutive in
// the request's table; e.g. first 3, last 5 touches items 3, 4 and 5.
void SetAccessRange(HvSNMPRequest2Edits& r, int first, int last, std::uint32_t access) {
    for (int i = first; i <= last; ++i)
        r.Request.VarList.Item(i).Access = access;
}

// If the text is not in the box, findText gives -1, and setting index -1 leaves the box with no
// current item.
void Select(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }

}  // namespace

TFM_Wirless::TFM_Wirless(QWidget* parent)
    : HvPage(parent, "FM_Wirless", QStringLiteral("Home \\ Wireless")), ui_(std::make_unique<Ui::FM_Wirless>()) {
    // The UI must exist before the status bar, the chart and the handlers below refer to its
    // widgets.
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    steps_ = new HvSteps(this);
    // The chart draws into CV_SurveyChannels; UpdateChart feeds it a survey list, the channel
    // choices and the channel in use.
    chart_ = std::make_unique<HvSurveyChart>(ui_->CV_SurveyChannels);

    OnClick(ui_->Bt_Apply, &TFM_Wirless::Bt_ApplyClick);
    OnClick(ui_->Bt_Refresh, &TFM_Wirless::Bt_RefreshClick);
    connect(ui_->Bt_Close, &QPushButton::clicked, this, &TFM_Wirless::reject);
    OnClick(ui_->SiteScan, &TFM_Wirless::SiteScanClick);
    OnClick(ui_->Bt_CloneScan, &TFM_Wirless::Bt_CloneScanClick);
    // Change handlers run on the user's choices only; the page's own changes call them.
    auto onChoice = [this](QComboBox* box, void (TFM_Wirless::*handler)()) {
        connect(box, &QComboBox::activated, this, [this, handler] {
            Guard([this, handler] {
                (this->*handler)();
                UpdatePreview();
            });
        });
    };
    onChoice(ui_->CB_Band, &TFM_Wirless::CB_BandChange);
    onChoice(ui_->CB_Applicaiton, &TFM_Wirless::CB_ApplicaitonChange);
    onChoice(ui_->CB_APMode, &TFM_Wirless::CB_APModeChange);
    onChoice(ui_->CB_AuSc, &TFM_Wirless::CB_AuScClick);
    onChoice(ui_->CB_Chanal, &TFM_Wirless::CB_ChanalChange);
    onChoice(ui_->CB_SecurityMode, &TFM_Wirless::CB_SecurityModeChange);
    // UpdatePreview is itself the handler here, so a WPA mode choice only refreshes the preview.
    onChoice(ui_->CB_WPAMode, &TFM_Wirless::UpdatePreview);
    // A cipher choice can force the channel width, so it reruns the width rule.
    onChoice(ui_->CB_CipherType, &TFM_Wirless::ChannelWidthRule);
    onChoice(ui_->CB_AutoRekeyType, &TFM_Wirless::CB_AutoRekeyTypeChange);
    onChoice(ui_->CB_NetProtect, &TFM_Wirless::CB_NetProtectChange);
    onChoice(ui_->Cbox_RadiusSer, &TFM_Wirless::Cbox_RadiusSerChange);
    onChoice(ui_->Cbox_Status, &TFM_Wirless::Cbox_StatusChange);
    onChoice(ui_->Cbox_MacSource, &TFM_Wirless::Cbox_MacSourceChange);
    // The same row handler serves both survey lists; the flag tells it whether the row came from
    // the client list.
    connect(ui_->LV_ClientSiteServey, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* row) { Guard([this, row] { SurveyRowClick(row, true); }); });
    connect(ui_->LV_WdsSiteServey, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* row) { Guard([this, row] { SurveyRowClick(row, false); }); });
    connect(ui_->LV_MacClone, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* row) { Guard([this, row] { LV_MacCloneClick(row); }); });

    // All requests are built and the first read queued here, so the page starts reading as soon as
    // it is constructed.
    Guard([this] { FormCreate(); });
}

TFM_Wirless::~TFM_Wirless() {
    // Nothing of the page may run while its requests wait for late answers.
    steps_->Cancel();
    // Clearing the callback as well keeps a step that finishes during teardown from reaching
    // ReadDone on a destroyed page.
    steps_->OnDone = nullptr;
}

std::vector<const HvSNMPVarDef*> TFM_Wirless::VarTables() { return AllTables(); }

// True while a read, a Save or any of the three scans (client, WDS, clone) is running; the scan
// pointers are checked because they are null until CreateRequests runs.
bool TFM_Wirless::Busy() const {
    return reading_ || saving_ || (clientScan_ && clientScan_->Busy()) || (wdsScan_ && wdsScan_->Busy()) ||
           (cloneScan_ && cloneScan_->Busy());
}

// Reading and a clone scan do not block closing; only a Save and the two surveys do, matching the
// Close button rule in SetButtons.
void TFM_Wirless::reject() {
    // A Save or a survey half done would leave the device in a state nobody chose.
    if (saving_ || (clientScan_ && clientScan_->Busy()) || (wdsScan_ && wdsScan_->Busy())) return;
    HvPage::reject();
}

void TFM_Wirless::showEvent(QShowEvent* event) {
    HvPage::showEvent(event);
    // Runs its body once, on the first show that comes from the application rather than the window
    // system.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    // The key editor is refreshed only when the WEP key group is visible for the chosen security.
    if (!ui_->GB_Keys->isHidden()) {
        security_->DefaultKeyChanged();
        security_->EncryptionChanged();
    }
}

// Called at each start and end of a read, Save or scan, so the buttons follow Busy().
void TFM_Wirless::SetButtons() {
    const bool busy = Busy();
    ui_->Bt_Apply->setEnabled(!busy);
    ui_->Bt_Refresh->setEnabled(!busy);
    // Close is enabled under the same conditions reject() accepts, so the button and the window's
    // own close agree.
    ui_->Bt_Close->setEnabled(!saving_ && !(clientScan_ && clientScan_->Busy()) && !(wdsScan_ && wdsScan_->Busy()));
    // The device scans in its active mode: a new mode must be activated first.
    const bool changed = ui_->Ed_APModeChange->text() == QLatin1String("changed");
    ui_->SiteScan->setEnabled(!busy && !changed);
    ui_->SiteScan->setToolTip(changed ? QStringLiteral("Save and Activate the new mode before a scan.") : QString());
    // The whole tab is locked only during a Save; during reads and scans the user can still edit.
    ui_->Tab_Wireless->setEnabled(!saving_);
}

// ---- construction and reading ------------------------------------------------

void TFM_Wirless::CreateRequests() {
    // Builds every request and binds its items to widgets; nothing is read here, ReadSequence does
    // that.
    Ui::FM_Wirless& ui = *ui_;
    // Each request gets its own timeout and reports into the page's status bar.
    auto make = [this](const HvSNMPVarDef* defs, std::uint8_t type, std::uint32_t timeout) {
        std::unique_ptr<HvSNMPRequest2Edits> r = NewRequest(defs, type, true);
        r->Request.Timeout = timeout;
        r->SetStatusControl(StatusBar);
        return r;
    };
    modeStatus_ = make(kModeStatusVars, MVT_SV, 5000);
    modeStatus_->BindFormat(dot11ApModeStatus, kFormat, ui.Ed_APModeChange);
    adminLimit_ = make(kAdminLimitVars, SVT_SV, 10000);
    adminLimit_->BindControl(managerIpAddressStatus, ui.CB_LimitVidStatus);
    vlanStatus_ = make(kVlanStatusVars, SVT_SV, 10000);
    vlanStatus_->BindControl(dot11VlanStatus, ui.CB_VlanStatus);
    indoorWdsList_ = make(kIndoorWdsListVars, MVT_SV, 5000);
    indoorWdsList_->BindFormat(dot11Band5GHzIndoorWdsChannelList, kFormat, ui.ED_IndoorWdsChannelList);
    indoorList_ = make(kIndoorListVars, MVT_SV, 5000);
    indoorList_->BindFormat(dot11Band5GHzIndoorChannelList, kFormat, ui.ED_IndoorChannelList);
    outdoorList_ = make(kOutdoorListVars, MVT_SV, 5000);
    outdoorList_->BindFormat(dot11Band5GHzOutdoorChannelList, kFormat, ui.ED_OutdoorChannelList);
    country_ = make(kCountryVars, MVT_SV, 5000);
    country_->BindFormat(dot11Countrycode, kFormat, ui.ED_Country);
    application_ = make(kApplicationVars, MVT_SV, 5000);
    application_->BindControl(dot11Application, ui.CB_App);

    basic_ = make(kBasicVars, MVT_SV, 2000);
    basic_->BindFormat(dot11Ssid, kFormat, ui.Ed_SSID);
    basic_->BindControl(dot11SsidBroadcast, ui.CB_SsidBroadcast);
    basic_->BindFormat(dot11Channel, kFormat, ui.Ed_Channel);
    basic_->BindFormat(dot11ABandChannelList, kFormat, ui.Ed_ChanListA);
    basic_->BindControl(dot11AutoChannelScan, ui.CB_AuSc);
    basic_->BindControl(dot11ApMode, ui.CB_APMode);
    basic_->BindControl(dot11Band, ui.CB_Band);
    basic_->BindControl(dot11ChannelWidth, ui.CB_ChannelWidth);
    // Only these six items of the basic request are made readwrite; the channel list and band keep
    // the access their table gives them.
    SetAccess(*basic_,
              {dot11Ssid, dot11SsidBroadcast, dot11Channel, dot11AutoChannelScan, dot11ApMode, dot11ChannelWidth},
              readwrite);
    baseChannel_ = make(kBaseChannelVars, MVT_SV, 5000);
    baseChannel_->BindFormat(dataBaseChannel, kFormat, ui.Ed_BaseChannel);
    wifiMode24_ = make(kWifiMode24Vars, MVT_SV, 10000);
    wifiMode24_->BindControl(dot11WifiMode24, ui.CB_WMode1);
    wifiMode5_ = make(kWifiMode5Vars, MVT_SV, 10000);
    wifiMode5_->BindControl(dot11WifiMode5, ui.CB_WMode2);
    multiSsid_ = make(kMultiSsidVars, MVT_SV, 1000);
    multiSsid_->BindControl(dot11MssidState, ui.CB_MultEnable);

    authentication_ = make(kAuthenticationVars, MVT_SV, 5000);
    authentication_->BindControl(dot11Authentication, ui.CB_dot11Authentication);
    authentication_->BindControl(dot11KeyIndex, ui.CB_DefaultKey);
    authentication_->BindControl(dot11Encryption, ui.CB_dot11Encryption);
    // Four WEP key requests, one table per key; each binds the entry method to the key's type box
    // and the key text to its edit, in the same order as the key rows given to the security editor
    // below.
    QComboBox* types[] = {ui.CB_KeyType1, ui.CB_KeyType2, ui.CB_KeyType3, ui.CB_KeyType4};
    QLineEdit* keys[] = {ui.Ed_Key1, ui.Ed_Key2, ui.Ed_Key3, ui.Ed_Key4};
    for (int n = 0; n < 4; ++n) {
        wepKeys_[size_t(n)] = make(kWepKeyVars[n], MVT_SV, 1000);
        wepKeys_[size_t(n)]->BindControl(dot11WepKeyEntryMethod, types[n]);
        wepKeys_[size_t(n)]->BindFormat(dot11WepKey, kFormat, keys[n]);
    }
    passphrase_ = make(kPassphraseVars, MVT_SV, 1000);
    passphrase_->BindFormat(dot11PassPhrase, kFormat, ui.Ed_Passphrase);
    passphrase_->BindControl(dot11CipherType, ui.CB_Clipher);
    passphrase_->BindFormat(dot11GroupKeyUpdateInterval, QStringLiteral("%u"), ui.Ed_UpdateInterval);
    passphrase_->BindControl(dot11AutoRekeyControl, ui.CB_AutoRekeyType);
    passphrase_->BindControl(dot11AutoRekeyStartWeek, ui.CB_TimeWeek);
    passphrase_->BindFormat(dot11AutoRekeyStartTime, kFormat, ui.Ed_TimeStart);
    passphrase_->BindFormat(dot11AutoRekeyTimeInterval, QStringLiteral("%u"), ui.Ed_TimeInterval);
    passphrase_->BindFormat(dot11AutoRekeyPassPhrase, kFormat, ui.Ed_AutoRekeyPassphrase);
    // This limit is set once here; the other typing limits are set by EditLimits after each read.
    HvTypingLimit::Set(ui.Ed_TimeInterval, 3);
    radius_ = make(kRadiusVars, MVT_SV, 1000);
    radius_->BindControl(dot11NetworkAccessProtection, ui.CB_NetProtect);
    radius_->BindFormat(dot11PrimaryRadiusServer, kFormat, ui.Edt_RadiusServer);
    radius_->BindFormat(dot11PrimaryRadiusPort, QStringLiteral("%u"), ui.Edt_RadiusPort);
    radius_->BindFormat(dot11PrimaryRadiusSecret, kFormat, ui.Edt_RadiusSecret);
    radius_->BindFormat(dot11SecondaryRadiusServer, kFormat, ui.Edt_BackRadiusServer);
    radius_->BindFormat(dot11SecondaryRadiusPort, QStringLiteral("%u"), ui.Edt_BackRadiusPort);
    radius_->BindFormat(dot11SecondaryRadiusSecret, kFormat, ui.Edt_BackRadiusSecret);
    radius_->BindControl(dot11PrimaryAccountingStatus, ui.CB_AccountMode);
    radius_->BindFormat(dot11PrimaryAccountingServer, kFormat, ui.Edt_AccountServer);
    radius_->BindFormat(dot11PrimaryAccountingServerPort, QStringLiteral("%u"), ui.Edt_AccountPort);
    radius_->BindFormat(dot11PrimaryAccountingPassPhrase, kFormat, ui.Edt_AccountSecret);
    radius_->BindFormat(dot11SecondaryAccountingServer, kFormat, ui.Edt_BackAccountServer);
    radius_->BindFormat(dot11SecondaryAccountingServerPort, QStringLiteral("%u"), ui.Edt_BackAccountPort);
    radius_->BindFormat(dot11SecondaryAccountingPassPhrase, kFormat, ui.Edt_BackAccountSecret);
    radius_->BindControl(dot11RadiusSource, ui.Cbox_RadiusSer);
    radius_->BindFormat(dot11RadiusKeyUpdateInterval, QStringLiteral("%u"), ui.Ed_Update2);
    // From the secondary RADIUS server through the RADIUS source the items are made invalid, so
    // this request leaves them out; Refresh restores access only to the primary range and the key
    // update interval.
    SetAccessRange(*radius_, dot11SecondaryRadiusServer, dot11RadiusSource, invalid);

    // The editor takes the same-named widgets of the form, and the fields below override or add
    // the ones whose names differ.
    HvSecurityEditor::Controls c = HvSecurityEditor::SameNamedControls(ui);
    c.security = ui.CB_SecurityMode;
    c.authenticationOptions = &kAuthentication;
    c.encryption = ui.CB_dot11Encryption;
    c.keys = {{ui.CB_KeyType1, ui.CB_WepEncryp1, ui.Ed_Key1},
              {ui.CB_KeyType2, ui.CB_WepEncryp2, ui.Ed_Key2},
              {ui.CB_KeyType3, ui.CB_WepEncryp3, ui.Ed_Key3},
              {ui.CB_KeyType4, ui.CB_WepEncryp4, ui.Ed_Key4}};
    c.keyUpdate = ui.Ed_Update2;
    c.accessProtection = ui.CB_NetProtect;
    security_ = new HvSecurityEditor(this, c);
    // The editor calls back when cipher or encryption changes, because either can force a 20 MHz
    // channel width.
    security_->OnCipherOrEncryption = [this] { ChannelWidthRule(); };
    // These key boxes are wired here rather than through onChoice, so they do not refresh the
    // preview; only the encryption box below does.
    for (QComboBox* box : {ui.CB_DefaultKey})
        connect(box, &QComboBox::activated, this, [this] { Guard([this] { security_->DefaultKeyChanged(); }); });
    for (QComboBox* box : {ui.CB_KeyType1, ui.CB_KeyType2, ui.CB_KeyType3, ui.CB_KeyType4, ui.CB_WepEncryp1,
                           ui.CB_WepEncryp2, ui.CB_WepEncryp3, ui.CB_WepEncryp4})
        connect(box, &QComboBox::activated, this, [this] { Guard([this] { security_->KeyLimitsChanged(); }); });
    connect(ui.CB_dot11Encryption, &QComboBox::activated, this, [this] {
        Guard([this] {
            security_->EncryptionChanged();
            UpdatePreview();
        });
    });

    wdsAdd_ = make(kWdsAddVars, MVT_SV, 5000);
    QLineEdit* remote[] = {ui.Ed_ReMAddra0, ui.Ed_ReMAddra1, ui.Ed_ReMAddra2, ui.Ed_ReMAddra3,
                           ui.Ed_ReMAddra4, ui.Ed_ReMAddra5, ui.Ed_ReMAddra6, ui.Ed_ReMAddra7};
    // Eight add slots are bound, though only the first four have typing limits and are read back
    // from the remote list.
    for (int i = 0; i < 8; ++i)
        wdsAdd_->BindFormat(dot11RemoteApMacAddressAdd0 + i, QStringLiteral("%h"), remote[i]);
    remoteList_ = make(kRemoteListVars, MVT_UMV, 5000);
    // The remote list is keyed on two columns; the survey and clone tables below use one.
    remoteList_->Request.VarList.PKeyCount = 2;
    remoteList_->BindListView(ui.Lv_RemoteMac);
    deleteAll_ = make(kDeleteAllVars, MVT_SV, DefaultTimeout);
    deleteAll_->BindControl(dot11RemoteApMacAddressDeleteAll, ui.CB_RemoveMac);

    // The survey requests: each table in a hidden list, shown in its visible list.
    clientRefresh_ = make(kClientRefreshVars, MVT_SV, 1000);
    clientRefresh_->BindControl(dot11SiteSurveyRefresh, ui.CB_SiteScan);
    clientRefresh_->Texts.SetOk = QStringLiteral("Refresh...!");
    clientSurvey_ = make(kClientSurveyVars, MVT_UMV, 1000);
    clientSurvey_->Request.VarList.PKeyCount = 1;
    clientSurvey_->BindListView(ui.LV_ClientSurveyData);
    wdsRefresh_ = make(kWdsRefreshVars, MVT_SV, 1000);
    wdsRefresh_->BindControl(dot11WdsSiteSurveyRefresh, ui.CB_WdsSiteScan);
    wdsRefresh_->Texts.SetOk = QStringLiteral("Refresh...!");
    wdsSurvey_ = make(kWdsSurveyVars, MVT_UMV, 1000);
    wdsSurvey_->Request.VarList.PKeyCount = 1;
    wdsSurvey_->BindListView(ui.LV_WdsSurveyData);
    // Row builder for a visible survey list: takes five columns in the fixed order channel,
    // signal, BSSID, security, SSID and keeps every row; SurveyRowClick relies on this order (0
    // channel, 2 BSSID, 4 SSID).
    auto surveyRow = [](int ch, int signal, int bssid, int sec, int ssid) {
        return [=](const HvTableRow& row, QStringList& cells) {
            cells << row[ch] << row[signal] << row[bssid] << row[sec] << row[ssid];
            return true;
        };
    };
    clientList_ = std::make_unique<HvVisibleList>(
        ui.LV_ClientSiteServey, *clientSurvey_,
        surveyRow(clientSurveyCh, clientSurveySignal, clientSurveyBssid, clientSurveySecurity, clientSurveySsid));
    wdsList_ = std::make_unique<HvVisibleList>(
        ui.LV_WdsSiteServey, *wdsSurvey_,
        surveyRow(wdsSurveyCh, wdsSurveySignal, wdsSurveyBssid, wdsSurveySecurity, wdsSurveySsid));
    ui.LV_ClientSiteServey->setHeaderLabels(ColumnNames(kClientSurveyVars));
    ui.LV_WdsSiteServey->setHeaderLabels(ColumnNames(kWdsSurveyVars));
    // Narrow number columns leave the SSID in view without scrolling.
    for (QTreeWidget* list : {ui.LV_ClientSiteServey, ui.LV_WdsSiteServey}) {
        // Column 1 is the signal column in the order set by surveyRow.
        HvSurveyChart::ShowSignalBars(list, 1);
        // Widths for channel, signal, BSSID and security; the fifth column, the SSID, takes what
        // is left.
        const int widths[] = {40, 80, 110, 90};
        for (int column = 0; column < 4; ++column)
            list->setColumnWidth(column, widths[column]);
    }
    // Each scan pairs a refresh request with the visible list it fills.
    clientScan_ = new HvTriggeredList(this, clientRefresh_.get(), *clientList_);
    wdsScan_ = new HvTriggeredList(this, wdsRefresh_.get(), *wdsList_);
    for (HvTriggeredList* scan : {clientScan_, wdsScan_})
        scan->OnDone = [this](const HvSNMPError&) {
            SetButtons();
            UpdateChart();
        };

    // The clone requests get far longer timeouts than the other requests.
    cloneStatus_ = make(kCloneStatusVars, MVT_SV, 50000);
    cloneStatus_->BindControl(dot11MacCloneStatus, ui.Cbox_Status);
    cloneRefresh_ = make(kCloneRefreshVars, MVT_SV, 50000);
    cloneRefresh_->BindControl(dot11MacCloneAddressRefresh, ui.Cbox_CloneScan);
    cloneSource_ = make(kCloneSourceVars, MVT_SV, 50000);
    cloneSource_->BindControl(dot11MacCloneSource, ui.Cbox_MacSource);
    cloneSource_->BindFormat(dot11MacCloneMacAddress, QStringLiteral("%h"), ui.Ed_CloneMac);
    cloneList_ = make(kCloneListVars, MVT_UMV, 10000);
    cloneList_->Request.VarList.PKeyCount = 1;
    cloneList_->BindListView(ui.LV_CloneData);
    // The visible clone list shows only the MAC column, which LV_MacCloneClick copies into the
    // clone MAC edit.
    cloneVisible_ =
        std::make_unique<HvVisibleList>(ui.LV_MacClone, *cloneList_, [](const HvTableRow& row, QStringList& cells) {
            cells << row[cloneMacAddress];
            return true;
        });
    ui.LV_MacClone->setHeaderLabels({QStringLiteral("MAC Address")});
    cloneScan_ = new HvTriggeredList(this, cloneRefresh_.get(), *cloneVisible_);
    // Error code 0 counts as success; any other code is shown as a failed scan.
    cloneScan_->OnDone = [this](const HvSNMPError& e) {
        StatusBar->SetSimpleText(e.Code == 0 ? QStringLiteral("Scan Success") : QStringLiteral("Scan Fail!"));
        SetButtons();
    };
}

void TFM_Wirless::FormCreate() {
    CreateRequests();
    // Band index 0 is set before the first read because ApplicationList runs before the basic
    // request reads the real band; CB_BandChange later rebuilds the lists for the band read.
    ui_->CB_Band->setCurrentIndex(0);
    ReadSequence();
}

void TFM_Wirless::Bt_RefreshClick() {
    // A refresh requested while a read, Save or scan runs is dropped, not queued.
    if (!Busy()) Refresh();
}

// Every item read again, with the requests built at construction; RADIUS is not read again.
void TFM_Wirless::Refresh() {
    // Setting created_ before the read makes SecurityRead skip the RADIUS request and the final
    // step take the refresh branch.
    created_ = true;
    // Items are put back to readwrite so this read covers them in full.
    SetAccessRange(*basic_, dot11Ssid, dot11ChannelWidth, readwrite);
    SetAccessRange(*authentication_, dot11Authentication, dot11Encryption, readwrite);
    for (auto& key : wepKeys_)
        SetAccessRange(*key, dot11WepKeyEntryMethod, dot11WepKey, readwrite);
    SetAccessRange(*passphrase_, dot11PassPhrase, dot11AutoRekeyTimeInterval, readwrite);
    SetAccessRange(*wdsAdd_, dot11RemoteApMacAddressAdd0, dot11RemoteApMacAddressAdd0 + 3, readwrite);
    SetAccessRange(*radius_, dot11NetworkAccessProtection, dot11PrimaryRadiusSecret, readwrite);
    SetAccess(*radius_, {dot11RadiusKeyUpdateInterval}, readwrite);
    ReadSequence();
}

// The reads of the page in order, one after the other without holding the window.
void TFM_Wirless::ReadSequence() {
    // reading_ disables Apply and Refresh and suppresses the preview until ReadDone clears it.
    reading_ = true;
    SetButtons();
    Ui::FM_Wirless& ui = *ui_;
    HvSteps& s = *steps_;
    // The status, limit, VLAN, channel list, country and application reads come first because the
    // lists built after them depend on their values.
    s.Read(*modeStatus_);
    s.Read(*adminLimit_);
    s.Read(*vlanStatus_);
    s.Read(*indoorWdsList_);
    s.Read(*indoorList_);
    s.Read(*outdoorList_);
    s.Read(*country_);
    s.Read(*application_);
    // Builds the application choices from the band box and the CB_App value just read.
    s.Then([this] { ApplicationList(); });
    // The mode box holds every mode while the device's one is read into it.
    s.Then([this] { kApMode.FillItems(*ui_->CB_APMode); });
    // The mode read from the device is kept as loadedApMode_; later mode lists are rebuilt and
    // this mode is reselected in them, and the preview compares against it.
    s.Read(*basic_, [this] { loadedApMode_ = ui_->CB_APMode->currentText(); });
    s.Read(*baseChannel_);
    // Broadcast is captured before CB_BandChange, which rebuilds the mode list and restores
    // broadcast from loadedBroadcast_ for AP and WDS modes.
    s.Then([this] {
        loadedBroadcast_ = ui_->CB_SsidBroadcast->currentIndex();
        FillChannels();
        CB_BandChange();
        // Band index 1 selects the 5 GHz Wi-Fi mode request; any other index uses the 2.4 GHz one.
        wifiMode_ = ui_->CB_Band->currentIndex() == 1 ? wifiMode5_.get() : wifiMode24_.get();
    });
    // The request is picked when the step runs, since wifiMode_ is set only by the step before it.
    s.Read([this] { return wifiMode_; },
           [this] {
               QComboBox* box = wifiMode_ == wifiMode5_.get() ? ui_->CB_WMode2 : ui_->CB_WMode1;
               // Any mode index except 1 counts as 11n for the channel width rule; e.g. index 0
               // sets use11n_ true, index 1 sets it false.
               use11n_ = box->currentIndex() != 1;
           });
    // The width rule runs again now that use11n_ is known.
    s.Then([this] { CB_ChanalChange(); });
    s.Read(*multiSsid_);
    SecurityRead();
    RemoteListRead();
    CloneRead();
    // Runs after all reads: the country layout, RADIUS source and clone status rules run on the
    // first read only, while a refresh instead reruns the encryption and MAC source rules.
    s.Then([this, &ui] {
        if (!created_) CountryLayout();
        UpdateVisibility();
        // The cipher and band read here are the baseline UpdatePreview compares against.
        loadedCipherIndex_ = ui.CB_Clipher->currentIndex();
        loadedBand_ = ui.CB_Band->currentIndex();
        if (!created_) {
            Cbox_RadiusSerChange();
            Cbox_StatusChange();
        } else {
            security_->EncryptionChanged();
            Cbox_MacSourceChange();
        }
        CB_AutoRekeyTypeChange();
        EditLimits();
    });
    // ok and silent come from the steps' outcome; the callback stays set for later reads since
    // ReadSequence assigns it each time.
    s.OnDone = [this](const HvSteps::Outcome& o) { ReadDone(o.ok, o.silent); };
    s.Start();
}

void TFM_Wirless::ReadDone(bool ok, bool silent) {
    reading_ = false;
    // From now on reads are refreshes, so RADIUS is not read again and the preview is allowed.
    created_ = true;
    SetButtons();
    UpdatePreview();
    // The binding has reported the failure itself; a silent device stops the reads, and
    // the page says so instead of waiting for each of the rest.
    if (silent)
        StatusBar->SetSimpleText(StatusBar->SimpleText() +
                                 QStringLiteral(" The device does not answer; the other settings were not read."));
    // A read finishing with saving_ still set was the read-back of a Save: the Save itself is
    // reported as done and only the read-back's result varies the message.
    if (saving_) {
        saving_ = false;
        SetButtons();
        StatusBar->SetSimpleText(ok ? QStringLiteral("Setting Success!")
                                    : QStringLiteral("Setting Success! Reading the settings back failed."));
    }
}

// ---- radio settings ----------------------------------------------------------

QString TFM_Wirless::Mode() const { return ui_->CB_APMode->currentText(); }

// A mode text not in kApMode, for example an empty box, gives 0.
int TFM_Wirless::ModeValue() const {
    const int i = kApMode.IndexOfText(Mode().toStdString());
    return i < 0 ? 0 : kApMode.Entry(i).IntValue;
}

bool TFM_Wirless::MultiSsid() const { return ui_->CB_MultEnable->currentText() == kEnable; }

// The list is rebuilt from scratch on each band change; 5 GHz offers two applications and any
// other band one.
void TFM_Wirless::ApplicationList() {
    QComboBox* app = ui_->CB_Applicaiton;
    app->clear();
    if (ui_->CB_Band->currentIndex() == 1)
        app->addItems({QStringLiteral("Concurrent 11a/n on W52/W53/W56 for indoor"),
                       QStringLiteral("Concurrent 11a/n on W56 for outdoor")});
    else
        app->addItem(QStringLiteral("Concurrent 11b/g/n on 2.4GHz for indoor/outdoor"));
    // The device's application is one higher than the index here; e.g. CB_App at index 2 selects
    // entry 1, while index 0 or no selection falls back to entry 0.
    const int index = ui_->CB_App->currentIndex() - 1;
    app->setCurrentIndex(index >= 0 && index < app->count() ? index : 0);
}

void TFM_Wirless::CB_ApplicaitonChange() {
    QComboBox* mode = ui_->CB_APMode;
    // Outdoor means band index 1 together with application index 1.
    const bool outdoor = ui_->CB_Band->currentIndex() == 1 && ui_->CB_Applicaiton->currentIndex() == 1;
    mode->clear();
    if (outdoor)
        mode->addItems({kAccessPoint, kClient});
    else
        mode->addItems({kAccessPoint, kWdsWithAp, kWds, kClient});
    // The device's mode is kept when the new list has it; e.g. a loaded WDS mode after switching
    // to outdoor is not found and Access Point is chosen.
    const int loaded = mode->findText(loadedApMode_);
    mode->setCurrentIndex(loaded < 0 ? 0 : loaded);
    // The mode handler and channel list must follow the rebuilt mode list, so both run here rather
    // than waiting for a user choice.
    CB_APModeChange();
    FillChannels();
}

// Band change rebuilds applications first, because the mode list depends on the application
// chosen.
void TFM_Wirless::CB_BandChange() {
    ApplicationList();
    CB_ApplicaitonChange();
}

void TFM_Wirless::CB_APModeChange() {
    const QString mode = Mode();
    // Only a warning; the Multi-SSID box itself is not changed here.
    if (mode != kAccessPoint && mode != kWdsWithAp && MultiSsid())
        HvDialogs::Message(
            this, kWarning,
            QStringLiteral("Multi-SSID will be disabled when Tarvo is configured in 'WDS' or 'Wireless Client'."));
    // The VLAN warning is shown at most once in the page's life, shared with CB_SecurityModeChange
    // through vlanWarned_.
    if (security_->SecurityText() == QLatin1String("WPA-Enterprise") && ui_->CB_VlanStatus->currentText() == kEnable &&
        ui_->CB_NetProtect->currentText() == kEnable && mode != kAccessPoint && !vlanWarned_) {
        HvDialogs::Message(
            this, kWarning,
            QStringLiteral("VLAN will be disabled when Authentication is not configured in 'WPA-Enterprise'."));
        vlanWarned_ = true;
    }
    // The security lists offered depend on the numeric mode and on Multi-SSID.
    security_->ShowLists(Sec::RadioLayout(ModeValue(), MultiSsid()));
    if (mode != loadedApMode_) {
        // Each WDS mode keeps the last security index chosen in it, so switching away and back
        // restores that choice; the device's own mode keeps what the read put there.
        const int remembered = mode == kWdsWithAp ? wdsApSecurityIndex_ : mode == kWds ? wdsSecurityIndex_ : -1;
        if (remembered >= 0) ui_->CB_SecurityMode->setCurrentIndex(remembered);
    }
    WdsReadOnlyRule();
    UpdateVisibility();
    CB_SecurityModeChange();
    ui_->GB_Wds->setTitle(mode == kWdsWithAp ? kWdsWithAp : kWds);
    // AP and WDS modes get back the broadcast, channel index and group key interval captured at
    // read time, undoing what client mode forced.
    if (mode == kAccessPoint || mode == kWdsWithAp || mode == kWds) {
        ui_->CB_SsidBroadcast->setCurrentIndex(loadedBroadcast_);
        ui_->CB_Chanal->setCurrentIndex(loadedChannelIndex_);
        ui_->Ed_UpdateInterval->setEnabled(true);
        ui_->Ed_UpdateInterval->setText(loadedGroupInterval_);
    }
    FillChannels();
}

// A channel can be picked only while auto channel scan is not Enable.
void TFM_Wirless::CB_AuScClick() { ui_->CB_Chanal->setEnabled(ui_->CB_AuSc->currentText() != kEnable); }

void TFM_Wirless::CB_ChanalChange() { ChannelWidthRule(); }

// The channels the band, country, mode and application allow; the device's list, or the
// usual one when it sent none.
void TFM_Wirless::FillChannels() {
    Ui::FM_Wirless& ui = *ui_;
    // The channel edit is swapped for the base channel during the match when auto scan is on, then
    // restored, so the device's configured channel text survives.
    const QString remembered = ui.Ed_Channel->text();
    if (ui.CB_AuSc->currentText() == kEnable) ui.Ed_Channel->setText(ui.Ed_BaseChannel->text());
    // Writes the fallback into an empty edit, so later calls and the device list edit show the
    // same channels.
    auto listOf = [](QLineEdit* edit, const char* fallback) {
        if (edit->text().trimmed().isEmpty()) edit->setText(QString::fromLatin1(fallback));
        return edit->text();
    };
    QString list;
    // Order matters: 2.4 GHz first, then JP outdoor, then any mode containing "WDS" (both WDS
    // modes), then the indoor list; e.g. band 5 GHz, country JP, application 1 uses the outdoor
    // list even in a WDS mode.
    if (ui.CB_Band->currentIndex() != 1)
        list = listOf(ui.Ed_ChanListA, kChannels24);
    else if (ui.ED_Country->text() == QLatin1String("JP") && ui.CB_Applicaiton->currentIndex() == 1)
        list = listOf(ui.ED_OutdoorChannelList, kChannelsOutdoor);
    else if (Mode().contains(kWds))
        list = listOf(ui.ED_IndoorWdsChannelList, kChannelsIndoorWds);
    else
        list = listOf(ui.ED_IndoorChannelList, kChannelsIndoor);
    QComboBox* channels = ui.CB_Chanal;
    channels->clear();
    for (const QString& piece : list.split(u' ', Qt::SkipEmptyParts))
        channels->addItem(piece.trimmed());
    // A channel not in the new list falls back to the first entry; e.g. channel 52 against the
    // outdoor list selects 100.
    const int match = channels->findText(ui.Ed_Channel->text());
    channels->setCurrentIndex(match < 0 ? 0 : match);
    ui.Ed_Channel->setText(remembered);
    // The index chosen here is what CB_APModeChange restores for AP and WDS modes.
    loadedChannelIndex_ = channels->currentIndex();
}

void TFM_Wirless::ChannelWidthRule() {
    QComboBox* width = ui_->CB_ChannelWidth;
    // The box is enabled first so that a case that no longer forces a width frees it again.
    width->setEnabled(true);
    auto force = [width](const char* text) {
        Select(width, QString::fromLatin1(text));
        width->setEnabled(false);
    };
    // Client mode always fixes Auto 20/40 MHz; with 11n, narrow channels, an enabled WEP
    // encryption (key group shown) or TKIP (key group hidden) fix 20MHz; without 11n the width is
    // always 20MHz.
    if (Mode() == kClient) {
        force("Auto 20/40 MHz");
    } else if (use11n_) {
        static const QStringList narrow{"12", "13", "14", "140", "165"};
        const bool keys = !ui_->GB_Keys->isHidden();
        if (narrow.contains(ui_->CB_Chanal->currentText()) ||
            (keys && ui_->CB_dot11Encryption->currentText() == kEnable) ||
            (!keys && ui_->CB_CipherType->currentText() == QLatin1String("TKIP")))
            force("20MHz");
    } else {
        force("20MHz");
    }
}

void TFM_Wirless::UpdateVisibility() {
    Ui::FM_Wirless& ui = *ui_;
    // Time boxes with no selection get their first entry, so a Save has a value to write.
    for (QComboBox* box : {ui.CB_TimeWeek, ui.CB_TimeHour, ui.CB_TimeSec})
        if (box->currentIndex() < 0) box->setCurrentIndex(0);
    // These four are re-enabled first so a lock from an earlier mode does not linger into the new
    // one.
    for (QWidget* w : {static_cast<QWidget*>(ui.CB_dot11Encryption), static_cast<QWidget*>(ui.CB_AuSc),
                       static_cast<QWidget*>(ui.CB_SsidBroadcast), static_cast<QWidget*>(ui.CB_Chanal)})
        w->setEnabled(true);
    ui.CB_Applicaiton->setEnabled(ui.CB_Band->currentIndex() == 1);
    const QString mode = Mode();
    const bool wds = mode == kWdsWithAp || mode == kWds, client = mode == kClient;
    ui.GB_MacClone->setVisible(client);
    ui.GB_Wds->setVisible(wds);
    ui.GB_SiteSurvey->setVisible(wds || client);
    ui.LV_WdsSiteServey->setVisible(wds);
    ui.LV_ClientSiteServey->setVisible(client);
    // WDS forces auto channel scan off; client forces broadcast and auto scan on and locks the
    // channel box; other modes fall back to the auto scan rule.
    if (wds) {
        ui.GB_Wds->setTitle(mode);
        Select(ui.CB_AuSc, kDisable);
        ui.CB_AuSc->setEnabled(false);
    } else if (client) {
        Select(ui.CB_SsidBroadcast, kEnable);
        Select(ui.CB_AuSc, kEnable);
        ui.CB_SsidBroadcast->setEnabled(false);
        ui.CB_AuSc->setEnabled(false);
        ui.CB_Chanal->setEnabled(false);
        FillChannels();
    } else {
        CB_AuScClick();
    }
    // Security sections follow the numeric mode and current security text; the width rule and
    // chart then reflect the new state.
    security_->ApplySections(Sec::RadioSections(ModeValue(), security_->SecurityText()));
    ChannelWidthRule();
    UpdateChart();
}

void TFM_Wirless::CountryLayout() {
    // The application row stays only for country JP; this runs on the first read only, so a later
    // country change does not restore the row.
    if (ui_->ED_Country->text() != QLatin1String("JP")) ui_->GeneralRows->setRowVisible(ui_->CB_Applicaiton, false);
}

void TFM_Wirless::EditLimits() {
    Ui::FM_Wirless& ui = *ui_;
    // Character limits: SSID 32, MAC slots 12, intervals 7, servers 15, secrets 64, passphrases
    // 63.
    HvTypingLimit::Set(ui.Ed_SSID, 32);
    for (QLineEdit* slot : {ui.Ed_ReMAddra0, ui.Ed_ReMAddra1, ui.Ed_ReMAddra2, ui.Ed_ReMAddra3})
        HvTypingLimit::Set(slot, 12);
    HvTypingLimit::Set(ui.Ed_UpdateInterval, 7);
    HvTypingLimit::Set(ui.Ed_Update2, 7);
    for (QLineEdit* server :
         {ui.Edt_RadiusServer, ui.Edt_BackRadiusServer, ui.Edt_AccountServer, ui.Edt_BackAccountServer})
        HvTypingLimit::Set(server, 15);
    for (QLineEdit* secret :
         {ui.Edt_RadiusSecret, ui.Edt_BackRadiusSecret, ui.Edt_AccountSecret, ui.Edt_BackAccountSecret})
        HvTypingLimit::Set(secret, 64);
    HvTypingLimit::Set(ui.Ed_Passphrase, 63);
    HvTypingLimit::Set(ui.Ed_ConfirmPass, 63);
    HvTypingLimit::Set(ui.Ed_CloneMac, 12);
}

// What a band or mode change will offer, and what a Save would then write, in a line or two
// under the general settings.
void TFM_Wirless::UpdatePreview() {
    // Nothing is previewed during a read or before the first read completes, since the loaded
    // values are not yet set.
    if (reading_ || !created_) return;
    const bool modeChanged = Mode() != loadedApMode_;
    const bool bandChanged = ui_->CB_Band->currentIndex() != loadedBand_;
    // modeChangeLine_ is emptied on every call and refilled only when the mode differs from the
    // one read.
    modeChangeLine_.clear();
    if (!modeChanged && !bandChanged) {
        ui_->LA_Preview->setVisible(false);
        return;
    }
    QStringList channels;
    for (int i = 0; i < ui_->CB_Chanal->count(); ++i)
        channels << ui_->CB_Chanal->itemText(i);
    QStringList security;
    for (int i = 0; i < ui_->CB_SecurityMode->count(); ++i)
        security << ui_->CB_SecurityMode->itemText(i);
    // Lists every security choice and channel the boxes now offer; e.g. "Access Point on 2.4GHz
    // offers ..., ...; channels 1 2 3".
    QString text =
        QStringLiteral("%1 on %2 offers %3; channels %4.")
            .arg(Mode(), ui_->CB_Band->currentText(), security.join(QStringLiteral(", ")), channels.join(u' '));
    if (modeChanged) {
        modeChangeLine_ = Sec::ModeChangeLine(Mode(), SecurityCaptionAfterSave());
        text += u'\n' + modeChangeLine_;
    }
    ui_->LA_Preview->setText(text);
    ui_->LA_Preview->setVisible(true);
}

// ---- security -----------------------------------------------------------------

void TFM_Wirless::SecurityRead() {
    // Authentication is read first, then the four keys and the passphrase, and AfterRead runs only
    // once all of them have arrived.
    HvSteps& s = *steps_;
    s.Read(*authentication_, [this] {
        security_->ShowLists(Sec::RadioLayout(ModeValue(), MultiSsid()));
        // The authentication index and security text read here are the baseline for the VLAN
        // warning in CB_SecurityModeChange.
        loadedAuthIndex_ = ui_->CB_dot11Authentication->currentIndex();
        loadedSecurity_ = security_->SecurityText();
    });
    for (auto& key : wepKeys_)
        s.Read(*key);
    s.Read(*passphrase_, [this] {
        Ui::FM_Wirless& ui = *ui_;
        loadedGroupInterval_ = ui.Ed_UpdateInterval->text();
        // The group interval is captured twice: once to restore on mode changes and once as part
        // of the rekey values.
        loadedRekey_ = {ui.CB_AutoRekeyType->currentText(), ui.CB_TimeWeek->currentText(), ui.Ed_TimeStart->text(),
                        ui.Ed_TimeInterval->text(), ui.Ed_UpdateInterval->text()};
    });
    s.Then([this] { security_->AfterRead(); });
    // RADIUS is read only on the first read; a refresh keeps what the user typed.
    if (!created_) s.Read(*radius_);
}

void TFM_Wirless::CB_SecurityModeChange() {
    const QString mode = Mode(), text = security_->SecurityText();
    const int index = ui_->CB_SecurityMode->currentIndex();
    // The index is remembered per WDS mode for CB_APModeChange to restore.
    if (mode == kWdsWithAp) wdsApSecurityIndex_ = index;
    if (mode == kWds) wdsSecurityIndex_ = index;
    // Warns once when an AP whose device security was WPA-Enterprise, with VLAN and access
    // protection enabled, moves to another security.
    if (mode == kAccessPoint && loadedSecurity_ == QLatin1String("WPA-Enterprise") &&
        ui_->CB_VlanStatus->currentText() == kEnable && ui_->CB_NetProtect->currentText() == kEnable &&
        text != QLatin1String("WPA-Enterprise") && !vlanWarned_) {
        HvDialogs::Message(
            this, kWarning,
            QStringLiteral("VLAN will be disabled when Authentication is not configured in 'WPA-Enterprise'."));
        vlanWarned_ = true;
    }
    // A WPA mode box with entries but no selection gets its first entry.
    if (ui_->CB_WPAMode->currentIndex() < 0 && ui_->CB_WPAMode->count() > 0) ui_->CB_WPAMode->setCurrentIndex(0);
    UpdateVisibility();
    if (!ui_->GB_Keys->isHidden()) {
        security_->DefaultKeyChanged();
        security_->EncryptionChanged();
    }
    CB_AutoRekeyTypeChange();
}

void TFM_Wirless::CB_AutoRekeyTypeChange() {
    security_->RekeyTypeChanged();
    // Any security whose text contains "802" fixes the width at 20MHz, overriding what
    // ChannelWidthRule left enabled.
    if (security_->SecurityText().contains(QLatin1String("802"))) {
        Select(ui_->CB_ChannelWidth, QStringLiteral("20MHz"));
        ui_->CB_ChannelWidth->setEnabled(false);
    }
}

void TFM_Wirless::CB_NetProtectChange() {
    // Only a warning when protection is enabled while the admin limit uses a VLAN ID; no setting
    // is changed.
    const QString limit = ui_->CB_LimitVidStatus->currentText();
    if ((limit == QLatin1String("vlanID") || limit == QLatin1String("both")) &&
        ui_->CB_NetProtect->currentText() == kEnable)
        HvDialogs::Message(this, kWarning,
                           QStringLiteral("If Network Access Protection enable,\nLimit Administrator Status will be "
                                          "disable !"));
}

void TFM_Wirless::Cbox_RadiusSerChange() {
    const QString source = ui_->Cbox_RadiusSer->currentText();
    // Any other source text, such as an empty box, leaves the controls as they are.
    if (source != QLatin1String("Internal") && source != QLatin1String("External")) return;
    const bool external = source == QLatin1String("External");
    // External enables the primary RADIUS and both accounting groups; the secondary RADIUS server
    // fields are not in this list.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->Edt_RadiusServer, ui_->Edt_RadiusPort, ui_->Edt_RadiusSecret,
                                                      ui_->CB_AccountMode, ui_->Edt_AccountServer, ui_->Edt_AccountPort,
                                                      ui_->Edt_AccountSecret, ui_->Edt_BackAccountServer,
                                                      ui_->Edt_BackAccountPort, ui_->Edt_BackAccountSecret})
        w->setEnabled(external);
}

// The security a Save would leave on the device, in a short caption.
QString TFM_Wirless::SecurityCaptionAfterSave() const {
    const Sec::Layout& layout = Sec::RadioLayout(ModeValue(), MultiSsid());
    // Store maps the security and WPA indexes to an authentication value for this layout; when it
    // gives none, the editor's current authentication is used.
    const std::optional<int> stored =
        layout.Store(ui_->CB_SecurityMode->currentIndex(), ui_->CB_WPAMode->currentIndex());
    const int auth = stored.value_or(security_->Authentication());
    return Sec::Caption(auth, ui_->CB_dot11Encryption->currentText() == kEnable, security_->Cipher());
}

// ---- WDS, site survey, MAC clone ----------------------------------------------------

void TFM_Wirless::RemoteListRead() {
    // The first four rows of the remote list fill the four slot edits; rows missing, or the MAC
    // column missing, leave slots empty.
    steps_->Read(*remoteList_, [this] {
        QLineEdit* remote[] = {ui_->Ed_ReMAddra0, ui_->Ed_ReMAddra1, ui_->Ed_ReMAddra2, ui_->Ed_ReMAddra3};
        QTreeWidget* list = ui_->Lv_RemoteMac;
        const int column = remoteList_->ColumnOf(dot11RemoteApMacAddressList);
        for (int i = 0; i < 4; ++i)
            remote[i]->setText(i < list->topLevelItemCount() && column >= 0 ? list->topLevelItem(i)->text(column)
                                                                            : QString());
        // Runs after filling so that slots holding kNoMac are cleared and the read-only state
        // follows the mode.
        WdsReadOnlyRule();
    });
}

void TFM_Wirless::WdsReadOnlyRule() {
    const QString mode = Mode();
    // Slots are editable only in the two WDS modes; otherwise they are read-only and drawn in the
    // button color.
    const bool editable = mode == kWdsWithAp || mode == kWds;
    for (QLineEdit* slot : {ui_->Ed_ReMAddra0, ui_->Ed_ReMAddra1, ui_->Ed_ReMAddra2, ui_->Ed_ReMAddra3}) {
        if (slot->text() == kNoMac) slot->clear();
        slot->setReadOnly(!editable);
        QPalette p = slot->palette();
        p.setColor(QPalette::Base, palette().color(editable ? QPalette::Base : QPalette::Button));
        slot->setPalette(p);
    }
}

void TFM_Wirless::SiteScanClick() {
    if (Busy()) return;
    const QString mode = Mode();
    const bool client = mode == kClient;
    // Scanning is only offered in client and WDS modes; in Access Point mode the click does
    // nothing.
    if (!client && mode != kWds && mode != kWdsWithAp) return;
    ui_->LV_WdsSiteServey->setVisible(!client);
    ui_->LV_ClientSiteServey->setVisible(client);
    // The refresh request's hidden box is set to "refresh" before its scan is started.
    Select(client ? ui_->CB_SiteScan : ui_->CB_WdsSiteScan, QStringLiteral("refresh"));
    HvTriggeredList* scan = client ? clientScan_ : wdsScan_;
    StatusBar->SetSimpleText(QStringLiteral("Detecting..."));
    scan->Start();
    SetButtons();
}

void TFM_Wirless::SurveyRowClick(QTreeWidgetItem* row, bool client) {
    if (!row || Busy()) return;
    // Column 0 is the channel; a non-numeric cell gives 0.
    const int channel = row->text(0).toInt();
    const bool band5 = ui_->CB_Band->currentIndex() == 1;
    // Client rows from the other band are ignored; e.g. channel 36 on band 0, or channel 6 on band
    // 1, returns here.
    if (client && ((channel >= 14 && !band5) || (channel <= 13 && band5))) return;
    const QString mode = Mode();
    // In WDS modes the row's BSSID is offered to a remote slot; in client mode its SSID and
    // channel are copied, and a channel not in the list leaves the channel box unchanged.
    if (mode == kWds || mode == kWdsWithAp) {
        OfferBssid(row->text(2));
    } else if (mode == kClient) {
        ui_->Ed_SSID->setText(row->text(4));
        const int entry = ui_->CB_Chanal->findText(row->text(0));
        if (entry >= 0) ui_->CB_Chanal->setCurrentIndex(entry);
    }
}

void TFM_Wirless::OfferBssid(const QString& bssid) {
    if (bssid.size() != 12) return;
    QString mac = bssid;
    mac.remove(u':');
    QLineEdit* remote[] = {ui_->Ed_ReMAddra0, ui_->Ed_ReMAddra1, ui_->Ed_ReMAddra2, ui_->Ed_ReMAddra3};
    // A BSSID already in a slot is refused with a warning instead of being added twice.
    for (QLineEdit* slot : remote) {
        if (slot->text() == mac) {
            HvDialogs::Message(this, kWarning,
                               QStringLiteral("There is an existent entry with the same MAC Address\nPlease change "
                                              "the MAC Address."));
            return;
        }
    }
    // The first slot that is empty, holds kNoMac or is not 12 characters long takes the MAC; with
    // all four slots full nothing changes.
    for (QLineEdit* slot : remote) {
        if (slot->text().isEmpty() || slot->text() == kNoMac || slot->text().size() != 12) {
            slot->setText(mac);
            return;
        }
    }
}

void TFM_Wirless::UpdateChart() {
    const bool client = Mode() == kClient;
    // The chart uses the survey list for the current mode and the channels now offered.
    QTreeWidget* list = client ? ui_->LV_ClientSiteServey : ui_->LV_WdsSiteServey;
    QStringList channels;
    for (int i = 0; i < ui_->CB_Chanal->count(); ++i)
        channels << ui_->CB_Chanal->itemText(i);
    // With auto scan on, the channel in use is the base channel the device reported, not the box
    // choice.
    const QString inUse =
        ui_->CB_AuSc->currentText() == kEnable ? ui_->Ed_BaseChannel->text() : ui_->CB_Chanal->currentText();
    chart_->Show(list, channels, inUse, ui_->CB_Band->currentText());
}

void TFM_Wirless::CloneRead() {
    HvSteps& s = *steps_;
    s.Read(*cloneStatus_);
    s.Read(*cloneRefresh_);
    s.Read(*cloneSource_, [this] {
        // The source box gets its first entry when the device value matched none.
        if (ui_->Ed_CloneMac->text() == kNoMac) ui_->Ed_CloneMac->clear();
        if (ui_->Cbox_MacSource->currentIndex() < 0) ui_->Cbox_MacSource->setCurrentIndex(0);
    });
}

void TFM_Wirless::Cbox_StatusChange() {
    // Disabling clone status also disables the source, MAC edit and scan; enabling reapplies the
    // Manual rule to the MAC edit and scan.
    if (ui_->Cbox_Status->currentText() == kEnable) {
        ui_->Cbox_MacSource->setEnabled(true);
        Cbox_MacSourceChange();
    } else {
        ui_->Cbox_MacSource->setEnabled(false);
        ui_->Ed_CloneMac->setEnabled(false);
        ui_->Bt_CloneScan->setEnabled(false);
    }
}

void TFM_Wirless::Cbox_MacSourceChange() {
    // Only Manual allows typing a MAC and starting a clone scan.
    const bool manual = ui_->Cbox_MacSource->currentText() == QLatin1String("Manual");
    ui_->Ed_CloneMac->setEnabled(manual);
    ui_->Bt_CloneScan->setEnabled(manual);
}

void TFM_Wirless::Bt_CloneScanClick() {
    if (Busy()) return;
    const QString mac = ui_->Ed_CloneMac->text();
    // The length check applies only with clone Enable and Manual source and a non-empty MAC; e.g.
    // 11 characters stops with an error and focus, while an empty edit passes.
    if (ui_->Cbox_Status->currentText() == kEnable && ui_->Cbox_MacSource->currentText() == QLatin1String("Manual") &&
        !mac.isEmpty() && mac.size() != 12) {
        HvDialogs::Message(this, QStringLiteral("Error"), QStringLiteral("The length is 12 in MAC Address."));
        HvSaveChecks::Focus(ui_->Ed_CloneMac);
        return;
    }
    Select(ui_->Cbox_CloneScan, QStringLiteral("refresh"));
    cloneScan_->Start();
    SetButtons();
}

void TFM_Wirless::LV_MacCloneClick(QTreeWidgetItem* row) {
    // Column 0 of the visible clone list is its only column, the MAC.
    if (row) ui_->Ed_CloneMac->setText(row->text(0));
}
