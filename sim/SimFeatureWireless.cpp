// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

#include <random>
#include <sstream>

using namespace SimIds;

namespace {

const std::string W = E + "2.1.3.3.";
const SimOid Ssid = Oid(W + "1.1.1.1.1");
const SimOid Channel = Oid(W + "1.1.1.3.1");
const SimOid ChannelList24 = Oid(W + "1.1.1.4.1");
const SimOid AutoChannel = Oid(W + "1.1.1.24.1");
const SimOid Band = Oid(W + "1.1.1.34.1");
const SimOid IndoorWdsList = Oid(W + "1.1.1.36.1");
const SimOid IndoorList = Oid(W + "1.1.1.37.1");
const SimOid ApModeStatus = Oid(W + "1.1.1.38.1");
const SimOid OutdoorList = Oid(W + "1.1.1.41.1");
const SimOid Cipher = Oid(W + "2.1.1.5.1");
const SimOid GroupInterval = Oid(W + "2.1.1.6.1");
const SimOid RekeyWeek = Oid(W + "2.1.1.30.1");
const SimOid RekeyStart = Oid(W + "2.1.1.31.1");
const SimOid RekeyInterval = Oid(W + "2.1.1.32.1");
const SimOid KeyMethod = Oid(W + "2.2.1.2.1");  // .N for key N
const SimOid WepKey = Oid(W + "2.2.1.3.1");
const SimOid CloneStatus = Oid(W + "6.1.1.1.1");
const SimOid CloneSource = Oid(W + "6.1.1.2.1");
const SimOid CloneMac = Oid(W + "6.1.1.3.1");
const SimOid BaseChannel = Oid(E + "5.1.2.1.1.8.1");
const SimOid MssidState = Oid(E + "3.3.1.1.1.1");

enum Mode { AccessPoint = 1, WdsWithAp = 2, Wds = 3, Client = 4 };
enum Auth { Open = 1, Shared = 2, WpaPsk = 4, WpaEap = 5, Wpa2Psk = 6, Wpa2Eap = 7, AutoPsk = 8, AutoEap = 9 };
enum CipherType { CipherAuto = 1, Aes = 2, Tkip = 3 };

// What each operating mode can authenticate with: the WDS links know only WPA2 with a
// pre-shared key, a client joins open, WEP-shared or PSK networks.
bool AuthAllowed(int64_t mode, int64_t auth) {
    switch (mode) {
    case WdsWithAp:
        return auth == Open || auth == Shared || auth == Wpa2Psk || auth == AutoPsk;
    case Wds:
        return auth == Open || auth == Shared || auth == Wpa2Psk;
    case Client:
        return auth == Open || auth == WpaPsk || auth == Wpa2Psk || auth == AutoPsk;
    default:
        return auth >= 1 && auth <= 10;
    }
}

// WDS links carry AES only; "WDS with AP" serves its clients with AES or both.
bool CipherAllowed(int64_t mode, int64_t cipher) {
    if (mode == Wds) return cipher == Aes;
    if (mode == WdsWithAp) return cipher == CipherAuto || cipher == Aes;
    return true;
}

std::vector<int> Channels(const std::string& list) {
    std::vector<int> out;
    std::istringstream in(list);
    for (std::string piece; in >> piece;)
        out.push_back(std::atoi(piece.c_str()));
    return out;
}

bool GroupAddress(const std::string& bytes) { return !bytes.empty() && (bytes[0] & 1); }

// The neighbours a scan finds, per band: several networks, some sharing a channel.
struct Neighbour {
    int channel;
    int signal;  // dBm, the scan adds a few dB either way
    const char* ssid;
    const char* security;
};
const Neighbour kNeighbours24[] = {
    {1, -48, "office", "WPA2-PSK"},
    {1, -71, "printer-direct", "WPA2-PSK"},
    {3, -80, "cafe-free", "None"},
    {6, -55, "guest", "WPA-PSK"},
    {6, -62, "lobby", "None"},
    {6, -77, "warehouse", "WEP"},
    {11, -59, "corp-secure", "WPA2-EAP"},
    {11, -84, "legacy", "WEP"},
};
const Neighbour kNeighbours5[] = {
    {36, -52, "office-5g", "WPA2-PSK"}, {36, -74, "lab", "WPA2-EAP"},      {44, -61, "guest-5g", "WPA-PSK"},
    {48, -79, "studio", "None"},        {149, -57, "corp-5g", "WPA2-EAP"}, {149, -68, "media", "WPA2-PSK"},
    {157, -83, "backup-link", "WEP"},
};
const Neighbour kBridges24[] = {
    {1, -51, "bridge-a", "WPA2-PSK"},
    {6, -63, "bridge-b", "None"},
    {6, -70, "bridge-d", "WPA2-PSK"},
    {11, -77, "bridge-c", "WPA2-PSK"},
};
const Neighbour kBridges5[] = {
    {36, -54, "bridge-a", "WPA2-PSK"},
    {44, -66, "bridge-b", "None"},
    {44, -72, "bridge-d", "WPA2-PSK"},
    {48, -80, "bridge-c", "WPA2-PSK"},
};

const char* ModeName(int64_t mode) {
    switch (mode) {
    case WdsWithAp:
        return "WDS with AP";
    case Wds:
        return "WDS";
    case Client:
        return "Wireless Client";
    default:
        return "Access Point";
    }
}

// The rows of a survey table whose columns channel, signal, BSSID, security and SSID start
// at `first`; signals move by a few dB from one scan to the next.
template <size_t N>
std::vector<std::map<uint32_t, SimValue>> SurveyRows(const Neighbour (&found)[N], const char* bssidPrefix,
                                                     uint32_t first, uint32_t scan) {
    std::vector<std::map<uint32_t, SimValue>> rows;
    for (size_t i = 0; i < N; ++i) {
        const Neighbour& n = found[i];
        SimValue channel, signal, bssid, security, ssid;
        channel.type = signal.type = SimType::Integer;
        channel.number = n.channel;
        signal.number = n.signal + int64_t((scan * 7 + i * 5) % 7) - 3;
        bssid.type = security.type = ssid.type = SimType::OctetString;
        bssid.bytes = MacBytes(bssidPrefix);
        bssid.bytes.push_back(char(0x50 + i));
        security.bytes = n.security;
        ssid.bytes = n.ssid;
        rows.push_back(
            {{first, channel}, {first + 1, signal}, {first + 2, bssid}, {first + 3, security}, {first + 4, ssid}});
    }
    return rows;
}

}  // namespace

