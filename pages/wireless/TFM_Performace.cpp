// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Performace.h"

#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvSteps.h"
#include "HvTypingLimit.h"
#include "ui_TFM_Performace.h"

#include <functional>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// clang-format off
#define TARVO_R "1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1."
// Both prefixes end in a dot, so a table entry such as TARVO_R "17.1" becomes one OID by literal
// concatenation. Both macros are undefined again after the last table.
#define TARVO_S "1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.1.1."
// Option lists end with a null-text pair. kSwitch maps 0 and 1 to the "Disable" and "Enable" texts
// that the rule methods below compare against, so those words must stay as they are.
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);
const HvOptionPair kPowerPairs[] = {{1, "100%"}, {2, "50%"}, {3, "25%"}, {4, "12.5%"}, {0, nullptr}};
const HvOptionList kPower(kPowerPairs);
// The "Off" text is what Bt_Apply_aClick tests to take the radio-off save.
const HvOptionPair kRadioPairs[] = {{0, "Off"}, {1, "On"}, {0, nullptr}};
const HvOptionList kRadio(kRadioPairs);
// The radio's advanced settings.
const HvSNMPVarDef kMainVars[] = {
    {TARVO_R "17.1", "dot11BeaconInterval", integer, readwrite},
    {TARVO_R "18.1", "dot11Dtim", integer, readwrite},
    {TARVO_R "21.1", "dot11TransmitPower", integer, readwrite, &kPower},
    {TARVO_R "25.1", "dot11Wmm", integer, readwrite, &kSwitch},
    {TARVO_R "32.1", "dot11ShortGI", integer, readwrite, &kSwitch},
    {TARVO_R "33.1", "dot11Igmpsnooping", integer, readwrite, &kSwitch},
    {TARVO_R "23.1", "dot11RadioWave", integer, readwrite, &kRadio},
    {TARVO_R "11.1", "dot11DataRate", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.2.1.1.1.1", "dot11LoadBalance", integer, readwrite, &kSwitch},
    {"1.3.6.1.4.1.171.10.37.35.3.2.1.1.2.1", "dot11UserLimit", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.2.1.1.3.1", "dot11LinkIntegrate", integer, readwrite, &kSwitch},
    {TARVO_R "31.1", "dot11AckTimeout", integer, readwrite},
    {TARVO_R "30.1", "dot11Band2dot4GHzDataRateList", displaystr, readonly},
    {TARVO_R "35.1", "dot11Band5GHzDataRateList", displaystr, readonly},
    {TARVO_R "42.1", "dot11MulticastRateABandList", displaystr, readonly},
    {TARVO_R "43.1", "dot11MulticastRateGBandList", displaystr, readonly},
    {TARVO_R "44.1", "dot11MulticastRateABand", displaystr, readwrite},
    {TARVO_R "45.1", "dot11MulticastRateGBand", displaystr, readwrite},
    {},
};
// Enumerators are positions in kMainVars and must follow its row order, not the OID suffixes. For
// example, dot11DataRate is 7, the eighth row, though its OID ends in 11.1.
enum MainItem {
    dot11BeaconInterval, dot11Dtim, dot11TransmitPower, dot11Wmm, dot11ShortGI, dot11Igmpsnooping, dot11RadioWave,
    dot11DataRate, dot11LoadBalance, dot11UserLimit, dot11LinkIntegrate, dot11AckTimeout,
    dot11Band2dot4GHzDataRateList, dot11Band5GHzDataRateList, dot11MulticastRateABandList,
    dot11MulticastRateGBandList, dot11MulticastRateABand, dot11MulticastRateGBand
};
// The country code is only shown, never written.
const HvSNMPVarDef kCountryVars[] = {{TARVO_R "39.1", "dot11Countrycode", displaystr, readonly}, {}};
enum CountryItem { dot11Countrycode };
// OldCipher matches "opensystem", "sharedkey", "dot1x(10)" and any text containing "wpa", so
// renaming an entry changes the cipher rules.
const HvOptionPair kAuthenticationPairs[] = {
    {1, "opensystem"}, {2, "sharedkey"}, {4, "wpa-psk"}, {5, "wpa-eap"}, {6, "wpa2-psk"}, {7, "wpa2-eap"},
    {8, "wpa2-auto-psk"}, {9, "wpa2-auto-eap"}, {10, "dot1x(10)"}, {0, nullptr}};
const HvOptionList kAuthentication(kAuthenticationPairs);
const HvSNMPVarDef kSecurityVars[] = {
    {TARVO_S "1.1", "dot11Authentication", integer, readwrite, &kAuthentication},
    {TARVO_S "3.1", "dot11KeyIndex", integer, readwrite},
    {TARVO_S "2.1", "dot11Encryption", integer, readwrite, &kSwitch},
    {},
};
enum SecurityItem { dot11Authentication, dot11KeyIndex, dot11Encryption };
// "tkip" is the text OldCipher tests.
const HvOptionPair kCipherPairs[] = {{1, "auto"}, {2, "aes"}, {3, "tkip"}, {4, "wep"}, {0, nullptr}};
const HvOptionList kCipher(kCipherPairs);
// The primary SSID's passphrase settings; only the cipher is read here.
const HvSNMPVarDef kCipherVars[] = {
    {TARVO_S "4.1", "dot11PassPhrase", displaystr, readwrite},
    {TARVO_S "5.1", "dot11CipherType", integer, readwrite, &kCipher},
    {TARVO_S "6.1", "dot11GroupKeyUpdateInterval", integer, readwrite},
    {TARVO_S "29.1", "dot11AutoRekeyControl", integer, readwrite},
    {TARVO_S "30.1", "dot11AutoRekeyStartWeek", integer, readwrite},
    {TARVO_S "31.1", "dot11AutoRekeyStartTime", displaystr, readwrite},
    {TARVO_S "32.1", "dot11AutoRekeyTimeInterval", integer, readwrite},
    {TARVO_S "33.1", "dot11AutoRekeyPassPhrase", displaystr, readonly},
    {},
};
enum CipherItem {
    dot11PassPhrase, dot11CipherType, dot11GroupKeyUpdateInterval, dot11AutoRekeyControl, dot11AutoRekeyStartWeek,
    dot11AutoRekeyStartTime, dot11AutoRekeyTimeInterval, dot11AutoRekeyPassPhrase
};
// EnablingRules, ModeBoxChange and Bt_Apply_aClick compare against "Wireless Client", "WDS" and
// "WDS With Ap". Any other text counts as access point there.
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS With Ap"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);
const HvSNMPVarDef kModeVars[] = {{TARVO_R "28.1", "dot11ApMode", integer, readwrite, &kApMode}, {}};
enum ModeItem { dot11ApMode };
// "Auto 20/40 MHz" decides the short guard interval in client mode.
const HvOptionPair kChannelWidthPairs[] = {{1, "20MHz"}, {2, "Auto 20/40 MHz"}, {0, nullptr}};
const HvOptionList kChannelWidth(kChannelWidthPairs);
const HvSNMPVarDef kChannelWidthVars[] = {{TARVO_R "29.1", "dot11ChannelWidth", integer, readwrite, &kChannelWidth}, {}};
enum ChannelWidthItem { dot11ChannelWidth };
// BuildWifiMode takes the band box's second entry, index 1, as 5 GHz.
const HvOptionPair kBandPairs[] = {{0, "2.4GHz"}, {1, "5GHz"}, {0, nullptr}};
const HvOptionList kBand(kBandPairs);
const HvSNMPVarDef kBandVars[] = {{TARVO_R "34.1", "dot11Band", integer, readwrite, &kBand}, {}};
enum BandItem { dot11Band };
// The wireless mode, with the options of the band read at opening.
const HvOptionPair kWifiMode24Pairs[] = {
    {6, "Mixed 802.11n,802.11g and 802.11b"}, {3, "Mixed 802.11g and 802.11b"}, {2, "802.11n Only"}, {0, nullptr}};
// The second entry of each list is the one without 802.11n, which is what kLegacyMode selects;
// NOnlyRule may remove "802.11n Only" and Refresh puts it back.
const HvOptionList kWifiMode24(kWifiMode24Pairs);
const HvSNMPVarDef kWifiMode24Vars[] = {{TARVO_R "16.1", "dot11WifiMode", integer, readwrite, &kWifiMode24}, {}};
const HvOptionPair kWifiMode5Pairs[] = {
    {9, "Mixed 802.11n and 802.11a"}, {7, "802.11a Only"}, {8, "802.11n Only"}, {0, nullptr}};
const HvOptionList kWifiMode5(kWifiMode5Pairs);
const HvSNMPVarDef kWifiMode5Vars[] = {{TARVO_R "16.1", "dot11WifiMode", integer, readwrite, &kWifiMode5}, {}};
enum WifiModeItem { dot11WifiMode };
// These four rows repeat the last four of kMainVars with the same OIDs. This lets the multicast
// rate be written on its own request as well as inside main_.
const HvSNMPVarDef kMulticastVars[] = {
    {TARVO_R "42.1", "dot11MulticastRateABandList", displaystr, readonly},
    {TARVO_R "43.1", "dot11MulticastRateGBandList", displaystr, readonly},
    {TARVO_R "44.1", "dot11MulticastRateABand", displaystr, readwrite},
    {TARVO_R "45.1", "dot11MulticastRateGBand", displaystr, readwrite},
    {},
};
namespace Multicast {
// Its own namespace keeps these names apart from the MainItem enumerators of the same spelling.
// Here the positions are 0 to 3.
enum Item { dot11MulticastRateABandList, dot11MulticastRateGBandList, dot11MulticastRateABand, dot11MulticastRateGBand };
}
#undef TARVO_R
#undef TARVO_S
// clang-format on

const QString kError = QStringLiteral("Error");
const QString kDisable = QStringLiteral("Disable");
// The first entry of the data-rate box is the 54 text when only legacy rates or an old cipher
// apply, and the 300 text otherwise.
const QString kBest54 = QStringLiteral("Best(up to 54)");
const QString kBest300 = QStringLiteral("Best(up to 300)");
// 2.4 GHz adds the 11, 5.5, 2 and 1 rates that kRates5 lacks.
const QStringList kRates24 = {"54", "48", "36", "24", "18", "12", "9", "6", "11", "5.5", "2", "1"};
const QStringList kRates5 = {"54", "48", "36", "24", "18", "12", "9", "6"};
// Index of the legacy entry in a wireless-mode box.
enum ModeBoxItem { kLegacyMode = 1 };

// The access marks of a request, to put back once its write is over.
struct AccessMarks {
    HvSNMPRequest2Edits* request;
    std::vector<std::uint32_t> marks;

    // Copies the Access of every variable in list order. Restore can then undo the readonly and
    // invalid marks the save paths set, whichever way the write ends.
    explicit AccessMarks(HvSNMPRequest2Edits* r) : request(r) {
        for (int i = 0; i < r->Request.VarList.Count(); ++i)
            marks.push_back(r->Request.VarList.Item(i).Access);
    }
    // Writes back by index, so the request must still hold the same list it had when the marks
    // were taken.
    void Restore() const {
        for (std::size_t i = 0; i < marks.size(); ++i)
            request->Request.VarList.Item(int(i)).Access = marks[i];
    }
};

// True only for a whole number within [low, high]; text toInt cannot parse, such as an empty
// field, fails. Example: InRange("500", 25, 500) is true and "501" is false.
bool InRange(const QString& text, int low, int high) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= low && n <= high;
}
}  // namespace

