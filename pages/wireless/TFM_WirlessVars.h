// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The variable tables of Home \ Wireless (TFM_Wirless), one per request in the order the
// page reads them, each followed by its item enum. Only the page's sources include this.
#include "HvOptionList.h"
#include "HvSNMPCodes.h"
#include "HvSNMPVarDef.h"

#include <QStringList>

#include <vector>

namespace TFM_WirlessVars {
using namespace HvSyntax;
using namespace HvAccess;

// clang-format off
inline const HvOptionPair kDisableEnablePairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
// Each pair list ends with a null-text row. The list maps between the device number and the text
// shown, for example 1 and "Enable".
inline const HvOptionList kDisableEnable(kDisableEnablePairs);
// The texts must equal the strings the page compares Mode() against, such as "WDS with AP".
inline const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS with AP"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
inline const HvOptionList kApMode(kApModePairs);
// The band's values are 0 and 1, unlike most lists here, which start at 1.
inline const HvOptionPair kBandPairs[] = {{0, "2.4GHz"}, {1, "5GHz"}, {0, nullptr}};
inline const HvOptionList kBand(kBandPairs);
inline const HvOptionPair kChannelWidthPairs[] = {{1, "20MHz"}, {2, "Auto 20/40 MHz"}, {0, nullptr}};
inline const HvOptionList kChannelWidth(kChannelWidthPairs);
inline const HvOptionPair kAdminLimitPairs[] = {
    {0, "disable"}, {1, "vlanID"}, {2, "ipaddress"}, {3, "both"}, {0, nullptr}};
inline const HvOptionList kAdminLimit(kAdminLimitPairs);
inline const HvOptionPair kApplicationPairs[] = {{0, "disable"}, {1, "indoor"}, {2, "outdoor"}, {0, nullptr}};
inline const HvOptionList kApplication(kApplicationPairs);
// The rows are in display order, not value order (6, 3, 2), so a box index is not the device
// value.
inline const HvOptionPair kWifiMode24Pairs[] = {
    {6, "Mixed 802.11n,802.11g and 802.11b"}, {3, "Mixed 802.11g and 802.11b"}, {2, "802.11n Only"}, {0, nullptr}};
inline const HvOptionList kWifiMode24(kWifiMode24Pairs);
// Like the 2.4 GHz list, the order shown (9, 7, 8) differs from the order of the values.
inline const HvOptionPair kWifiMode5Pairs[] = {
    {9, "Mixed 802.11n and 802.11a"}, {7, "802.11a Only"}, {8, "802.11n Only"}, {0, nullptr}};
inline const HvOptionList kWifiMode5(kWifiMode5Pairs);
// There is no value 3, so the values cannot be counted from a row's position.
inline const HvOptionPair kAuthenticationPairs[] = {
    {1, "opensystem"}, {2, "sharedkey"}, {4, "wpa-psk"}, {5, "wpa-eap"}, {6, "wpa2-psk"}, {7, "wpa2-eap"},
    {8, "wpa2-auto-psk"}, {9, "wpa2-auto-eap"}, {10, "dot1x(10)"}, {0, nullptr}};
inline const HvOptionList kAuthentication(kAuthenticationPairs);
inline const HvOptionPair kKeyIndexPairs[] = {{1, "First"}, {2, "Second"}, {3, "Third"}, {4, "Fourth"}, {0, nullptr}};
inline const HvOptionList kKeyIndex(kKeyIndexPairs);
inline const HvOptionPair kKeyMethodPairs[] = {{1, "ASCII"}, {2, "HEX"}, {0, nullptr}};
inline const HvOptionList kKeyMethod(kKeyMethodPairs);
inline const HvOptionPair kCipherPairs[] = {{1, "auto"}, {2, "aes"}, {3, "tkip"}, {4, "wep"}, {0, nullptr}};
inline const HvOptionList kCipher(kCipherPairs);
// The text for value 1 includes its trailing space, and a text used to look it up must match it
// exactly.
inline const HvOptionPair kRekeyPairs[] = {{0, "Manual"}, {1, "Periodrical Key Change "}, {0, nullptr}};
inline const HvOptionList kRekey(kRekeyPairs);
inline const HvOptionPair kWeekPairs[] = {
    {0, "Sun"}, {1, "Mon"}, {2, "Tue"}, {3, "Wed"}, {4, "Thu"}, {5, "Fri"}, {6, "Sat"}, {0, nullptr}};
inline const HvOptionList kWeek(kWeekPairs);
inline const HvOptionPair kRadiusSourcePairs[] = {{1, "External"}, {2, "Internal"}, {0, nullptr}};
inline const HvOptionList kRadiusSource(kRadiusSourcePairs);
inline const HvOptionPair kDeleteAllPairs[] = {{0, "nothing"}, {1, "deleteall"}, {0, nullptr}};
inline const HvOptionList kDeleteAll(kDeleteAllPairs);
inline const HvOptionPair kRefreshPairs[] = {{0, "nothing"}, {1, "refresh"}, {0, nullptr}};
inline const HvOptionList kRefresh(kRefreshPairs);
inline const HvOptionPair kCloneSourcePairs[] = {{1, "Auto"}, {2, "Manual"}, {0, nullptr}};
inline const HvOptionList kCloneSource(kCloneSourcePairs);

// Joined to each OID suffix below by string-literal concatenation, and undefined after the tables.
#define TARVO_W "1.3.6.1.4.1.171.10.37.35.2.1.3.3."

// Radio: mode status, administrator limit, VLAN, the 5 GHz lists, country, application.
inline const HvSNMPVarDef kModeStatusVars[] = {
    {TARVO_W "1.1.1.38.1", "dot11ApModeStatus", displaystr, readonly}, {}};
// Each enum gives the positions of its table's rows, the indexes passed to VarList.Item. The
// enum's order must follow the rows.
enum ModeStatusItem { dot11ApModeStatus };
inline const HvSNMPVarDef kAdminLimitVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.10.1.1", "managerIpAddressStatus", integer, readwrite, &kAdminLimit}, {}};
enum AdminLimitItem { managerIpAddressStatus };
inline const HvSNMPVarDef kVlanStatusVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.1", "dot11VlanStatus", integer, readwrite, &kDisableEnable}, {}};
enum VlanStatusItem { dot11VlanStatus };
inline const HvSNMPVarDef kIndoorWdsListVars[] = {
    {TARVO_W "1.1.1.36.1", "dot11Band5GHzIndoorWdsChannelList", displaystr, readonly}, {}};
enum IndoorWdsListItem { dot11Band5GHzIndoorWdsChannelList };
inline const HvSNMPVarDef kIndoorListVars[] = {
    {TARVO_W "1.1.1.37.1", "dot11Band5GHzIndoorChannelList", displaystr, readonly}, {}};
enum IndoorListItem { dot11Band5GHzIndoorChannelList };
inline const HvSNMPVarDef kOutdoorListVars[] = {
    {TARVO_W "1.1.1.41.1", "dot11Band5GHzOutdoorChannelList", displaystr, readonly}, {}};
enum OutdoorListItem { dot11Band5GHzOutdoorChannelList };
inline const HvSNMPVarDef kCountryVars[] = {{TARVO_W "1.1.1.39.1", "dot11Countrycode", displaystr, readonly}, {}};
enum CountryItem { dot11Countrycode };
inline const HvSNMPVarDef kApplicationVars[] = {
    {TARVO_W "1.1.1.40.1", "dot11Application", integer, readwrite, &kApplication}, {}};
enum ApplicationItem { dot11Application };

// The basic radio settings; the items defined invalid are switched on once bound.
inline const HvSNMPVarDef kBasicVars[] = {
    {TARVO_W "1.1.1.1.1", "dot11Ssid", displaystr, invalid},
    {TARVO_W "1.1.1.2.1", "dot11SsidBroadcast", integer, invalid, &kDisableEnable},
    {TARVO_W "1.1.1.3.1", "dot11Channel", integer, invalid},
    {TARVO_W "1.1.1.4.1", "dot11ABandChannelList", displaystr, readonly},
    {TARVO_W "1.1.1.24.1", "dot11AutoChannelScan", integer, invalid, &kDisableEnable},
    {TARVO_W "1.1.1.28.1", "dot11ApMode", integer, invalid, &kApMode},
    {TARVO_W "1.1.1.34.1", "dot11Band", integer, readwrite, &kBand},
    {TARVO_W "1.1.1.29.1", "dot11ChannelWidth", integer, invalid, &kChannelWidth},
    {}};
// The enum follows the row order, not the OID order (24 before 28, 34 before 29). The ranges in
// Save, such as dot11SsidBroadcast..dot11AutoChannelScan for items 1 to 4, depend on this order.
enum BasicItem { dot11Ssid, dot11SsidBroadcast, dot11Channel, dot11ABandChannelList, dot11AutoChannelScan,
                 dot11ApMode, dot11Band, dot11ChannelWidth };
inline const HvSNMPVarDef kBaseChannelVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.8.1", "dataBaseChannel", integer, readonly}, {}};
enum BaseChannelItem { dataBaseChannel };
inline const HvSNMPVarDef kWifiMode24Vars[] = {
    {TARVO_W "1.1.1.16.1", "dot11WifiMode", integer, readwrite, &kWifiMode24}, {}};
// Both wireless-mode tables read the same OID with different option lists. Their item names differ
// so both enums can share this namespace.
enum WifiMode24Item { dot11WifiMode24 };
inline const HvSNMPVarDef kWifiMode5Vars[] = {
    {TARVO_W "1.1.1.16.1", "dot11WifiMode", integer, readwrite, &kWifiMode5}, {}};
enum WifiMode5Item { dot11WifiMode5 };
inline const HvSNMPVarDef kMultiSsidVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.3.1.1.1.1", "dot11MssidState", integer, readwrite, &kDisableEnable}, {}};
enum MultiSsidItem { dot11MssidState };

// Security: authentication, the four WEP keys, passphrase, RADIUS.
inline const HvSNMPVarDef kAuthenticationVars[] = {
    {TARVO_W "2.1.1.1.1", "dot11Authentication", integer, readwrite, &kAuthentication},
    {TARVO_W "2.1.1.3.1", "dot11KeyIndex", integer, readwrite, &kKeyIndex},
    {TARVO_W "2.1.1.2.1", "dot11Encryption", integer, readwrite, &kDisableEnable},
    {}};
// The key index sits between authentication and encryption, so a range over these three items
// includes it.
enum AuthenticationItem { dot11Authentication, dot11KeyIndex, dot11Encryption };
inline const HvSNMPVarDef kWepKey1Vars[] = {
    {TARVO_W "2.2.1.2.1.1", "dot11WepKeyEntryMethod", integer, readwrite, &kKeyMethod},
    {TARVO_W "2.2.1.3.1.1", "dot11WepKey", displaystr, readwrite},
    {}};
inline const HvSNMPVarDef kWepKey2Vars[] = {
    {TARVO_W "2.2.1.2.1.2", "dot11WepKeyEntryMethod", integer, readwrite, &kKeyMethod},
    {TARVO_W "2.2.1.3.1.2", "dot11WepKey", displaystr, readwrite},
    {}};
inline const HvSNMPVarDef kWepKey3Vars[] = {
    {TARVO_W "2.2.1.2.1.3", "dot11KeyEntryMethod", integer, readwrite, &kKeyMethod},
    {TARVO_W "2.2.1.3.1.3", "dot11WepKey", displaystr, readwrite},
    {}};
inline const HvSNMPVarDef kWepKey4Vars[] = {
    {TARVO_W "2.2.1.2.1.4", "dot11KeyEntryMethod", integer, readwrite, &kKeyMethod},
    {TARVO_W "2.2.1.3.1.4", "dot11WepKey", displaystr, readwrite},
    {}};
// Keys 3 and 4 name their first item dot11KeyEntryMethod; the position is the same.
enum WepKeyItem { dot11WepKeyEntryMethod, dot11WepKey };
// Indexed from 0 for keys 1 to 4, in the same order as wepKeys_.
inline const HvSNMPVarDef* const kWepKeyVars[] = {kWepKey1Vars, kWepKey2Vars, kWepKey3Vars, kWepKey4Vars};
inline const HvSNMPVarDef kPassphraseVars[] = {
    {TARVO_W "2.1.1.4.1", "dot11PassPhrase", displaystr, readwrite},
    {TARVO_W "2.1.1.5.1", "dot11CipherType", integer, readwrite, &kCipher},
    {TARVO_W "2.1.1.6.1", "dot11GroupKeyUpdateInterval", integer, readwrite},
    {TARVO_W "2.1.1.29.1", "dot11AutoRekeyControl", integer, readwrite, &kRekey},
    {TARVO_W "2.1.1.30.1", "dot11AutoRekeyStartWeek", integer, readwrite, &kWeek},
    {TARVO_W "2.1.1.31.1", "dot11AutoRekeyStartTime", displaystr, readwrite},
    {TARVO_W "2.1.1.32.1", "dot11AutoRekeyTimeInterval", integer, readwrite},
    {TARVO_W "2.1.1.33.1", "dot11AutoRekeyPassPhrase", displaystr, readonly},
    {}};
// dot11AutoRekeyPassPhrase is last and read-only, so no range in Save that stops at
// dot11AutoRekeyTimeInterval reaches it.
enum PassphraseItem { dot11PassPhrase, dot11CipherType, dot11GroupKeyUpdateInterval, dot11AutoRekeyControl,
                      dot11AutoRekeyStartWeek, dot11AutoRekeyStartTime, dot11AutoRekeyTimeInterval,
                      dot11AutoRekeyPassPhrase };
inline const HvSNMPVarDef kRadiusVars[] = {
    {TARVO_W "2.1.1.22.1", "dot11NetworkAccessProtection", integer, readwrite, &kDisableEnable},
    {TARVO_W "2.1.1.8.1", "dot11PrimaryRadiusServer", ipaddress, readwrite},
    {TARVO_W "2.1.1.9.1", "dot11PrimaryRadiusPort", integer, readwrite},
    {TARVO_W "2.1.1.10.1", "dot11PrimaryRadiusSecret", displaystr, readwrite},
    {TARVO_W "2.1.1.11.1", "dot11SecondaryRadiusServer", ipaddress, readwrite},
    {TARVO_W "2.1.1.12.1", "dot11SecondaryRadiusPort", integer, readwrite},
    {TARVO_W "2.1.1.13.1", "dot11SecondaryRadiusSecret", displaystr, readwrite},
    {TARVO_W "2.1.1.14.1", "dot11PrimaryAccountingStatus", integer, readwrite, &kDisableEnable},
    {TARVO_W "2.1.1.15.1", "dot11PrimaryAccountingServer", ipaddress, readwrite},
    {TARVO_W "2.1.1.16.1", "dot11PrimaryAccountingServerPort", integer, readwrite},
    {TARVO_W "2.1.1.17.1", "dot11PrimaryAccountingPassPhrase", displaystr, readwrite},
    {TARVO_W "2.1.1.19.1", "dot11SecondaryAccountingServer", ipaddress, readwrite},
    {TARVO_W "2.1.1.20.1", "dot11SecondaryAccountingServerPort", integer, readwrite},
    {TARVO_W "2.1.1.21.1", "dot11SecondaryAccountingPassPhrase", displaystr, readwrite},
    {TARVO_W "2.1.1.23.1", "dot11RadiusSource", integer, readwrite, &kRadiusSource},
    {TARVO_W "2.1.1.24.1", "dot11RadiusKeyUpdateInterval", integer, readwrite},
    {}};
// dot11NetworkAccessProtection..dot11PrimaryRadiusSecret covers the first four rows.
// dot11RadiusKeyUpdateInterval is last, so Save switches it on separately.
enum RadiusItem { dot11NetworkAccessProtection, dot11PrimaryRadiusServer, dot11PrimaryRadiusPort,
                  dot11PrimaryRadiusSecret, dot11SecondaryRadiusServer, dot11SecondaryRadiusPort,
                  dot11SecondaryRadiusSecret, dot11PrimaryAccountingStatus, dot11PrimaryAccountingServer,
                  dot11PrimaryAccountingServerPort, dot11PrimaryAccountingPassPhrase, dot11SecondaryAccountingServer,
                  dot11SecondaryAccountingServerPort, dot11SecondaryAccountingPassPhrase, dot11RadiusSource,
                  dot11RadiusKeyUpdateInterval };

// WDS: eight add slots (one OID), the remote list, delete all.
inline const HvSNMPVarDef kWdsAddVars[] = {
    {TARVO_W "1.2.2.1.1.1", "dot11RemoteApMacAddressAdd", macaddress, readwrite},
    {TARVO_W "1.2.2.1.1.1", "dot11RemoteApMacAddressAdd", macaddress, readwrite},
    {TARVO_W "1.2.2.1.1.1", "dot11RemoteApMacAddressAdd", macaddress, readwrite},
    {TARVO_W "1.2.2.1.1.1", "dot11RemoteApMacAddressAdd", macaddress, readwrite},
    {TARVO_W "1.2.2.1.1.1", "dot11RemoteApMacAddressAdd", macaddress, readwrite},
    {TARVO_W "1.2.2.1.1.1", "dot11RemoteApMacAddressAdd", macaddress, readwrite},
    {TARVO_W "1.2.2.1.1.1", "dot11RemoteApMacAddressAdd", macaddress, readwrite},
    {TARVO_W "1.2.2.1.1.1", "dot11RemoteApMacAddressAdd", macaddress, readwrite},
    {}};
// All eight rows share one OID, so only these positions tell the slots apart. Save reaches slot i
// as dot11RemoteApMacAddressAdd0 + i.
enum WdsAddItem { dot11RemoteApMacAddressAdd0, dot11RemoteApMacAddressAdd1, dot11RemoteApMacAddressAdd2,
                  dot11RemoteApMacAddressAdd3, dot11RemoteApMacAddressAdd4, dot11RemoteApMacAddressAdd5,
                  dot11RemoteApMacAddressAdd6, dot11RemoteApMacAddressAdd7 };
// The first row has an empty OID and no access, unlike the other tables.
inline const HvSNMPVarDef kRemoteListVars[] = {
    {"", "ifIndex", integer, notaccess},
    {TARVO_W "1.2.1.1.1", "dot11RemoteApMacAddressIndex", integer, notaccess},
    {TARVO_W "1.2.1.1.2", "dot11RemoteApMacAddressList", macaddress, readwrite},
    {}};
enum RemoteListItem { ifIndex, dot11RemoteApMacAddressIndex, dot11RemoteApMacAddressList };
inline const HvSNMPVarDef kDeleteAllVars[] = {
    {TARVO_W "1.2.2.1.3.1", "dot11RemoteApMacAddressDeleteAll", integer, readwrite, &kDeleteAll}, {}};
enum DeleteAllItem { dot11RemoteApMacAddressDeleteAll };

// Site survey: the client and the WDS trigger and table.
inline const HvSNMPVarDef kClientRefreshVars[] = {
    {TARVO_W "1.3.1.1.1.1", "dot11SiteSurveyRefresh", integer, readwrite, &kRefresh}, {}};
enum ClientRefreshItem { dot11SiteSurveyRefresh };
inline const HvSNMPVarDef kClientSurveyVars[] = {
    {TARVO_W "1.3.2.1.1", "dot11SiteSurveyIndex", integer, notaccess},
    {TARVO_W "1.3.2.1.3", " CH", integer, readonly},
    {TARVO_W "1.3.2.1.4", " Signal", integer, readonly},
    {TARVO_W "1.3.2.1.5", " BSSID", macaddress, readonly},
    {TARVO_W "1.3.2.1.6", " Security ", displaystr, readonly},
    {TARVO_W "1.3.2.1.7", " SSID", displaystr, readonly},
    {}};
// The names in the rows after the index become the column captions. The client table's leading
// spaces carry into its captions: " CH", " Signal", " BSSID", " Security ", " SSID".
enum ClientSurveyItem { dot11SiteSurveyIndex, clientSurveyCh, clientSurveySignal, clientSurveyBssid,
                        clientSurveySecurity, clientSurveySsid };
inline const HvSNMPVarDef kWdsRefreshVars[] = {
    {TARVO_W "1.4.1.1.1.1", "dot11WdsSiteSurveyRefresh", integer, readwrite, &kRefresh}, {}};
enum WdsRefreshItem { dot11WdsSiteSurveyRefresh };
inline const HvSNMPVarDef kWdsSurveyVars[] = {
    {TARVO_W "1.4.2.1.1", "dot11WdsSiteSurveyIndex", integer, notaccess},
    {TARVO_W "1.4.2.1.2", "CH", integer, readonly},
    {TARVO_W "1.4.2.1.3", "Signal", integer, readonly},
    {TARVO_W "1.4.2.1.4", "BSSID", macaddress, readonly},
    {TARVO_W "1.4.2.1.5", "Security", displaystr, readonly},
    {TARVO_W "1.4.2.1.6", "SSID", displaystr, readonly},
    {}};
// The same five columns as the client survey, named without the spaces.
enum WdsSurveyItem { dot11WdsSiteSurveyIndex, wdsSurveyCh, wdsSurveySignal, wdsSurveyBssid, wdsSurveySecurity,
                     wdsSurveySsid };

// MAC clone: status, refresh, source and address, the list of addresses found.
inline const HvSNMPVarDef kCloneStatusVars[] = {
    {TARVO_W "6.1.1.1.1", "dot11MacCloneStatus", integer, readwrite, &kDisableEnable}, {}};
enum CloneStatusItem { dot11MacCloneStatus };
inline const HvSNMPVarDef kCloneRefreshVars[] = {
    {TARVO_W "6.1.1.4.1", "dot11MacCloneAddressRefresh", integer, readwrite, &kRefresh}, {}};
enum CloneRefreshItem { dot11MacCloneAddressRefresh };
inline const HvSNMPVarDef kCloneSourceVars[] = {
    {TARVO_W "6.1.1.2.1", "dot11MacCloneSource", integer, readwrite, &kCloneSource},
    {TARVO_W "6.1.1.3.1", "dot11MacCloneMacAddress", macaddress, readwrite},
    {}};
enum CloneSourceItem { dot11MacCloneSource, dot11MacCloneMacAddress };
inline const HvSNMPVarDef kCloneListVars[] = {
    {TARVO_W "6.2.1.1", " ", integer, notaccess},
    {TARVO_W "6.2.1.2", "MAC Address", macaddress, readonly},
    {}};
// The first row's single-space name is never a caption, since ColumnNames skips the key row.
enum CloneListItem { cloneListIndex, cloneMacAddress };

#undef TARVO_W
// clang-format on

inline std::vector<const HvSNMPVarDef*> AllTables() {
    // 31 tables, in the order the page reads them.
    return {kModeStatusVars,  kAdminLimitVars, kVlanStatusVars,  kIndoorWdsListVars,  kIndoorListVars,
            kOutdoorListVars, kCountryVars,    kApplicationVars, kBasicVars,          kBaseChannelVars,
            kWifiMode24Vars,  kWifiMode5Vars,  kMultiSsidVars,   kAuthenticationVars, kWepKey1Vars,
            kWepKey2Vars,     kWepKey3Vars,    kWepKey4Vars,     kPassphraseVars,     kRadiusVars,
            kWdsAddVars,      kRemoteListVars, kDeleteAllVars,   kClientRefreshVars,  kClientSurveyVars,
            kWdsRefreshVars,  kWdsSurveyVars,  kCloneStatusVars, kCloneRefreshVars,   kCloneSourceVars,
            kCloneListVars};
}

// The captions of a survey table's columns after its key: the variables' names.
inline QStringList ColumnNames(const HvSNMPVarDef* table) {
    QStringList names;
    // Starts one past the key row and stops at the empty row that ends each table. For
    // kClientSurveyVars it gives five names.
    for (const HvSNMPVarDef* d = table + 1; d->Oid; ++d)
        names << QString::fromLatin1(d->Name);
    return names;
}

}  // namespace TFM_WirlessVars