void SimDevice::AddWirelessFeature() {
    AddCommand("2.1.3.3.1.2.2.1.3.1", &SimDevice::DoRemoteApDeleteAll, 0);
    AddCommand("2.1.3.3.1.2.2.1.1.1", &SimDevice::DoRemoteApAdd, -1);
    AddCommand("2.1.3.3.1.3.1.1.1.1", &SimDevice::DoSurveyRefresh, 0);
    AddCommand("2.1.3.3.1.4.1.1.1.1", &SimDevice::DoWdsSurveyRefresh, 0);
    AddCommand("2.1.3.3.6.1.1.4.1", &SimDevice::DoMacCloneRefresh, 0);
    AddCheck(RekeyStart, &SimDevice::CheckClockTime);
    AddCheck(CloneMac, &SimDevice::CheckUnicast);
    AddConsistency(&SimDevice::WirelessConsistency);
    AddRule(&SimDevice::WirelessRules);
    AddDynamic(ApModeStatus, &SimDevice::ShowApModeStatus);
    AddDynamic(BaseChannel, &SimDevice::ShowBaseChannel);
    // Keys, passphrases and RADIUS secrets, of the primary SSID and of the others.
    for (const char* secret : {"2.1.3.3.2.2.1.3", "2.1.3.3.2.1.1.4.1", "2.1.3.3.2.1.1.10.1", "2.1.3.3.2.1.1.13.1",
                               "2.1.3.3.2.1.1.17.1", "2.1.3.3.2.1.1.21.1", "3.3.3.1.8", "3.3.3.1.11", "3.3.4.1.4"})
        AddSecret(Oid(E + secret));
    for (const SimOid& entry : {RemoteApTable, SurveyTable, WdsSurveyTable, CloneTable, MssidTable})
        AddTable(entry);
}

std::vector<int> SimDevice::BandChannels(int64_t band, int64_t mode) const {
    if (band == 0) return Channels(Text(ChannelList24));
    if (mode == WdsWithAp || mode == Wds) return Channels(Text(IndoorWdsList));
    std::vector<int> out = Channels(Text(IndoorList));
    for (int c : Channels(Text(OutdoorList)))
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return out;
}

