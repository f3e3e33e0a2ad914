// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

#include <ctime>

using namespace SimIds;

namespace {
// Adding an ARP entry beyond this count fails with ResourceUnavailable.
constexpr size_t MaxArpEntries = 8;
// The AP array keeps this many member slots; unused ones read role 0.
constexpr size_t ArrayMemberSlots = 4;

const SimOid ScheduleStatus = Oid(E + "3.10.1.1.1.0");
const SimOid ArrayStatus = Oid(E + "3.11.1.1.1.0");
const SimOid ArrayRole = Oid(E + "3.11.1.1.2.0");
const SimOid ArrayName = Oid(E + "3.11.1.1.3.0");
const SimOid ArrayPassword = Oid(E + "3.11.1.1.4.0");
const SimOid LanAddress = Oid(E + "2.1.1.1.1.2.1");
const SimOid LanMac = Oid(E + "2.1.1.1.1.5.1");
const SimOid SysLocation = Oid("1.3.6.1.2.1.1.6.0");

// Index 0 is Sunday, matching tm_wday and bit 0 of the schedule's day mask.
const char* const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Other access points of arrays within reach of the device.
struct ArrayPeer {
    const char* array;
    const char* ip;
    const char* mac;
    int role;  // 1 master, 2 backup master, 3 slave
    const char* location;
};
// A scan counts each peer under its array name. While the array is on, peers sharing the device's
// array name also become members, up to the member slots.
const ArrayPeer ArrayPeers[] = {
    {"tarvo-array", "192.168.0.51", "00AD24000091", 3, "Floor 1"},
    {"lab-array", "192.168.0.60", "00AD240000A0", 1, "Lab"},
    {"lab-array", "192.168.0.61", "00AD240000A1", 2, "Lab bench"},
    {"lab-array", "192.168.0.62", "00AD240000A2", 3, "Lab store"},
};

SimValue TextValue(const std::string& s) {
    SimValue v;
    v.type = SimType::OctetString;
    v.bytes = s;
    return v;
}

SimValue IntValue(int64_t n) {
    SimValue v;
    v.type = SimType::Integer;
    v.number = n;
    return v;
}

SimValue IpValue(const std::string& dotted) {
    SimValue v;
    std::string error;
    SimModelFile::ParseValue("64", dotted, v, error);
    return v;
}

SimValue MacValue(const std::string& hex) {
    SimValue v;
    v.type = SimType::OctetString;
    v.hex = true;
    v.bytes = MacBytes(hex);
    return v;
}

// Minutes since midnight of "hh:mm", or -1.
int Minutes(const std::string& hhmm) {
    // The text must be exactly two digits, a colon and two digits: "07:30" gives 450, while
    // "24:00" and "7:30" give -1.
    if (hhmm.size() != 5 || hhmm[2] != ':') return -1;
    for (size_t i : {0, 1, 3, 4})
        if (hhmm[i] < '0' || hhmm[i] > '9') return -1;
    int h = std::stoi(hhmm.substr(0, 2)), m = std::stoi(hhmm.substr(3, 2));
    return h < 24 && m < 60 ? h * 60 + m : -1;
}

// Whether a rule keeps its SSID on at minute `minute` of weekday `day` (0 = Sunday).
bool RuleCovers(const std::string& days, const std::string& frame, bool overnight, int day, int minute) {
    // A day matches when its name is found in the text, such as "Mon" in "Mon,Wed". The expression
    // (d + 7) % 7 turns the day before Sunday, -1, into Saturday.
    auto on = [&](int d) { return days == "All Week" || days.find(DayNames[(d + 7) % 7]) != std::string::npos; };
    if (frame == "All Day(s)") return on(day);
    size_t dash = frame.find('-');
    if (dash == std::string::npos) return false;
    int start = Minutes(frame.substr(0, dash)), end = Minutes(frame.substr(dash + 1));
    if (start < 0 || end < 0) return false;
    // The window includes its start minute and excludes its end: for "08:00-17:00", minute 480 is
    // on and minute 1020 is off.
    if (!overnight) return on(day) && start <= minute && minute < end;
    // An overnight frame such as "22:00-06:00" covers the time from the start on a listed day and
    // until the end on the day after one. So 03:00 on Tuesday counts when Monday is listed.
    return (on(day) && minute >= start) || (on(day - 1) && minute < end);
}
}  // namespace

