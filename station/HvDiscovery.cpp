// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvDiscovery.h"

#include "HvEngineIdProbe.h"
#include "HvScanCodec.h"
#include "HvScanTargets.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QVariant>

#include <algorithm>

namespace {

// The system group, then what the Information and Device Information pages show from the
// private MIB: firmware version and MAC address, and the modes of the two wireless lamps.
const std::vector<std::string> kSystem = {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.1.0",
                                          "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.3.0"};
const std::vector<std::string> kPrivate = {"1.3.6.1.4.1.171.10.37.35.5.1.1.0", "1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.5.1",
                                           "1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.6.1",
                                           "1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.7.1"};
// Indices into an answer's bindings: the first enum counts from the start of kSystem, the second
// from the start of kPrivate, which Accept reaches by offsetting kSystem.size() into the bindings.
enum { ObjectId, Name, Description, Location, UpTime };
enum { Firmware, Mac, Lamp24, Lamp5 };
// The SNMPv1 error status that Accept takes as the cue to ask the system group alone.
constexpr int kNoSuchName = 2;

// Packets allowed at once after a pause: a tenth of a second's worth.
double Burst(int rate) { return std::max(1.0, rate / 10.0); }

// Only an octet string yields bytes. Any other type, including an exception for a missing
// variable, gives an empty array. A longer string is cut to MaxText bytes, so a 300-byte
// description keeps its first 255.
QByteArray Text(const HvScanValue& v) {
    if (v.Type != HvScanCodec::TypeOctetString) return {};
    return QByteArray(v.Bytes.data(), qsizetype(std::min<size_t>(v.Bytes.size(), HvDiscovery::MaxText)));
}

}  // namespace

// A v3 label carries the user name, but a v1 or v2c label carries only the profile's index, so the
// community string stays out of error messages and labels.
QString HvScanProfile::Label() const {
    if (Version == 3) return QStringLiteral("v3 user %1").arg(QString::fromStdString(User.Name));
    return QStringLiteral("%1 community #%2")
        .arg(Version == 0 ? QStringLiteral("v1") : QStringLiteral("v2c"))
        .arg(Index);
}

// Returns the first space-separated word that holds a digit, so "Tarvo AP-3690 rev B" gives
// "AP-3690". With no such word the whole description comes back, and an empty description gives an
// empty result.
QByteArray HvFoundAgent::Model() const {
    for (const QByteArray& word : Description.split(' '))
        if (std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) return word;
    return Description;
}

HvDiscovery::HvDiscovery(QObject* parent) : QObject(parent) {
    // Single-shot: each Pump rearms it with the delay to the next deadline or token, so it fires
    // only when something is due.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &HvDiscovery::Pump);
}

HvDiscovery::~HvDiscovery() = default;

int HvDiscovery::SocketCount() const { return (v4_ ? 1 : 0) + (v6_ ? 1 : 0); }