TFM_Performace::TFM_Performace(QWidget* parent)
    : HvPage(parent, "FM_Performace", QStringLiteral("Advanced \\ Performance")),
      ui_(std::make_unique<Ui::FM_Performace>()) {
    // The form's widgets exist only after setupUi, so every binding and connection follows it.
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    // The sequencer is a child of the page. It runs the queued reads and writes one after another
    // and reports through OnDone.
    steps_ = new HvSteps(this);
    OnClick(ui_->Bt_Apply_a, &TFM_Performace::Bt_Apply_aClick);
    OnClick(ui_->Bt_Refresh_a, &TFM_Performace::Bt_Refresh_aClick);
    // Both wireless-mode boxes share one handler that is told which box changed; Guard wraps every
    // handler.
    for (QComboBox* box : {ui_->CB_WMode1, ui_->CB_WMode2})
        connect(box, &QComboBox::activated, this, [this, box] { Guard([this, box] { ModeBoxChange(box); }); });
    connect(ui_->CB_Grouping, &QComboBox::activated, this, [this] { Guard([this] { CB_GroupingChange(); }); });
    connect(ui_->CB_IGMPSnooping, &QComboBox::activated, this, [this] { Guard([this] { CB_IGMPSnoopingChange(); }); });
    connect(ui_->CB_RateBand, &QComboBox::activated, this, [this] { Guard([this] { CB_RateBandChange(); }); });
    Guard([this] {
        FormCreate();
        // The limits match the ranges SaveChecks enforces: three digits for beacon interval up to
        // 500 and ack timeout up to 200, two for DTIM up to 15 and user limit up to 64.
        HvTypingLimit::Set(ui_->Ed_BeInta, 3);
        HvTypingLimit::Set(ui_->Ed_DTIMa, 2);
        HvTypingLimit::Set(ui_->Ed_AckTimeOut, 3);
        HvTypingLimit::Set(ui_->Ed_ULimit, 2);
        // The first read starts once all fixed requests exist; the wireless-mode request is built
        // during it.
        Refresh(QStringLiteral("Get OK!"));
    });
}