void SimDevice::AddSecurityFeature() {
    AddCommand("3.4.4.1.0", &SimDevice::DoRogueRefresh, 0);
    AddCommand("3.4.4.5.0", &SimDevice::DoRogueValid, 0);
    AddCommand("3.4.4.6.0", &SimDevice::DoRogueNeighbor, 0);
    AddCommand("3.4.4.7.0", &SimDevice::DoRogueRogue, 0);
    AddCommand("3.4.4.8.0", &SimDevice::DoRogueNew, 0);
    AddCommand("3.10.1.2.7.0", &SimDevice::DoScheduleAction, -1);
    AddCommand("3.11.1.2.1.1.0", &SimDevice::DoApArrayScan, 0);
    AddCommand("3.15.2.3.0", &SimDevice::DoArpAction, -1);
    AddRule(&SimDevice::SecurityRules);
    AddTicker(&SimDevice::UpdateScheduleState);
    AddSecret(ArrayPassword);
    for (const SimOid& entry : {RogueTable, ArrayScanTable, ArrayMemberTable})
        AddTable(entry);
    AddTable(ScheduleTable, true);
    AddTable(ArpTable, true);
}

void SimDevice::SecurityRules(const SimWrite& w) {
    // One policy for newly seen access points: choosing one drops the other.
    if (w.Wrote(RogueAllValid) && Int(RogueAllValid) == 1) SetInt(RogueUnknownRogue, 0);
    if (w.Wrote(RogueUnknownRogue) && Int(RogueUnknownRogue) == 1) SetInt(RogueAllValid, 0);
    // The array's members follow its settings at once; the scan list waits for a scan.
    if (w.Wrote(ArrayStatus) || w.Wrote(ArrayRole) || w.Wrote(ArrayName)) FillArrayMembers();
    // A write to any schedule cell or to the scheduling switch recomputes every rule's Wireless
    // column at once, rather than waiting for the ticker.
    bool scheduleTouched = w.Wrote(ScheduleStatus);
    for (const SimOid& o : w.written)
        scheduleTouched = scheduleTouched || Under(o, ScheduleTable);
    if (scheduleTouched) UpdateScheduleState();
}

// ---- rogue access points ---------------------------------------------------

int SimDevice::DoRogueRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    Busy(timings_.scanMs);
    // An access point heard for the first time follows the policy for new ones; those the
    // device has reported before keep their class.
    int64_t policy = Int(RogueAllValid) == 1 ? 2 : Int(RogueUnknownRogue) == 1 ? 4 : 0;
    std::string now = ClockText();
    for (const SimOid& index : RowIndexes(RogueTable, 11)) {
        SimOid type = Cat(Cat(RogueTable, 11u), index);
        std::string bssid = Text(Cat(Cat(RogueTable, 5u), index));
        // insert reports true only the first time a BSSID is seen, so the policy is applied once
        // and only to an entry still in class 1.
        if (rogueSeen_.insert(bssid).second && policy && Int(type) == 1) SetInt(type, policy);
        // Entries whose column 12 is 2 get column 10 set to the clock text cut to 16 characters,
        // which drops the seconds.
        if (Int(Cat(Cat(RogueTable, 12u), index)) == 2) SetText(Cat(Cat(RogueTable, 10u), index), now.substr(0, 16));
    }
    return NoError;
}

int SimDevice::ClassifyRogue(const SimValue& v, int type) {
    SimOid cell = Cat(Cat(RogueTable, 11u), SimOid{uint32_t(v.number)});
    if (v.number <= 0 || !pending_.count(cell)) return WrongValue;
    SetInt(cell, type);
    // Recording the BSSID as seen keeps a later refresh from applying the new-AP policy over this
    // manual class.
    rogueSeen_.insert(Text(Cat(Cat(RogueTable, 5u), SimOid{uint32_t(v.number)})));
    return NoError;
}

int SimDevice::DoRogueValid(const SimValue& v) { return ClassifyRogue(v, 2); }

int SimDevice::DoRogueNeighbor(const SimValue& v) { return ClassifyRogue(v, 3); }

int SimDevice::DoRogueRogue(const SimValue& v) { return ClassifyRogue(v, 4); }

int SimDevice::DoRogueNew(const SimValue& v) { return ClassifyRogue(v, 1); }

// ---- wireless schedule -----------------------------------------------------

