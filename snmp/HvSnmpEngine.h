// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one adapter between the framework and net-snmp's single-session API. Nothing else
// includes net-snmp headers. Statuses leave this class in SNMP++ numbering (0 success,
// 1..19 agent error-status, -5 time-out, 14xx USM, -14xx message processing, -1.. class
// errors) so that the catalogue translates them as written.
//
// Sessions are cached per target identity; synchronous and asynchronous exchanges use
// separate sessions so that a blocking exchange never dispatches asynchronous replies.
// SNMPv3 engine IDs are discovered with an unauthenticated probe on a socket of its own,
// polled like the sessions, so an asynchronous first request never blocks the caller.
#include "HvSnmpTarget.h"
#include "HvVb.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct snmp_session;
struct snmp_pdu;

struct HvSnmpReply {
    int Status = 0;  // SNMP++ numbering
    int ErrorIndex = 0;
    std::vector<HvVb> Vbs;  // the response's bindings, or the sent ones when none came back
};

class HvSnmpEngine {
public:
    using Completion = std::function<void(const HvSnmpReply&)>;

    // Status numbers the engine produces itself, in SNMP++ numbering.
    static constexpr int StatusOk = 0;
    static constexpr int StatusGeneralError = -1;
    static constexpr int StatusTimeout = -5;
    static constexpr int StatusSessionDestroyed = -8;
    static constexpr int StatusUnsupportedAuth = 1412;
    static constexpr int StatusUnsupportedPriv = 1413;

    static HvSnmpEngine& Instance();

    // Initialises net-snmp once per process: no config files, no MIBs, no persistence,
    // its own logging silenced. Sets the local engine ID and boots. Idempotent.
    void Initialise(const std::string& localEngineId, int engineBoots);
    bool Initialised() const { return initialised_; }

    // False when the address is neither an IP address nor a resolvable name.
    static bool IsValidAddress(const std::string& address);

    // Blocks until the reply, the last time-out or a failure.
    HvSnmpReply Send(const HvSnmpTarget& target, HvPduKind kind, const std::vector<HvVb>& vbs);

    // Starts an exchange and returns 0, or a status when it was refused at once (then
    // `done` is never called). `done` is called exactly once, later, from ProcessEvents
    // or ReadSocket, never from inside SendAsync.
    int SendAsync(const HvSnmpTarget& target, HvPduKind kind, const std::vector<HvVb>& vbs, Completion done);

    // Event delivery for asynchronous sessions.
    void ProcessEvents();     // readable sockets, time-outs and retries
    void ReadSocket(int fd);  // one socket is readable
    std::vector<int> AsyncSockets() const;
    // Called whenever the set of asynchronous sockets changes.
    void SetSocketsChangedHandler(std::function<void()> handler) { socketsChanged_ = std::move(handler); }
    // Called when an asynchronous exchange starts and after replies were handed out, so
    // that the event timer runs only while HasAsyncWork().
    void SetWorkChangedHandler(std::function<void()> handler) { workChanged_ = std::move(handler); }
    // Asynchronous exchanges not yet handed to their caller, engine-ID probes included.
    bool HasAsyncWork() const;
    int PendingExchanges() const { return static_cast<int>(exchanges_.size()); }

    // Diagnostics for callers that explain a time-out: datagrams received that were no
    // readable SNMP message (garbled, another protocol or version), and whether an agent
    // answered an SNMPv3 engine-ID discovery at some time in this process.
    int UnreadableReplies() const { return unreadable_; }
    bool AnsweredDiscovery(const std::string& address, std::uint16_t port) const {
        return answeredDiscovery_.count(address + "/" + std::to_string(port)) != 0;
    }

    // Closes every session; outstanding exchanges complete with StatusSessionDestroyed.
    void CloseAll();

    struct Session;
    struct Exchange;

private:
    HvSnmpEngine() = default;
    Session* SessionFor(const HvSnmpTarget& target, bool async, int& status);
    int StartExchange(Session& s, HvPduKind kind, const std::vector<HvVb>& vbs, const HvSnmpTarget& target, long id);
    void Discover(Session& s);
    void SendProbe(Session& s);
    void PollProbe(Session& s);
    void EndProbe(Session& s);
    void OnDiscovered(Session& s, int status, const std::string& engineId);
    void ApplyEngineId(Session& s, const std::string& engineId);
    void ForgetEngineId(const std::string& peerKey);
    int RegisterUser(Session& s);
    void Complete(long id, HvSnmpReply reply);
    void ForgetReady(long id);
    void DeliverReady();
    void PumpUntil(Session& s, const std::function<bool()>& done);
    void HandleCallback(int op, snmp_pdu* pdu, long id);
    void Read(Session& s, void* fds);
    friend int HvSnmpEngineCallback(int op, snmp_session* session, int reqid, snmp_pdu* pdu, void* magic);

    bool initialised_ = false;
    bool closing_ = false;
    long nextId_ = 1;
    std::map<std::string, std::unique_ptr<Session>> sessions_;
    std::map<long, std::unique_ptr<Exchange>> exchanges_;
    std::deque<long> ready_;                        // finished asynchronous exchanges not yet handed to their caller
    std::map<std::string, std::string> engineIds_;  // "address/port" -> discovered engine ID
    std::set<std::string> answeredDiscovery_;       // "address/port", kept when an engine ID is forgotten
    int unreadable_ = 0;
    std::function<void()> socketsChanged_;
    std::function<void()> workChanged_;
};