TFM_Performace::~TFM_Performace() {
    // Nothing of the page may run while its requests wait for late answers.
    steps_->Cancel();
    // OnDone captures this, so it is cleared after cancelling.
    steps_->OnDone = nullptr;
}

// Returns every variable table the page may use, both wireless-mode tables included, since only
// one is chosen at run time.
std::vector<const HvSNMPVarDef*> TFM_Performace::VarTables() {
    return {kCountryVars,      kSecurityVars, kCipherVars,     kMainVars,      kModeVars,
            kChannelWidthVars, kBandVars,     kWifiMode24Vars, kWifiMode5Vars, kMulticastVars};
}

void TFM_Performace::FormCreate() {
    const QString s = QStringLiteral("%s"), u = QStringLiteral("%u");
    country_ = NewRequest(kCountryVars, MVT_SV, false);
    country_->Request.Timeout = 5000;
    country_->BindFormat(dot11Countrycode, s, ui_->ED_Country);

    security_ = NewRequest(kSecurityVars, MVT_SV, false);
    security_->Request.Timeout = 5000;
    security_->BindComboBox(dot11Authentication, ui_->CB_dot11Authentication);
    security_->BindComboBox(dot11Encryption, ui_->CB_dot11Encryption);
    // Marked invalid, the same mark Bt_Apply_aClick uses to leave an item out, so only
    // authentication and encryption are exchanged.
    security_->Request.VarList.Item(dot11KeyIndex).Access = invalid;

    cipher_ = NewRequest(kCipherVars, MVT_SV, false);
    cipher_->Request.Timeout = 1000;
    cipher_->BindComboBox(dot11CipherType, ui_->CB_Clipher);
    for (int i = dot11PassPhrase; i <= dot11AutoRekeyPassPhrase; ++i)
        if (i != dot11CipherType) cipher_->Request.VarList.Item(i).Access = invalid;

    main_ = NewRequest(kMainVars, MVT_SV, false);
    main_->BindFormat(dot11BeaconInterval, u, ui_->Ed_BeInta);
    main_->BindFormat(dot11Dtim, u, ui_->Ed_DTIMa);
    main_->BindComboBox(dot11TransmitPower, ui_->CB_TranPa);
    main_->BindComboBox(dot11Wmm, ui_->CB_WMM);
    main_->BindComboBox(dot11ShortGI, ui_->CB_ShortGI);
    main_->BindComboBox(dot11Igmpsnooping, ui_->CB_IGMPSnooping);
    main_->BindComboBox(dot11RadioWave, ui_->CB_Radio);
    // Ed_TRate holds the device's data rate as text. ModeBoxChange reads it to select CB_DRate,
    // and Bt_Apply_aClick writes back through it.
    main_->BindFormat(dot11DataRate, s, ui_->Ed_TRate);
    main_->BindComboBox(dot11LoadBalance, ui_->CB_Grouping);
    main_->BindFormat(dot11UserLimit, u, ui_->Ed_ULimit);
    main_->BindComboBox(dot11LinkIntegrate, ui_->CB_Link);
    main_->BindFormat(dot11AckTimeout, u, ui_->Ed_AckTimeOut);
    main_->BindFormat(dot11Band2dot4GHzDataRateList, s, ui_->Ed_24GDataRateList);
    main_->BindFormat(dot11Band5GHzDataRateList, s, ui_->Ed_5GDataRateList);
    // multicast_ binds the same four edits again. Refresh reads multicast_ after main_, so its
    // values are the ones left in them.
    main_->BindFormat(dot11MulticastRateABandList, s, ui_->Ed_RateABandList);
    main_->BindFormat(dot11MulticastRateGBandList, s, ui_->Ed_RateGBandList);
    main_->BindFormat(dot11MulticastRateABand, s, ui_->Ed_RateABand);
    main_->BindFormat(dot11MulticastRateGBand, s, ui_->Ed_RateGBand);

    mode_ = NewRequest(kModeVars, MVT_SV, false);
    mode_->BindComboBox(dot11ApMode, ui_->CB_ApMode);
    width_ = NewRequest(kChannelWidthVars, MVT_SV, false);
    width_->BindComboBox(dot11ChannelWidth, ui_->CB_ChanWidth);
    band_ = NewRequest(kBandVars, MVT_SV, false);
    band_->BindComboBox(dot11Band, ui_->CB_Wireless);
    multicast_ = NewRequest(kMulticastVars, MVT_SV, false);
    multicast_->BindFormat(Multicast::dot11MulticastRateABandList, s, ui_->Ed_RateABandList);
    multicast_->BindFormat(Multicast::dot11MulticastRateGBandList, s, ui_->Ed_RateGBandList);
    multicast_->BindFormat(Multicast::dot11MulticastRateABand, s, ui_->Ed_RateABand);
    multicast_->BindFormat(Multicast::dot11MulticastRateGBand, s, ui_->Ed_RateGBand);
    // Every read and write reports in the status line.
    for (HvSNMPRequest2Edits* r : {country_.get(), security_.get(), cipher_.get(), main_.get(), mode_.get(),
                                   width_.get(), band_.get(), multicast_.get()})
        r->SetStatusControl(StatusBar);
    // These five get longer timeouts than the country, security and cipher requests.
    for (HvSNMPRequest2Edits* r : {main_.get(), mode_.get(), width_.get(), band_.get(), multicast_.get()})
        r->Request.Timeout = 10000;
}

