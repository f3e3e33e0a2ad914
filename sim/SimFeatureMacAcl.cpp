// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimFiles.h"
#include "SimIds.h"
#include "SimLog.h"

#include <algorithm>

using namespace SimIds;

namespace {

// An ACL slot holding this text is empty: adds, deletes and loads treat it as free, and AclEntries
// skips it.
const std::string kUnused = "000000000000";

// Bit 0 of the first byte marks a group address: no station sends from one.
bool GroupMac(const std::string& hex12) {
    // The first two hex digits are read as the first byte. For "0100..." that byte is 1, which is
    // odd, so the address is refused. Text that is not twelve characters long never counts as a
    // group address.
    return hex12.size() == 12 && (std::stoi(hex12.substr(0, 2), nullptr, 16) & 1);
}

}  // namespace

void SimDevice::AddMacAclFeature() {
    AddCommand("2.1.3.3.2.3.2.1.2.1", &SimDevice::DoAclAdd, -1);
    AddCommand("2.1.3.3.2.3.2.1.3.1", &SimDevice::DoAclDelete, -1);
    AddRule(&SimDevice::MacAclRules);
    AddTable(AclTable);
}

// Zone defence only works together with a list of rejected stations.
void SimDevice::MacAclRules(const SimWrite& w) {
    // Any write that leaves MacAccessControl at a value other than 2 forces ZoneDefence to 0 in
    // the same write.
    if (w.Wrote(MacAccessControl) && Int(MacAccessControl) != 2) SetInt(ZoneDefence, 0);
}

std::vector<std::string> SimDevice::AclEntries() const {
    std::vector<std::string> macs;
    // Collects the addresses in the row order of column 2 and leaves out empty slots.
    for (const SimOid& index : RowIndexes(AclTable, 2)) {
        std::string mac = Text(Cat(Cat(AclTable, 2u), index));
        if (mac != kUnused) macs.push_back(mac);
    }
    return macs;
}

int SimDevice::DoAclAdd(const SimValue& v) {
    std::string mac = MacHex(v.bytes);
    if (mac == kUnused || GroupMac(mac)) return WrongValue;
    std::vector<SimOid> slots = RowIndexes(AclTable, 2);
    // Adding an address that is already listed succeeds without taking a second slot.
    for (const SimOid& s : slots)
        if (Text(Cat(Cat(AclTable, 2u), s)) == mac) return NoError;
    // Otherwise the first empty slot takes the address; with no empty slot left, the add fails
    // with ResourceUnavailable.
    for (const SimOid& s : slots) {
        SimOid cell = Cat(Cat(AclTable, 2u), s);
        if (Text(cell) == kUnused) {
            SetBytes(cell, v.bytes);
            return NoError;
        }
    }
    return ResourceUnavailable;
}

int SimDevice::DoAclDelete(const SimValue& v) {
    std::string mac = MacHex(v.bytes);
    // Every slot holding the address is emptied, and deleting an address that is absent still
    // returns NoError.
    for (const SimOid& s : RowIndexes(AclTable, 2)) {
        SimOid cell = Cat(Cat(AclTable, 2u), s);
        if (Text(cell) == mac) SetText(cell, kUnused);
    }
    return NoError;
}

// The list replaced whole by a fetched file, or left as it was when any line is wrong.
int SimDevice::LoadAcl(const std::string& file) {
    std::vector<std::string> parsed;
    std::string error;
    if (!SimFiles::ParseAcl(file, parsed, error)) {
        SimLog("ACL file refused: " + error);
        return GenErr;
    }
    std::vector<std::string> macs;
    for (const std::string& mac : parsed) {
        if (mac == kUnused || GroupMac(mac)) {
            SimLog("ACL file refused: " + mac + " is not a station address");
            return GenErr;
        }
        // Duplicates are dropped and the first occurrence is kept, so repeated lines neither use
        // slots nor count against the limit.
        if (std::find(macs.begin(), macs.end(), mac) == macs.end()) macs.push_back(mac);
    }
    std::vector<SimOid> slots = RowIndexes(AclTable, 2);
    if (macs.size() > slots.size()) {
        SimLog("ACL file refused: more than " + std::to_string(slots.size()) + " entries");
        return GenErr;
    }
    // Slots are filled in order and the rest are emptied: with five slots and three addresses, the
    // last two slots become empty.
    for (size_t i = 0; i < slots.size(); ++i)
        SetText(Cat(Cat(AclTable, 2u), slots[i]), i < macs.size() ? macs[i] : kUnused);
    SimLog("ACL loaded, " + std::to_string(macs.size()) + " entries");
    Log("WIRELESS", "MAC access-control list loaded, " + std::to_string(macs.size()) + " entries");
    return NoError;
}
