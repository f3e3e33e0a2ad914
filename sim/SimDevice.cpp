#include "SimDevice.h"

#include "SimFiles.h"
#include "SimLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

namespace {

const std::string E = "1.3.6.1.4.1.171.10.37.35.";

SimOid Oid(const std::string& text) {
    SimOid o;
    SimModelFile::ParseOid(text, o);
    return o;
}

SimOid Cat(SimOid a, const SimOid& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

SimOid Cat(SimOid a, uint32_t c) {
    a.push_back(c);
    return a;
}

bool Under(const SimOid& o, const SimOid& prefix) {
    return o.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), o.begin());
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string MacBytes(const std::string& hex12) {
    std::string out;
    for (size_t i = 0; i + 1 < hex12.size(); i += 2)
        out.push_back(char(std::stoi(hex12.substr(i, 2), nullptr, 16)));
    return out;
}

std::string MacHex(const std::string& bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

bool Compatible(const SimValue& model, const SimValue& written) { return model.type == written.type; }

SimValue Empty(const SimValue& like) {
    SimValue v;
    v.type = like.type;
    v.hex = like.hex;
    if (like.type == SimType::IpAddress)
        v.bytes = std::string(4, '\0');
    else if (like.hex)
        v.bytes = std::string(like.bytes.size(), '\0');  // MAC columns read 000000000000 when unused
    return v;
}

// Table entries and variables the commands work on.
const SimOid SysDescr = Oid("1.3.6.1.2.1.1.1.0");
const SimOid SysUpTime = Oid("1.3.6.1.2.1.1.3.0");
const SimOid FirmwareVersion = Oid(E + "5.1.1.0");
const SimOid Led24 = Oid(E + "5.1.2.1.1.6.1");
const SimOid TimeOfDay = Oid(E + "4.8.7.0");
const SimOid SntpStatus = Oid(E + "4.8.5.0");
const SimOid TftpServer = Oid(E + "4.3.2.1.0");
const SimOid TftpFile = Oid(E + "4.3.2.2.0");
const SimOid LogServer = Oid(E + "5.4.4.0");
const SimOid LogFile = Oid(E + "5.4.5.0");
const SimOid MailEntry = Oid(E + "5.4.11.1.1");
const SimOid ClientTable = Oid(E + "2.1.3.3.4.2.1");
const SimOid WdsTable = Oid(E + "2.1.3.3.5.2.1");
const SimOid AclTable = Oid(E + "2.1.3.3.2.3.3.1");
const SimOid RemoteApTable = Oid(E + "2.1.3.3.1.2.1.1");
const SimOid SurveyTable = Oid(E + "2.1.3.3.1.3.2.1");
const SimOid WdsSurveyTable = Oid(E + "2.1.3.3.1.4.2.1");
const SimOid CloneTable = Oid(E + "2.1.3.3.6.2.1");
const SimOid DhcpStaticTable = Oid(E + "3.1.3.2.1");
const SimOid DynamicLeaseTable = Oid(E + "3.1.4.2.1");
const SimOid StaticLeaseTable = Oid(E + "3.1.4.4.1");
const SimOid VlanTable = Oid(E + "3.6.1.3.1");
const SimOid VlanStatus = Oid(E + "3.6.1.1.0");
const SimOid PortListTable = Oid(E + "3.6.3.2.1");
const SimOid QosTable = Oid(E + "3.7.2.5.1");
const SimOid RogueTable = Oid(E + "3.4.4.4.1");
const SimOid RogueAllValid = Oid(E + "3.4.4.9.0");
const SimOid RogueUnknownRogue = Oid(E + "3.4.4.10.0");
const SimOid ScheduleScalars = Oid(E + "3.10.1.2");
const SimOid ScheduleTable = Oid(E + "3.10.2.1.1");
const SimOid ArrayScanTable = Oid(E + "3.11.1.2.1.3.1.1");
const SimOid ArrayMemberTable = Oid(E + "3.11.2.1.1");
const SimOid ArpIp = Oid(E + "3.15.2.1.0");
const SimOid ArpMac = Oid(E + "3.15.2.2.0");
const SimOid ArpTable = Oid(E + "3.15.2.4.1");
const SimOid ManagerTable = Oid(E + "4.10.1.4.1");
const SimOid ManagerStatus = Oid(E + "4.10.1.1.0");
const SimOid ApMode = Oid(E + "2.1.3.3.1.1.1.28.1");
const SimOid WebRedirection = Oid(E + "3.14.1.1.0");
const SimOid AccessProtection = Oid(E + "2.1.3.3.2.1.1.22.1");
const SimOid Authentication = Oid(E + "2.1.3.3.2.1.1.1.1");
const SimOid RekeyControl = Oid(E + "2.1.3.3.2.1.1.29.1");
const SimOid RekeyPassphrase = Oid(E + "2.1.3.3.2.1.1.33.1");
const SimOid MacAccessControl = Oid(E + "2.1.3.3.2.3.2.1.1.1");
const SimOid ZoneDefence = Oid(E + "2.1.3.3.7.1.1.1.1");
const SimOid PrimarySsid = Oid(E + "2.1.3.3.1.1.1.1.1");
const SimOid MssidTable = Oid(E + "3.3.3.1");
const SimOid EthernetCounters = Oid(E + "5.2.1.1.1.1");
const SimOid WlanCounters = Oid(E + "5.2.2.1.1.1");

constexpr size_t MaxArpEntries = 8;
constexpr size_t MaxSetLog = 10000;

}  // namespace

SimDevice::SimDevice(SimVariables shipped, SimTimings timings, SimTftp tftp, std::string stateDir)
    : shipped_(std::move(shipped)), timings_(timings), tftp_(std::move(tftp)), stateDir_(std::move(stateDir)) {
    struct Row {
        const char* oid;
        Action action;
        int64_t idle;
    };
    const Row table[] = {
        {"4.2.3.0", &SimDevice::DoApply, 0},
        {"4.2.4.0", &SimDevice::DoDiscard, 0},
        {"4.2.1.0", &SimDevice::DoRestart, 0},
        {"4.2.2.0", &SimDevice::DoFactoryDefault, 0},
        {"4.2.5.0", &SimDevice::DoLanguageClear, 0},
        {"4.3.2.4.0", &SimDevice::DoTftpCommand, 4},
        {"4.3.2.5.0", &SimDevice::DoUpgradeCommand, 6},
        {"5.4.6.0", &SimDevice::DoLogUpload, 0},
        {"5.4.10.0", &SimDevice::DoLogClear, 0},
        {"5.4.11.1.1.12.1", &SimDevice::DoMailPreset, -1},
        {"5.2.1.1.1.1.16.1", &SimDevice::DoEthernetClear, 0},
        {"5.2.2.1.1.1.30.1", &SimDevice::DoWlanClear, 0},
        {"2.1.3.3.4.1.1.1.1", &SimDevice::DoClientRefresh, 0},
        {"2.1.3.3.5.1.1.1.1", &SimDevice::DoWdsRefresh, 0},
        {"2.1.3.3.2.3.2.1.2.1", &SimDevice::DoAclAdd, -1},
        {"2.1.3.3.2.3.2.1.3.1", &SimDevice::DoAclDelete, -1},
        {"2.1.3.3.1.2.2.1.3.1", &SimDevice::DoRemoteApDeleteAll, 0},
        {"2.1.3.3.1.2.2.1.1.1", &SimDevice::DoRemoteApAdd, -1},
        {"2.1.3.3.1.3.1.1.1.1", &SimDevice::DoSurveyRefresh, 0},
        {"2.1.3.3.1.4.1.1.1.1", &SimDevice::DoSurveyRefresh, 0},
        {"2.1.3.3.6.1.1.4.1", &SimDevice::DoMacCloneRefresh, 0},
        {"3.1.3.3.0", &SimDevice::DoDhcpStaticDelete, 0},
        {"3.1.4.1.0", &SimDevice::DoDynamicLeaseRefresh, 0},
        {"3.1.4.3.0", &SimDevice::DoStaticLeaseRefresh, 0},
        {"3.6.3.1.0", &SimDevice::DoPortListRefresh, 0},
        {"3.7.2.4.0", &SimDevice::DoQosDelete, 0},
        {"3.4.4.1.0", &SimDevice::DoRogueRefresh, 0},
        {"3.4.4.5.0", &SimDevice::DoRogueValid, 0},
        {"3.4.4.6.0", &SimDevice::DoRogueNeighbor, 0},
        {"3.4.4.7.0", &SimDevice::DoRogueRogue, 0},
        {"3.4.4.8.0", &SimDevice::DoRogueNew, 0},
        {"3.10.1.2.7.0", &SimDevice::DoScheduleAction, -1},
        {"3.11.1.2.1.1.0", &SimDevice::DoApArrayScan, 0},
        {"3.15.2.3.0", &SimDevice::DoArpAction, -1},
        {"4.10.1.3.0", &SimDevice::DoManagerDelete, 0},
        {"4.8.7.0", &SimDevice::DoSetTime, -1},
    };
    for (const Row& r : table)
        commands_[Oid(E + r.oid)] = Command{r.action, r.idle};

    pending_ = shipped_;
    CaptureTemplates();
    LoadState();
    active_ = pending_;
    bootMs_ = NowMs();
    clockBase_ = std::time(nullptr);
    clockSetAtMs_ = bootMs_;
    Log("SYSACT", "System started, firmware " + Text(FirmwareVersion));
    Log("WIRELESS", "Wireless 2.4GHz radio on, SSID " + Text(PrimarySsid));
    Log("NOTICE", "LAN link up, address " + Text(Oid(E + "2.1.1.1.1.2.1")));
}

// ---- reading ---------------------------------------------------------------

SimOid SimDevice::Resolve(const SimOid& oid) const {
    // A column written with an empty instance (a key-less table list) means its single instance.
    if (!pending_.count(oid) && pending_.count(Cat(oid, 0u))) return Cat(oid, 0u);
    return oid;
}

void SimDevice::RefreshDynamic(const SimOid& oid) {
    if (oid == SysUpTime) {
        if (SimValue* v = Value(oid)) v->number = ((NowMs() - bootMs_) / 10) & 0xffffffff;
    } else if (oid == TimeOfDay) {
        SetText(oid, ClockText());
    }
}

const SimVariable* SimDevice::Get(const SimOid& oid) {
    auto it = pending_.find(oid);
    if (it == pending_.end()) return nullptr;
    RefreshDynamic(oid);
    return &it->second;
}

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
    if (faults_.endless && Under(after, *faults_.endless) && after.size() > faults_.endless->size() + 1) {
        SimOid column(after.begin(), after.begin() + long(faults_.endless->size() + 1));
        if (it == pending_.end() || !Under(it->first, column)) {
            // Past the last row: invent the next one, a copy of the row asked about.
            auto last = pending_.lower_bound(after);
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
    if (faults_.v1End && Under(after, *faults_.v1End) && !Under(it->first, *faults_.v1End)) leftV1EndPrefix = true;
    found = it->first;
    RefreshDynamic(found);
    return &it->second;
}

// ---- writing ---------------------------------------------------------------

int SimDevice::CheckOne(const SimVarBind& vb) const {
    SimOid oid = Resolve(vb.oid);
    auto fault = faults_.errors.find(oid);
    if (fault != faults_.errors.end()) return fault->second;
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
        if (!var.Allows(int64_t(vb.value.bytes.size()))) return WrongLength;
        break;
    default:
        break;
    }
    if (oid == TimeOfDay) {
        std::tm tm{};
        char extra = 0;
        int n = std::sscanf(vb.value.bytes.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &tm.tm_mon, &tm.tm_mday, &tm.tm_year,
                            &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &extra);
        if (n != 6 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_year < 1970 ||
            tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
            return WrongValue;
    }
    return NoError;
}

int SimDevice::Check(const std::vector<SimVarBind>& vbs, size_t& index) const {
    for (index = 0; index < vbs.size(); ++index) {
        int status = CheckOne(vbs[index]);
        if (status != NoError) return status;
    }
    return NoError;
}

int SimDevice::Perform(const std::vector<SimVarBind>& vbs, size_t& index) {
    int status = Check(vbs, index);
    if (status != NoError) return status;
    SimVariables before = pending_;
    std::vector<SimOid> written;
    for (const SimVarBind& vb : vbs) {
        SimOid oid = Resolve(vb.oid);
        SimValue& v = pending_[oid].value;
        bool hex = v.hex;
        v = vb.value;
        v.hex = hex;
        written.push_back(oid);
    }
    AfterWrite(written, before);
    busyMs_ = 0;
    size_t transferIndex = 0;
    // Commands run in the order of the bindings, each with its own value (an add PDU may
    // repeat the same variable once per entry).
    for (index = 0; index < vbs.size(); ++index) {
        const SimOid& oid = written[index];
        int result = NoError;
        bool transferring = tftp_.Running();
        auto cmd = commands_.find(oid);
        if (cmd != commands_.end()) {
            result = (this->*cmd->second.action)(vbs[index].value);
            if (result == NoError && cmd->second.idle >= 0) SetInt(oid, cmd->second.idle);
        } else if (Under(oid, Cat(VlanTable, 22u)) && vbs[index].value.number == 1) {
            result = DoVlanDelete(SimOid(oid.begin() + long(VlanTable.size() + 1), oid.end()));
        }
        if (!transferring && tftp_.Running()) transferIndex = index;
        if (result != NoError) {
            tftp_.Cancel();  // a transfer an earlier binding started goes with the rest
            pending_ = std::move(before);
            return result;
        }
    }
    if (!tftp_.Running() && busyMs_ <= 0) return NoError;
    // The answer comes when the transfer has ended and the device's work time is over;
    // other requests are answered meanwhile.
    job_ = Job{NowMs() + busyMs_, std::move(before), transferIndex, NoError};
    return Pending;
}

bool SimDevice::Poll(int& status, size_t& index) {
    if (!job_) return false;
    bool ok = false;
    std::string data, error;
    if (tftp_.Running()) {
        if (!tftp_.Poll(ok, data, error)) return false;
        EndTransfer(ok, std::move(data), error);
        if (!ok) {
            pending_ = std::move(job_->before);
            job_->status = GenErr;
        }
    }
    if (job_->status == NoError && NowMs() < job_->answerAtMs) return false;
    status = job_->status;
    index = job_->transferIndex;
    job_.reset();
    return true;
}

void SimDevice::AddFds(fd_set& fds, int& maxfd, long& timeoutMs) {
    if (!job_) return;
    tftp_.AddFds(fds, maxfd, timeoutMs);
    if (!tftp_.Running()) timeoutMs = std::min<long>(timeoutMs, long(std::max<int64_t>(0, job_->answerAtMs - NowMs())));
}

void SimDevice::AfterWrite(const std::vector<SimOid>& written, const SimVariables& before) {
    auto wrote = [&](const SimOid& o) { return std::find(written.begin(), written.end(), o) != written.end(); };
    // Settings that exclude each other, as the device enforces them.
    if (wrote(VlanStatus) && Int(VlanStatus) == 1) {
        if (Int(ApMode) != 1) SetInt(ApMode, 1);
        SetInt(ManagerStatus, 0);
    }
    if (wrote(ManagerStatus) && Int(ManagerStatus) != 0) {
        SetInt(VlanStatus, 0);
        SetInt(WebRedirection, 0);
        SetInt(AccessProtection, 0);
    }
    // VLAN with access protection needs WPA-Enterprise: leaving it turns VLAN off.
    auto enterprise = [](int64_t mode) { return mode == 5 || mode == 7 || mode == 9; };
    auto was = before.find(Authentication);
    if (wrote(Authentication) && was != before.end() && enterprise(was->second.value.number) &&
        !enterprise(Int(Authentication)) && Int(VlanStatus) == 1 && Int(AccessProtection) == 1)
        SetInt(VlanStatus, 0);
    // Periodic key change: the device makes up the passphrase it then reports.
    for (const SimOid& o : written) {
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
    if (wrote(AccessProtection) && Int(AccessProtection) == 1 && (Int(ManagerStatus) & 1)) SetInt(ManagerStatus, 0);
    if (wrote(MacAccessControl) && Int(MacAccessControl) != 2) SetInt(ZoneDefence, 0);
    // One policy for newly seen access points: choosing one drops the other.
    if (wrote(RogueAllValid) && Int(RogueAllValid) == 1) SetInt(RogueUnknownRogue, 0);
    if (wrote(RogueUnknownRogue) && Int(RogueUnknownRogue) == 1) SetInt(RogueAllValid, 0);
}

void SimDevice::Poke(const SimOid& oid, const SimValue& value) {
    SimVariable& var = pending_[oid];
    var.value = value;
}

// ---- values and tables -----------------------------------------------------

SimValue* SimDevice::Value(const SimOid& oid) {
    auto it = pending_.find(oid);
    return it == pending_.end() ? nullptr : &it->second.value;
}

int64_t SimDevice::Int(const SimOid& oid) const {
    auto it = pending_.find(oid);
    return it == pending_.end() ? 0 : it->second.value.number;
}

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

void SimDevice::SetBytes(const SimOid& oid, const std::string& bytes) {
    if (SimValue* val = Value(oid)) val->bytes = bytes;
}

void SimDevice::CaptureTemplates() {
    const SimOid tables[] = {ClientTable,    WdsTable,         AclTable,        RemoteApTable,     SurveyTable,
                             WdsSurveyTable, CloneTable,       DhcpStaticTable, DynamicLeaseTable, StaticLeaseTable,
                             VlanTable,      PortListTable,    QosTable,        RogueTable,        ScheduleTable,
                             ArrayScanTable, ArrayMemberTable, ArpTable,        ManagerTable,      MssidTable};
    for (const SimOid& entry : tables) {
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

std::vector<SimOid> SimDevice::RowIndexes(const SimOid& entry, uint32_t column) const {
    std::vector<SimOid> out;
    SimOid col = Cat(entry, column);
    for (auto it = pending_.upper_bound(col); it != pending_.end() && Under(it->first, col); ++it)
        out.emplace_back(it->first.begin() + long(col.size()), it->first.end());
    return out;
}

void SimDevice::ClearRow(const SimOid& entry, const SimOid& index) {
    for (auto& [col, t] : templates_[entry]) {
        auto it = pending_.find(Cat(Cat(entry, col), index));
        if (it != pending_.end()) it->second.value = Empty(it->second.value);
    }
}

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

void SimDevice::ReplaceRows(const SimOid& entry, const std::vector<std::map<uint32_t, SimValue>>& rows) {
    auto first = pending_.upper_bound(entry);
    auto last = first;
    while (last != pending_.end() && Under(last->first, entry))
        ++last;
    pending_.erase(first, last);
    const auto& cols = templates_[entry];
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const auto& [col, t] : cols) {
            SimVariable var = t;
            auto v = rows[i].find(col);
            if (v != rows[i].end()) {
                bool hex = var.value.hex;
                var.value = v->second;
                var.value.hex = hex;
            }
            pending_[Cat(Cat(entry, col), uint32_t(i + 1))] = var;
        }
    }
}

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
    active_ = pending_;
    SaveState();
}

void SimDevice::RevertToActive() {
    for (auto& [oid, var] : pending_) {
        if (!var.writable || commands_.count(oid)) continue;
        auto a = active_.find(oid);
        if (a != active_.end()) var.value = a->second.value;
    }
    // Lists whose rows come and go with the settings return whole.
    for (const SimOid& entry : {ScheduleTable, ArpTable}) {
        auto first = pending_.upper_bound(entry), last = first;
        while (last != pending_.end() && Under(last->first, entry))
            ++last;
        pending_.erase(first, last);
        for (auto it = active_.upper_bound(entry); it != active_.end() && Under(it->first, entry); ++it)
            pending_.insert(*it);
    }
}

std::string SimDevice::ConfigurationText() const {
    std::string out = "# Tarvo access point configuration\n";
    for (const auto& [oid, var] : active_)
        if (var.writable && !commands_.count(oid)) out += SimModelFile::FormatLine(oid, var) + '\n';
    return out;
}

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

bool SimDevice::RestoreConfiguration(const std::string& text, std::string& error) {
    SimVariables parsed;
    if (!SimModelFile::Parse(text, parsed, error)) return false;
    // Lists whose rows come and go are taken whole from the file, the rest value by value.
    const SimOid lists[] = {ScheduleTable, ArpTable};
    auto listOf = [&](const SimOid& oid) -> const SimOid* {
        for (const SimOid& entry : lists)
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
            (var.value.type == SimType::Integer && !known->Allows(var.value.number))) {
            error = where + ": value not accepted";
            return false;
        }
    }
    for (const SimOid& entry : lists) {
        auto first = pending_.upper_bound(entry), last = first;
        while (last != pending_.end() && Under(last->first, entry))
            ++last;
        pending_.erase(first, last);
    }
    for (const auto& [oid, var] : parsed) {
        const SimOid* entry = listOf(oid);
        SimVariable& target = pending_[oid];
        if (entry && target.value.type == SimType::Null) target = templates_[*entry][oid[entry->size()]];
        bool hex = target.value.hex;
        target.value = var.value;
        target.value.hex = hex;
    }
    return true;
}

void SimDevice::Reboot(int quietMs, const std::string& why) {
    SimLog("restart (" + why + "), silent for " + std::to_string(quietMs) + " ms");
    RevertToActive();
    quietUntilMs_ = NowMs() + quietMs;
    bootMs_ = quietUntilMs_;
    SetInt(Led24, 1);
    Log("SYSACT", "System restarted: " + why);
    if (onReboot) onReboot();
}

bool SimDevice::Quiet() const { return NowMs() < quietUntilMs_; }

int64_t SimDevice::QuietLeftMs() const { return std::max<int64_t>(0, quietUntilMs_ - NowMs()); }

void SimDevice::Busy(int ms) { busyMs_ = std::max(busyMs_, ms); }

std::string SimDevice::ClockText() const {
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
    if (log_.size() > 500) log_.erase(log_.begin());
}

void SimDevice::Tick() {
    ++tick_;
    auto grow = [&](const SimOid& entry, uint32_t first, uint32_t last, uint32_t seed) {
        for (uint32_t c = first; c <= last; ++c) {
            SimValue* v = Value(Cat(Cat(entry, c), 1u));
            if (!v) continue;
            int64_t step = int64_t((c * 7919u + tick_ * 104729u + seed) % 40u) + 5;
            // Byte counters move faster than packet counters; errors and drops slowly.
            bool bytes = c == 2 || c == 5 || c == 20 || c == 24;
            bool rare = (c == 3 || c == 6) || (c >= 21 && c != 23 && c != 24);
            if (bytes)
                step *= 512;
            else if (rare)
                step = (tick_ + c) % 7 == 0 ? 1 : 0;
            v->number = v->number + step > 0x7fffffff ? step : v->number + step;
        }
    };
    grow(EthernetCounters, 1, 6, 1);
    grow(WlanCounters, 19, 29, 2);
    for (const SimOid& index : RowIndexes(ClientTable, 8))
        for (uint32_t col : {8u, 9u})
            if (SimValue* v = Value(Cat(Cat(ClientTable, col), index))) v->number = (v->number + 100) & 0xffffffff;
}

// ---- commands --------------------------------------------------------------

int SimDevice::DoApply(const SimValue& v) {
    if (v.number != 1) return NoError;
    SetInt(Led24, 1);
    Activate();
    quietUntilMs_ = NowMs() + timings_.applyQuietMs;
    SimLog("apply: settings activated, silent for " + std::to_string(timings_.applyQuietMs) + " ms");
    Log("SYSACT", "Settings saved and activated");
    return NoError;
}

int SimDevice::DoDiscard(const SimValue& v) {
    if (v.number == 1) Reboot(timings_.discardQuietMs, "changes discarded");
    return NoError;
}

int SimDevice::DoRestart(const SimValue& v) {
    if (v.number == 1) Reboot(timings_.rebootQuietMs, "restart command");
    return NoError;
}

int SimDevice::DoFactoryDefault(const SimValue& v) {
    if (v.number != 1) return NoError;
    pending_ = shipped_;
    Activate();
    Reboot(timings_.rebootQuietMs, "factory default");
    return NoError;
}

int SimDevice::DoLanguageClear(const SimValue& v) {
    if (v.number == 1) {
        languagePack_.clear();
        SimLog("language pack removed");
    }
    return NoError;
}

int SimDevice::Transfer(bool put, const std::string& server, const std::string& file, const std::string& data) {
    std::string error;
    SimLog(std::string("TFTP ") + (put ? "write of " : "read of ") + '"' + file + "\" with " + server);
    if (!tftp_.Start(put, server, file, data, error)) {
        SimLog("TFTP transfer failed: " + error);
        return error == "a transfer is already running" ? ResourceUnavailable : GenErr;
    }
    transferPut_ = put;
    transferFile_ = file;
    return NoError;
}

void SimDevice::EndTransfer(bool ok, std::string data, const std::string& error) {
    if (!ok) {
        SimLog("TFTP transfer failed: " + error);
        Log("SYSACT", "TFTP transfer of " + transferFile_ + " failed");
        return;
    }
    size_t bytes = data.size();
    if (!transferPut_) fetched_ = std::move(data);
    lastTransferWasGet_ = !transferPut_;
    SimLog("TFTP transfer done, " + std::to_string(bytes) + " bytes");
}

int SimDevice::DoTftpCommand(const SimValue& v) {
    switch (v.number) {
    case 2:
        return Transfer(false, Text(TftpServer), Text(TftpFile), {});
    case 3:
        return Transfer(true, Text(TftpServer), Text(TftpFile), ConfigurationText());
    case 5: {
        std::vector<std::string> macs;
        for (const SimOid& index : RowIndexes(AclTable, 2)) {
            std::string mac = Text(Cat(Cat(AclTable, 2u), index));
            if (mac != "000000000000") macs.push_back(mac);
        }
        return Transfer(true, Text(TftpServer), Text(TftpFile), SimFiles::FormatAcl(macs));
    }
    default:
        return NoError;
    }
}

int SimDevice::DoUpgradeCommand(const SimValue& v) {
    std::string error;
    switch (v.number) {
    case 1: {  // firmware or language pack
        SimImage image;
        if (!lastTransferWasGet_ || !SimFiles::ParseImage(fetched_, image, error)) {
            SimLog("upgrade refused: " + (lastTransferWasGet_ ? error : std::string("nothing fetched")));
            return GenErr;
        }
        if (image.kind == SimImage::Kind::Language) {
            Busy(timings_.installMs);
            languagePack_ = image.version;
            SimLog("language pack " + image.version + " installed");
            return NoError;
        }
        int order = 0;
        if (SimFiles::CompareVersions(image.version, Text(FirmwareVersion), order) && order < 0) {
            SimLog("firmware " + image.version + " refused: older than " + Text(FirmwareVersion));
            return OverdueFirmware;
        }
        Busy(timings_.installMs);
        for (SimVariables* vars : {&pending_, &active_, &shipped_}) {
            auto it = vars->find(FirmwareVersion);
            if (it != vars->end()) it->second.value.bytes = image.version;
        }
        SimLog("firmware " + image.version + " installed");
        Log("SYSACT", "Firmware upgraded to " + image.version);
        return NoError;
    }
    case 2:  // completes a configuration save: the file has already been written
        return NoError;
    case 3:
        if (!lastTransferWasGet_ || !RestoreConfiguration(fetched_, error)) {
            SimLog("configuration file refused: " + (lastTransferWasGet_ ? error : std::string("nothing fetched")));
            return GenErr;
        }
        Activate();
        SimLog("configuration file restored");
        return NoError;
    case 4:
        Reboot(timings_.rebootQuietMs, "upgrade command");
        return NoError;
    case 7:
    case 8: {
        const char* label = v.number == 7 ? "CERTIFICATE" : "PRIVATE KEY";
        if (!lastTransferWasGet_ || !SimFiles::LooksLikePem(fetched_, label)) {
            SimLog(std::string("not a PEM ") + label + " file");
            return GenErr;
        }
        (v.number == 7 ? certificate_ : key_) = fetched_;
        SimLog(v.number == 7 ? "SSL certificate installed" : "SSL key stored, effective after restart");
        return NoError;
    }
    case 9: {
        if (!lastTransferWasGet_)  // after "putacl" the list has only been saved
            return NoError;
        std::vector<std::string> macs;
        if (!SimFiles::ParseAcl(fetched_, macs, error)) {
            SimLog("ACL file refused: " + error);
            return GenErr;
        }
        std::vector<SimOid> slots = RowIndexes(AclTable, 2);
        if (macs.size() > slots.size()) {
            SimLog("ACL file refused: more than " + std::to_string(slots.size()) + " entries");
            return GenErr;
        }
        for (size_t i = 0; i < slots.size(); ++i)
            SetText(Cat(Cat(AclTable, 2u), slots[i]), i < macs.size() ? macs[i] : "000000000000");
        SimLog("ACL loaded, " + std::to_string(macs.size()) + " entries");
        return NoError;
    }
    default:
        return NoError;
    }
}

int SimDevice::DoLogUpload(const SimValue& v) {
    if (v.number != 1) return NoError;
    std::string text;
    for (const std::string& line : log_)
        text += line + "\r\n";
    std::string file = Text(LogFile);
    if (file.empty()) file = "LogFile.RD";
    return Transfer(true, Text(LogServer), file, text);
}

int SimDevice::DoLogClear(const SimValue& v) {
    if (v.number == 1) log_.clear();
    return NoError;
}

int SimDevice::DoMailPreset(const SimValue& v) {
    struct Preset {
        int64_t port, authentication, ssl;
    };
    // Internal server, Gmail, Hotmail.
    static const Preset presets[] = {{25, 0, 0}, {465, 1, 1}, {587, 1, 1}};
    if (v.number < 1 || v.number > 3) return NoError;
    const Preset& p = presets[v.number - 1];
    SetInt(Cat(Cat(MailEntry, 10u), 1u), p.port);
    SetInt(Cat(Cat(MailEntry, 6u), 1u), p.authentication);
    SetInt(Cat(Cat(MailEntry, 11u), 1u), p.ssl);
    return NoError;
}

int SimDevice::DoEthernetClear(const SimValue& v) {
    if (v.number == 1)
        for (uint32_t c = 1; c <= 6; ++c)
            SetInt(Cat(Cat(EthernetCounters, c), 1u), 0);
    return NoError;
}

int SimDevice::DoWlanClear(const SimValue& v) {
    if (v.number == 1)
        for (uint32_t c = 19; c <= 29; ++c)
            SetInt(Cat(Cat(WlanCounters, c), 1u), 0);
    return NoError;
}

int SimDevice::DoClientRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    Busy(timings_.scanMs);
    for (const SimOid& index : RowIndexes(ClientTable, 5))
        if (SimValue* rssi = Value(Cat(Cat(ClientTable, 5u), index)))
            rssi->number = -45 - int64_t((tick_ + index.back() * 13) % 30);
    return NoError;
}

int SimDevice::DoWdsRefresh(const SimValue& v) {
    if (v.number == 1) Busy(timings_.scanMs);
    return NoError;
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

int SimDevice::DoVlanDelete(const SimOid& row) {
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

int SimDevice::DoManagerDelete(const SimValue& v) {
    SimOid index{uint32_t(v.number)};
    if (v.number <= 0 || !pending_.count(Cat(Cat(ManagerTable, 3u), index))) return WrongValue;
    ClearRow(ManagerTable, index);
    return NoError;
}

int SimDevice::DoSetTime(const SimValue& v) {
    std::tm tm{};
    std::sscanf(v.bytes.c_str(), "%d/%d/%d %d:%d:%d", &tm.tm_mon, &tm.tm_mday, &tm.tm_year, &tm.tm_hour, &tm.tm_min,
                &tm.tm_sec);
    tm.tm_mon -= 1;
    tm.tm_year -= 1900;
    clockBase_ = timegm(&tm);
    clockSetAtMs_ = NowMs();
    SimLog("clock set to " + ClockText());
    return NoError;
}