// The wireless-mode options depend on the band, read before the request is built.
void TFM_Performace::BuildWifiMode() {
    // Index 1 of the band box is 5 GHz. This must run after the band has been read, which Refresh
    // ensures.
    fiveGHz_ = ui_->CB_Wireless->currentIndex() == 1;
    wifiMode_ = NewRequest(fiveGHz_ ? kWifiMode5Vars : kWifiMode24Vars, MVT_SV, false);
    wifiMode_->Request.Timeout = 10000;
    wifiMode_->SetStatusControl(StatusBar);
    // The request is bound only to the box of its band; the other box is filled with options but
    // not bound.
    wifiMode_->BindComboBox(dot11WifiMode, ModeBox());
}

// Returns the visible wireless-mode box: CB_WMode2 for 5 GHz, CB_WMode1 otherwise.
QComboBox* TFM_Performace::ModeBox() const { return fiveGHz_ ? ui_->CB_WMode2 : ui_->CB_WMode1; }

void TFM_Performace::Bt_Refresh_aClick() { Refresh(QStringLiteral("Get OK!")); }

// A read the device refuses is reported and the others go on; an unanswered one ends the
// refresh, since every later read would wait just as long. Save waits for a whole read.
void TFM_Performace::Refresh(const QString& done) {
    // Does nothing before FormCreate has built the requests, or while a refresh or save is still
    // running.
    if (!main_ || steps_->Running()) return;
    HvSteps& s = *steps_;
    // Only the first refresh reads the band ahead and builds the wireless-mode request. Later
    // refreshes keep the band chosen then.
    if (!wifiMode_) {
        s.Read(*band_);
        s.Then([this] { BuildWifiMode(); });
    }
    // "802.11n Only" may have been taken out by the last refresh.
    s.Then([this] {
        // Refilling both boxes restores "802.11n Only" before the new values are read.
        kWifiMode24.FillItems(*ui_->CB_WMode1);
        kWifiMode5.FillItems(*ui_->CB_WMode2);
    });
    for (HvSNMPRequest2Edits* r : {country_.get(), security_.get(), cipher_.get(), main_.get(), mode_.get(),
                                   width_.get(), band_.get(), multicast_.get()})
        s.Read(*r);
    // Passed as a getter because wifiMode_ may not exist yet when this step is queued; the step
    // above builds it.
    s.Read([this] { return wifiMode_.get(); });
    // The rules run only after all reads, since they depend on the authentication, cipher, mode
    // and band texts.
    s.Then([this] { ApplyRules(); });
    s.OnDone = [this, done](const HvSteps::Outcome& o) {
        // Saving stays off until a refresh succeeds, so a save never sends values from a partial
        // read.
        ui_->Bt_Apply_a->setEnabled(o.ok);
        if (o.ok) StatusBar->SetSimpleText(done);
    };
    // Disabled while running, so the button cannot start a save mid-read.
    ui_->Bt_Apply_a->setEnabled(false);
    s.Start();
}

