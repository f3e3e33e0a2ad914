// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

using namespace SimIds;

namespace {

// Text the model gives no size range is a DisplayString, which holds at most 255 bytes.
constexpr size_t kDisplayStringMax = 255;

// Text with no allowed ranges and no hex flag counts as plain text and is capped at 255 bytes. Any
// other value has its byte count tested with the variable's own Allows, the same test Integer
// values get.
bool LengthAllowed(const SimVariable& var, const std::string& bytes) {
    if (var.allowed.empty() && !var.value.hex) return bytes.size() <= kDisplayStringMax;
    return var.Allows(int64_t(bytes.size()));
}

}  // namespace

// The Add...Feature calls must run before CaptureTemplates and LoadState. CaptureTemplates reads
// the tables_ they register, and RestoreConfiguration checks saved settings against commands_,
// wholeLists_ and the templates.
SimDevice::SimDevice(SimVariables shipped, SimTimings timings, SimTftp tftp, std::string stateDir)
    : shipped_(std::move(shipped)), timings_(timings), tftp_(std::move(tftp)), stateDir_(std::move(stateDir)) {
    // The rules run in this order after every set; the later ones see what the earlier did.
    AddSystemFeature();
    AddTransferFeature();
    AddStatusFeature();
    AddNetworkFeature();
    AddMaintenanceFeature();
    AddWirelessFeature();
    AddMacAclFeature();
    AddMultiSsidFeature();
    AddSecurityFeature();
    AddLanRadioFeature();

    // Saved state is applied to pending_ first, and active_ copies it afterwards, so a loaded
    // configuration starts out both pending and active.
    pending_ = shipped_;
    // Templates come from shipped_, not from the saved state, and must exist before LoadState:
    // restoring a whole list builds its new cells from them.
    CaptureTemplates();
    LoadState();
    active_ = pending_;
    // Uptime, the device clock's base and its set time all start at this instant, so sysUpTime and
    // ClockText count from construction.
    bootMs_ = NowMs();
    clockBase_ = std::time(nullptr);
    clockSetAtMs_ = bootMs_;
    Log("SYSACT", "System started, firmware " + Text(FirmwareVersion));
    Log("WIRELESS", "Wireless 2.4GHz radio on, SSID " + Text(PrimarySsid));
    Log("NOTICE", "LAN link up, address " + Text(Oid(E + "2.1.1.1.1.2.1")));
}

// The key is the enterprise prefix E plus the given suffix. Registering the same OID again
// replaces the earlier command. A negative idle leaves the written value in place (see Perform).
void SimDevice::AddCommand(const std::string& oidUnderEnterprise, Action action, int64_t idle) {
    commands_[Oid(E + oidUnderEnterprise)] = Command{action, idle};
}

// Column commands keep their registration order, and Perform runs every one whose column contains
// the written OID.
void SimDevice::AddColumnCommand(const SimOid& column, RowAction action) {
    columnCommands_.emplace_back(column, action);
}

// One check per OID. It may be a column OID, which CheckOne then applies to that column's cells.
void SimDevice::AddCheck(const SimOid& oid, CheckFn check) { checks_[oid] = check; }

void SimDevice::AddConsistency(Consistency check) { consistency_.push_back(check); }

void SimDevice::AddRule(Rule rule) { rules_.push_back(rule); }

void SimDevice::AddTicker(Ticker ticker) { tickers_.push_back(ticker); }

void SimDevice::AddDynamic(const SimOid& oid, Dynamic dynamic) { dynamic_[oid] = dynamic; }

void SimDevice::AddSecret(const SimOid& prefix) { secrets_.push_back(prefix); }

// Every table gets column templates; only wholeList tables are also replaced whole on discard,
// restart and restore.
void SimDevice::AddTable(const SimOid& entry, bool wholeList) {
    tables_.push_back(entry);
    if (wholeList) wholeLists_.push_back(entry);
}

// ---- reading ---------------------------------------------------------------

SimOid SimDevice::Resolve(const SimOid& oid) const {
    // A column written with an empty instance (a key-less table list) means its single instance.
    if (!pending_.count(oid) && pending_.count(Cat(oid, 0u))) return Cat(oid, 0u);
    // Otherwise the OID stands as given, even if pending_ lacks it, and CheckOne then answers
    // NoCreation.
    return oid;
}

