// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"

#include <algorithm>
#include <iterator>

using namespace SimIds;

namespace {

const SimOid DhcpServer = Oid(E + "3.1.1.0");
const SimOid DhcpStaticSwitch = Oid(E + "3.1.3.1.0");
const SimOid PoolStart = Oid(E + "3.1.2.2.1.3.1");
const SimOid PoolEnd = Oid(E + "3.1.2.2.1.4.1");
const SimOid LeaseTime = Oid(E + "3.1.2.2.1.11.1");
const SimOid PvidAuto = Oid(E + "3.6.2.1.0");
const SimOid PvidEntry = Oid(E + "3.6.2.2.1");

// The ten ports of the port list and their membership columns in the VLAN table: Mgmt, LAN,
// Primary, S-1 to S-3 and the WDS links W-1 to W-4.
const uint32_t kPortListColumns[] = {4, 5, 6, 7, 8, 9, 14, 15, 16, 17};
// The VLAN table's 18 membership columns, and the PVID variable of each (same port order).
constexpr uint32_t kFirstMemberColumn = 4, kMemberColumns = 18, kFirstPvid = 2;
constexpr int64_t kUntagged = 2, kTagged = 1;

uint32_t IpNumber(const SimValue& v) {
    uint32_t n = 0;
    for (unsigned char c : v.bytes)
        n = n << 8 | c;
    return n;
}

SimValue IpValue(uint32_t n) {
    SimValue v;
    v.type = SimType::IpAddress;
    for (int shift = 24; shift >= 0; shift -= 8)
        v.bytes.push_back(char((n >> shift) & 255));
    return v;
}

}  // namespace

void SimDevice::AddNetworkFeature() {
    AddCommand("3.1.3.3.0", &SimDevice::DoDhcpStaticDelete, 0);
    AddCommand("3.1.4.1.0", &SimDevice::DoDynamicLeaseRefresh, 0);
    AddCommand("3.1.4.3.0", &SimDevice::DoStaticLeaseRefresh, 0);
    AddCommand("3.6.3.1.0", &SimDevice::DoPortListRefresh, 0);
    AddCommand("3.7.2.4.0", &SimDevice::DoQosDelete, 0);
    AddColumnCommand(Cat(VlanTable, 22u), &SimDevice::DoVlanDelete);
    AddCheck(Cat(VlanTable, 2u), &SimDevice::CheckVlanId);
    AddRule(&SimDevice::NetworkRules);
    for (const SimOid& entry :
         {DhcpStaticTable, DynamicLeaseTable, StaticLeaseTable, VlanTable, PortListTable, QosTable})
        AddTable(entry);
}

// VID 0 marks an empty row: the device keeps it there (and in a saved configuration) but a
// manager cannot write it; a VLAN goes away through the delete column.
int SimDevice::CheckVlanId(const SimValue& v) const { return v.number == 0 ? WrongValue : NoError; }

// VLAN needs Access Point mode and excludes an administrator limit. With automatic PVIDs the
// device follows every change of the VLAN table.
void SimDevice::NetworkRules(const SimWrite& w) {
    if (w.Wrote(VlanStatus) && Int(VlanStatus) == 1) {
        if (Int(ApMode) != 1) SetInt(ApMode, 1);
        SetInt(ManagerStatus, 0);
    }
    bool vlansChanged =
        std::any_of(w.written.begin(), w.written.end(), [](const SimOid& o) { return Under(o, VlanTable); });
    if (w.Wrote(PvidAuto) || vlansChanged) AssignPvids();
}

// Each port's PVID becomes the first VLAN it is an untagged member of, else 1.
void SimDevice::AssignPvids() {
    if (Int(PvidAuto) != 1) return;
    std::vector<std::map<uint32_t, SimValue>> vlans = Rows(VlanTable);
    for (uint32_t port = 0; port < kMemberColumns; ++port) {
        int64_t pvid = 1;
        for (const auto& vlan : vlans) {
            auto vid = vlan.find(2), member = vlan.find(kFirstMemberColumn + port);
            if (vid != vlan.end() && vid->second.number != 0 && member != vlan.end() &&
                member->second.number == kUntagged) {
                pvid = vid->second.number;
                break;
            }
        }
        SetInt(Cat(Cat(PvidEntry, kFirstPvid + port), 1u), pvid);
    }
}

