// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSNMPRequest.h"

#include "HvDateTime.h"
#include "HvException.h"
#include "HvExpression.h"
#include "HvMessages.h"
#include "HvNumList.h"
#include "HvOptionList.h"
#include "HvSNMPSession.h"
#include "HvSnmpEngine.h"
#include "HvSnmpEventProcessor.h"
#include "HvSnmpWait.h"
#include "HvText.h"
#include "HvValueText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// "(NULL)" marks a value without data, which ExpandExpression refuses. "(NOTDONE)" is written into
// cells whose column ended during a walk.
constexpr const char* kNull = "(NULL)";
constexpr const char* kNotDone = "(NOTDONE)";

constexpr int kGet = 0;
constexpr int kNext = 1;
constexpr int kSet = 2;

// This is the framework code that the walk treats as a v1 agent's noSuchName.
constexpr int kNoSuchName = -102;

// Truncates toward zero into [lo, hi]; NaN reads as 0.
template <typename T>
T Clamp(double v) {
    // Clamp<std::int32_t>(3.9) is 3, (-3.9) is -3 and 1e12 is 2147483647. For unsigned types min
    // is 0, so -5 gives 0.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

std::string RealText(double v) {
    char buf[64];
    // Fifteen significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool IsException(const HvVb& vb) {
    return vb.Type == HvVbType::NoSuchObject || vb.Type == HvVbType::NoSuchInstance ||
           vb.Type == HvVbType::EndOfMibView;
}

// Inside the column only below it: "1.2" must not take "1.20.1" for one of its cells.
bool InsideColumn(const std::string& returned, const std::string& column) {
    // "1.2.5" is inside "1.2", but "1.20.1" and "1.2" itself are not.
    return returned.size() > column.size() && StartsWith(returned, column) && returned[column.size()] == '.';
}

// OID order of dotted texts; a text that is no OID never counts as after.
bool OidAfter(const std::string& a, const std::string& b) {
    std::vector<std::uint32_t> x, y;
    if (!HvParseOid(a, x) || !HvParseOid(b, y)) return false;
    // Ids are compared as numbers, so "1.2.10" is after "1.2.9", and "1.2" comes before "1.2.1".
    return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end());
}

}  // namespace

HvSNMPRequest::HvSNMPRequest()
    : Timeout(DefaultTimeout),
      Address(DefaultDevice.Address),
      Port(DefaultDevice.Port),
      ContextEngineID(DefaultScope.ContextEngineID),
      ContextName(DefaultScope.ContextName),
      Version(DefaultSecurity.Version),
      ReadCommunity(DefaultSecurity.ReadCommunity),
      WriteCommunity(DefaultSecurity.WriteCommunity),
      SecurityModel(DefaultSecurity.SecurityModel),
      SecurityLevel(DefaultSecurity.SecurityLevel),
      SecurityName(DefaultSecurity.SecurityName),
      AuthPassword(DefaultSecurity.AuthPassword),
      PrivPassword(DefaultSecurity.PrivPassword),
      AuthProtocol(DefaultSecurity.AuthProtocol),
      PrivProtocol(DefaultSecurity.PrivProtocol) {}

