// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSNMPVarList.h"

#include "HvMessages.h"

using namespace HvAccess;

// Delegates to AddVars, so a null table gives an empty list that still carries the item type and
// key count passed in.
HvSNMPVarList::HvSNMPVarList(const HvSNMPVarDef* defs, std::uint8_t itemType, int pkeyCount)
    : PKeyCount(pkeyCount), ItemType(itemType) {
    AddVars(defs);
}

void HvSNMPVarList::AddVars(const HvSNMPVarDef* defs) {
    if (!defs) return;
    // Counts the records up to the one with a null Oid before copying, so the vector grows only
    // once; a table of three records plus its terminator reserves three more slots on top of the
    // items already held.
    std::size_t count = 0;
    while (defs[count].Oid)
        ++count;
    items_.reserve(items_.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        items_.emplace_back(defs[i]);
}

void HvSNMPVarList::Assign(const HvSNMPVarList& source) {
    // Assigning a list to itself returns at once; otherwise the items are replaced wholesale, not
    // appended.
    if (&source == this) return;
    items_ = source.items_;
    ItemType = source.ItemType;
    PKeyCount = source.PKeyCount;
    ListName = source.ListName;
}

HvSNMPVar& HvSNMPVarList::Item(int index) {
    if (index < 0 || index >= Count()) HvRaise(-12);
    return items_[static_cast<std::size_t>(index)];
}

// The const overload goes through the checked non-const one, so both raise -12 for exactly the
// same indices.
const HvSNMPVar& HvSNMPVarList::Item(int index) const { return const_cast<HvSNMPVarList*>(this)->Item(index); }

bool HvSNMPVarList::IsReadable(int index) const {
    std::uint32_t a = Item(index).Access;
    return !(a & invalid) && (a & readonly);
}

bool HvSNMPVarList::IsWritable(int index) const {
    std::uint32_t a = Item(index).Access;
    // Key columns of a table (index below PKeyCount) count as writable even without the writeonly
    // bit, unless invalid; with PKeyCount 2 on an MVT_FMV list, items 0 and 1 are writable
    // whatever their other bits.
    return !(a & invalid) && ((a & writeonly) || (IsTable() && index < PKeyCount));
}

bool HvSNMPVarList::IsImplied(int index) const { return (Item(index).Access & implied) != 0; }

bool HvSNMPVarList::IsVisibleColumn(int index) const {
    std::uint32_t a = Item(index).Access;
    return !(a & (invalid | hidden)) && (a & (notaccess | readonly | derived));
}

bool HvSNMPVarList::IsHiddenColumn(int index) const {
    std::uint32_t a = Item(index).Access;
    // Access equal to writeonly alone counts as hidden; a writeonly item that also has another bit
    // is hidden only when it is invalid or hidden.
    return a == writeonly || (a & (invalid | hidden));
}

// Each bool adds 0 or 1; the visible and hidden counts need not add up to Count(), since an item
// can match neither test.
int HvSNMPVarList::VisibleColumnCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += IsVisibleColumn(i);
    return n;
}

int HvSNMPVarList::HiddenColumnCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += IsHiddenColumn(i);
    return n;
}
