// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimAgent.h"

#include "SimControl.h"
#include "SimFleet.h"
#include "SimLog.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/agent/agent_callbacks.h>
#include <net-snmp/library/snmpusm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <cstring>
#include <sys/time.h>

// The set the agent library is processing; it queues every other request until that set
// is answered. Exported by the library but not declared in its headers.
extern "C" netsnmp_agent_session* netsnmp_processing_set;

namespace {

// The agent that the static callbacks CheckAccess and Handle reach through. The constructor sets
// it and the destructor clears it, so a second agent built later takes the slot over.
SimAgent* theAgent = nullptr;
// The device Handle answers for when a request carries no agent session to find the socket from.
SimDevice* theDevice = nullptr;

// Values of the view-check callbacks (net-snmp's access-control result codes).
constexpr int AccessOk = 0;
// Returned for an unknown community or user. AccessNoAccess answers a read community that tries a
// set and a user below its configured security level. AccessNoSuchContext answers a context that
// is not among the options.
constexpr int AccessNoSecName = 1;
constexpr int AccessNoAccess = 3;
constexpr int AccessNoSuchContext = 6;

// len counts sub-identifiers, not bytes.
SimOid ToOid(const oid* name, size_t len) { return SimOid(name, name + len); }

// Converts one incoming set binding. On an unsupported type it returns false and leaves out
// untouched, because the value is built in a local and moved only at the end. Handle answers false
// with wrongType.
bool FromVarbind(const netsnmp_variable_list* vb, SimValue& out) {
    SimValue v;
    v.type = SimType(vb->type);
    switch (vb->type) {
    case ASN_INTEGER:
        v.number = *vb->val.integer;
        break;
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
        // The 32-bit unsigned types pass through uint32_t, so only the low 32 bits count and the
        // value is never negative: a stored 0xFFFFFFFF reads as 4294967295.
        v.number = int64_t(uint32_t(*vb->val.integer));
        break;
    case ASN_COUNTER64:
        // The high word is shifted above the low one: high 1 and low 2 give 4294967298.
        v.number = int64_t(uint64_t(vb->val.counter64->high) << 32 | vb->val.counter64->low);
        break;
    case ASN_OCTET_STR:
    case ASN_OPAQUE:
    case ASN_IPADDRESS:
        v.bytes.assign(reinterpret_cast<const char*>(vb->val.string), vb->val_len);
        break;
    case ASN_OBJECT_ID:
        // val_len is in bytes, so dividing by sizeof(oid) gives the number of sub-identifiers.
        v.oid = ToOid(vb->val.objid, vb->val_len / sizeof(oid));
        break;
    case ASN_NULL:
        break;
    default:
        return false;
    }
    out = std::move(v);
    return true;
}

// The reverse of FromVarbind. Both convert between SimType and the ASN tag with a plain cast, so
// the two numberings must stay equal.
void ToVarbind(netsnmp_variable_list* vb, const SimValue& v) {
    switch (v.type) {
    case SimType::Integer: {
        // The library reads an INTEGER as a long, so the value is widened into one first.
        long n = long(v.number);
        snmp_set_var_typed_value(vb, ASN_INTEGER, &n, sizeof n);
        break;
    }
    case SimType::Counter32:
    case SimType::Gauge32:
    case SimType::TimeTicks: {
        // Truncated to 32 bits: 4294967298 is sent as 2.
        u_long n = u_long(uint32_t(v.number));
        snmp_set_var_typed_value(vb, u_char(v.type), &n, sizeof n);
        break;
    }
    case SimType::Counter64: {
        // Split back into words: 4294967298 becomes high 1, low 2.
        counter64 c{u_long(uint64_t(v.number) >> 32), u_long(uint64_t(v.number) & 0xffffffffu)};
        snmp_set_var_typed_value(vb, ASN_COUNTER64, &c, sizeof c);
        break;
    }
    case SimType::ObjectId: {
        // Copied into an oid array so that the length handed over is in bytes of oid.
        std::vector<oid> o(v.oid.begin(), v.oid.end());
        snmp_set_var_typed_value(vb, ASN_OBJECT_ID, o.data(), o.size() * sizeof(oid));
        break;
    }
    case SimType::Null:
        snmp_set_var_typed_value(vb, ASN_NULL, nullptr, 0);
        break;
    default:
        // Octet strings, IP addresses, opaque and any other type send their raw bytes under their
        // own tag.
        snmp_set_var_typed_value(vb, u_char(v.type), v.bytes.data(), v.bytes.size());
        break;
    }
}

// Two upper-case digits per byte, high nibble first: a byte 0x8A gives "8A".
std::string Hex(const u_char* p, size_t n) {
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(d[p[i] >> 4]);
        s.push_back(d[p[i] & 15]);
    }
    return s;
}

}  // namespace

