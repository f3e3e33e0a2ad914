#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

using namespace SimIds;

namespace {
constexpr size_t MaxArpEntries = 8;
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
    for (const SimOid& entry : {RogueTable, ArrayScanTable, ArrayMemberTable})
        AddTable(entry);
    AddTable(ScheduleTable, true);
    AddTable(ArpTable, true);
}

void SimDevice::SecurityRules(const SimWrite& w) {
    // One policy for newly seen access points: choosing one drops the other.
    if (w.Wrote(RogueAllValid) && Int(RogueAllValid) == 1) SetInt(RogueUnknownRogue, 0);
    if (w.Wrote(RogueUnknownRogue) && Int(RogueUnknownRogue) == 1) SetInt(RogueAllValid, 0);
}

int SimDevice::DoRogueRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    Busy(timings_.scanMs);
    // New access points follow the chosen policy.
    int64_t policy = Int(RogueAllValid) == 1 ? 2 : Int(RogueUnknownRogue) == 1 ? 4 : 0;
    std::string now = ClockText();
    for (const SimOid& index : RowIndexes(RogueTable, 11)) {
        SimOid type = Cat(Cat(RogueTable, 11u), index);
        if (policy && Int(type) == 1) SetInt(type, policy);
        SetText(Cat(Cat(RogueTable, 10u), index), now.substr(0, 16));
    }
    return NoError;
}

int SimDevice::ClassifyRogue(const SimValue& v, int type) {
    SimOid cell = Cat(Cat(RogueTable, 11u), SimOid{uint32_t(v.number)});
    if (v.number <= 0 || !pending_.count(cell)) return WrongValue;
    SetInt(cell, type);
    return NoError;
}

int SimDevice::DoRogueValid(const SimValue& v) { return ClassifyRogue(v, 2); }

int SimDevice::DoRogueNeighbor(const SimValue& v) { return ClassifyRogue(v, 3); }

int SimDevice::DoRogueRogue(const SimValue& v) { return ClassifyRogue(v, 4); }

int SimDevice::DoRogueNew(const SimValue& v) { return ClassifyRogue(v, 1); }

int SimDevice::DoScheduleAction(const SimValue& v) {
    auto scalar = [&](uint32_t n) { return Cat(Cat(ScheduleScalars, n), 0u); };
    std::string name = Text(scalar(1));
    int64_t ssidIndex = Int(scalar(8));
    auto rows = Rows(ScheduleTable);
    auto same = [&](const std::map<uint32_t, SimValue>& r) {
        return r.count(2) && r.at(2).bytes == name && r.count(6) && r.at(6).number == ssidIndex;
    };
    rows.erase(std::remove_if(rows.begin(), rows.end(), same), rows.end());
    if (v.number == 1) {
        if (name.empty()) return WrongValue;
        static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        int64_t mask = Int(scalar(2));
        std::string dayText;
        for (int d = 0; d < 7; ++d)
            if (mask & (1 << d)) dayText += (dayText.empty() ? "" : ",") + std::string(days[d]);
        if (mask == 0) dayText = "All Week";
        std::string frame = Int(scalar(3)) == 1 ? "All Day(s)" : Text(scalar(4)) + "-" + Text(scalar(5));
        SimValue t, i;
        t.type = SimType::OctetString;
        i.type = SimType::Integer;
        std::map<uint32_t, SimValue> row;
        auto text = [&](uint32_t c, const std::string& s) {
            t.bytes = s;
            row[c] = t;
        };
        auto num = [&](uint32_t c, int64_t n) {
            i.number = n;
            row[c] = i;
        };
        text(2, name);
        text(3, dayText);
        text(4, frame);
        num(5, 0);
        num(6, ssidIndex);
        text(7, ssidIndex == 0 ? Text(PrimarySsid) : Text(Cat(Cat(MssidTable, 3u), SimOid{1, uint32_t(ssidIndex)})));
        num(8, Int(scalar(9)));
        num(9, Int(scalar(10)));
        rows.push_back(row);
    }
    ReplaceRows(ScheduleTable, rows);
    return NoError;
}

int SimDevice::DoApArrayScan(const SimValue& v) {
    if (v.number == 1) Busy(timings_.scanMs);
    return NoError;
}

int SimDevice::DoArpAction(const SimValue& v) {
    SimValue ip = pending_[ArpIp].value, mac = pending_[ArpMac].value;
    auto rows = Rows(ArpTable);
    auto same = [&](const std::map<uint32_t, SimValue>& r) {
        return r.count(2) && r.at(2).bytes == ip.bytes && r.count(3) && r.at(3).bytes == mac.bytes;
    };
    if (v.number == 1) {
        if (std::any_of(rows.begin(), rows.end(), same)) return NoError;
        if (rows.size() >= MaxArpEntries) return ResourceUnavailable;
        rows.push_back({{2u, ip}, {3u, mac}});
    } else if (v.number == 0) {
        rows.erase(std::remove_if(rows.begin(), rows.end(), same), rows.end());
    }
    ReplaceRows(ArpTable, rows);
    return NoError;
}