void TFM_Performace::ApplyRules() {
    ui_->Label_Ack->setText(fiveGHz_ ? QStringLiteral("Ack Time Out (5GHz, 50~200)")
                                     : QStringLiteral("Ack Time Out (2.4GHz, 64~200)"));
    ui_->LB_RateBand->setText(fiveGHz_ ? QStringLiteral("Multicast Rate for 5G Band")
                                       : QStringLiteral("Multicast Rate for 2.4G Band"));
    ui_->CB_WMode1->setVisible(!fiveGHz_);
    ui_->CB_WMode2->setVisible(fiveGHz_);
    // ModeBoxChange runs first, so EnablingRules can then override the wireless-mode box in client
    // mode, and NOnlyRule prunes its list last.
    ModeBoxChange(ModeBox());
    EnablingRules();
    NOnlyRule();
}

// True when the shown security settings allow only legacy rates: WEP, TKIP under WPA (or any TKIP
// when anyTkip is set), or dot1x when dot1x is set. Example: "wpa2-psk" with cipher "tkip" is true
// for any flags, and "opensystem" with encryption "Disable" and cipher "aes" is false.
bool TFM_Performace::OldCipher(bool anyTkip, bool dot1x) const {
    const QString auth = ui_->CB_dot11Authentication->currentText();
    const bool tkip = ui_->CB_Clipher->currentText() == QStringLiteral("tkip");
    const bool wep = (auth == QStringLiteral("opensystem") || auth == QStringLiteral("sharedkey")) &&
                     ui_->CB_dot11Encryption->currentText() == QStringLiteral("Enable");
    return wep || (tkip && (anyTkip || auth.contains(QStringLiteral("wpa")))) ||
           (dot1x && auth == QStringLiteral("dot1x(10)"));
}