// Becomes the global agent and counts an engine boot each time the single device reboots.
SimAgent::SimAgent(SimDevice& device, const SimOptions& options) : device_(device), options_(options) {
    theAgent = this;
    theDevice = &device;
    device_.onReboot = [this] { CountBoot(); };
}

SimAgent::~SimAgent() {
    Shutdown();
    theAgent = nullptr;
    theDevice = nullptr;
}

// Gives every fleet device the same reboot hook, since all devices share the one engine and its
// boot count.
void SimAgent::SetFleet(SimFleet* fleet) {
    fleet_ = fleet;
    for (size_t i = 0; i < fleet->Size(); ++i)
        fleet->Device(i).onReboot = [this] { CountBoot(); };
}

// Returns the socket's position in listening order, or the number of sockets when it is not
// listed.
size_t SimAgent::SocketIndex(int socket) const {
    return size_t(std::find(sockets_.begin(), sockets_.end(), socket) - sockets_.begin());
}

// The i-th listening socket serves the fleet's i-th device. Without a fleet, or for an index past
// the fleet's size, the single device answers.
SimDevice& SimAgent::DeviceOn(int socket) {
    const size_t i = SocketIndex(socket);
    return fleet_ && i < fleet_->Size() ? fleet_->Device(i) : device_;
}

// Goes from the session to its transport and then to the transport's socket. With no fleet, no
// session or no transport, it falls back to the single device.
SimDevice& SimAgent::DeviceOf(netsnmp_session* session) {
    if (!fleet_ || !session) return device_;
    void* handle = snmp_sess_pointer(session);
    netsnmp_transport* t = handle ? snmp_sess_transport(handle) : nullptr;
    return t ? DeviceOn(t->sock) : device_;
}