bool HvDiscovery::Start(const std::vector<QHostAddress>& addresses, const std::vector<HvScanProfile>& profiles,
                        const HvScanSettings& settings, QString& error) {
    // Refused while running, because targets_, requests_ and the queues are still in use by
    // requests in flight.
    if (running_) {
        error = QStringLiteral("a discovery is running");
        return false;
    }
    if (profiles.empty()) {
        error = QStringLiteral("no credential profile");
        return false;
    }
    // Works on a copy, so a failed check leaves profiles_ from the previous run as it was, and
    // whatever Prepare does to a user only reaches profiles_ on success.
    std::vector<HvScanProfile> prepared = profiles;
    for (HvScanProfile& p : prepared) {
        if (p.Version == 3) {
            std::string why;
            if (p.User.Name.empty()) {
                error = QStringLiteral("%1: no user name").arg(p.Label());
                return false;
            }
            // The library keeps one key set per engine and user name.
            if (std::count_if(prepared.begin(), prepared.end(), [&](const HvScanProfile& o) {
                    return o.Version == 3 && o.User.Name == p.User.Name;
                }) > 1) {
                error = QStringLiteral("%1: the same user in two profiles").arg(p.Label());
                return false;
            }
            // A failure here aborts the whole start, with the library's own reason as the error.
            if (!HvScanCodec::Prepare(p.User, why)) {
                error = QString::fromStdString(why);
                return false;
            }
            continue;
        }
        // Version 3 has already continued above, so only 0 and 1 pass here; 2 or any other number
        // is refused.
        if (p.Version != 0 && p.Version != 1) {
            error = QStringLiteral("%1: SNMP version 1, 2c or 3").arg(p.Label());
            return false;
        }
        if (p.Community.empty()) {
            error = QStringLiteral("%1: no community").arg(p.Label());
            return false;
        }
    }
    // Retries may be 0, which means a single try per profile; the other values must be at least 1,
    // and port 0 is refused.
    if (settings.Window < 1 || settings.Rate < 1 || settings.TimeoutMs < 1 || settings.Retries < 0 ||
        settings.Port == 0) {
        error = QStringLiteral("window, rate, time-out and port must be positive");
        return false;
    }
    // Each address becomes one Target whose result is preset to that address. Duplicate addresses
    // stay separate targets.
    targets_.clear();
    for (const QHostAddress& a : addresses) {
        Target t;
        t.address = a;
        t.found.Address = a;
        targets_.push_back(std::move(t));
    }
    // Sorted before any request goes out, so a target's index, the key in requests_, inFlight_ and
    // ready_, stays fixed for the run, and Found lists agents in address order.
    std::sort(targets_.begin(), targets_.end(),
              [](const Target& a, const Target& b) { return HvScanTargets::LessThan(a.address, b.address); });
    // Sockets are opened up front, one for each family present. If a bind fails, both sockets are
    // dropped and nothing has been sent.
    for (const Target& t : targets_)
        if (!SocketFor(t.address)) {
            error = QStringLiteral("cannot open a UDP socket for %1").arg(t.address.toString());
            v4_.reset();
            v6_.reset();
            return false;
        }
    profiles_ = std::move(prepared);
    for (const HvScanProfile& p : profiles_)
        if (p.Version == 3) HvScanCodec::ForgetUser(p.User.Name);
    settings_ = settings;
    for (Target& t : targets_)
        t.step = FirstStep(t);
    requests_.clear();
    inFlight_.clear();
    ready_.clear();
    next_ = 0;
    done_ = found_ = 0;
    sent_ = ignored_ = 0;
    // IDs start at a random value in [1, 2^30), so answers to an earlier run's IDs are unlikely to
    // match. They then count up and wrap to 1, never to 0, because 0 marks a target with no
    // request.
    nextId_ = std::int32_t(QRandomGenerator::global()->bounded(1, 1 << 30));
    clock_.start();
    lastRefill_ = 0;
    // The bucket starts full, so a tenth of a second's worth goes out at once: 50 packets at Rate
    // 500.
    tokens_ = Burst(settings.Rate);
    running_ = true;
    // With no addresses, Pump finds done_ equal to the zero targets and emits Finished before
    // Start returns.
    Pump();
    return true;
}

// Opens the family's socket on first use and returns the same socket afterwards. It is bound to
// any address on a port the system picks. Returns null only when the bind fails.
QUdpSocket* HvDiscovery::SocketFor(const QHostAddress& address) {
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    std::unique_ptr<QUdpSocket>& s = v6 ? v6_ : v4_;
    if (!s) {
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(v6 ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4), 0))
            return nullptr;
        // Room for a window's answers arriving together.
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(4 << 20));
        QUdpSocket* raw = socket.get();
        // The lambda captures the raw pointer while the unique_ptr owns the socket. Resetting v4_
        // or v6_ destroys the socket, which ends the connection.
        connect(raw, &QUdpSocket::readyRead, this, [this, raw] { Read(raw); });
        s = std::move(socket);
    }
    return s.get();
}