void TFM_Performace::ModeBoxChange(QComboBox* box) {
    // An unset box takes its first entry, so the legacy test below has an index.
    if (box->currentIndex() < 0 && box->count() > 0) box->setCurrentIndex(0);
    const bool legacy = box->currentIndex() == kLegacyMode;
    const bool five = box == ui_->CB_WMode2;
    // Here any TKIP cipher counts, whatever the authentication.
    const bool conditionA = OldCipher(true, true);
    QComboBox* rate = ui_->CB_DRate;
    rate->clear();
    // Rebuilt each time: the "Best" entry first, then the band's fixed rates.
    rate->addItem(legacy || conditionA ? kBest54 : kBest300);
    rate->addItems(five ? kRates5 : kRates24);
    if (legacy) {
        rate->setEnabled(true);
        const QString device = ui_->Ed_TRate->text();
        bool number = false;
        const double value = device.toDouble(&number);
        // "Auto" or either Best text selects the Best entry. A number is matched after
        // normalising, so "5.50" finds "5.5". Text that is neither leaves no selection, which
        // Bt_Apply_aClick treats as keeping the device rate.
        if (device == QStringLiteral("Auto") || device == kBest300 || device == kBest54)
            rate->setCurrentIndex(0);
        else
            rate->setCurrentIndex(number ? rate->findText(QString::number(value)) : -1);
        // Legacy modes get the short guard interval forced to Disable and locked.
        ui_->CB_ShortGI->setCurrentIndex(ui_->CB_ShortGI->findText(kDisable));
        ui_->CB_ShortGI->setEnabled(false);
    } else {
        rate->setCurrentIndex(0);
        rate->setEnabled(false);
        // Outside legacy mode the short guard interval may be set unless an old cipher is in use.
        ui_->CB_ShortGI->setEnabled(!conditionA);
    }
    // The band's multicast list is cut at 54 in legacy mode, or with WEP, WPA TKIP or dot1x.
    // Unlike the data rate above, a TKIP cipher without WPA does not cut it.
    FillMulticast(five ? ui_->Ed_RateABandList->text() : ui_->Ed_RateGBandList->text(),
                  five ? ui_->Ed_RateABand->text() : ui_->Ed_RateGBand->text(), legacy || OldCipher(false, true));
    // The rest applies only to the visible box; a change in the hidden one stops here.
    if (box != ModeBox()) return;
    // In client mode the wireless mode is forced to the first entry and locked.
    if (ui_->CB_ApMode->currentText() == QStringLiteral("Wireless Client")) {
        box->setCurrentIndex(0);
        box->setEnabled(false);
    } else if (legacy) {
        rate->setEnabled(true);
    } else {
        rate->setCurrentIndex(0);
        rate->setEnabled(false);
    }
}

// The device's list of rates, cut after 54 Mbps when only legacy rates can be sent.
void TFM_Performace::FillMulticast(const QString& list, const QString& current, bool restricted) {
    QComboBox* box = ui_->CB_RateBand;
    box->clear();
    // Example: list "6 9 12 54 108" gives 6, 9, 12, 54, Disable when restricted. Unrestricted, it
    // gives the five rates and no Disable entry unless the list has one.
    for (const QString& rate : list.split(u' ', Qt::SkipEmptyParts)) {
        box->addItem(rate);
        if (restricted && rate == QStringLiteral("54")) {
            box->addItem(kDisable);
            break;
        }
    }
    const int index = box->findText(current);
    // A current rate not in the list falls back to Disable. With no Disable entry the box has no
    // selection, and Bt_Apply_aClick then writes no multicast rate.
    box->setCurrentIndex(index >= 0 ? index : box->findText(kDisable));
}