// The environment and default-store settings come first because init_agent and init_snmp read
// them. Every failure returns false with error filled in. started_ is set before the listeners
// open, so Shutdown still tears down after a later failure.
bool SimAgent::Start(const std::string& workDir, std::string& error) {
    // Only our own directory: no system configuration, no MIB files, no persistent files elsewhere.
    setenv("SNMPCONFPATH", (workDir + ":" + workDir + "/persist").c_str(), 1);
    setenv("SNMP_PERSISTENT_DIR", (workDir + "/persist").c_str(), 1);
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", workDir.c_str(), 1);
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CONFIGURATION_DIR, workDir.c_str());
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, (workDir + "/persist").c_str());
    // Runs as a master agent with no AgentX master port.
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 0);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_MASTER, 0);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_NO_ROOT_ACCESS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_NO_TOKEN_WARNINGS, 1);
    // No ports from net-snmp itself: the listening transports are opened below.
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_PORTS, "");
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_DONT_LOG_TCPWRAPPERS_CONNECTS, 1);
    // net-snmp's start-up chatter (about access control it does not do here) goes nowhere.
    snmp_disable_log();
    // Start-up messages are discarded until init_snmp has run, and stderr logging takes over after
    // that.
    snmp_enable_filelog("/dev/null", 0);

    {
        // Rewritten on every start. init_snmp reads it under the application name "tarvo-sim". An
        // engine ID is fixed only when one was given.
        std::ofstream conf(workDir + "/tarvo-sim.conf", std::ios::trunc);
        conf << "# written by tarvo-sim at start\n";
        if (!options_.engineId.empty()) conf << "exactEngineID 0x" << options_.engineId << "\n";
    }

    init_agent("tarvo-sim");
    // The initial check and the per-variable checks all go to CheckAccess, which tells them apart
    // by the minor code.
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_ACM_CHECK_INITIAL, CheckAccess, nullptr);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_ACM_CHECK, CheckAccess, nullptr);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_ACM_CHECK_SUBTREE, CheckAccess, nullptr);

    // One registration at 1.3 covers every OID under it, so Handle sees every request. Each listed
    // context gets its own registration, and an empty name stays the default context.
    static const oid root[] = {1, 3};
    for (const std::string& context : options_.contexts) {
        netsnmp_handler_registration* reg =
            netsnmp_create_handler_registration("tarvo", reinterpret_cast<Netsnmp_Node_Handler*>(&SimAgent::Handle),
                                                root, OID_LENGTH(root), HANDLER_CAN_RWRITE);
        // The registration keeps this heap copy of the name.
        if (!context.empty()) reg->contextName = strdup(context.c_str());
        if (netsnmp_register_handler(reg) != MIB_REGISTERED_OK) {
            error = "cannot register the device's variables";
            return false;
        }
    }

    // Reads the configuration and the persistent state (engine ID, boots) written for this
    // application name.
    init_snmp("tarvo-sim");
    snmp_disable_log();
    snmp_enable_stderrlog();
    started_ = true;

    for (const std::string& address : options_.listen) {
        // The listening order decides each socket's index and so, with a fleet, which device it
        // serves.
        netsnmp_transport* t = netsnmp_transport_open_server("snmp", address.c_str());
        if (!t) {
            error = "cannot listen on " + address;
            return false;
        }
        // A return of 0 means the agent could not attach the transport.
        if (netsnmp_register_agent_nsap(t) == 0) {
            error = "cannot serve on " + address;
            return false;
        }
        // A second, unlisted session on the same transport sends the reports the agent
        // library does not (an unknown context).
        netsnmp_session plain;
        snmp_sess_init(&plain);
        plain.version = SNMP_VERSION_3;
        plain.isAuthoritative = SNMP_SESS_AUTHORITATIVE;
        plain.flags |= SNMP_FLAGS_DONT_PROBE;
        reportSessions_[t->sock] = snmp_sess_add(&plain, t, nullptr, nullptr);
        int on = 1;  // arrival times, for the reply-delay fault
        // With SO_TIMESTAMP, HeadDueInMs can read when the queued datagram arrived.
        setsockopt(t->sock, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on);
        sockets_.push_back(t->sock);
        SimLog("listening on " + address);
    }
    // Users are created once the USM is initialized. Persist then saves the engine ID and boots.
    CreateUsers();
    Persist();
    SimLog("engine ID " + EngineIdHex() + ", boots " + std::to_string(EngineBoots()));
    return true;
}

void SimAgent::Persist() {
    // Engine ID and boots go to the persistent file the moment they change, as an agent must:
    // a crash must neither repeat a boot count nor, on a fresh state, lose the engine ID.
    snmp_store("tarvo-sim");
}

// Removes every existing user, including any read back from persistent files. next is saved before
// the node is freed.
void SimAgent::CreateUsers() {
    for (struct usmUser* u = usm_get_userList(); u;) {
        struct usmUser* next = u->next;
        usm_remove_user(u);
        usm_free_user(u);
        u = next;
    }
    for (const SimUser& user : options_.users) {
        std::string line = user.name;
        // Builds a createUser line: the name, then each protocol followed by its passphrase in
        // quotes.
        if (!user.authProtocol.empty()) line += ' ' + user.authProtocol + " \"" + user.authPassphrase + '"';
        if (!user.privProtocol.empty()) {
            // The option name AES-128 becomes the parser's AES. Other names pass unchanged.
            std::string priv = user.privProtocol == "AES-128" ? "AES" : user.privProtocol;
            line += ' ' + priv + " \"" + user.privPassphrase + '"';
        }
        // The parser gets a writable, NUL-terminated copy of the line.
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        usm_parse_create_usmUser("createUser", buf.data());
        std::string level = user.authProtocol.empty()   ? "noAuthNoPriv"
                            : user.privProtocol.empty() ? user.authProtocol
                                                        : user.authProtocol + "/" + user.privProtocol;
        SimLog("SNMPv3 user " + user.name + " (" + level + ")");
    }
    // Users exist only in memory: nothing of their keys goes to the persistent files.
    for (struct usmUser* u = usm_get_userList(); u; u = u->next)
        u->userStorageType = ST_VOLATILE;
}