void SimDevice::RefreshDynamic(const SimOid& oid) {
    if (oid == SysUpTime) {
        // Uptime is in hundredths of a second, wrapped to 32 bits: 12345 ms after bootMs_ reads
        // 1234.
        if (SimValue* v = Value(oid)) v->number = ((NowMs() - bootMs_) / 10) & 0xffffffff;
    } else if (oid == TimeOfDay) {
        SetText(oid, ClockText());
    } else if (auto d = dynamic_.find(oid); d != dynamic_.end()) {
        (this->*d->second)(oid);
    }
}

// Only OctetString values under a registered secret prefix are masked. The masked copy lives in
// synthetic_, so the next masked read or invented row overwrites what the returned pointer shows,
// e.g. "abc" reads "***".
const SimVariable* SimDevice::Masked(const SimOid& oid, const SimVariable* var) {
    if (!var || var->value.type != SimType::OctetString) return var;
    for (const SimOid& prefix : secrets_) {
        if (!Under(oid, prefix)) continue;
        synthetic_ = *var;
        synthetic_.value.bytes.assign(var->value.bytes.size(), '*');
        return &synthetic_;
    }
    return var;
}

// Refreshes a dynamic value before returning it, but never masks, so secrets come back as held.
const SimVariable* SimDevice::Peek(const SimOid& oid) {
    auto it = pending_.find(oid);
    if (it == pending_.end()) return nullptr;
    RefreshDynamic(oid);
    return &it->second;
}

const SimVariable* SimDevice::Get(const SimOid& oid) { return Masked(oid, Peek(oid)); }

// The injected get-next faults are checked in this order: stuckWalk, then endless, then v1End. A
// stuck walk returns the subtree's first object without refreshing or masking it.
const SimVariable* SimDevice::Next(const SimOid& after, SimOid& found, bool& leftV1EndPrefix) {
    leftV1EndPrefix = false;
    if (faults_.stuckWalk && Under(after, *faults_.stuckWalk)) {
        // Answer the first object of the subtree again and again.
        auto it = pending_.upper_bound(*faults_.stuckWalk);
        if (it != pending_.end() && Under(it->first, *faults_.stuckWalk)) {
            found = it->first;
            return &it->second;
        }
    }
    auto it = pending_.upper_bound(after);
    // The walk must be below a column of the endless table. With table T and after = T.2.5, the
    // column is T.2; if no real OID follows inside T.2, T.2.6 is invented as a copy of T.2.5.
    if (faults_.endless && Under(after, *faults_.endless) && after.size() > faults_.endless->size() + 1) {
        SimOid column(after.begin(), after.begin() + long(faults_.endless->size() + 1));
        if (it == pending_.end() || !Under(it->first, column)) {
            // Past the last row: invent the next one, a copy of the row asked about.
            auto last = pending_.lower_bound(after);
            // If after is itself an invented OID and so absent, the copy is taken from the last
            // real cell before it in the same column.
            const SimVariable* model = last != pending_.end() && last->first == after ? &last->second : nullptr;
            if (!model && last != pending_.begin() && Under(std::prev(last)->first, column))
                model = &std::prev(last)->second;
            if (model) {
                found = after;
                found.back()++;
                synthetic_ = *model;
                return &synthetic_;
            }
        }
    }
    if (it == pending_.end()) return nullptr;
    // Set only when the walk starts inside the v1End prefix and the real next OID lies outside it;
    // the caller chooses the answer.
    if (faults_.v1End && Under(after, *faults_.v1End) && !Under(it->first, *faults_.v1End)) leftV1EndPrefix = true;
    found = it->first;
    RefreshDynamic(found);
    return Masked(found, &it->second);
}

// ---- writing ---------------------------------------------------------------

