// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// net-snmp glue: an embedded master agent answering for the simulated device, with its
// own poll() loop, access checks for communities and SNMPv3 users, and the fault hooks
// that act on whole requests (delay, drop, silence while restarting).
#include "SimDevice.h"
#include "SimOptions.h"

#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SimControl;
class SimFleet;

class SimAgent {
public:
    SimAgent(SimDevice& device, const SimOptions& options);
    ~SimAgent();

    // `workDir` holds net-snmp's configuration and persistent files.
    bool Start(const std::string& workDir, std::string& error);
    void Run(volatile std::sig_atomic_t& stop, SimControl* control);
    void Shutdown();

    // Answer for a fleet: the device on the index-th listening address answers there.
    void SetFleet(SimFleet* fleet);

    bool SetEngineId(const std::string& hex, std::string& error);
    std::string EngineIdHex() const;
    unsigned long EngineBoots() const;

private:
    static int Handle(struct netsnmp_mib_handler_s* handler, struct netsnmp_handler_registration_s* reg,
                      struct netsnmp_agent_request_info_s* reqinfo, struct netsnmp_request_info_s* requests);
    static int CheckAccess(int major, int minor, void* serverArg, void* clientArg);
    int Access(struct snmp_pdu* pdu, bool initial) const;
    void Receive(int socket);
    // Milliseconds until the socket's next datagram has waited out the reply delay
    // (0: take it now, -1: nothing queued).
    int64_t HeadDueInMs(int socket) const;  // one datagram: answered, dropped or ignored while restarting
    // The device answering on a listening socket, or on the session a request came in on.
    SimDevice& DeviceOn(int socket);
    SimDevice& DeviceOf(struct snmp_session* session);
    size_t SocketIndex(int socket) const;
    void CreateUsers();
    void CountBoot();
    void Persist();
    void FinishSet(int status, size_t index);
    void ReportUnknownContext(struct snmp_pdu* request);  // answers the set whose answer waited

    // The set whose answer waits for the device (see SimDevice::Poll).
    struct netsnmp_delegated_cache_s* waitingSet_ = nullptr;
    std::vector<struct netsnmp_request_info_s*> waitingRequests_;
    const void* waitingAsp_ = nullptr;  // its agent session, compared only
    SimDevice* waitingDevice_ = nullptr;

    SimDevice& device_;
    SimFleet* fleet_ = nullptr;
    const SimOptions& options_;
    std::vector<int> sockets_;
    std::map<int, void*> reportSessions_;  // listening socket -> session sending reports on it
    int receivingSocket_ = -1;
    bool started_ = false;
    unsigned long requests_ = 0;
};
