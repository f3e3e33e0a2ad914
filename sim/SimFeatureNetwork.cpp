#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

using namespace SimIds;

void SimDevice::AddNetworkFeature() {
    AddCommand("3.1.3.3.0", &SimDevice::DoDhcpStaticDelete, 0);
    AddCommand("3.1.4.1.0", &SimDevice::DoDynamicLeaseRefresh, 0);
    AddCommand("3.1.4.3.0", &SimDevice::DoStaticLeaseRefresh, 0);
    AddCommand("3.6.3.1.0", &SimDevice::DoPortListRefresh, 0);
    AddCommand("3.7.2.4.0", &SimDevice::DoQosDelete, 0);
    AddColumnCommand(Cat(VlanTable, 22u), &SimDevice::DoVlanDelete);
    AddRule(&SimDevice::NetworkRules);
    for (const SimOid& entry :
         {DhcpStaticTable, DynamicLeaseTable, StaticLeaseTable, VlanTable, PortListTable, QosTable})
        AddTable(entry);
}

// VLAN needs Access Point mode and excludes an administrator limit.
void SimDevice::NetworkRules(const SimWrite& w) {
    if (w.Wrote(VlanStatus) && Int(VlanStatus) == 1) {
        if (Int(ApMode) != 1) SetInt(ApMode, 1);
        SetInt(ManagerStatus, 0);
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
    // One lease per associated station, numbered up from the start of the pool.
    std::string pool = Text(Oid(E + "3.1.2.2.1.3.1"));
    size_t dot = pool.rfind('.');
    int first = dot == std::string::npos ? 100 : std::atoi(pool.c_str() + dot + 1);
    std::vector<std::map<uint32_t, SimValue>> rows;
    for (const SimOid& index : RowIndexes(ClientTable, 2)) {
        uint32_t n = uint32_t(rows.size());
        SimValue host, ip, lease;
        std::string error;
        host.type = SimType::OctetString;
        host.bytes = "station-" + std::to_string(n + 1);
        if (!SimModelFile::ParseValue("64", pool.substr(0, dot + 1) + std::to_string((first + n) & 255), ip, error))
            return GenErr;
        lease.type = SimType::TimeTicks;
        lease.number = 8640000 - int64_t(n) * 100000;
        rows.push_back({{2u, host}, {3u, pending_[Cat(Cat(ClientTable, 2u), index)].value}, {4u, ip}, {5u, lease}});
    }
    ReplaceRows(DynamicLeaseTable, rows);
    return NoError;
}

int SimDevice::DoStaticLeaseRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    std::vector<std::map<uint32_t, SimValue>> rows;
    for (const auto& row : Rows(DhcpStaticTable)) {
        auto status = row.find(2), ip = row.find(4);
        if (status == row.end() || status->second.number != 1 || ip == row.end() ||
            ip->second.bytes == std::string(4, '\0'))
            continue;
        rows.push_back({{2u, row.at(3)}, {3u, row.at(5)}, {4u, ip->second}});
    }
    ReplaceRows(StaticLeaseTable, rows);
    return NoError;
}

int SimDevice::DoPortListRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    // Port list rows follow the VLAN table's membership columns 4 (Mgmt) to 13 (S-7).
    std::vector<std::map<uint32_t, SimValue>> vlans = Rows(VlanTable);
    std::vector<SimOid> ports = RowIndexes(PortListTable, 4);
    for (size_t p = 0; p < ports.size(); ++p) {
        std::string tagged, untagged;
        for (const auto& vlan : vlans) {
            auto vid = vlan.find(2), member = vlan.find(uint32_t(4 + p));
            if (vid == vlan.end() || vid->second.number == 0 || member == vlan.end()) continue;
            std::string& list = member->second.number == 1 ? tagged : untagged;
            if (member->second.number == 0) continue;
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
    return NoError;
}

int SimDevice::DoQosDelete(const SimValue& v) {
    SimOid index{uint32_t(v.number)};
    if (v.number <= 0 || !pending_.count(Cat(Cat(QosTable, 3u), index))) return WrongValue;
    ClearRow(QosTable, index);
    return NoError;
}