int SimDevice::CheckOne(const SimVarBind& vb) const {
    // Order of checks: injected statuses, existence, writability, type, range or length, then any
    // registered check. The first failure decides the status.
    SimOid oid = Resolve(vb.oid);
    // Both injected maps are consulted on a set, and they win even for an OID the device does not
    // hold.
    for (const auto* errors : {&faults_.errors, &faults_.setErrors})
        if (auto fault = errors->find(oid); fault != errors->end()) return fault->second;
    auto it = pending_.find(oid);
    if (it == pending_.end()) return NoCreation;
    const SimVariable& var = it->second;
    if (!var.writable) return NotWritable;
    if (!Compatible(var.value, vb.value)) return WrongType;
    switch (vb.value.type) {
    case SimType::Integer:
        if (!var.Allows(vb.value.number)) return WrongValue;
        break;
    case SimType::OctetString:
        if (!LengthAllowed(var, vb.value.bytes)) return WrongLength;
        break;
    default:
        break;
    }
    // A check on a table column covers each of its cells.
    auto check = checks_.find(oid);
    // Only the last number is dropped, so cell C.3 finds a check at C, while cell C.1.3 looks at
    // C.1.
    if (check == checks_.end() && oid.size() > 1) check = checks_.find(SimOid(oid.begin(), oid.end() - 1));
    if (check != checks_.end()) return (this->*check->second)(vb.value);
    return NoError;
}

// Per-binding checks stop at the first failure, whose position is left in index. The consistency
// checks then see every binding over pending_; index holds vbs.size() unless a failing check sets
// it.
int SimDevice::Check(const std::vector<SimVarBind>& vbs, size_t& index) const {
    for (index = 0; index < vbs.size(); ++index) {
        int status = CheckOne(vbs[index]);
        if (status != NoError) return status;
    }
    std::vector<SimOid> resolved;
    for (const SimVarBind& vb : vbs)
        resolved.push_back(Resolve(vb.oid));
    const SimProposal proposal(vbs, resolved, pending_);
    for (Consistency check : consistency_) {
        int status = (this->*check)(proposal, index);
        if (status != NoError) return status;
    }
    return NoError;
}

// Scans from the end so the last binding wins, as in Perform, where later bindings overwrite
// earlier ones.
long SimProposal::Binding(const SimOid& oid) const {
    for (size_t i = resolved_.size(); i-- > 0;)
        if (resolved_[i] == oid) return long(i);
    return -1;
}

// The proposed value if any binding writes the OID, else the pending one, else null. Int and Bytes
// turn null into 0 and an empty string.
const SimValue* SimProposal::Value(const SimOid& oid) const {
    long i = Binding(oid);
    if (i >= 0) return &vbs_[size_t(i)].value;
    auto it = pending_.find(oid);
    return it == pending_.end() ? nullptr : &it->second.value;
}

int64_t SimProposal::Int(const SimOid& oid) const {
    const SimValue* v = Value(oid);
    return v ? v->number : 0;
}

std::string SimProposal::Bytes(const SimOid& oid) const {
    const SimValue* v = Value(oid);
    return v ? v->bytes : std::string();
}