void HvDiscovery::Cancel() {
    if (!running_) return;
    // Answers that arrived before the cancel still count; nothing more is sent.
    for (QUdpSocket* socket : {v4_.get(), v6_.get()})
        while (socket && socket->hasPendingDatagrams()) {
            // 65536 bytes covers any UDP datagram.
            const QNetworkDatagram d = socket->receiveDatagram(65536);
            // running_ is still true here, so these answers go through the normal matching and can
            // finish targets. The queues they touch are cleared just below.
            Answer(d.senderAddress(), quint16(d.senderPort()), d.data());
        }
    // Cleared before Finished is emitted, so a slot that checks Running sees the stop, and Pump
    // and Read do nothing from now on.
    running_ = false;
    timer_.stop();
    requests_.clear();
    inFlight_.clear();
    ready_.clear();
    emit Finished();
}

std::vector<HvFoundAgent> HvDiscovery::Found() const {
    std::vector<HvFoundAgent> out;
    // The object ID is empty only for a target that never answered. It is "0.0" for an agent that
    // answered without a usable system group. Non-Tarvos are left out unless AllAgents is set.
    for (const Target& t : targets_)
        if (t.done && !t.found.ObjectId.isEmpty() && (t.found.Tarvo || settings_.AllAgents)) out.push_back(t.found);
    return out;
}

std::vector<QHostAddress> HvDiscovery::Refused() const {
    std::vector<QHostAddress> out;
    // An address whose agent sent a v3 report under some profile but answered no profile. refused
    // stays set even when a later profile fails through silence.
    for (const Target& t : targets_)
        if (t.done && t.refused && t.found.ObjectId.isEmpty()) out.push_back(t.address);
    return out;
}

int HvDiscovery::FirstStep(const Target& t) const {
    // A v3 profile needs the engine ID first, so the probe runs unless an earlier v3 profile
    // already got one for this target. v1 and v2c start straight at ReadAll.
    return profiles_[size_t(t.profile)].Version == 3 && t.engineId.empty() ? Probe : ReadAll;
}

std::vector<std::string> HvDiscovery::Oids(const Target& t) const {
    if (t.step == ReadSystem) return kSystem;
    // One request for all: SNMPv2c answers a variable the agent lacks with an exception; an
    // SNMPv1 agent without the private MIB refuses the request, and the system group is
    // asked alone then.
    std::vector<std::string> all = kSystem;
    // ReadAll asks nine OIDs, kSystem's five then kPrivate's four, in the order Answer checks and
    // Accept indexes.
    all.insert(all.end(), kPrivate.begin(), kPrivate.end());
    return all;
}

void HvDiscovery::Send(size_t index) {
    Target& t = targets_[index];
    const HvScanProfile& p = profiles_[size_t(t.profile)];
    // A new request ID is taken only for a first try. A retry resends under the same ID, so a late
    // answer to the earlier packet still matches. The previous ID is erased first, so an answer to
    // an earlier step or profile no longer counts.
    if (t.tries == 0) {
        if (t.requestId) requests_.erase(t.requestId);
        t.requestId = nextId_;
        nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
        requests_[t.requestId] = index;
    }
    // The probe does not use the profile. v3 packets carry the engine ID, boots and time the probe
    // returned, while v1 and v2c need only the community.
    const std::string packet = t.step == Probe ? HvEngineIdProbe::Request(t.requestId)
                               : p.Version == 3
                                   ? HvScanCodec::GetV3(p.User, t.engineId, t.boots, t.engineTime, t.requestId, Oids(t))
                                   : HvScanCodec::Get(p.Version, p.Community, t.requestId, Oids(t));
    if (packet.empty()) {
        // Nothing to send this profile with (an engine the library refuses): the next one.
        NextProfile(index);
        return;
    }
    // Start opened a socket for every family among the targets, so SocketFor finds one here.
    SocketFor(t.address)->writeDatagram(packet.data(), qint64(packet.size()), t.address, settings_.Port);
    ++sent_;
    t.inFlight = true;
    t.deadline = clock_.elapsed() + settings_.TimeoutMs;
    // The target holds a window slot until an answer, Forget or Expire takes it out of inFlight_.
    inFlight_.push_back(index);
}