void TFM_Performace::EnablingRules() {
    const QString mode = ui_->CB_ApMode->currentText();
    const bool client = mode == QStringLiteral("Wireless Client");
    const bool wds = mode == QStringLiteral("WDS");
    // Any mode other than the three named ones, including an empty box, counts as access point.
    const bool accessPoint = !client && !wds && mode != QStringLiteral("WDS With Ap");
    QComboBox* w = ModeBox();
    w->setEnabled(!client);
    if (client) w->setCurrentIndex(0);
    ui_->Ed_BeInta->setEnabled(!client);
    ui_->Ed_DTIMa->setEnabled(!client);
    // Client and WDS modes cannot set IGMP snooping or the multicast rate.
    ui_->CB_IGMPSnooping->setEnabled(!client && !wds);
    ui_->CB_RateBand->setEnabled(!client && !wds);
    ui_->CB_Grouping->setEnabled(accessPoint);
    // User limit is editable only for an access point with CB_Grouping not set to Disable.
    ui_->Ed_ULimit->setEnabled(accessPoint && ui_->CB_Grouping->currentText() != kDisable);
    if (client) {
        // In client mode the short guard interval follows the channel width, enabled for Auto
        // 20/40 MHz.
        const bool wide = ui_->CB_ChanWidth->currentText() == QStringLiteral("Auto 20/40 MHz");
        ui_->CB_ShortGI->setCurrentIndex(ui_->CB_ShortGI->findText(wide ? QStringLiteral("Enable") : kDisable));
        ui_->CB_ShortGI->setEnabled(false);
    }
}

// WEP and TKIP cannot run 802.11n alone.
void TFM_Performace::NOnlyRule() {
    // Uses the strict form: TKIP counts only with a WPA authentication, and dot1x does not count.
    if (!OldCipher(false, false)) return;
    for (QComboBox* box : {ui_->CB_WMode1, ui_->CB_WMode2}) {
        // The chosen text is kept across the removal; if it was "802.11n Only", the box falls back
        // to its first entry.
        const QString chosen = box->currentText();
        const int nOnly = box->findText(QStringLiteral("802.11n Only"));
        if (nOnly >= 0) box->removeItem(nOnly);
        const int keep = box->findText(chosen);
        box->setCurrentIndex(keep >= 0 ? keep : 0);
    }
}

void TFM_Performace::CB_GroupingChange() { ui_->Ed_ULimit->setEnabled(ui_->CB_Grouping->currentText() != kDisable); }

// IGMP snooping and a multicast rate exclude each other. Turning snooping on sets the rate to
// Disable, and CB_RateBandChange does the reverse.
void TFM_Performace::CB_IGMPSnoopingChange() {
    if (ui_->CB_IGMPSnooping->currentText() == QStringLiteral("Enable"))
        ui_->CB_RateBand->setCurrentIndex(ui_->CB_RateBand->findText(kDisable));
}

void TFM_Performace::CB_RateBandChange() {
    if (ui_->CB_RateBand->currentText() != kDisable)
        ui_->CB_IGMPSnooping->setCurrentIndex(ui_->CB_IGMPSnooping->findText(kDisable));
}

// Radio off: only the switch and the beacon interval go out, as they stand.
void TFM_Performace::SaveRadioOff() {
    // The marks are taken before the write narrows the list and restored in OnDone, whether the
    // write succeeded or not.
    const AccessMarks marks(main_.get());
    // The loop covers the enum range from dot11Dtim to the last item, so only dot11BeaconInterval
    // at position 0 and dot11RadioWave stay writable.
    for (int i = dot11Dtim; i <= dot11MulticastRateGBand; ++i)
        if (i != dot11RadioWave) main_->Request.VarList.Item(i).Access = readonly;
    steps_->Write(QStringLiteral("settings"), *main_);
    steps_->OnDone = [this, marks](const HvSteps::Outcome& o) {
        marks.Restore();
        // On failure no refresh follows, so the error stays in the status line.
        if (!o.ok) return StatusBar->SetSimpleText(QStringLiteral("Set Error!"));
        // The outcome of the write stays visible after the read that follows it.
        Refresh(QStringLiteral("Save OK!"));
    };
    steps_->Start();
}

// Client mode skips the beacon, DTIM and user-limit checks, since those fields are not written
// then. The ack timeout is always checked against its band's range.
bool TFM_Performace::SaveChecks(bool client) {
    const auto empty = HvSaveChecks::EmptyAndFocusEdit;
    HvSaveChecks checks(this);
    if (!client)
        checks
            .Require(InRange(ui_->Ed_BeInta->text(), 25, 500), kError,
                     QStringLiteral("Please input a number between 25 and 500."), ui_->Ed_BeInta, empty)
            .Require([&] { return InRange(ui_->Ed_DTIMa->text(), 1, 15); }, kError,
                     QStringLiteral("Please input a number between 1 and 15."), ui_->Ed_DTIMa, empty)
            .Require([&] { return InRange(ui_->Ed_ULimit->text(), 0, 64); }, kError,
                     QStringLiteral("The range of 'User Limit' is from 0 to 64."), ui_->Ed_ULimit, empty);
    const QString ack = ui_->Ed_AckTimeOut->text();
    if (fiveGHz_)
        checks.Require([&] { return InRange(ack.isEmpty() ? QStringLiteral("0") : ack, 50, 200); }, kError,
                       QStringLiteral("The Ack TimeOut value range is 50~200."), ui_->Ed_AckTimeOut, empty);
    else
        checks.Require([&] { return InRange(ack, 64, 200); }, kError,
                       QStringLiteral("The Ack TimeOut value range is 64~200."), ui_->Ed_AckTimeOut, empty);
    return checks.Passed();
}