int SimDevice::DoDhcpStaticDelete(const SimValue& v) {
    SimOid index{uint32_t(v.number)};
    if (v.number <= 0 || !pending_.count(Cat(Cat(DhcpStaticTable, 4u), index))) return WrongValue;
    ClearRow(DhcpStaticTable, index);
    return NoError;
}

int SimDevice::DoDynamicLeaseRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    // One lease per associated station, numbered up from the start of the pool as far as the
    // pool reaches; none while the server is off.
    std::vector<std::map<uint32_t, SimValue>> rows;
    const SimValue* start = Value(PoolStart);
    const SimValue* end = Value(PoolEnd);
    if (Int(DhcpServer) == 1 && start && end) {
        const uint32_t first = IpNumber(*start), last = IpNumber(*end);
        const int64_t leaseTicks = Int(LeaseTime) * 100;
        for (const SimOid& index : RowIndexes(ClientTable, 2)) {
            const uint32_t n = uint32_t(rows.size());
            if (first > last || n > last - first) break;
            SimValue host, lease;
            host.type = SimType::OctetString;
            host.bytes = "station-" + std::to_string(n + 1);
            lease.type = SimType::TimeTicks;
            lease.number = std::max<int64_t>(100, leaseTicks - int64_t(n) * 100000);
            rows.push_back({{2u, host},
                            {3u, pending_[Cat(Cat(ClientTable, 2u), index)].value},
                            {4u, IpValue(first + n)},
                            {5u, lease}});
        }
    }
    ReplaceRows(DynamicLeaseTable, rows);
    return NoError;
}

int SimDevice::DoStaticLeaseRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    std::vector<std::map<uint32_t, SimValue>> rows;
    if (Int(DhcpServer) == 1 && Int(DhcpStaticSwitch) == 1) {
        for (const auto& row : Rows(DhcpStaticTable)) {
            auto status = row.find(2), ip = row.find(4);
            if (status == row.end() || status->second.number != 1 || ip == row.end() ||
                ip->second.bytes == std::string(4, '\0'))
                continue;
            rows.push_back({{2u, row.at(3)}, {3u, row.at(5)}, {4u, ip->second}});
        }
    }
    ReplaceRows(StaticLeaseTable, rows);
    return NoError;
}

int SimDevice::DoPortListRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    std::vector<std::map<uint32_t, SimValue>> vlans = Rows(VlanTable);
    std::vector<SimOid> ports = RowIndexes(PortListTable, 4);
    for (size_t p = 0; p < ports.size() && p < std::size(kPortListColumns); ++p) {
        std::string tagged, untagged;
        for (const auto& vlan : vlans) {
            auto vid = vlan.find(2), member = vlan.find(kPortListColumns[p]);
            if (vid == vlan.end() || vid->second.number == 0 || member == vlan.end()) continue;
            if (member->second.number != kTagged && member->second.number != kUntagged) continue;
            std::string& list = member->second.number == kTagged ? tagged : untagged;
            list += (list.empty() ? "" : ",") + std::to_string(vid->second.number);
        }
        SetText(Cat(Cat(PortListTable, 2u), ports[p]), tagged);
        SetText(Cat(Cat(PortListTable, 3u), ports[p]), untagged);
    }
    return NoError;
}

int SimDevice::DoVlanDelete(const SimOid& row, const SimValue& v) {
    if (v.number != 1) return NoError;
    if (!pending_.count(Cat(Cat(VlanTable, 2u), row))) return WrongValue;
    ClearRow(VlanTable, row);
    AssignPvids();
    return NoError;
}

int SimDevice::DoQosDelete(const SimValue& v) {
    SimOid index{uint32_t(v.number)};
    if (v.number <= 0 || !pending_.count(Cat(Cat(QosTable, 3u), index))) return WrongValue;
    ClearRow(QosTable, index);
    return NoError;
}