HvSNMPRequest::~HvSNMPRequest() {
    // Cleared first, so GetRow, SetVars, GetAsync and SetAsync refuse new exchanges started from
    // events processed below.
    Alive = 0;
    // Let pending replies arrive; a completion running right now (which may be what is
    // destroying this request) is not waited for.
    // The event timer wakes the wait at least every 20 ms.
    if (QCoreApplication::instance() && HvSnmpEventProcessor::Instance().Active()) {
        const QDeadlineTimer deadline(DestroyWaitMs);
        // A callback that is running has not yet decremented Outstanding. With Outstanding 1
        // inside that callback, 1 - 1 = 0 and nothing is awaited. The wait never exceeds
        // DestroyWaitMs.
        while (Outstanding - inCallback_ > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

HvSnmpTarget HvSNMPRequest::MakeTarget(bool write) const {
    // A bad address raises -509 before any PDU is built.
    if (!HvSnmpEngine::IsValidAddress(Address)) HvRaise(-509);
    HvSnmpTarget t;
    t.Address = Address;
    t.Port = Port;
    t.Version = Version;
    // Sets use the write community and reads use the read community.
    t.Community = write ? WriteCommunity : ReadCommunity;
    // With Timeout 300 and scale 1.5 the target gets 450. A scaled result below 1 becomes 1.
    t.Timeout = TimeoutScale == 1.0 ? Timeout : std::max(1u, static_cast<unsigned>(Timeout * TimeoutScale));
    t.Retries = Retries;
    t.SecurityModel = SecurityModel;
    t.SecurityLevel = SecurityLevel;
    t.SecurityName = SecurityName;
    t.AuthProtocol = AuthProtocol;
    t.PrivProtocol = PrivProtocol;
    t.AuthPassword = AuthPassword;
    t.PrivPassword = PrivPassword;
    t.ContextName = ContextName;
    t.ContextEngineID = ContextEngineID;
    return t;
}

std::string HvSNMPRequest::Base(int index) const {
    const std::string& oid = VarList.Item(index).Oid;
    // With IndexSuffix "3", Oid "1.3.6.1.2.1.2.2.1.2" becomes "1.3.6.1.2.1.2.2.1.2.3".
    return VarList.IndexSuffix.empty() ? oid : oid + "." + VarList.IndexSuffix;
}

HvSNMPRequest::Pdu HvSNMPRequest::BuildPdu(int kind) {
    const std::uint8_t type = VarList.ItemType;
    const bool table = VarList.IsTable();
    // Only table lists can be stepped with GetNext; any other list raises -510.
    if (kind == kNext && !table) HvRaise(-510);
    Pdu pdu;
    std::string rowIndex;
    // The row index is built once, from the key items, before the loop.
    if (kind == kSet && table) rowIndex = BuildIndex();
    for (int i = 0; i < VarList.Count(); ++i) {
        HvSNMPVar& item = VarList.Item(i);
        HvVb vb;
        if (kind == kGet || kind == kNext) {
            // Unreadable items get no binding. pdu.items records, for each binding, which item it
            // belongs to.
            if (!VarList.IsReadable(i)) continue;
            if (kind == kGet) {
                // Every first get restarts a walk: the row count and the last instance OIDs are
                // cleared.
                rows_ = 0;
                item.InstanceOid.clear();
                vb.Oid = type == SVT_SV ? Base(i) + ".0" : Base(i);
            } else {
                // Later steps continue from the OID each column last returned.
                vb.Oid = item.InstanceOid;
            }
        } else {
            // A table's key columns are never written; their values reach the agent only inside
            // the row index.
            if (table && i < VarList.PKeyCount) continue;
            if (!VarList.IsWritable(i)) continue;
            if (type == SVT_SV)
                vb.Oid = Base(i) + ".0";
            else if (type == MVT_SV)
                vb.Oid = Base(i);
            else if (table)
                vb.Oid = rowIndex.empty() ? Base(i) : Base(i) + "." + rowIndex;
            else
                HvRaise(-515);
            // LoadValue fills the value but keeps the OID just set.
            LoadValue(i, vb);
        }
        pdu.vbs.push_back(std::move(vb));
        pdu.items.push_back(i);
    }
    return pdu;
}

// The set PDU of the selection, with derived values; the list is as before afterwards,
// also when something is raised, since the PDU already holds the values.
HvSNMPRequest::Pdu HvSNMPRequest::PrepareSet(const std::string& columns, const std::vector<std::string>* valueSource,
                                             HvSnmpTarget& target) {
    // ApplySelection and DeriveAll change access flags and values. The copy puts them back on
    // success and on failure alike.
    const HvSNMPVarList saved(VarList);
    Pdu pdu;
    try {
        ApplySelection(columns, valueSource);
        DeriveAll(Stage::BeforeWrite);
        target = MakeTarget(true);
        pdu = BuildPdu(kSet);
    } catch (...) {
        VarList = saved;
        throw;
    }
    VarList = saved;
    return pdu;
}

void HvSNMPRequest::Report(int code, const std::string& message, int errorIndex) {
    // The count rises before Sequence is taken, so the first failure reports 1.
    ++ErrorCount;
    HvSNMPError error;
    error.Code = code;
    error.Message = message;
    error.ErrorIndex = errorIndex;
    error.AgentAddress = Address;
    error.AgentPort = Port;
    error.Sequence = static_cast<std::int64_t>(ErrorCount);
    if (OnError) OnError(error);
}

void HvSNMPRequest::ApplySelection(const std::string& columns, const std::vector<std::string>* valueSource) {
    // With an empty selection, every item keeps its access flags and value.
    if (columns.empty()) return;
    HvNumList<int> selection(',');
    selection.Parse(columns);
    for (int i = 0; i < VarList.Count(); ++i) {
        HvSNMPVar& item = VarList.Item(i);
        // With columns "2,0" and values {"a","b"}, item 0 takes "b", item 2 takes "a", and item 1
        // gets the invalid flag.
        const int position = selection.IndexOf(i);
        if (position < 0) {
            item.Access |= HvAccess::invalid;
            continue;
        }
        item.Access &= ~HvAccess::invalid;
        // A selected item beyond the end of valueSource keeps its current value.
        if (valueSource && position < static_cast<int>(valueSource->size()))
            item.Value = (*valueSource)[static_cast<size_t>(position)];
    }
}

void HvSNMPRequest::DeriveAll(Stage stage) {
    for (int i = 0; i < VarList.Count(); ++i)
        ComputeDerived(i, stage);
}

// Scalar and one-row lists (and the read-back of a set): the k-th binding belongs to the
// item the k-th sent binding was built for.
void HvSNMPRequest::StoreScalars(const Pdu& sent, const std::vector<HvVb>& vbs) {
    // If the reply holds fewer bindings than were sent, the missing ones are stored as a binding
    // with only the sent OID.
    for (size_t k = 0; k < sent.items.size(); ++k) {
        HvVb vb;
        if (k < vbs.size())
            vb = vbs[k];
        else
            vb.Oid = sent.vbs[k].Oid;
        StoreValue(sent.items[k], vb);
        // The reply's OID becomes the item's instance; for a GetNext read it is where the next
        // step starts.
        VarList.Item(sent.items[k]).InstanceOid = vb.Oid;
    }
}

void HvSNMPRequest::StoreFailedRead() {
    for (int i = 0; i < VarList.Count(); ++i) {
        if (!VarList.IsReadable(i)) continue;
        HvVb vb;
        // Each readable item is stored as a binding with no value, at the OID that was requested.
        vb.Oid = VarList.ItemType == SVT_SV ? Base(i) + ".0" : Base(i);
        StoreValue(i, vb);
        VarList.Item(i).InstanceOid = vb.Oid;
    }
    DeriveAll(Stage::AfterRead);
}

HvSNMPRequest::Step HvSNMPRequest::WalkStep(const Pdu& sent, const std::vector<HvVb>& vbs, int code) {
    // `read` counts the bindings examined, `ended` counts those whose column has finished, and
    // `instance` takes the row index from the first column still inside.
    std::string instance;
    int read = 0;
    int ended = 0;
    Step result = Step::Row;
    for (size_t k = 0; k < sent.items.size(); ++k) {
        const int i = sent.items[k];
        HvSNMPVar& item = VarList.Item(i);
        const std::string base = Base(i);
        // A missing binding is treated as an empty one.
        const HvVb vb = k < vbs.size() ? vbs[k] : HvVb{};
        const std::string& returned = vb.Oid;
        if (code == kNoSuchName) {
            // A v1 agent ends a table by echoing the request with noSuchName; on the first
            // step the request carried the column OID itself.
            if (returned == sent.vbs[k].Oid) return Step::V1End;
            // No binding so far echoes its request, so the step becomes an error. The remaining
            // bindings are still checked, and any echo ends the walk.
            result = Step::V1Error;
        }
        // Inside the column an agent must move forward; one that goes back or stands still
        // would walk the same rows for ever. An exception (endOfMibView) carries the OID
        // asked for, as does every binding of a reply that failed.
        if (code == 0 && !IsException(vb) && !item.InstanceOid.empty() && InsideColumn(returned, base) &&
            !OidAfter(returned, item.InstanceOid)) {
            walkErrorCode_ = -531;
            walkError_ = MessageText(-531, {{"[OID]", returned}, {"[PREVIOUS]", item.InstanceOid}});
            return Step::NotIncreasing;
        }
        if (IsEndOfColumn(base, item.InstanceOid, returned)) {
            ++ended;
            // An ended column keeps "(NOTDONE)" and points back at the current row, built from the
            // key columns' current values.
            item.Value = kNotDone;
            const std::string row = BuildIndex();
            item.InstanceOid = row.empty() ? base : base + "." + row;
        } else {
            StoreValue(i, vb);
            item.InstanceOid = returned;
            // The row's instance comes from a column that is still inside the table.
            if (instance.empty() && returned.size() > base.size()) instance = returned.substr(base.size() + 1);
        }
        ++read;
    }
    // When every column has ended the walk is over, unless noSuchName made the step an error.
    if (ended == read) return result == Step::V1Error ? Step::V1Error : Step::End;
    // Only full rows are counted. With MaxRows 100, the 101st row raises -532.
    if (result == Step::Row && ++rows_ > MaxRows) {
        walkErrorCode_ = -532;
        walkError_ = MessageText(-532, {{"[MAXCOUNT]", std::to_string(MaxRows)}});
        return Step::TooManyRows;
    }
    // The keys are decoded from the instance before derived values are computed, so formulas see
    // the new row's keys.
    SetIndexFromSuffix(instance);
    DeriveAll(Stage::AfterRead);
    return result;
}

bool HvSNMPRequest::GetRow(std::uint8_t& ok, bool first) {
    // A request already waiting on a reply is not re-entered from the nested event loop.
    if (!Alive || waiting_) {
        ok = 0;
        return false;
    }
    const HvSnmpTarget target = MakeTarget(false);
    const Pdu pdu = BuildPdu(first ? kGet : kNext);
    const std::uint8_t type = VarList.ItemType;
    const bool table = VarList.IsTable();
    HvPduKind kind;
    if (type == SVT_SV)
        kind = HvPduKind::Get;
    else if (type == MVT_SV)
        kind = UseGetNext ? HvPduKind::GetNext : HvPduKind::Get;
    else if (table)
        kind = HvPduKind::GetNext;
    else {
        ok = 0;
        Report(-515, MessageText(-515));
        return false;
    }
    HvSnmpReply reply;
    if (!SendAndWait(target, kind, pdu.vbs, reply)) {
        ok = 0;
        return false;
    }
    std::string message;
    const int code = TranslateStatus(reply.Status, &message);
    // For a table, noSuchName goes to WalkStep to be read as the end of a v1 walk, not reported
    // here.
    if (code != 0 && !(code == kNoSuchName && table)) {
        ok = 0;
        // The failure is reported, but for a scalar list the bindings are still stored below.
        Report(code, message, reply.ErrorIndex);
    }
    if (!table) {
        StoreScalars(pdu, reply.Vbs);
        DeriveAll(Stage::AfterRead);
        // Scalar lists are read in one exchange, so false means there is no further row.
        return false;
    }
    switch (WalkStep(pdu, reply.Vbs, code)) {
    case Step::Row:
        // true asks the caller for another call with first = false.
        return true;
    case Step::V1Error:
        ok = 0;
        Report(code, message, reply.ErrorIndex);
        return false;
    case Step::NotIncreasing:
    case Step::TooManyRows:
        ok = 0;
        Report(walkErrorCode_, walkError_);
        return false;
    // End and V1End stop without a report.
    default:
        return false;
    }
}

bool HvSNMPRequest::SetVars(std::uint8_t& ok, bool readBack, const std::string& columns,
                            const std::vector<std::string>* valueSource) {
    if (!Alive || waiting_) {
        ok = 0;
        return false;
    }
    HvSnmpTarget target;
    // PrepareSet may raise, and the list is left unchanged when it does.
    const Pdu pdu = PrepareSet(columns, valueSource, target);
    HvSnmpReply reply;
    if (!SendAndWait(target, HvPduKind::Set, pdu.vbs, reply)) {
        ok = 0;
        return false;
    }
    std::string message;
    const int code = TranslateStatus(reply.Status, &message);
    if (code != 0) {
        ok = 0;
        Report(code, message, reply.ErrorIndex);
    }
    // Without read-back, nothing from the reply is stored.
    if (!readBack) return false;
    StoreScalars(pdu, reply.Vbs);
    DeriveAll(Stage::AfterRead);
    return VarList.IsTable();
}

bool HvSNMPRequest::SendAndWait(const HvSnmpTarget& target, HvPduKind kind, const std::vector<HvVb>& vbs,
                                HvSnmpReply& reply) {
    HvSnmpWaiter* waiter = HvSnmpWaiter::Current();
    // With no waiter, or with the event processor inactive, the engine's blocking Send is used.
    if (!waiter || !HvSnmpEventProcessor::Instance().Active()) {
        reply = HvSnmpEngine::Instance().Send(target, kind, vbs);
        return true;
    }
    HvSnmpWaiter::Subject subject;
    subject.Peer = Port == 161 ? Address : Address + ":" + std::to_string(Port);
    subject.Owner = WaitOwner;
    // An abandoned subject sends nothing and returns false.
    if (waiter->Abandons(subject)) return false;
    // The completion holds only what it shares with this wait: a request destroyed meanwhile
    // is not touched.
    auto exchange = std::make_shared<HvSnmpWaiter::Exchange>();
    auto result = std::make_shared<HvSnmpReply>();
    const int status = HvSnmpEngine::Instance().SendAsync(target, kind, vbs, [exchange, result](const HvSnmpReply& r) {
        *result = r;
        exchange->Done = true;
        if (exchange->Wake) exchange->Wake();
    });
    if (status != HvSnmpEngine::StatusOk) {
        // A refused send comes back as a reply carrying its status, so the caller translates and
        // reports it like a device failure.
        reply = HvSnmpReply{status, 0, vbs};
        return true;
    }
    // If the request is destroyed during Wait, this weak pointer expires. Then the function leaves
    // without touching any member, waiting_ included.
    const std::weak_ptr<int> life = life_;
    waiting_ = true;
    HvSnmpEventProcessor::Instance().BeginWait();
    const HvSnmpWaiter::Outcome outcome = waiter->Wait(subject, *exchange);
    HvSnmpEventProcessor::Instance().EndWait();
    if (life.expired()) return false;
    waiting_ = false;
    switch (outcome) {
    case HvSnmpWaiter::Outcome::Finished:
        // A destroyed session ends the exchange silently.
        if (result->Status == HvSnmpEngine::StatusSessionDestroyed) return false;
        reply = std::move(*result);
        return true;
    case HvSnmpWaiter::Outcome::Cancelled:
        // The same failure as when the device stays silent, so the caller takes its own path.
        reply = HvSnmpReply{HvSnmpEngine::StatusTimeout, 0, vbs};
        return true;
    case HvSnmpWaiter::Outcome::Abandoned:
        break;
    }
    return false;
}

void HvSNMPRequest::GetAsync(DoneCallback callback, void* data, bool first) {
    if (!Alive) return;
    const HvSnmpTarget target = MakeTarget(false);
    Pdu pdu = BuildPdu(first ? kGet : kNext);
    const std::uint8_t type = VarList.ItemType;
    HvPduKind kind;
    // This chooses the PDU kind the same way GetRow does: MVT_SV steps with GetNext only when
    // UseGetNext is set.
    if (type == SVT_SV || (type == MVT_SV && !UseGetNext))
        kind = HvPduKind::Get;
    else if (type == MVT_SV || VarList.IsTable())
        kind = HvPduKind::GetNext;
    else {
        Report(-515, MessageText(-515));
        return;
    }
    Send(std::move(callback), data, true, kind, target, std::move(pdu));
}

void HvSNMPRequest::SetAsync(DoneCallback callback, void* data, bool readValues, const std::string& columns,
                             const std::vector<std::string>* valueSource) {
    if (!Alive) return;
    HvSnmpTarget target;
    Pdu pdu = PrepareSet(columns, valueSource, target);
    Send(std::move(callback), data, readValues, HvPduKind::Set, target, std::move(pdu));
}

void HvSNMPRequest::Send(DoneCallback callback, void* data, bool readValues, HvPduKind kind, const HvSnmpTarget& target,
                         Pdu pdu) {
    // The PDU is moved into the completion, so the bindings it was built from are kept until the
    // reply. vbs is copied first for that reason.
    std::weak_ptr<int> life = life_;
    const std::vector<HvVb> vbs = pdu.vbs;
    const int status = HvSnmpEngine::Instance().SendAsync(
        target, kind, vbs,
        [this, life, callback, data, readValues, kind, target, sent = std::move(pdu)](const HvSnmpReply& r) {
            // A request destroyed before its reply came has nobody left to tell.
            if (life.expired()) return;
            OnReply(callback, data, readValues, kind, target, sent, r);
        });
    if (status != HvSnmpEngine::StatusOk) {
        // Refused before anything went out: no reply will follow, so nothing is outstanding.
        std::string message;
        const int code = TranslateStatus(status, &message);
        Report(code, message);
        return;
    }
    // An exchange is counted only once it has been handed to the engine; OnReply counts it down.
    ++Outstanding;
}

void HvSNMPRequest::OnReply(const DoneCallback& callback, void* data, bool readValues, HvPduKind kind,
                            const HvSnmpTarget& target, const Pdu& sent, const HvSnmpReply& reply) {
    const int status = reply.Status;
    const std::vector<HvVb>& vbs = reply.Vbs;
    // A destroyed session calls back nobody; only the count drops.
    if (status == HvSnmpEngine::StatusSessionDestroyed) {
        --Outstanding;
        return;
    }
    HvSNMPError error;
    error.Code = TranslateStatus(status, &error.Message);
    error.ErrorIndex = reply.ErrorIndex;
    error.AgentAddress = target.Address;
    error.AgentPort = target.Port;
    // Unlike Report, this neither raises ErrorCount nor numbers the record.
    error.Sequence = -1;
    const bool table = VarList.IsTable();
    // noSuchName ends a v1 walk; to a set it is a refusal like any other.
    const bool walk = table && kind != HvPduKind::Set;
    try {
        // Values are taken in on success when asked for, or on noSuchName during a walk.
        if ((error.Code == 0 && readValues) || (error.Code == kNoSuchName && walk)) {
            if (walk) {
                switch (WalkStep(sent, vbs, error.Code)) {
                case Step::Row:
                    // A row arrived, and the walk is not over yet.
                    error.Finished = 0;
                    break;
                case Step::V1End:
                    // The v1 end of table is passed on as success, with the message of code 0.
                    error.Code = TranslateStatus(0, &error.Message);
                    error.Finished = 1;
                    break;
                case Step::NotIncreasing:
                case Step::TooManyRows:
                    error.Code = walkErrorCode_;
                    error.Message = walkError_;
                    error.Finished = 1;
                    break;
                default:
                    // End and V1Error finish the exchange with the code as translated.
                    error.Finished = 1;
                }
            } else {
                StoreScalars(sent, vbs);
                DeriveAll(Stage::AfterRead);
                error.Finished = 1;
            }
        } else {
            error.Finished = 1;
        }
    } catch (const HvException& e) {
        // Raised while taking the reply in; it cannot travel through the event loop.
        error.Code = e.Code();
        error.Message = e.Text();
        error.Finished = 1;
    }
    std::weak_ptr<int> life = life_;
    // While the callback runs, the destructor does not count this exchange as outstanding.
    ++inCallback_;
    if (callback) callback(data, error, VarList);
    // The callback may have destroyed the request; then no member is touched.
    if (life.expired()) return;
    --inCallback_;
    --Outstanding;
}

void HvSNMPRequest::SetIndexFromSuffix(const std::string& instance) {
    std::string rest = instance;
    for (int i = 0; i < VarList.PKeyCount; ++i) {
        // If the instance runs out before every key column is decoded, -514 is raised.
        if (rest.empty()) HvRaise(-514);
        // Unreadable key columns get no binding, so their instance OID is set here from the whole
        // row instance.
        if (!VarList.IsReadable(i)) VarList.Item(i).InstanceOid = Base(i) + "." + instance;
        // DecodeIndex consumes one key's part of the instance and returns the rest.
        rest = DecodeIndex(i, rest);
    }
}

std::string HvSNMPRequest::BuildIndex() {
    std::string index;
    // The keys are joined with dots: keys encoding "3" and "7" give "3.7".
    for (int i = 0; i < VarList.PKeyCount && i < VarList.Count(); ++i) {
        if (i) index += '.';
        index += EncodeIndex(i);
    }
    return index;
}

std::string HvSNMPRequest::DecodeIndex(int index, const std::string& rest) {
    return HvDecodeIndex(VarList, index, rest);
}

std::string HvSNMPRequest::EncodeIndex(int index) { return HvEncodeIndex(VarList, index); }

void HvSNMPRequest::StoreValue(int index, const HvVb& vb) {
    HvSNMPVar& item = VarList.Item(index);
    item.Value = HvStoreText(item, vb);
}

void HvSNMPRequest::LoadValue(int index, HvVb& vb) {
    const std::string oid = vb.Oid;
    // HvLoadVb replaces the whole binding, so the OID is saved and put back.
    vb = HvLoadVb(VarList.Item(index));
    vb.Oid = oid;
}

bool HvSNMPRequest::IsEndOfColumn(const std::string& requested, const std::string& previous,
                                  const std::string& returned) {
    // Scalar lists never reach an end of column.
    if (!VarList.IsTable()) return false;
    if (InsideColumn(returned, requested))
        // An agent that answers with anything but a successor would keep the walk going forever.
        return previous == returned || (!previous.empty() && !OidAfter(returned, previous));
    return true;
}

bool HvSNMPRequest::EvaluateCondition(const std::string& condition) {
    // An empty condition always holds.
    if (condition.empty()) return true;
    return ::EvaluateCondition(ExpandExpression(condition, '$', true));
}

std::string HvSNMPRequest::ExpandExpression(const std::string& formula, char marker, bool quote) {
    using namespace HvSyntax;
    std::string text;
    bool inQuotes = false;
    for (size_t at = 0; at < formula.size();) {
        const char c = formula[at];
        // Quoted text is an operand as it stands: a marker there is no reference, so a
        // value inserted by an earlier expansion is never expanded again.
        if (quote && (inQuotes || c == '"')) {
            text += c;
            // A backslash inside quotes copies the next character too, so \" does not close the
            // quotes.
            if (inQuotes && c == '\\' && at + 1 < formula.size())
                text += formula[++at];
            else if (c == '"')
                inQuotes = !inQuotes;
            ++at;
            continue;
        }
        // A marker counts only when a digit follows, so "$x" and a trailing "$" are copied as they
        // stand.
        if (c != marker || at + 1 >= formula.size() || !std::isdigit(static_cast<unsigned char>(formula[at + 1]))) {
            text += c;
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < formula.size() && std::isdigit(static_cast<unsigned char>(formula[end])))
            ++end;
        // At most ten digits are read and the number is capped at INT_MAX. "$2+$10" refers to
        // items 2 and 10.
        const int n = static_cast<int>(std::min<long long>(
            std::stoll(formula.substr(at + 1, std::min<size_t>(end - at - 1, 10))), std::numeric_limits<int>::max()));
        const HvSNMPVar& item = VarList.Item(n);
        // Through the option list, a display text is turned back into the device's value before it
        // enters the formula.
        std::string value = item.OptionList ? item.OptionList->ValueOf(item.Value) : item.Value;
        // An item without data raises -512.
        if (value == kNull) HvRaise(-512);
        switch (item.Syntax) {
        case boolean:
        case bool8:
        case bool16:
            text += value == "true" ? "1" : "0";
            break;
        case integer:
        case counter:
        case guage:
        case counter64:
        case uinteger:
        case double_:
        case int8:
        case uint8:
        case int16:
        case uint16:
            text += value;
            break;
        case timeticks:
            // Timeticks enter the formula as their integer count.
            text += std::to_string(HvReadTimeTicks(value));
            break;
        case bcdatetime:
            // bcdatetime enters the formula as its day count, written with 15 significant digits.
            text += RealText(HvReadDayCount(value));
            break;
        default:
            // Text values can be used only in conditions; a numeric formula raises -513.
            if (!quote) HvRaise(-513);
            // One operand whatever the device sent: quotes and backslashes are escaped.
            text += QuotedOperand(value);
        }
        at = end;
    }
    return text;
}

void HvSNMPRequest::ComputeDerived(int index, Stage stage) {
    using namespace HvSyntax;
    HvSNMPVar& item = VarList.Item(index);
    // Reads use GetExpression and writes use SetExpression; an empty formula leaves the value
    // alone.
    const std::string& formula = stage == Stage::AfterRead ? item.GetExpression : item.SetExpression;
    if (formula.empty()) return;
    const double v = EvaluateNumber(ExpandExpression(formula, '$', false));
    std::string value;
    switch (item.Syntax) {
    case boolean:
        value = v != 0 ? "true" : "false";
        break;
    case integer:
        // A result of 3.7e9 becomes 2147483647 for integer, while counter or uinteger keep
        // 3700000000.
        value = std::to_string(Clamp<std::int32_t>(v));
        break;
    case counter:
    case guage:
    case uinteger:
        value = std::to_string(Clamp<std::uint32_t>(v));
        break;
    case timeticks:
        value = HvTimeTicksText(Clamp<std::uint32_t>(v));
        break;
    case counter64:
        value = std::to_string(Clamp<std::uint64_t>(v));
        break;
    case double_:
        value = HvGeneralText(v);
        break;
    case bcdatetime:
        value = HvDayCountText(v);
        break;
    default:
        // Other syntaxes have no derived form and raise -513.
        HvRaise(-513);
    }
    // The result is shown as its option text when one matches, and as the plain value otherwise.
    item.Value = item.OptionList ? item.OptionList->TextOf(value) : value;
}