void TFM_Performace::Bt_Apply_aClick() {
    // A save needs the wireless-mode request, so it waits for the first refresh.
    if (!main_ || !wifiMode_ || steps_->Running()) return;
    // With the radio off, the range checks are skipped and only the radio-off write is made.
    if (ui_->CB_Radio->currentText() == QStringLiteral("Off")) return SaveRadioOff();
    const QString mode = ui_->CB_ApMode->currentText();
    const bool client = mode == QStringLiteral("Wireless Client");
    if (!SaveChecks(client)) return;

    // Marks for all three requests are taken before any exclusion and restored together in OnDone,
    // so the next refresh or save sees the lists as FormCreate left them.
    const std::vector<AccessMarks> marks = {AccessMarks(main_.get()), AccessMarks(wifiMode_.get()),
                                            AccessMarks(multicast_.get())};
    auto exclude = [this](std::initializer_list<int> items) {
        for (int i : items)
            main_->Request.VarList.Item(i).Access = invalid;
    };
    // A client writes no beacon, DTIM, IGMP, data-rate or load-balance settings and keeps its
    // wireless mode. Every branch leaves out the two device rate lists.
    if (client) {
        exclude({dot11BeaconInterval, dot11Dtim, dot11Igmpsnooping, dot11DataRate, dot11LoadBalance, dot11UserLimit,
                 dot11Band2dot4GHzDataRateList, dot11Band5GHzDataRateList});
        wifiMode_->Request.VarList.Item(dot11WifiMode).Access = invalid;
    } else if (mode == QStringLiteral("WDS") || mode == QStringLiteral("WDS With Ap")) {
        // WDS modes keep beacon, DTIM and IGMP but write no load balance or user limit.
        exclude({dot11LoadBalance, dot11UserLimit, dot11Band2dot4GHzDataRateList, dot11Band5GHzDataRateList});
    } else {
        exclude({dot11Band2dot4GHzDataRateList, dot11Band5GHzDataRateList});
        if (ui_->CB_Grouping->currentText() == kDisable) exclude({dot11UserLimit});
    }
    if (!client) {
        // Ed_TRate carries the value main_ writes: the chosen rate in legacy mode, "Auto"
        // otherwise.
        const bool legacy = ModeBox()->currentIndex() == kLegacyMode;
        // A device rate the list does not know stays as it is.
        if (legacy && ui_->CB_DRate->currentIndex() < 0)
            exclude({dot11DataRate});
        else
            ui_->Ed_TRate->setText(legacy ? ui_->CB_DRate->currentText().trimmed() : QStringLiteral("Auto"));
    }
    // The band's multicast rate; with no rate to choose from nothing is written for it.
    const bool rateChosen = ui_->CB_RateBand->currentIndex() >= 0;
    // The current band's edit takes the chosen rate, and main_ keeps only that band's rate
    // writable. In 2.4 GHz, multicast_ also leaves out the 5 GHz rate.
    if (rateChosen) {
        (fiveGHz_ ? ui_->Ed_RateABand : ui_->Ed_RateGBand)->setText(ui_->CB_RateBand->currentText());
        main_->Request.VarList.Item(fiveGHz_ ? dot11MulticastRateGBand : dot11MulticastRateABand).Access = readonly;
        if (!fiveGHz_) multicast_->Request.VarList.Item(Multicast::dot11MulticastRateABand).Access = readonly;
    } else {
        // Without a chosen rate, main_ writes neither multicast rate.
        main_->Request.VarList.Item(dot11MulticastRateABand).Access = readonly;
        main_->Request.VarList.Item(dot11MulticastRateGBand).Access = readonly;
    }
    // Every write counts: a refused wireless mode or multicast rate is not a saved page.
    HvSteps& s = *steps_;
    // Writes run in this order. The wireless mode goes first and is skipped for a client.
    if (!client) s.Write(QStringLiteral("wireless mode"), *wifiMode_);
    s.Write(QStringLiteral("settings"), *main_);
    if (rateChosen) s.Write(QStringLiteral("multicast rate"), *multicast_, {}, false);
    // Marks are restored before the status is set. Unlike the radio-off save, no refresh follows.
    s.OnDone = [this, marks](const HvSteps::Outcome& o) {
        for (const AccessMarks& m : marks)
            m.Restore();
        StatusBar->SetSimpleText(o.ok ? QStringLiteral("Save OK!") : QStringLiteral("Set Error!"));
    };
    s.Start();
}