// Called when a profile is used up: its retries are spent, the agent sent a report, or no packet
// could be built.
void HvDiscovery::NextProfile(size_t index) {
    Target& t = targets_[index];
    t.tries = 0;
    // An agent that answered once keeps its profile, even when it then falls silent.
    if (t.step == ReadSystem) {
        t.found.ObjectId = QStringLiteral("0.0");
        Finish(index, true);
        return;
    }
    // Profiles are tried in the caller's order. After the last one the target finishes with no
    // object ID, so Found skips it.
    if (++t.profile >= int(profiles_.size())) {
        Finish(index, false);
        return;
    }
    t.step = FirstStep(t);
    ready_.push_back(index);
}

// Each target finishes once. Pump ends the run when done_ reaches the target count.
void HvDiscovery::Finish(size_t index, bool found) {
    Target& t = targets_[index];
    if (t.requestId) requests_.erase(t.requestId);
    t.requestId = 0;
    t.done = true;
    ++done_;
    // found_ counts only the agents Found would list, so Progress agrees with it.
    if (found && (t.found.Tarvo || settings_.AllAgents)) ++found_;
    emit Progress(done_, int(targets_.size()), found_);
}

void HvDiscovery::Expire(qint64 now) {
    // Removes an entry by swapping in the last one, so inFlight_ has no order. i does not advance
    // after a removal, because a different entry now sits at i.
    for (size_t i = 0; i < inFlight_.size();) {
        Target& t = targets_[inFlight_[i]];
        if (t.deadline > now) {
            ++i;
            continue;
        }
        const size_t index = inFlight_[i];
        inFlight_[i] = inFlight_.back();
        inFlight_.pop_back();
        t.inFlight = false;
        // With Retries 1, a profile gets two tries: the first expiry makes tries 1 and queues a
        // retry, and the second makes it 2 and moves on to the next profile.
        if (++t.tries <= settings_.Retries)
            ready_.push_back(index);  // the same request ID: a late answer to an earlier try still counts
        else
            NextProfile(index);
    }
}

void HvDiscovery::Pump() {
    if (!running_) return;
    const qint64 now = clock_.elapsed();
    // Runs first, so timed-out targets rejoin ready_ and free their window slots before anything
    // is sent.
    Expire(now);
    // Tokens grow by Rate a second, capped at Burst. At Rate 500, 30 ms since the last refill adds
    // 15 tokens, and the total never exceeds 50.
    tokens_ = std::min(Burst(settings_.Rate), tokens_ + double(now - lastRefill_) * settings_.Rate / 1000.0);
    lastRefill_ = now;
    while (tokens_ >= 1.0 && int(inFlight_.size()) < settings_.Window && (!ready_.empty() || next_ < targets_.size())) {
        size_t index;
        // Retries and next steps in ready_ go out before targets never sent, in the order they
        // were queued, so targets already started finish before new ones begin.
        if (!ready_.empty()) {
            index = ready_.front();
            ready_.erase(ready_.begin());
        } else {
            index = next_++;
        }
        Send(index);
        tokens_ -= 1.0;
    }
    // Checked after sending, because Send can finish a target through NextProfile when no packet
    // can be built.
    if (done_ == int(targets_.size())) {
        running_ = false;
        emit Finished();
        return;
    }
    // Waits for the earliest deadline or, when something is waiting and the window has room, for
    // the next token. At Rate 200 with 0.4 tokens that is (1 - 0.4) * 1000 / 200 = 3 ms, plus 1.
    // The clamp makes an overdue deadline fire at once.
    qint64 wait = INT64_MAX;
    for (size_t i : inFlight_)
        wait = std::min(wait, targets_[i].deadline - now);
    if ((!ready_.empty() || next_ < targets_.size()) && int(inFlight_.size()) < settings_.Window)
        wait = std::min(wait, qint64((1.0 - tokens_) * 1000.0 / settings_.Rate) + 1);
    timer_.start(int(std::clamp<qint64>(wait, 0, 60000)));
}