int SimDevice::DoScheduleAction(const SimValue& v) {
    auto scalar = [&](uint32_t n) { return Cat(Cat(ScheduleScalars, n), 0u); };
    std::string name = Text(scalar(1));
    int64_t ssidIndex = Int(scalar(8));
    // The rule is read from the schedule scalars, so they must hold the new rule's values before
    // this command runs.
    auto rows = Rows(ScheduleTable);
    // A rule is known by its name and SSID; adding one of the same pair replaces it.
    auto same = [&](const std::map<uint32_t, SimValue>& r) {
        return r.count(2) && r.at(2).bytes == name && r.count(6) && r.at(6).number == ssidIndex;
    };
    // Rows with the same name and SSID are removed for every action value, so any value other than
    // 1 deletes the rule. A value of 1 adds it back with the new settings.
    rows.erase(std::remove_if(rows.begin(), rows.end(), same), rows.end());
    if (v.number == 1) {
        // Returning here leaves the table untouched, the removal included.
        if (name.empty()) return WrongValue;
        int64_t mask = Int(scalar(2));
        std::string dayText;
        // Bit d of the mask selects DayNames[d]. A mask of 34 (bits 1 and 5) gives "Mon,Fri", and
        // 0 gives "All Week".
        for (int d = 0; d < 7; ++d)
            if (mask & (1 << d)) dayText += (dayText.empty() ? "" : ",") + std::string(DayNames[d]);
        if (mask == 0) dayText = "All Week";
        std::string frame = "All Day(s)";
        // A scalar 3 of 1 means the whole day; any other value needs two times that are valid and
        // different.
        if (Int(scalar(3)) != 1) {
            std::string start = Text(scalar(4)), end = Text(scalar(5));
            if (Minutes(start) < 0 || Minutes(end) < 0 || start == end) return WrongValue;
            frame = start + "-" + end;
        }
        // SSID n is row n + 1 of the Multi-SSID table; the first row is the primary SSID.
        std::string ssid =
            ssidIndex == 0 ? Text(PrimarySsid) : Text(Cat(Cat(MssidTable, 3u), SimOid{1, uint32_t(ssidIndex + 1)}));
        // Column 5, the Wireless state, starts at 0 and is set by UpdateScheduleState right after.
        rows.push_back({{2u, TextValue(name)},
                        {3u, TextValue(dayText)},
                        {4u, TextValue(frame)},
                        {5u, IntValue(0)},
                        {6u, IntValue(ssidIndex)},
                        {7u, TextValue(ssid)},
                        {8u, IntValue(Int(scalar(9)) == 1 ? 1 : 0)},
                        {9u, IntValue(Int(scalar(10)) == 1 ? 1 : 0)}});
    }
    ReplaceRows(ScheduleTable, rows);
    UpdateScheduleState();
    return NoError;
}

// The "Wireless" column: whether each rule has its SSID on at the device's time now.
void SimDevice::UpdateScheduleState() {
    std::tm tm{};
    std::string clock = ClockText();
    // A clock text that does not parse leaves every rule's state as it was.
    if (!strptime(clock.c_str(), "%m/%d/%Y %H:%M:%S", &tm)) return;
    // strptime need not fill tm_wday, so the time goes through timegm and back through gmtime_r to
    // get the weekday.
    std::time_t t = timegm(&tm);
    gmtime_r(&t, &tm);
    bool scheduling = Int(ScheduleStatus) == 1;
    for (const SimOid& index : RowIndexes(ScheduleTable, 2)) {
        auto cell = [&](uint32_t c) { return Cat(Cat(ScheduleTable, c), index); };
        // A rule is on only while scheduling is enabled, its column 8 is 1, and its days and frame
        // cover the current weekday and minute. Column 9 marks the frame as overnight.
        bool on = scheduling && Int(cell(8)) == 1 &&
                  RuleCovers(Text(cell(3)), Text(cell(4)), Int(cell(9)) == 1, tm.tm_wday, tm.tm_hour * 60 + tm.tm_min);
        SetInt(cell(5), on ? 1 : 0);
    }
}

// ---- AP array --------------------------------------------------------------

int SimDevice::DoApArrayScan(const SimValue& v) {
    if (v.number != 1) return NoError;
    Busy(timings_.scanMs);
    // The device's own members are refreshed first, so the counts below match its current
    // settings.
    FillArrayMembers();
    // One row per array in reach that has a master, this device's own array included.
    struct Array {
        std::string masterIp, masterMac;
        int64_t count[4] = {0, 0, 0, 0};
    };
    std::map<std::string, Array> arrays;
    for (const auto& row : Rows(ArrayMemberTable)) {
        // Rows without a role, and the padding rows of role 0, are skipped, so count[0] is never
        // used.
        int64_t role = row.count(3) ? row.at(3).number : 0;
        if (role < 1 || role > 3) continue;
        // Every member row, the device's own and its peers', is counted under the device's array
        // name.
        Array& a = arrays[Text(ArrayName)];
        ++a.count[role];
        if (role == 1) {
            a.masterIp = row.at(4).bytes;
            a.masterMac = row.at(5).bytes;
        }
    }
    for (const ArrayPeer& p : ArrayPeers) {
        // While the array is on, peers of the device's own array were already counted from the
        // member table. Counting them again here would double them.
        if (Int(ArrayStatus) == 1 && Text(ArrayName) == p.array) continue;  // counted as members
        Array& a = arrays[p.array];
        ++a.count[p.role];
        if (p.role == 1) {
            a.masterIp = IpValue(p.ip).bytes;
            a.masterMac = MacBytes(p.mac);
        }
    }
    std::vector<std::map<uint32_t, SimValue>> rows;
    for (const auto& [name, a] : arrays) {
        // An array with no role-1 member has no master address and is left out of the scan.
        if (a.masterIp.empty()) continue;
        SimValue ip = IpValue("0.0.0.0"), mac = MacValue("000000000000");
        ip.bytes = a.masterIp;
        mac.bytes = a.masterMac;
        rows.push_back({{2u, TextValue(name)},
                        {3u, ip},
                        {4u, mac},
                        {5u, IntValue(a.count[1])},
                        {6u, IntValue(a.count[2])},
                        {7u, IntValue(a.count[3])},
                        {8u, IntValue(a.count[1] + a.count[2] + a.count[3])}});
    }
    ReplaceRows(ArrayScanTable, rows);
    return NoError;
}