// started_ makes a second call a no-op. A set still waiting for its device is freed before the
// library shuts down.
void SimAgent::Shutdown() {
    if (!started_) return;
    started_ = false;
    if (waitingSet_) {
        netsnmp_free_delegated_cache(waitingSet_);
        waitingSet_ = nullptr;
    }
    for (auto& [socket, session] : reportSessions_) {
        if (!session) continue;
        // The transport is detached first so closing this session does not close the socket the
        // agent's own session still uses.
        snmp_sess_transport_set(session, nullptr);  // the transport belongs to the agent's session
        snmp_sess_close(session);
    }
    reportSessions_.clear();
    snmp_shutdown("tarvo-sim");
    shutdown_agent();
}

// Reads at most 64 bytes of engine ID.
std::string SimAgent::EngineIdHex() const {
    u_char buf[64];
    size_t n = snmpv3_get_engineID(buf, sizeof buf);
    return Hex(buf, n);
}

unsigned long SimAgent::EngineBoots() const { return snmpv3_local_snmpEngineBoots(); }

// Handing over the current count makes the next boot one higher: boots 3 gives "engineBoots 3" and
// then boot 4, which is saved at once.
void SimAgent::CountBoot() {
    // The configuration handler of "engineBoots N" starts the engine at boot N + 1.
    std::string boots = std::to_string(snmpv3_local_snmpEngineBoots());
    engineBoots_conf("engineBoots", boots.data());
    Persist();
}

// Takes an optional 0x prefix, then 10 to 64 hex digits in an even count. "0x8000" is only 4
// digits and is refused.
bool SimAgent::SetEngineId(const std::string& hex, std::string& error) {
    std::string h = hex.rfind("0x", 0) == 0 ? hex.substr(2) : hex;
    if (h.size() < 10 || h.size() > 64 || h.size() % 2 ||
        h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        error = "engine ID needs 5 to 32 bytes in hex";
        return false;
    }
    std::vector<u_char> id;
    for (size_t i = 0; i < h.size(); i += 2)
        id.push_back(u_char(std::stoi(h.substr(i, 2), nullptr, 16)));
    set_exact_engineID(id.data(), id.size());
    // A new engine ID restarts the boot count through the same "engineBoots N" rule.
    std::string zero = "0";
    engineBoots_conf("engineBoots", zero.data());
    CreateUsers();  // keys are localized to the engine ID
    Persist();
    SimLog("engine ID now " + EngineIdHex());
    return true;
}

// The result goes into the view parameters' errorcode. The callback always returns 0, and without
// an agent or PDU errorcode is left as it was.
int SimAgent::CheckAccess(int, int minor, void* serverArg, void*) {
    auto* view = static_cast<view_parameters*>(serverArg);
    if (theAgent && view && view->pdu)
        view->errorcode = theAgent->Access(view->pdu, minor == SNMPD_CALLBACK_ACM_CHECK_INITIAL);
    return 0;
}