void HvDiscovery::Read(QUdpSocket* socket) {
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket->receiveDatagram(65536);
        // Datagrams arriving after the run stopped are still read off the socket but are not
        // matched.
        if (!running_) continue;
        Answer(d.senderAddress(), quint16(d.senderPort()), d.data());
    }
    // One Pump after the whole batch refills the window slots that the answers freed.
    if (running_) Pump();
}

void HvDiscovery::Answer(const QHostAddress& from, quint16 port, const QByteArray& datagram) {
    const std::string_view data(datagram.constData(), size_t(datagram.size()));
    HvScanMessage m;
    // The community/v3 parser goes first. A datagram it rejects may be an engine-ID probe report,
    // and the v3 parser is tried only when it is neither. A false ProbeAnswer leaves the datagram
    // to that parser.
    if (!HvScanCodec::Parse(data, m)) {
        if (ProbeAnswer(from, port, datagram)) return;
        if (!HvScanCodec::ParseV3(data, m)) {
            ++ignored_;
            return;
        }
    }
    // v3 messages are matched by message ID, v1 and v2c by request ID.
    auto request = requests_.find(m.Version == 3 ? m.MessageId : m.RequestId);
    if (request == requests_.end()) {
        ++ignored_;
        return;
    }
    const size_t index = request->second;
    Target& t = targets_[index];
    const HvScanProfile& p = profiles_[size_t(t.profile)];
    // An IPv4 answer may come as an IPv4-mapped IPv6 address.
    const bool sameAddress = from.isEqual(t.address, QHostAddress::TolerantConversion);
    // For a v3 profile the reply must come from the engine and user asked, and not while probing.
    // A report is taken even when its request ID differs from the message ID, a response only when
    // the two match. For v1 and v2c the version and community must be those sent.
    const bool sameSecurity = p.Version == 3 ? m.Version == 3 && t.step != Probe && m.EngineId == t.engineId &&
                                                   m.SecurityName == p.User.Name &&
                                                   (m.Command == HvScanCodec::ReportPdu || m.RequestId == m.MessageId)
                                             : m.Version == p.Version && m.Community == p.Community;
    const bool answer =
        m.Command == HvScanCodec::ResponsePdu || (p.Version == 3 && m.Command == HvScanCodec::ReportPdu);
    // A reply that fails any check leaves the request pending: it neither answers nor cancels it.
    if (!sameAddress || port != settings_.Port || !answer || !sameSecurity) {
        ++ignored_;
        return;
    }
    if (m.Command == HvScanCodec::ReportPdu) {
        // The agent refuses this user (unknown, wrong password, level not allowed): the next profile.
        t.refused = true;
        Forget(index);
        NextProfile(index);
        return;
    }
    // The bindings must be exactly the OIDs asked, in that order. A reply with an error status
    // skips this check, and Accept handles it whatever its bindings.
    const std::vector<std::string> oids = Oids(t);
    const bool complete = m.ErrorStatus == 0 && m.Values.size() == oids.size() &&
                          std::equal(oids.begin(), oids.end(), m.Values.begin(),
                                     [](const std::string& o, const HvScanValue& v) { return o == v.Oid; });
    if (m.ErrorStatus == 0 && !complete) {
        ++ignored_;  // bindings other than those asked: not this request's answer
        return;
    }
    // Forget comes before Accept because Accept may queue the target again for another step, which
    // needs it out of inFlight_ and without a request ID.
    Forget(index);
    Accept(index, m);
}

