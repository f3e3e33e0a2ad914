// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"

using namespace SimIds;

namespace {

const std::string W = E + "2.1.3.3.";
const SimOid MssidState = Oid(E + "3.3.1.1.1.1");
const SimOid PriorityState = Oid(E + "3.3.1.1.2.1");
const SimOid Encryption = Oid(W + "2.1.1.2.1");
const SimOid Cipher = Oid(W + "2.1.1.5.1");

// Columns of the Multi-SSID table.
enum Column : uint32_t {
    State = 2,
    SsidColumn = 3,
    AuthColumn = 5,
    EncryptionColumn = 6,
    WepKey = 8,
    CipherColumn = 10,
    KeyType = 12,
    RekeyStart = 19
};

// The first row (interface 1, index 1) is the primary SSID: the radio's own SSID and security.
const SimOid PrimaryRow = {1, 1};

// Builds the oid of one cell: the table, then the column, then the row instance.
SimOid Cell(uint32_t column, const SimOid& row) { return Cat(Cat(MssidTable, column), row); }

// The primary row's cells that show the radio's own settings.
struct Mirror {
    uint32_t column;
    SimOid primary;
};
// Each entry pairs a primary-row column with the radio setting it shows. Consistency refuses
// manager writes to these cells, and the rules copy the setting into them.
const Mirror kMirrors[] = {
    {SsidColumn, PrimarySsid},
    {AuthColumn, Authentication},
    {EncryptionColumn, Encryption},
    {CipherColumn, Cipher},
};

// The row instance of a cell of `column`, or empty.
SimOid RowOf(const SimOid& cell, uint32_t column) {
    SimOid prefix = Cat(MssidTable, column);
    // For a cell under column 2 whose instance is 1.3, the result is {1, 3}. The column oid
    // itself, or a cell of another column, yields the empty oid.
    if (!Under(cell, prefix) || cell.size() <= prefix.size()) return {};
    return SimOid(cell.begin() + long(prefix.size()), cell.end());
}

std::string SsidName(const SimOid& row) {
    // Row {1, 3} is named "SSID 2", one less than its index; an instance of any other length is
    // just "SSID".
    return row.size() == 2 ? "SSID " + std::to_string(row[1] - 1) : std::string("SSID");
}

}  // namespace

void SimDevice::AddMultiSsidFeature() {
    AddCheck(Cat(Cat(MssidTable, uint32_t(RekeyStart)), 1u), &SimDevice::CheckClockTime);
    AddConsistency(&SimDevice::MultiSsidConsistency);
    AddRule(&SimDevice::MultiSsidRules);
}

int SimDevice::MultiSsidConsistency(const SimProposal& p, size_t& index) const {
    // The primary SSID's name and security are the radio's own: they are set there.
    for (const Mirror& m : kMirrors)
        if (long b = p.Binding(Cell(m.column, PrimaryRow)); b >= 0) {
            // index reports the position of the refused binding in the proposal.
            index = size_t(b);
            return NotWritable;
        }
    for (const SimOid& row : RowIndexes(MssidTable, State)) {
        SimOid key = Cell(WepKey, row), type = Cell(KeyType, row), state = Cell(State, row),
               ssid = Cell(SsidColumn, row);
        // The key and its type are judged together, using the values the proposal would leave, so
        // writing either one can make the pair wrong. The blame goes to the key when the key was
        // written.
        if ((p.Writes(key) || p.Writes(type)) && !WepKeyFits(p.Int(type), p.Bytes(key))) {
            index = size_t(p.Writes(key) ? p.Binding(key) : p.Binding(type));
            return InconsistentValue;
        }
        // An SSID is served only with a name.
        if ((p.Writes(state) || p.Writes(ssid)) && p.Int(state) == 1 && p.Bytes(ssid).empty()) {
            index = size_t(p.Writes(ssid) ? p.Binding(ssid) : p.Binding(state));
            return InconsistentValue;
        }
    }
    return NoError;
}

void SimDevice::MultiSsidRules(const SimWrite& w) {
    auto changed = [&](const SimOid& oid) {
        auto was = w.before.find(oid);
        const SimValue* now = Value(oid);
        // A cell counts as changed only when this write named it, it now has a value, and that
        // value differs from the one before or there was none before.
        return w.Wrote(oid) && now && (was == w.before.end() || !(was->second.value == *now));
    };
    for (const Mirror& m : kMirrors) {
        SimOid cell = Cell(m.column, PrimaryRow);
        // The copy happens only after a write of the radio setting, and only into a primary cell
        // that already exists.
        if (const SimValue* v = Value(m.primary); v && pending_.count(cell) && w.Wrote(m.primary))
            pending_[cell].value = *v;
    }
    if (changed(MssidState)) Log("WIRELESS", std::string("Multi-SSID ") + (Int(MssidState) ? "enabled" : "disabled"));
    if (changed(PriorityState))
        Log("WIRELESS", std::string("Multi-SSID priority ") + (Int(PriorityState) ? "enabled" : "disabled"));
    for (const SimOid& o : w.written) {
        SimOid row = RowOf(o, State);
        // Only State cells of non-primary rows whose value really changed are logged, together
        // with the row's current name.
        if (row.empty() || row == PrimaryRow || !changed(o)) continue;
        Log("WIRELESS",
            SsidName(row) + " \"" + Text(Cell(SsidColumn, row)) + "\" " + (Int(o) == 1 ? "enabled" : "disabled"));
    }
}