int SimDevice::Perform(const std::vector<SimVarBind>& vbs, size_t& index) {
    int status = Check(vbs, index);
    if (status != NoError) return status;
    SimVariables before = pending_;
    std::vector<SimOid> written;
    for (const SimVarBind& vb : vbs) {
        SimOid oid = Resolve(vb.oid);
        // Check has succeeded, so every resolved OID already exists and operator[] creates
        // nothing.
        SimValue& v = pending_[oid].value;
        // The hex flag belongs to the variable, not to the incoming value, so a MAC keeps reading
        // as hex text.
        bool hex = v.hex;
        v = vb.value;
        v.hex = hex;
        written.push_back(oid);
    }
    // Rules run once over all bindings before any command, so commands see settings the rules
    // adjusted.
    AfterWrite(written, before);
    // Reset so that only this set's Busy calls count; Busy keeps the largest.
    busyMs_ = 0;
    size_t transferIndex = 0;
    // Commands run in the order of the bindings, each with its own value (an add PDU may
    // repeat the same variable once per entry).
    for (index = 0; index < vbs.size(); ++index) {
        const SimOid& oid = written[index];
        int result = NoError;
        // Comparing the transfer state before and after each command records the binding that
        // started a transfer; Poll reports its position.
        bool transferring = tftp_.Running();
        auto cmd = commands_.find(oid);
        if (cmd != commands_.end()) {
            result = (this->*cmd->second.action)(vbs[index].value);
            // A command variable written 1 with idle 0 reads back 0 once its command succeeds.
            if (result == NoError && cmd->second.idle >= 0) SetInt(oid, cmd->second.idle);
        } else {
            // A column command gets the instance below the column: for column C and OID C.7 the
            // row is 7.
            for (const auto& [column, action] : columnCommands_)
                if (Under(oid, column) && oid.size() > column.size())
                    result = (this->*action)(SimOid(oid.begin() + long(column.size()), oid.end()), vbs[index].value);
        }
        if (!transferring && tftp_.Running()) transferIndex = index;
        if (result != NoError) {
            tftp_.Cancel();  // a transfer an earlier binding started goes with the rest
            // Restoring the snapshot undoes both the written values and whatever the rules
            // changed.
            pending_ = std::move(before);
            return result;
        }
    }
    // With no transfer and no work time the set is answered at once.
    if (!tftp_.Running() && busyMs_ <= 0) return NoError;
    // The answer comes when the transfer has ended and the device's work time is over;
    // other requests are answered meanwhile.
    job_ = Job{NowMs() + busyMs_, std::move(before), transferIndex, NoError};
    // The caller must then call Poll until it returns true.
    return Pending;
}

// Returns false while no set waits, while the transfer runs, or while answerAtMs lies ahead.
bool SimDevice::Poll(int& status, size_t& index) {
    if (!job_) return false;
    bool ok = false;
    std::string data, error;
    if (tftp_.Running()) {
        if (!tftp_.Poll(ok, data, error)) return false;
        EndTransfer(ok, std::move(data), error);
        if (!ok) {
            // A failed transfer restores the settings as they were before the set.
            pending_ = std::move(job_->before);
            job_->status = GenErr;
        }
    }
    // A failed set is answered at once. A successful one waits out answerAtMs: busy 800 ms answers
    // 800 ms after Perform.
    if (job_->status == NoError && NowMs() < job_->answerAtMs) return false;
    status = job_->status;
    index = job_->transferIndex;
    job_.reset();
    return true;
}

// With no waiting set nothing is added. The timeout is cut to the time left until the answer only
// when no transfer runs, and never below 0.
void SimDevice::AddFds(fd_set& fds, int& maxfd, long& timeoutMs) {
    if (!job_) return;
    tftp_.AddFds(fds, maxfd, timeoutMs);
    if (!tftp_.Running()) timeoutMs = std::min<long>(timeoutMs, long(std::max<int64_t>(0, job_->answerAtMs - NowMs())));
}

// Rules run in registration order, each seeing what the earlier ones changed.
void SimDevice::AfterWrite(const std::vector<SimOid>& written, const SimVariables& before) {
    const SimWrite write{written, before};
    for (Rule rule : rules_)
        (this->*rule)(write);
}

// Exact comparison against the resolved OIDs Perform wrote.
bool SimWrite::Wrote(const SimOid& oid) const {
    return std::find(written.begin(), written.end(), oid) != written.end();
}

// Creates the variable if missing, and skips checks, rules and commands: only the value changes.
void SimDevice::Poke(const SimOid& oid, const SimValue& value) {
    SimVariable& var = pending_[oid];
    var.value = value;
}

// ---- values and tables -----------------------------------------------------

SimValue* SimDevice::Value(const SimOid& oid) {
    // Null for an unknown OID, so the Set helpers silently do nothing for it.
    auto it = pending_.find(oid);
    return it == pending_.end() ? nullptr : &it->second.value;
}

int64_t SimDevice::Int(const SimOid& oid) const {
    auto it = pending_.find(oid);
    return it == pending_.end() ? 0 : it->second.value.number;
}

// Hex octet strings come back as MAC text, everything else in the model file's format; an unknown
// OID gives an empty string.
std::string SimDevice::Text(const SimOid& oid) const {
    auto it = pending_.find(oid);
    if (it == pending_.end()) return {};
    const SimValue& v = it->second.value;
    if (v.type == SimType::OctetString && v.hex) return MacHex(v.bytes);
    return SimModelFile::FormatValue(v);
}