// For SNMPv1 and v2c, the write community may do everything. The read community is refused a set
// only in the later checks, not the initial one. For SNMPv3 the context must be listed, then the
// first user with the name decides.
int SimAgent::Access(netsnmp_pdu* pdu, bool initial) const {
    bool write = pdu->command == SNMP_MSG_SET;
    if (pdu->version == SNMP_VERSION_1 || pdu->version == SNMP_VERSION_2c) {
        // A fleet device can refuse every community, looked up by the socket the request arrived
        // on.
        if (fleet_ && fleet_->RefusesCommunity(SocketIndex(receivingSocket_))) return AccessNoSecName;
        std::string community(reinterpret_cast<const char*>(pdu->community), pdu->community_len);
        if (community == options_.writeCommunity) return AccessOk;
        if (community == options_.readCommunity) return write && !initial ? AccessNoAccess : AccessOk;
        return AccessNoSecName;
    }
    std::string context(pdu->contextName ? pdu->contextName : "", pdu->contextNameLen);
    bool knownContext = false;
    for (const std::string& c : options_.contexts)
        knownContext = knownContext || c == context;
    if (!knownContext) {
        // Only the initial check sends the report, so each request gets at most one. Access is
        // const, hence the cast.
        if (initial) const_cast<SimAgent*>(this)->ReportUnknownContext(pdu);
        return AccessNoSuchContext;
    }
    std::string name(pdu->securityName ? pdu->securityName : "", pdu->securityNameLen);
    for (const SimUser& u : options_.users) {
        if (u.name != name) continue;
        int needed = u.authProtocol.empty()   ? SNMP_SEC_LEVEL_NOAUTH
                     : u.privProtocol.empty() ? SNMP_SEC_LEVEL_AUTHNOPRIV
                                              : SNMP_SEC_LEVEL_AUTHPRIV;
        // Security levels are ordered, so a user configured for authNoPriv also accepts authPriv
        // requests.
        return pdu->securityLevel >= needed ? AccessOk : AccessNoAccess;
    }
    return AccessNoSecName;
}