// The members of the device's array: itself first, then the peers of the same array name.
void SimDevice::FillArrayMembers() {
    std::vector<std::map<uint32_t, SimValue>> rows;
    // With the array off, the table holds only empty slots of role 0.
    if (Int(ArrayStatus) == 1) {
        SimValue ip = IpValue("0.0.0.0");
        ip.bytes = pending_[LanAddress].value.bytes;
        SimValue mac = MacValue("000000000000");
        mac.bytes = pending_[LanMac].value.bytes;
        // The device's row takes its LAN address and MAC, with the system location as its place.
        rows.push_back({{3u, IntValue(Int(ArrayRole))}, {4u, ip}, {5u, mac}, {6u, TextValue(Text(SysLocation))}});
        // Peers are added only while slots remain, so at most three join the device's own row.
        for (const ArrayPeer& p : ArrayPeers)
            if (rows.size() < ArrayMemberSlots && Text(ArrayName) == p.array)
                rows.push_back(
                    {{3u, IntValue(p.role)}, {4u, IpValue(p.ip)}, {5u, MacValue(p.mac)}, {6u, TextValue(p.location)}});
    }
    while (rows.size() < ArrayMemberSlots)
        rows.push_back({{3u, IntValue(0)}});
    ReplaceRows(ArrayMemberTable, rows);
}

// ---- ARP spoofing prevention -----------------------------------------------

int SimDevice::DoArpAction(const SimValue& v) {
    // Action 1 adds and action 0 removes the pair held in ArpIp and ArpMac; any other value writes
    // the table back unchanged.
    SimValue ip = pending_[ArpIp].value, mac = pending_[ArpMac].value;
    auto rows = Rows(ArpTable);
    auto same = [&](const std::map<uint32_t, SimValue>& r) {
        return r.count(2) && r.at(2).bytes == ip.bytes && r.count(3) && r.at(3).bytes == mac.bytes;
    };
    if (v.number == 1) {
        if (std::any_of(rows.begin(), rows.end(), same)) return NoError;
        // A gateway is a unicast host with a station address, and an address has one MAC.
        auto firstOctet = uint8_t(ip.bytes.empty() ? 0 : ip.bytes[0]);
        // An accepted address is four bytes, not all zero, with a first byte that is not 127 and
        // is below 224. An accepted MAC is six bytes, not all zero, with bit 0 of its first byte
        // clear.
        bool hostIp = ip.bytes.size() == 4 && ip.bytes != std::string(4, '\0') && firstOctet != 127 && firstOctet < 224;
        bool stationMac = mac.bytes.size() == 6 && mac.bytes != std::string(6, '\0') && !(uint8_t(mac.bytes[0]) & 1);
        bool ipTaken = std::any_of(rows.begin(), rows.end(),
                                   [&](const auto& r) { return r.count(2) && r.at(2).bytes == ip.bytes; });
        // An address already bound to another MAC is refused; an exact duplicate has already
        // returned above.
        if (!hostIp || !stationMac || ipTaken) return WrongValue;
        // The capacity check comes after the value checks, so a wrong pair reports WrongValue even
        // when the table is full.
        if (rows.size() >= MaxArpEntries) return ResourceUnavailable;
        rows.push_back({{2u, ip}, {3u, mac}});
    } else if (v.number == 0) {
        // Only the exact pair is removed; the same address listed with another MAC stays.
        rows.erase(std::remove_if(rows.begin(), rows.end(), same), rows.end());
    }
    ReplaceRows(ArpTable, rows);
    return NoError;
}