// Settings a set may not leave behind; the set is refused whole.
int SimDevice::WirelessConsistency(const SimProposal& p, size_t& index) const {
    auto refuse = [&](long binding) {
        index = size_t(binding);
        return InconsistentValue;
    };
    int64_t mode = p.Int(ApMode);
    if (p.Writes(Authentication) && !AuthAllowed(mode, p.Int(Authentication))) return refuse(p.Binding(Authentication));
    if (p.Writes(Cipher) && !CipherAllowed(mode, p.Int(Cipher))) return refuse(p.Binding(Cipher));
    if (p.Writes(MssidState) && p.Int(MssidState) == 1 && (mode == Wds || mode == Client))
        return refuse(p.Binding(MssidState));
    for (uint32_t n = 1; n <= 4; ++n) {
        SimOid key = Cat(WepKey, n), method = Cat(KeyMethod, n);
        if ((p.Writes(key) || p.Writes(method)) && !WepKeyFits(p.Int(method), p.Bytes(key)))
            return refuse(p.Writes(key) ? p.Binding(key) : p.Binding(method));
    }
    if (p.Writes(Channel)) {
        std::vector<int> channels = BandChannels(p.Int(Band), mode);
        if (std::find(channels.begin(), channels.end(), int(p.Int(Channel))) == channels.end())
            return refuse(p.Binding(Channel));
    }
    if (p.Int(CloneStatus) == 1 && p.Int(CloneSource) == 2 && (p.Writes(CloneSource) || p.Writes(CloneMac)) &&
        MacHex(p.Bytes(CloneMac)) == "000000000000")
        return refuse(p.Writes(CloneMac) ? p.Binding(CloneMac) : p.Binding(CloneSource));
    return NoError;
}

int SimDevice::CheckClockTime(const SimValue& v) const {
    const std::string& t = v.bytes;
    bool digits = t.size() == 5 && t[2] == ':' && std::isdigit((unsigned char)t[0]) &&
                  std::isdigit((unsigned char)t[1]) && std::isdigit((unsigned char)t[3]) &&
                  std::isdigit((unsigned char)t[4]);
    return digits && std::stoi(t.substr(0, 2)) < 24 && std::stoi(t.substr(3)) < 60 ? NoError : WrongValue;
}

int SimDevice::CheckUnicast(const SimValue& v) const { return GroupAddress(v.bytes) ? WrongValue : NoError; }

void SimDevice::WirelessRules(const SimWrite& w) {
    auto changed = [&](const SimOid& oid) {
        auto was = w.before.find(oid);
        const SimValue* now = Value(oid);
        return w.Wrote(oid) && now && (was == w.before.end() || !(was->second.value == *now));
    };
    int64_t mode = Int(ApMode);
    // A new operating mode keeps only what it can do: the security falls back to what the
    // mode knows, the WDS links to AES, and the additional SSIDs go off outside the AP modes.
    if (w.Wrote(ApMode)) {
        int64_t auth = Int(Authentication);
        if (!AuthAllowed(mode, auth)) {
            bool psk = auth == WpaPsk || auth == AutoPsk;
            SetInt(Authentication, psk ? Wpa2Psk : Open);
            Log("WIRELESS",
                std::string("Security set to ") + (psk ? "WPA2-PSK" : "open system") + " for " + ModeName(mode));
        }
        if (!CipherAllowed(mode, Int(Cipher))) SetInt(Cipher, Aes);
        if ((mode == Wds || mode == Client) && Int(MssidState) == 1) {
            SetInt(MssidState, 0);
            Log("WIRELESS", std::string("Multi-SSID disabled for ") + ModeName(mode));
        }
    }
    // A band change without a channel takes the band's first channel.
    if (w.Wrote(Band) && !w.Wrote(Channel)) {
        std::vector<int> channels = BandChannels(Int(Band), mode);
        if (!channels.empty() && std::find(channels.begin(), channels.end(), int(Int(Channel))) == channels.end())
            SetInt(Channel, channels.front());
    }
    // Automatic channel choice: the radio moves to the least crowded channel it knows of.
    if ((changed(AutoChannel) || changed(Band)) && Int(AutoChannel) == 1) ChooseChannel();
    // VLAN with access protection needs WPA-Enterprise: leaving it (by a new security or a
    // new mode) turns VLAN off.
    auto enterprise = [](int64_t a) { return a == WpaEap || a == Wpa2Eap || a == AutoEap; };
    auto was = w.before.find(Authentication);
    if (was != w.before.end() && enterprise(was->second.value.number) && !enterprise(Int(Authentication)) &&
        Int(VlanStatus) == 1 && Int(AccessProtection) == 1)
        SetInt(VlanStatus, 0);
    // Periodic key change: the device makes up the passphrase it then reports, when the
    // change is turned on and whenever its schedule or the security it protects changes.
    bool rekeyPrimary = w.Wrote(RekeyControl) && Int(RekeyControl) == 1;
    if (Int(RekeyControl) == 1)
        for (const SimOid& o : {RekeyWeek, RekeyStart, RekeyInterval, Cipher, GroupInterval, Authentication})
            rekeyPrimary = rekeyPrimary || changed(o);
    if (rekeyPrimary) NewRekeyPassphrase(RekeyPassphrase);
    for (const SimOid& o : w.written)
        if (Under(o, Cat(MssidTable, 17u)) && o.size() > MssidTable.size() + 1 && Int(o) == 1)
            NewRekeyPassphrase(Cat(Cat(MssidTable, 21u), SimOid(o.begin() + long(MssidTable.size() + 1), o.end())));
    // A cloned address found automatically is the first wired station's.
    if ((w.Wrote(CloneStatus) || w.Wrote(CloneSource)) && Int(CloneStatus) == 1 && Int(CloneSource) == 1) {
        std::vector<SimOid> stations = RowIndexes(ClientTable, 2);
        if (!stations.empty()) SetText(CloneMac, Text(Cat(Cat(ClientTable, 2u), stations.front())));
    }
    // Network access protection and an administrator limit by VLAN ID do not go together.
    if (w.Wrote(AccessProtection) && Int(AccessProtection) == 1 && (Int(ManagerStatus) & 1)) SetInt(ManagerStatus, 0);
}