int SimAgent::Handle(netsnmp_mib_handler_s* handler, netsnmp_handler_registration_s* reg,
                     netsnmp_agent_request_info_s* reqinfo, netsnmp_request_info_s* requests) {
    // Without an agent session the global device answers.
    SimDevice& device = reqinfo->asp ? theAgent->DeviceOf(reqinfo->asp->session) : *theDevice;
    switch (reqinfo->mode) {
    case MODE_GET:
        for (netsnmp_request_info* r = requests; r; r = r->next) {
            if (r->processed) continue;
            SimOid name = ToOid(r->requestvb->name, r->requestvb->name_length);
            // A fault configured for an OID answers with its error, even when the variable exists.
            auto fault = device.Faults().errors.find(name);
            if (fault != device.Faults().errors.end()) {
                netsnmp_set_request_error(reqinfo, r, fault->second);
                continue;
            }
            const SimVariable* var = device.Get(name);
            // An unknown OID answers noSuchInstance.
            if (!var)
                netsnmp_set_request_error(reqinfo, r, SNMP_NOSUCHINSTANCE);
            else
                ToVarbind(r->requestvb, var->value);
        }
        break;
    case MODE_GETNEXT:
        for (netsnmp_request_info* r = requests; r; r = r->next) {
            if (r->processed) continue;
            // found receives the OID after name. When Next sets leftV1 for an SNMPv1 request, the
            // walk ends there with endOfMibView.
            SimOid name = ToOid(r->requestvb->name, r->requestvb->name_length), found;
            bool leftV1 = false;
            const SimVariable* var = device.Next(name, found, leftV1);
            bool v1 = reqinfo->asp && reqinfo->asp->pdu && reqinfo->asp->pdu->version == SNMP_VERSION_1;
            if (!var || (leftV1 && v1)) {
                netsnmp_set_request_error(reqinfo, r, SNMP_ENDOFMIBVIEW);
                continue;
            }
            // The fault table is checked against the found OID, not the requested one.
            auto fault = device.Faults().errors.find(found);
            if (fault != device.Faults().errors.end()) {
                netsnmp_set_request_error(reqinfo, r, fault->second);
                continue;
            }
            std::vector<oid> o(found.begin(), found.end());
            // The response names the found OID, then carries its value.
            snmp_set_var_objid(r->requestvb, o.data(), o.size());
            ToVarbind(r->requestvb, var->value);
        }
        break;
    // RESERVE1 checks a set and ACTION performs it. Every other set phase falls to default and
    // does nothing.
    case MODE_SET_RESERVE1:
    case MODE_SET_ACTION: {
        std::vector<SimVarBind> vbs;
        std::vector<netsnmp_request_info*> reqs;
        for (netsnmp_request_info* r = requests; r; r = r->next) {
            SimVarBind vb;
            vb.oid = ToOid(r->requestvb->name, r->requestvb->name_length);
            // One unconvertible binding marks wrongType on itself and ends the phase at once.
            if (!FromVarbind(r->requestvb, vb.value)) {
                netsnmp_set_request_error(reqinfo, r, SNMP_ERR_WRONGTYPE);
                return SNMP_ERR_NOERROR;
            }
            vbs.push_back(std::move(vb));
            reqs.push_back(r);
        }
        size_t index = 0;
        int status = 0;
        if (reqinfo->mode == MODE_SET_RESERVE1) {
            auto& log = device.SetLog();
            // The log keeps the first 10000 sets, each one its whole list of bindings.
            if (log.size() < 10000) log.push_back(vbs);
            // Check returns an error status and, through index, the 0-based binding it faults.
            status = device.Check(vbs, index);
        } else {
            std::string names;
            for (const SimVarBind& vb : vbs)
                names += ' ' + SimModelFile::FormatOid(vb.oid);
            SimLog("set" + names);
            status = device.Perform(vbs, index);
            // A pending set is answered later. The delegated cache and the delegated flags keep
            // the library from replying now. Only one set can wait at a time, since the waiting
            // state has a single slot.
            if (status == SimDevice::Pending) {
                // Answered from the loop once the device is done; see FinishSet.
                theAgent->waitingSet_ = netsnmp_create_delegated_cache(handler, reg, reqinfo, requests, nullptr);
                theAgent->waitingRequests_ = reqs;
                theAgent->waitingAsp_ = reqinfo->asp;
                theAgent->waitingDevice_ = &device;
                for (netsnmp_request_info* r : reqs)
                    r->delegated = 1;
                return SNMP_ERR_NOERROR;
            }
        }
        // The error goes on the binding the device named. The log counts bindings from 1: index 1
        // shows as binding 2.
        if (status != 0 && index < reqs.size()) {
            SimLog("set refused with error-status " + std::to_string(status) + " at binding " +
                   std::to_string(index + 1));
            netsnmp_set_request_error(reqinfo, reqs[index], status);
        }
        break;
    }
    default:
        break;
    }
    return SNMP_ERR_NOERROR;
}

// The waiting state is cleared first, so it is empty whatever follows.
void SimAgent::FinishSet(int status, size_t index) {
    netsnmp_delegated_cache* cache = netsnmp_handler_check_cache(waitingSet_);
    waitingSet_ = nullptr;
    waitingAsp_ = nullptr;
    waitingDevice_ = nullptr;
    std::vector<netsnmp_request_info*> reqs = std::move(waitingRequests_);
    waitingRequests_.clear();
    // check_cache returns null when the request was freed meanwhile.
    if (!cache) return;  // the request is gone
    // Clearing the flags lets netsnmp_check_outstanding_agent_requests in Run finish the request.
    for (netsnmp_request_info* r : reqs)
        r->delegated = 0;
    if (status != 0 && index < reqs.size()) {
        SimLog("set refused with error-status " + std::to_string(status) + " at binding " + std::to_string(index + 1));
        netsnmp_set_request_error(cache->reqinfo, reqs[index], status);
        // The set continues from its action phase, which reads the outcome from the session.
        cache->reqinfo->asp->status = status;
        // asp->index takes the request's own binding index, not the 0-based position from the
        // device.
        cache->reqinfo->asp->index = reqs[index]->index;
    }
    netsnmp_free_delegated_cache(cache);
}

