// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ordered variables one request reads or writes together, and how they are addressed.
#include <cstdint>
#include <string>
#include <vector>

#include "HvSNMPVar.h"
#include "HvSNMPVarDef.h"

class HvSNMPVarList {
public:
    HvSNMPVarList() = default;
    // defs: a table ending with a record whose Oid is null; null means no records.
    explicit HvSNMPVarList(const HvSNMPVarDef* defs, std::uint8_t itemType = SVT_SV, int pkeyCount = 0);

    void AddVars(const HvSNMPVarDef* defs);
    // Deep copy of items, ItemType, PKeyCount and ListName; IndexSuffix stays this list's.
    void Assign(const HvSNMPVarList& source);
    void Clear() { items_.clear(); }

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises -12 for an index outside 0..Count()-1.
    HvSNMPVar& Item(int index);
    const HvSNMPVar& Item(int index) const;

    bool IsReadable(int index) const;
    bool IsWritable(int index) const;
    bool IsImplied(int index) const;
    bool IsVisibleColumn(int index) const;
    bool IsHiddenColumn(int index) const;
    int VisibleColumnCount() const;
    int HiddenColumnCount() const;
    bool IsTable() const { return ItemType == MVT_FMV || ItemType == MVT_UMV; }

    std::string IndexSuffix;  // when set, every request OID is Oid + "." + IndexSuffix
    std::int32_t PKeyCount = 0;
    std::uint8_t ItemType = SVT_SV;
    std::string ListName;

private:
    std::vector<HvSNMPVar> items_;
};