void SimDevice::SetInt(const SimOid& oid, int64_t v) {
    if (SimValue* val = Value(oid)) val->number = v;
}

// IP addresses are parsed, and text that does not parse leaves the old bytes. Hex variables take
// MAC text.
void SimDevice::SetText(const SimOid& oid, const std::string& v) {
    if (SimValue* val = Value(oid)) {
        if (val->type == SimType::IpAddress) {
            SimValue parsed;
            std::string error;
            if (SimModelFile::ParseValue("64", v, parsed, error)) val->bytes = parsed.bytes;
        } else if (val->hex) {
            val->bytes = MacBytes(v);
        } else {
            val->bytes = v;
        }
    }
}

// Stores the bytes as given, without the conversions SetText applies.
void SimDevice::SetBytes(const SimOid& oid, const std::string& bytes) {
    if (SimValue* val = Value(oid)) val->bytes = bytes;
}

// Each column's template is its first shipped cell with the value emptied. The column number is
// the first number after the entry; later cells of a column are ignored.
void SimDevice::CaptureTemplates() {
    for (const SimOid& entry : tables_) {
        auto& cols = templates_[entry];
        for (auto it = shipped_.upper_bound(entry); it != shipped_.end() && Under(it->first, entry); ++it) {
            uint32_t col = it->first[entry.size()];
            if (!cols.count(col)) {
                SimVariable t = it->second;
                t.value = Empty(t.value);
                cols[col] = t;
            }
        }
    }
}

// Returns the instance part of each cell of one column in pending_, in OID order.
std::vector<SimOid> SimDevice::RowIndexes(const SimOid& entry, uint32_t column) const {
    std::vector<SimOid> out;
    SimOid col = Cat(entry, column);
    for (auto it = pending_.upper_bound(col); it != pending_.end() && Under(it->first, col); ++it)
        out.emplace_back(it->first.begin() + long(col.size()), it->first.end());
    return out;
}

// Empties the existing cells of a row without removing them; an entry with no templates changes
// nothing.
void SimDevice::ClearRow(const SimOid& entry, const SimOid& index) {
    for (auto& [col, t] : templates_[entry]) {
        auto it = pending_.find(Cat(Cat(entry, col), index));
        if (it != pending_.end()) it->second.value = Empty(it->second.value);
    }
}

// Groups cells by instance, ordered by instance OID. Each row maps column number to value, and
// OIDs with no instance are skipped.
std::vector<std::map<uint32_t, SimValue>> SimDevice::Rows(const SimOid& entry) const {
    std::map<SimOid, std::map<uint32_t, SimValue>> byIndex;
    for (auto it = pending_.upper_bound(entry); it != pending_.end() && Under(it->first, entry); ++it) {
        if (it->first.size() <= entry.size() + 1) continue;
        SimOid index(it->first.begin() + long(entry.size() + 1), it->first.end());
        byIndex[index][it->first[entry.size()]] = it->second.value;
    }
    std::vector<std::map<uint32_t, SimValue>> rows;
    for (auto& [index, row] : byIndex)
        rows.push_back(std::move(row));
    return rows;
}

// Every cell under the entry is removed and the rows are written again, numbered from 1 in the
// given order.
void SimDevice::ReplaceRows(const SimOid& entry, const std::vector<std::map<uint32_t, SimValue>>& rows) {
    auto first = pending_.upper_bound(entry);
    auto last = first;
    while (last != pending_.end() && Under(last->first, entry))
        ++last;
    // Rows keep the shape of the table's index: all of it but the last number as before.
    SimOid prefix;
    // Only the first existing cell sets the shape: with entry.3.10.2 the prefix is 10, and new
    // rows become col.10.1, col.10.2 and so on. A one-number index gives an empty prefix.
    if (first != last && first->first.size() > entry.size() + 2)
        prefix.assign(first->first.begin() + long(entry.size() + 1), first->first.end() - 1);
    pending_.erase(first, last);
    const auto& cols = templates_[entry];
    for (size_t i = 0; i < rows.size(); ++i) {
        // Every templated column gets a cell; one the row lacks keeps the template's empty value.
        for (const auto& [col, t] : cols) {
            SimVariable var = t;
            auto v = rows[i].find(col);
            if (v != rows[i].end()) {
                bool hex = var.value.hex;
                var.value = v->second;
                var.value.hex = hex;
            }
            pending_[Cat(Cat(Cat(entry, col), prefix), uint32_t(i + 1))] = var;
        }
    }
}