// Milliseconds until the first queued datagram has waited the device's delay. Returns 0 without a
// delay or once the wait is over, and -1 when the peek finds nothing. With a 500 ms delay and an
// arrival 120 ms ago, it returns 380.
int64_t SimAgent::HeadDueInMs(int socket) const {
    int delay = const_cast<SimAgent*>(this)->DeviceOn(socket).Faults().delayMs;
    if (delay <= 0) return 0;
    // Peeking one byte leaves the datagram queued. The control buffer holds exactly one timeval.
    char byte;
    iovec iov{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timeval))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    if (recvmsg(socket, &msg, MSG_PEEK | MSG_DONTWAIT) < 0) return -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMP) {
            timeval arrived;
            std::memcpy(&arrived, CMSG_DATA(c), sizeof arrived);
            timeval now;
            gettimeofday(&now, nullptr);
            // Arrival at 10.180 s and now 10.300 s give waited = 120.
            int64_t waited = (int64_t(now.tv_sec) - arrived.tv_sec) * 1000 + (now.tv_usec - arrived.tv_usec) / 1000;
            return std::max<int64_t>(0, delay - waited);
        }
    }
    // Without a timestamp the datagram counts as due.
    return 0;
}

// Clones the request, swaps its bindings for the unknown-contexts counter and sends it back as a
// report that expects no answer.
void SimAgent::ReportUnknownContext(netsnmp_pdu* request) {
    auto session = reportSessions_.find(receivingSocket_);
    if (session == reportSessions_.end() || !session->second) return;
    netsnmp_pdu* report = snmp_clone_pdu(request);
    if (!report) return;
    snmp_free_varbind(report->variables);
    report->variables = nullptr;
    static const oid unknownContexts[] = {1, 3, 6, 1, 6, 3, 12, 1, 5, 0};
    // The library raises the counter only after this callback, so the report adds 1 itself.
    u_long count = snmp_get_statistic(STAT_SNMPUNKNOWNCONTEXTS) + 1;  // the library counts it after us
    snmp_pdu_add_variable(report, unknownContexts, OID_LENGTH(unknownContexts), ASN_COUNTER,
                          reinterpret_cast<const u_char*>(&count), sizeof count);
    report->command = SNMP_MSG_REPORT;
    report->errstat = 0;
    report->errindex = 0;
    report->flags &= ~UCD_MSG_FLAG_EXPECT_RESPONSE;
    SimLog("unknown context \"" +
           std::string(request->contextName ? request->contextName : "", request->contextNameLen) + "\": report sent");
    // The PDU is freed here only when the send fails.
    if (snmp_sess_send(session->second, report) == 0) snmp_free_pdu(report);
}

// Records the socket for Access and ReportUnknownContext. A quiet or silent device has one
// datagram read and discarded, unanswered.
void SimAgent::Receive(int socket) {
    receivingSocket_ = socket;
    static char drain[65536];
    SimDevice& device = DeviceOn(socket);
    const SimFaults& faults = device.Faults();
    if (device.Quiet() || (fleet_ && fleet_->Silent(SocketIndex(socket)))) {
        recv(socket, drain, sizeof drain, MSG_DONTWAIT);
        return;
    }
    ++requests_;
    // Only requests that are not silenced count: with dropEvery 3, the 3rd, 6th, 9th and so on are
    // discarded.
    if (faults.dropEvery > 0 && requests_ % unsigned(faults.dropEvery) == 0) {
        recv(socket, drain, sizeof drain, MSG_DONTWAIT);
        SimLog("request dropped");
        return;
    }
    fd_set one;
    FD_ZERO(&one);
    FD_SET(socket, &one);
    // A set with only this socket makes snmp_read take one request from it.
    snmp_read(&one);
}

