#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

#include <random>

using namespace SimIds;

void SimDevice::AddWirelessFeature() {
    AddCommand("2.1.3.3.2.3.2.1.2.1", &SimDevice::DoAclAdd, -1);
    AddCommand("2.1.3.3.2.3.2.1.3.1", &SimDevice::DoAclDelete, -1);
    AddCommand("2.1.3.3.1.2.2.1.3.1", &SimDevice::DoRemoteApDeleteAll, 0);
    AddCommand("2.1.3.3.1.2.2.1.1.1", &SimDevice::DoRemoteApAdd, -1);
    AddCommand("2.1.3.3.1.3.1.1.1.1", &SimDevice::DoSurveyRefresh, 0);
    AddCommand("2.1.3.3.1.4.1.1.1.1", &SimDevice::DoSurveyRefresh, 0);
    AddCommand("2.1.3.3.6.1.1.4.1", &SimDevice::DoMacCloneRefresh, 0);
    AddRule(&SimDevice::WirelessRules);
    for (const SimOid& entry : {AclTable, RemoteApTable, SurveyTable, WdsSurveyTable, CloneTable, MssidTable})
        AddTable(entry);
}

void SimDevice::WirelessRules(const SimWrite& w) {
    // VLAN with access protection needs WPA-Enterprise: leaving it turns VLAN off.
    auto enterprise = [](int64_t mode) { return mode == 5 || mode == 7 || mode == 9; };
    auto was = w.before.find(Authentication);
    if (w.Wrote(Authentication) && was != w.before.end() && enterprise(was->second.value.number) &&
        !enterprise(Int(Authentication)) && Int(VlanStatus) == 1 && Int(AccessProtection) == 1)
        SetInt(VlanStatus, 0);
    // Periodic key change: the device makes up the passphrase it then reports.
    for (const SimOid& o : w.written) {
        SimOid phrase;
        if (o == RekeyControl)
            phrase = RekeyPassphrase;
        else if (Under(o, Cat(MssidTable, 17u)) && o.size() > MssidTable.size() + 1)
            phrase = Cat(Cat(MssidTable, 21u), SimOid(o.begin() + long(MssidTable.size() + 1), o.end()));
        if (!phrase.empty() && Int(o) == 1 && pending_.count(phrase)) {
            static const char chars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
            std::random_device random;
            std::string key;
            for (int i = 0; i < 16; ++i)
                key.push_back(chars[random() % (sizeof chars - 1)]);
            SetText(phrase, key);
            Log("WIRELESS", "Periodic key change: new passphrase generated");
        }
    }
    // Network access protection and an administrator limit by VLAN ID do not go together.
    if (w.Wrote(AccessProtection) && Int(AccessProtection) == 1 && (Int(ManagerStatus) & 1)) SetInt(ManagerStatus, 0);
    if (w.Wrote(MacAccessControl) && Int(MacAccessControl) != 2) SetInt(ZoneDefence, 0);
}

int SimDevice::DoAclAdd(const SimValue& v) {
    std::string mac = MacHex(v.bytes);
    if (mac == "000000000000") return WrongValue;
    std::vector<SimOid> slots = RowIndexes(AclTable, 2);
    for (const SimOid& s : slots)
        if (Text(Cat(Cat(AclTable, 2u), s)) == mac) return NoError;
    for (const SimOid& s : slots) {
        SimOid cell = Cat(Cat(AclTable, 2u), s);
        if (Text(cell) == "000000000000") {
            SetBytes(cell, v.bytes);
            return NoError;
        }
    }
    return ResourceUnavailable;
}

int SimDevice::DoAclDelete(const SimValue& v) {
    std::string mac = MacHex(v.bytes);
    for (const SimOid& s : RowIndexes(AclTable, 2)) {
        SimOid cell = Cat(Cat(AclTable, 2u), s);
        if (Text(cell) == mac) SetText(cell, "000000000000");
    }
    return NoError;
}

int SimDevice::DoRemoteApDeleteAll(const SimValue& v) {
    if (v.number == 1)
        for (const SimOid& s : RowIndexes(RemoteApTable, 2))
            SetText(Cat(Cat(RemoteApTable, 2u), s), "000000000000");
    return NoError;
}

int SimDevice::DoRemoteApAdd(const SimValue& v) {
    if (MacHex(v.bytes) == "000000000000") return NoError;
    for (const SimOid& s : RowIndexes(RemoteApTable, 2)) {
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
    for (const SimOid& table : {SurveyTable, WdsSurveyTable}) {
        uint32_t signal = table == SurveyTable ? 4 : 3;
        for (const SimOid& index : RowIndexes(table, signal))
            if (SimValue* s = Value(Cat(Cat(table, signal), index)))
                s->number = -40 - int64_t((tick_ * 3 + index.back() * 11) % 45);
    }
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