// Rows are copied cyclically: with 2 rows and a target of 5, the new rows are the two originals,
// then copies of row 1, row 2 and row 1 again.
bool SimDevice::ResizeTable(const SimOid& entry, size_t rows, std::string& error) {
    auto it = templates_.find(entry);
    if (it == templates_.end() || it->second.empty()) {
        error = "not a table of the device";
        return false;
    }
    std::vector<std::map<uint32_t, SimValue>> existing = Rows(entry);
    if (existing.empty()) {
        error = "table has no row to copy";
        return false;
    }
    std::vector<std::map<uint32_t, SimValue>> out;
    for (size_t i = 0; i < rows; ++i) {
        auto row = existing[i % existing.size()];
        // Keep addresses distinct in the copies.
        for (auto& [col, v] : row) {
            // In copies, a 6-byte hex value takes i in its last three bytes, so i = 2 ends in 00
            // 00 02. Resizing to 0 empties the table, and later resizes then fail for lack of a
            // row.
            if (v.hex && v.bytes.size() == 6 && i >= existing.size()) {
                v.bytes[3] = char(i >> 16);
                v.bytes[4] = char(i >> 8);
                v.bytes[5] = char(i);
            }
        }
        out.push_back(std::move(row));
    }
    ReplaceRows(entry, out);
    return true;
}

// ---- configuration and state -----------------------------------------------

void SimDevice::Activate() {
    // SaveState writes active_, so the copy must come first.
    active_ = pending_;
    SaveState();
}

// Only writable, non-command variables are restored, and those absent from active_ keep their
// pending value. Whole lists come back from active_ row for row.
void SimDevice::RevertToActive() {
    for (auto& [oid, var] : pending_) {
        if (!var.writable || commands_.count(oid)) continue;
        auto a = active_.find(oid);
        if (a != active_.end()) var.value = a->second.value;
    }
    ReplaceWholeLists(active_);
}

// Lists whose rows come and go with the settings return whole.
void SimDevice::ReplaceWholeLists(const SimVariables& from) {
    // Erases the list's rows in pending_ and inserts those found in from; an empty from leaves
    // every whole list empty.
    for (const SimOid& entry : wholeLists_) {
        auto first = pending_.upper_bound(entry), last = first;
        while (last != pending_.end() && Under(last->first, entry))
            ++last;
        pending_.erase(first, last);
        for (auto it = from.upper_bound(entry); it != from.end() && Under(it->first, entry); ++it)
            pending_.insert(*it);
    }
}

// Writes one line per writable, non-command active setting, in OID order, after a header line
// starting with '#'.
std::string SimDevice::ConfigurationText() const {
    std::string out = "# Tarvo access point configuration\n";
    for (const auto& [oid, var] : active_)
        if (var.writable && !commands_.count(oid)) out += SimModelFile::FormatLine(oid, var) + '\n';
    return out;
}

// The file is written beside the target and then renamed over it, so a reader never sees half a
// file. A failed write leaves the old file.
void SimDevice::SaveState() const {
    if (stateDir_.empty()) return;
    std::string path = stateDir_ + "/config.txt";
    {
        std::ofstream f(path + ".new", std::ios::binary | std::ios::trunc);
        f << ConfigurationText();
        if (!f) {
            SimLog("cannot write " + path);
            return;
        }
    }
    std::rename((path + ".new").c_str(), path.c_str());
}

// A missing file is silent. A bad one is logged and leaves pending_ untouched, because
// RestoreConfiguration changes nothing until every line has passed.
void SimDevice::LoadState() {
    if (stateDir_.empty()) return;
    std::ifstream f(stateDir_ + "/config.txt", std::ios::binary);
    if (!f) return;
    std::stringstream text;
    text << f.rdbuf();
    std::string error;
    if (!RestoreConfiguration(text.str(), error))
        SimLog("saved configuration ignored: " + error);
    else
        SimLog("configuration loaded from " + stateDir_);
}