void SimAgent::Run(volatile std::sig_atomic_t& stop, SimControl* control) {
    using Clock = std::chrono::steady_clock;
    auto nextTick = Clock::now() + std::chrono::seconds(1);
    char drain[1];
    while (!stop) {
        int maxfd = 0, block = 0;
        fd_set fds;
        FD_ZERO(&fds);
        timeval tv{0, 200000};
        snmp_select_info(&maxfd, &fds, &tv, &block);
        // The wait is capped at 200 ms so the stop flag and the one-second tick are checked often.
        if (block || tv.tv_sec > 0 || tv.tv_usec > 200000) tv = {0, 200000};  // wake for the counters and for signals
        long waitMs = tv.tv_usec / 1000;
        // Each device adds its own descriptors and may shorten the wait.
        if (fleet_)
            for (size_t i = 0; i < fleet_->Size(); ++i)
                fleet_->Device(i).AddFds(fds, maxfd, waitMs);
        else
            device_.AddFds(fds, maxfd, waitMs);
        // With a reply delay, a request is taken only once it has waited that long.
        for (int s : sockets_) {
            // A socket whose head is not yet due leaves the set, and the wait shrinks to its due
            // time. An empty socket (-1) stays in the set.
            int64_t due = HeadDueInMs(s);
            if (due > 0) {
                FD_CLR(s, &fds);
                waitMs = std::min<long>(waitMs, long(due));
            }
        }
        // poll(), not select(): a flood of control connections may reach descriptors beyond
        // an fd_set. net-snmp and curl still name theirs in one; they open few, and the
        // capped control clients keep the numbers low.
        std::vector<pollfd> polled;
        // maxfd is one past the highest descriptor in the set.
        for (int fd = 0; fd < maxfd; ++fd)
            if (FD_ISSET(fd, &fds)) polled.push_back({fd, POLLIN, 0});
        // Entries after own belong to the control connections and are handed to it separately.
        const size_t own = polled.size();
        if (control) control->AddPollFds(polled);
        int n = poll(polled.data(), polled.size(), int(waitMs));
        if (n < 0) {
            if (errno == EINTR) continue;
            SimLog(std::string("poll failed: ") + strerror(errno));
            break;
        }
        // The set is rebuilt from poll's results so snmp_read sees only ready descriptors.
        FD_ZERO(&fds);
        for (size_t i = 0; i < own; ++i)
            if (polled[i].revents) FD_SET(polled[i].fd, &fds);
        if (n > 0) {
            if (control) control->Process(polled.data() + own, polled.size() - own);
            for (int s : sockets_) {
                if (!FD_ISSET(s, &fds)) continue;
                FD_CLR(s, &fds);
                // Take what has queued up, a bounded number at a time so nothing else starves.
                for (int i = 0; i < 64 && HeadDueInMs(s) == 0 && recv(s, drain, 1, MSG_PEEK | MSG_DONTWAIT) >= 0; ++i)
                    Receive(s);
            }
            // The listening sockets were cleared above, so this reads only the library's other
            // descriptors.
            snmp_read(&fds);
        } else {
            // With nothing ready, the library runs its time-outs.
            snmp_timeout();
        }
        run_alarms();
        if (waitingSet_) {
            // net-snmp holds every request back while a set is unanswered; this one waits
            // for the device alone, so the others go on being answered. Sets that arrive
            // meanwhile still queue behind it.
            if (netsnmp_processing_set == waitingAsp_) netsnmp_processing_set = nullptr;
            int status = 0;
            size_t index = 0;
            SimDevice& waiting = waitingDevice_ ? *waitingDevice_ : device_;
            // Poll returns true once the device is done, with the status and the faulting binding.
            if (waiting.Poll(status, index)) FinishSet(status, index);
        }
        netsnmp_check_outstanding_agent_requests();
        // A tick each second. After a stall longer than one tick the schedule restarts from now: a
        // 3.5 s stall gives one tick, then the next one a second later.
        if (Clock::now() >= nextTick) {
            nextTick += std::chrono::seconds(1);
            if (Clock::now() > nextTick) nextTick = Clock::now() + std::chrono::seconds(1);
            if (fleet_)
                for (size_t i = 0; i < fleet_->Size(); ++i)
                    fleet_->Device(i).Tick();
            else
                device_.Tick();
        }
    }
}