bool HvDiscovery::ProbeAnswer(const QHostAddress& from, quint16 port, const QByteArray& datagram) {
    HvEngineIdProbe::Report report;
    // Returns false for anything that is not a probe report for a target still probing, so Answer
    // can try the datagram as a v3 message.
    if (!HvEngineIdProbe::Parse(std::string_view(datagram.constData(), size_t(datagram.size())), report)) return false;
    auto request = requests_.find(report.MessageId);
    if (request == requests_.end() || targets_[request->second].step != Probe) return false;
    const size_t index = request->second;
    Target& t = targets_[index];
    // An engine ID outside 5 to 32 bytes is not taken, and the probe then runs on until its
    // time-out.
    if (!from.isEqual(t.address, QHostAddress::TolerantConversion) || port != settings_.Port ||
        report.EngineId.size() < 5 || report.EngineId.size() > 32)
        return false;
    // Forget resets tries, so the ReadAll that follows starts with a full set of retries.
    Forget(index);
    t.engineId = report.EngineId;
    t.boots = report.Boots;
    t.engineTime = report.Time;
    t.step = ReadAll;
    ready_.push_back(index);
    return true;
}

// The request is answered: no further answer to it counts.
void HvDiscovery::Forget(size_t index) {
    // Handles a target that is in flight or queued. It is taken out of whichever list holds it,
    // since it is never in both. tries returns to 0, so the next Send takes a fresh request ID.
    Target& t = targets_[index];
    requests_.erase(t.requestId);
    t.requestId = 0;
    if (t.inFlight) {
        t.inFlight = false;
        inFlight_.erase(std::find(inFlight_.begin(), inFlight_.end(), index));
    } else {
        ready_.erase(std::remove(ready_.begin(), ready_.end(), index), ready_.end());
    }
    t.tries = 0;
}

void HvDiscovery::Accept(size_t index, const HvScanMessage& m) {
    Target& t = targets_[index];
    const std::vector<std::string> oids = Oids(t);
    // Answer already matched each OID of an error-free reply, so only the status and count are
    // checked here.
    const bool complete = m.ErrorStatus == 0 && m.Values.size() == oids.size();
    HvFoundAgent& f = t.found;
    f.Profile = t.profile;
    if (!complete) {
        // Only an SNMPv1 noSuchName to the combined request gets the fallback: the target is asked
        // the system group alone under the same profile. Any other error, including one to
        // ReadSystem, gives an agent with object ID "0.0".
        if (t.step == ReadAll && m.Version == 0 && m.ErrorStatus == kNoSuchName) {
            t.step = ReadSystem;
            ready_.push_back(index);
            return;
        }
        // An agent that refuses the system group: an agent all the same, but nothing tells
        // what it is.
        f.ObjectId = QStringLiteral("0.0");
        Finish(index, true);
        return;
    }
    const HvScanValue& id = m.Values[ObjectId];
    // A first binding that is not an object ID, such as an exception, also gives "0.0".
    f.ObjectId = id.Type == HvScanCodec::TypeObjectId ? QString::fromStdString(id.Bytes) : QStringLiteral("0.0");
    // Appending the dot keeps an ID that merely begins with the same digits out: TarvoRoot + "0.1"
    // starts with TarvoRoot but not with TarvoRoot + ".".
    f.Tarvo = f.ObjectId == TarvoRoot || f.ObjectId.startsWith(TarvoRoot + u'.');
    f.Name = Text(m.Values[Name]);
    f.Description = Text(m.Values[Description]);
    f.Location = Text(m.Values[Location]);
    // Kept only when typed TimeTicks; otherwise UpTime stays 0.
    if (m.Values[UpTime].Type == HvScanCodec::TypeTimeTicks) f.UpTime = quint32(m.Values[UpTime].Number);
    // Private values come only from ReadAll. After the ReadSystem fallback, firmware, MAC and lamp
    // modes keep their defaults.
    if (oids.size() > kSystem.size()) {
        const HvScanValue* priv = &m.Values[kSystem.size()];
        f.Firmware = Text(priv[Firmware]);
        const QByteArray mac = Text(priv[Mac]);
        // A value of any other length leaves Mac empty.
        if (mac.size() == 6) f.Mac = mac;
        // A mode is taken only when it is an integer, so an exception for a missing variable
        // leaves -1.
        for (auto [which, mode] : {std::pair{Lamp24, &f.Lamp24Mode}, std::pair{Lamp5, &f.Lamp5Mode}})
            if (priv[which].Type == HvScanCodec::TypeInteger) *mode = int(priv[which].Number);
    }
    Finish(index, true);
}