void SimDevice::NewRekeyPassphrase(const SimOid& phrase) {
    if (!pending_.count(phrase)) return;
    static const char chars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device random;
    std::string key;
    for (int i = 0; i < 16; ++i)
        key.push_back(chars[random() % (sizeof chars - 1)]);
    SetText(phrase, key);
    Log("WIRELESS", "Periodic key change: new passphrase generated");
}

// The channel of the band's list with the fewest networks in the last survey (on 2.4 GHz
// only the channels that do not overlap).
void SimDevice::ChooseChannel() {
    std::vector<int> candidates = BandChannels(Int(Band), Int(ApMode));
    if (Int(Band) == 0)
        candidates.erase(
            std::remove_if(candidates.begin(), candidates.end(), [](int c) { return c != 1 && c != 6 && c != 11; }),
            candidates.end());
    if (candidates.empty()) return;
    std::map<int, int> crowd;
    for (const SimOid& index : RowIndexes(SurveyTable, 3))
        ++crowd[int(Int(Cat(Cat(SurveyTable, 3u), index)))];
    int best = candidates.front();
    for (int c : candidates)
        if (crowd[c] < crowd[best]) best = c;
    SetInt(BaseChannel, best);
}

void SimDevice::ShowApModeStatus(const SimOid& oid) {
    auto active = active_.find(ApMode);
    int64_t mode = Int(ApMode);
    bool changed = active != active_.end() && active->second.value.number != mode;
    SetText(oid, changed ? "changed" : ModeName(mode));
}

void SimDevice::ShowBaseChannel(const SimOid& oid) {
    if (Int(AutoChannel) != 1) SetInt(oid, Int(Channel));
}

int SimDevice::DoRemoteApDeleteAll(const SimValue& v) {
    if (v.number == 1)
        for (const SimOid& s : RowIndexes(RemoteApTable, 2))
            SetText(Cat(Cat(RemoteApTable, 2u), s), "000000000000");
    return NoError;
}

// A remote AP is a station address; one already listed is not listed twice.
int SimDevice::DoRemoteApAdd(const SimValue& v) {
    std::string mac = MacHex(v.bytes);
    if (mac == "000000000000") return NoError;
    if (GroupAddress(v.bytes)) return WrongValue;
    std::vector<SimOid> slots = RowIndexes(RemoteApTable, 2);
    for (const SimOid& s : slots)
        if (Text(Cat(Cat(RemoteApTable, 2u), s)) == mac) return NoError;
    for (const SimOid& s : slots) {
        SimOid cell = Cat(Cat(RemoteApTable, 2u), s);
        if (Text(cell) == "000000000000") {
            SetBytes(cell, v.bytes);
            return NoError;
        }
    }
    return ResourceUnavailable;
}

int SimDevice::DoSurveyRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    Busy(timings_.scanMs);
    if (Int(Band) == 0)
        ReplaceRows(SurveyTable, SurveyRows(kNeighbours24, "0018E70000", 3, ++scans_));
    else
        ReplaceRows(SurveyTable, SurveyRows(kNeighbours5, "0018E70000", 3, ++scans_));
    Log("WIRELESS", "Site survey: " + std::to_string(RowIndexes(SurveyTable, 3).size()) + " networks found");
    return NoError;
}

int SimDevice::DoWdsSurveyRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    Busy(timings_.scanMs);
    if (Int(Band) == 0)
        ReplaceRows(WdsSurveyTable, SurveyRows(kBridges24, "0018E70001", 2, ++scans_));
    else
        ReplaceRows(WdsSurveyTable, SurveyRows(kBridges5, "0018E70001", 2, ++scans_));
    Log("WIRELESS",
        "WDS site survey: " + std::to_string(RowIndexes(WdsSurveyTable, 2).size()) + " access points found");
    return NoError;
}

int SimDevice::DoMacCloneRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    std::vector<std::map<uint32_t, SimValue>> rows;
    for (const SimOid& index : RowIndexes(ClientTable, 2))
        rows.push_back({{2u, pending_[Cat(Cat(ClientTable, 2u), index)].value}});
    ReplaceRows(CloneTable, rows);
    return NoError;
}