// Two passes: every parsed line is validated first, and only then are values applied, so one bad
// line rejects the whole file.
bool SimDevice::RestoreConfiguration(const std::string& text, std::string& error) {
    SimVariables parsed;
    if (!SimModelFile::Parse(text, parsed, error)) return false;
    // Lists whose rows come and go are taken whole from the file, the rest value by value.
    auto listOf = [&](const SimOid& oid) -> const SimOid* {
        for (const SimOid& entry : wholeLists_)
            if (Under(oid, entry) && oid.size() > entry.size() + 1) return &entry;
        return nullptr;
    };
    for (const auto& [oid, var] : parsed) {
        const SimVariable* known = nullptr;
        auto it = pending_.find(oid);
        if (it != pending_.end()) {
            known = &it->second;
        } else if (const SimOid* entry = listOf(oid)) {
            auto& cols = templates_[*entry];
            auto col = cols.find(oid[entry->size()]);
            known = col == cols.end() ? nullptr : &col->second;
        }
        std::string where = SimModelFile::FormatOid(oid);
        if (!known || !known->writable || commands_.count(oid)) {
            error = where + ": not a setting of this device";
            return false;
        }
        if (!Compatible(known->value, var.value) ||
            (var.value.type == SimType::Integer && !known->Allows(var.value.number)) ||
            (var.value.type == SimType::OctetString && !LengthAllowed(*known, var.value.bytes))) {
            error = where + ": value not accepted";
            return false;
        }
    }
    // Whole lists are emptied first, so their rows come only from the file; a file with no rows
    // for a list leaves it empty.
    ReplaceWholeLists({});
    for (const auto& [oid, var] : parsed) {
        const SimOid* entry = listOf(oid);
        SimVariable& target = pending_[oid];
        // A cell just created by operator[] reads Null and first takes the column template, which
        // brings its writable flag, ranges and hex flag.
        if (entry && target.value.type == SimType::Null) target = templates_[*entry][oid[entry->size()]];
        bool hex = target.value.hex;
        target.value = var.value;
        target.value.hex = hex;
    }
    return true;
}

// Unapplied changes are lost, and uptime counts from the end of the silent period. onReboot runs
// last, after the state has changed.
void SimDevice::Reboot(int quietMs, const std::string& why) {
    SimLog("restart (" + why + "), silent for " + std::to_string(quietMs) + " ms");
    RevertToActive();
    quietUntilMs_ = NowMs() + quietMs;
    bootMs_ = quietUntilMs_;
    SetInt(Led24, 1);
    Log("SYSACT", "System restarted: " + why);
    if (onReboot) onReboot();
}

// True until the silent period of the last Reboot has passed.
bool SimDevice::Quiet() const { return NowMs() < quietUntilMs_; }

int64_t SimDevice::QuietLeftMs() const { return std::max<int64_t>(0, quietUntilMs_ - NowMs()); }

// Several commands in one set keep the device busy only as long as the longest.
void SimDevice::Busy(int ms) { busyMs_ = std::max(busyMs_, ms); }

std::string SimDevice::ClockText() const {
    // With SntpStatus 1 the host clock is used; otherwise the device clock runs on from
    // clockBase_, so 90500 ms after clockSetAtMs_ it shows 90 s more. Shown in UTC as
    // month/day/year.
    std::time_t t =
        Int(SntpStatus) == 1 ? std::time(nullptr) : std::time_t(clockBase_ + (NowMs() - clockSetAtMs_) / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}

void SimDevice::Log(const std::string& type, const std::string& message) {
    log_.push_back(ClockText() + "|[" + type + "]" + message);
    // The log keeps the newest 500 lines, dropping the oldest.
    if (log_.size() > 500) log_.erase(log_.begin());
}

void SimDevice::Tick() {
    // The tick count rises before the tickers run, in registration order.
    ++tick_;
    for (Ticker ticker : tickers_)
        (this->*ticker)();
}
