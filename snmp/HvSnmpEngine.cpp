// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSnmpEngine.h"

#include "HvEngineIdProbe.h"
#include "HvLogging.h"
#include "HvMessages.h"
#include "HvUsmProtocols.h"
#include "HvValueText.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/keytools.h>
#include <net-snmp/library/snmpusm.h>
#include <net-snmp/library/transform_oids.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <arpa/inet.h>

namespace {

// SNMP++ numbers of the USM and message-processing statuses the engine reports.
constexpr int UsmError = 1401;
constexpr int UsmUnsupportedLevel = 1403;
constexpr int UsmUnknownName = 1404;
constexpr int UsmEncryptionError = 1405;
constexpr int UsmDecryptionError = 1406;
constexpr int UsmAuthenticationError = 1407;
constexpr int UsmAuthenticationFailure = 1408;
constexpr int UsmParseError = 1409;
constexpr int UsmUnknownEngineId = 1410;
constexpr int UsmNotInTimeWindow = 1411;
constexpr int UsmAddressError = 1414;
constexpr int MpUnsupportedModel = -1402;
constexpr int MpInvalidMessage = -1405;
constexpr int MpUnavailableContext = -1416;
constexpr int MpUnknownContext = -1417;

// Maps a net-snmp error number to the engine's status numbers. The generic SNMPERR_ code and its
// USM twin for the same condition land on one status. Anything not listed becomes
// StatusGeneralError, and that includes zero (success).
int FromLibError(int e) {
    switch (e) {
    case SNMPERR_TIMEOUT:
        return HvSnmpEngine::StatusTimeout;
    case SNMPERR_UNKNOWN_USER_NAME:
    case SNMPERR_USM_UNKNOWNSECURITYNAME:
        return UsmUnknownName;
    case SNMPERR_AUTHENTICATION_FAILURE:
    case SNMPERR_USM_AUTHENTICATIONFAILURE:
        return UsmAuthenticationFailure;
    case SNMPERR_UNSUPPORTED_SEC_LEVEL:
    case SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL:
        return UsmUnsupportedLevel;
    case SNMPERR_DECRYPTION_ERR:
    case SNMPERR_USM_DECRYPTIONERROR:
        return UsmDecryptionError;
    case SNMPERR_UNKNOWN_ENG_ID:
    case SNMPERR_USM_UNKNOWNENGINEID:
        return UsmUnknownEngineId;
    case SNMPERR_NOT_IN_TIME_WINDOW:
    case SNMPERR_USM_NOTINTIMEWINDOW:
        return UsmNotInTimeWindow;
    case SNMPERR_USM_ENCRYPTIONERROR:
        return UsmEncryptionError;
    case SNMPERR_USM_PARSEERROR:
        return UsmParseError;
    case SNMPERR_USM_GENERICERROR:
        return UsmError;
    case SNMPERR_UNKNOWN_SEC_MODEL:
        return MpUnsupportedModel;
    case SNMPERR_INVALID_MSG:
        return MpInvalidMessage;
    default:
        return HvSnmpEngine::StatusGeneralError;
    }
}

// A report names its problem by the counter it carries. The library has one error for both
// context counters, so they are told apart here.
int ReportStatus(netsnmp_pdu* pdu) {
    // The report's first variable is compared against this prefix. A counter's name is the prefix
    // plus two more arcs: the counter number and one more. That is why the length must be exactly
    // prefix + 2.
    static const oid kContextCounters[] = {1, 3, 6, 1, 6, 3, 12, 1};
    const netsnmp_variable_list* v = pdu->variables;
    const size_t prefix = OID_LENGTH(kContextCounters);
    // Only the first variable of the report is examined; a report without variables falls through
    // to the library's classification.
    if (v && v->name_length == prefix + 2 && std::equal(kContextCounters, kContextCounters + prefix, v->name)) {
        if (v->name[prefix] == REPORT_snmpUnavailableContexts_NUM) return MpUnavailableContext;
        if (v->name[prefix] == REPORT_snmpUnknownContexts_NUM) return MpUnknownContext;
    }
    // Any other report goes through the library's report classification and then the common
    // mapping. An unrecognised report type ends as StatusGeneralError.
    return FromLibError(snmpv3_get_report_type(pdu));
}

// Whether the library dropped what it read because it could not decode it.
bool IsUnreadable(int libError) {
    // Only these decoding failures count as unreadable. Time-outs, authentication failures and the
    // like are not counted by Read.
    switch (libError) {
    case SNMPERR_BAD_PARSE:
    case SNMPERR_BAD_VERSION:
    case SNMPERR_ASN_PARSE_ERR:
    case SNMPERR_INVALID_MSG:
    case SNMPERR_USM_PARSEERROR:
    case SNMPERR_DECRYPTION_ERR:
    case SNMPERR_USM_DECRYPTIONERROR:
        return true;
    default:
        return false;
    }
}

const char* KindName(HvPduKind kind) {
    // Any kind other than Get or GetNext is logged as "set".
    return kind == HvPduKind::Get ? "get" : kind == HvPduKind::GetNext ? "get-next" : "set";
}

// "192.0.2.10:161" or "[2001:db8::1]:161", as a user writes it.
QString PeerText(const std::string& address, std::uint16_t port) {
    // A host containing ':' is taken as IPv6 and bracketed, so the port suffix stays unambiguous.
    // For example, host "a:b" with port 161 gives "[a:b]:161", and a plain name gives "name:161".
    const QString host = QString::fromStdString(address);
    return (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(port);
}

QString PeerText(const HvSnmpTarget& t) { return PeerText(t.Address, t.Port); }

// The security in use, without any secret.
QString SecurityText(const HvSnmpTarget& t) {
    // Same version numbering as SessionFor: 3 is v3, 1 is v2c, and any other value is v1.
    if (t.Version != 3) return t.Version == 1 ? QStringLiteral("v2c") : QStringLiteral("v1");
    static const char* const kLevels[] = {"noAuthNoPriv", "authNoPriv", "authPriv"};
    // A level outside 1 to 3 is shown as noAuthNoPriv instead of indexing past the table.
    const int level = t.SecurityLevel >= 1 && t.SecurityLevel <= 3 ? t.SecurityLevel - 1 : 0;
    return QStringLiteral("v3 user \"%1\" %2%3")
        .arg(QString::fromStdString(t.SecurityName), QLatin1String(kLevels[level]),
             t.ContextName.empty() ? QString()
                                   : QStringLiteral(" context \"%1\"").arg(QString::fromStdString(t.ContextName)));
}

// Fetches the session's last error. The library allocates the text, which is freed at once because
// only the library error number is mapped and returned.
int SessionError(void* handle) {
    int lib = 0, sys = 0;
    char* text = nullptr;
    snmp_sess_error(handle, &lib, &sys, &text);
    std::free(text);
    return FromLibError(lib);
}

// Parses the dotted OID into arcs and rejects an empty one or one longer than MAX_OID_LEN. The
// arcs are copied into the library's oid type, whose width may differ from uint32.
bool AddBinding(netsnmp_pdu* pdu, const HvVb& vb) {
    std::vector<std::uint32_t> parts;
    if (!HvParseOid(vb.Oid, parts) || parts.empty() || parts.size() > MAX_OID_LEN) return false;
    const std::vector<oid> name(parts.begin(), parts.end());
    const size_t nameLength = name.size();
    // The HvVbType value is passed as the ASN type byte, and ToVb casts ASN types back the same
    // way. The two numberings must therefore stay equal.
    const auto type = static_cast<u_char>(vb.Type);
    switch (vb.Type) {
    case HvVbType::Integer:
    case HvVbType::Counter32:
    case HvVbType::Gauge32:
    case HvVbType::TimeTicks:
    case HvVbType::UInteger32: {
        // These integer types are handed to the library as a long with sizeof(long), which is how
        // it reads them.
        long v = static_cast<long>(vb.Int);
        return snmp_pdu_add_variable(pdu, name.data(), nameLength, type, &v, sizeof v) != nullptr;
    }
    case HvVbType::Counter64: {
        // Counter64 is split into 32-bit halves. For example, U64 0x100000002 gives high 1 and low
        // 2.
        counter64 c{};
        c.high = static_cast<u_long>(vb.U64 >> 32);
        c.low = static_cast<u_long>(vb.U64 & 0xFFFFFFFFu);
        return snmp_pdu_add_variable(pdu, name.data(), nameLength, type, &c, sizeof c) != nullptr;
    }
    case HvVbType::OctetString:
    case HvVbType::Opaque:
    case HvVbType::IpAddress:
    case HvVbType::NsapAddress:
        // Byte-valued types send vb.Bytes unchanged, with its own length.
        return snmp_pdu_add_variable(pdu, name.data(), nameLength, type, vb.Bytes.data(), vb.Bytes.size()) != nullptr;
    case HvVbType::ObjectId: {
        // Arcs are copied into oid width; the length given to the library is in bytes, not arcs.
        std::vector<oid> ids(vb.Ids.begin(), vb.Ids.end());
        return snmp_pdu_add_variable(pdu, name.data(), nameLength, type, ids.data(), ids.size() * sizeof(oid)) !=
               nullptr;
    }
    default:
        // Every other type, including Null and the exception types, is sent with an ASN NULL
        // value, as request bindings carry.
        return snmp_pdu_add_variable(pdu, name.data(), nameLength, ASN_NULL, nullptr, 0) != nullptr;
    }
}

// A get is answered with exactly the variables asked for, in order.
bool SameVariables(const std::vector<HvVb>& got, const std::vector<HvVb>& asked) {
    // Both lists must hold the same number of bindings. Each pair is compared first as text, then
    // as parsed arcs, so two spellings that HvParseOid reads to the same arcs still match.
    if (got.size() != asked.size()) return false;
    std::vector<std::uint32_t> a, b;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].Oid == asked[i].Oid) continue;  // the usual case, without parsing
        // An OID that fails to parse on either side counts as a mismatch.
        if (!HvParseOid(got[i].Oid, a) || !HvParseOid(asked[i].Oid, b) || a != b) return false;
    }
    return true;
}

// Converts one received library variable into an HvVb, with its OID turned into dotted text.
HvVb ToVb(const netsnmp_variable_list* v) {
    HvVb vb;
    vb.Oid = HvOidText(std::vector<std::uint32_t>(v->name, v->name + v->name_length));
    switch (v->type) {
    case ASN_INTEGER:
        vb.Type = HvVbType::Integer;
        // INTEGER is narrowed to 32 bits signed.
        vb.Int = static_cast<std::int32_t>(*v->val.integer);
        break;
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
    case ASN_UINTEGER:
        vb.Type = static_cast<HvVbType>(v->type);
        // The unsigned 32-bit types are masked to their low 32 bits, because the library stores
        // them in a long that may be wider. For example, a stored long of -1 becomes 4294967295.
        vb.Int = static_cast<std::int64_t>(static_cast<unsigned long>(*v->val.integer) & 0xFFFFFFFFul);
        break;
    case ASN_COUNTER64:
        vb.Type = HvVbType::Counter64;
        // The two halves are each masked to 32 bits and then recombined. For example, high 1 and
        // low 2 give 0x100000002.
        vb.U64 = (static_cast<std::uint64_t>(v->val.counter64->high & 0xFFFFFFFFul) << 32) |
                 (v->val.counter64->low & 0xFFFFFFFFul);
        break;
    case ASN_OCTET_STR:
    case ASN_OPAQUE:
    case ASN_IPADDRESS:
    case ASN_NSAP:
        vb.Type = static_cast<HvVbType>(v->type);
        // A missing or empty buffer leaves Bytes empty.
        if (v->val.string && v->val_len) vb.Bytes.assign(reinterpret_cast<const char*>(v->val.string), v->val_len);
        break;
    case ASN_OBJECT_ID:
        vb.Type = HvVbType::ObjectId;
        // val_len is in bytes, so it is divided by sizeof(oid) to count arcs.
        for (size_t i = 0; i < v->val_len / sizeof(oid); ++i)
            vb.Ids.push_back(static_cast<std::uint32_t>(v->val.objid[i]));
        break;
    case SNMP_NOSUCHOBJECT:
    case SNMP_NOSUCHINSTANCE:
    case SNMP_ENDOFMIBVIEW:
        // The exception values carry no payload; only their type is kept.
        vb.Type = static_cast<HvVbType>(v->type);
        break;
    default:
        // Any type not handled above arrives as Null.
        vb.Type = HvVbType::Null;
    }
    return vb;
}

// "udp:1.2.3.4:161" or "udp6:[::1]:161"; empty when the address does not resolve.
std::string PeerName(const std::string& address, std::uint16_t port, sockaddr_storage* resolved = nullptr,
                     socklen_t* resolvedLength = nullptr) {
    // Resolves for datagram use in any family and uses only the first result. Returns empty for an
    // empty address, a failed lookup, or a family other than IPv4 and IPv6.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (address.empty() || getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    // Sized for the longer IPv6 text form.
    char text[INET6_ADDRSTRLEN] = {};
    std::string peer;
    if (found->ai_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
        peer = std::string("udp:") + text + ":" + std::to_string(port);
        // The port is written, in network byte order, into the resolved address before it is
        // copied out. The probe socket can then connect to it directly.
        reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_port = htons(port);
    } else if (found->ai_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr, text, sizeof text);
        peer = std::string("udp6:[") + text + "]:" + std::to_string(port);
        reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_port = htons(port);
    }
    // The caller's storage is filled only when a peer string was produced and the address fits.
    // resolvedLength must be non-null whenever resolved is.
    if (resolved && !peer.empty() && found->ai_addrlen <= sizeof(sockaddr_storage)) {
        std::memcpy(resolved, found->ai_addr, found->ai_addrlen);
        *resolvedLength = found->ai_addrlen;
    }
    freeaddrinfo(found);
    return peer;
}

// Returns empty for a null pointer or zero length; used to compare the library's key buffers with
// the keys kept in Session.
std::string Bytes(const u_char* p, size_t n) {
    return p && n ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}

template <typename T>
T* DupBytes(const std::string& s) {
    // Returns a malloc'ed copy, because the library and ApplyEngineId release these buffers with
    // free(). At least one byte is allocated, so an empty string still yields a non-null pointer.
    // No terminator is added; callers append '\0' where a C string is needed.
    auto* p = static_cast<T*>(std::malloc(s.size() ? s.size() : 1));
    if (p && !s.empty()) std::memcpy(p, s.data(), s.size());
    return p;
}

}  // namespace

// One library session per distinct key built in SessionFor. It is owned by sessions_, and
// exchanges point to it without owning it.
struct HvSnmpEngine::Session {
    std::string peerKey;  // address/port, for the engine-ID cache
    std::string peer;     // address:port for messages
    // Handle of the library's single-session API, used with every snmp_sess_ call.
    void* handle = nullptr;
    bool async = false;
    bool v3 = false;
    // Unknown moves to Probing in Discover, then to Known in ApplyEngineId. A failed probe or
    // ForgetEngineId returns it to Unknown.
    enum class Discovery { Unknown, Probing, Known } discovery = Discovery::Unknown;
    // Holds exchange IDs, not exchanges; an ID no longer in exchanges_ is skipped when discovery
    // ends.
    std::vector<long> waiting;  // exchanges held back until the engine ID is known
    std::string securityName;
    // The library security level to switch to once the engine ID is known; the session itself
    // opens at noAuthNoPriv.
    int securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    std::string userAuthKey, userPrivKey;  // localized keys of the user this session registered
    // Resolved agent address with the port already set, used to connect the probe socket.
    sockaddr_storage agent{};
    socklen_t agentLength = 0;
    // Engine-ID discovery in flight: its own socket, message ID, tries left and deadline.
    int probeFd = -1;
    std::int32_t probeId = 0;
    int probeTriesLeft = 0;
    // Milliseconds per try, derived from the target's hundredths in Discover.
    long probeTimeoutMs = 0;
    std::chrono::steady_clock::time_point probeDeadline;
};

// One request from sending to delivery, keyed by its ID in exchanges_. sent keeps the request's
// bindings, which become the reply's variables whenever the answer has none that can be used.
// result holds the reply from Complete until Send or DeliverReady takes it.
struct HvSnmpEngine::Exchange {
    Session* session = nullptr;
    // Set only for asynchronous exchanges; Send reads the result directly instead.
    Completion done;
    HvSnmpTarget target;
    HvPduKind kind = HvPduKind::Get;
    std::vector<HvVb> sent;
    bool finished = false;
    HvSnmpReply result;
};

// The library callback reaches the engine only through this accessor, since the callback carries
// nothing but an exchange ID.
HvSnmpEngine& HvSnmpEngine::Instance() {
    // Never destroyed: requests may still refer to it while static objects go away.
    static HvSnmpEngine* engine = new HvSnmpEngine;
    return *engine;
}

// The library setup runs only on the first call. The local engine ID and boots are applied on
// every call. The settings below stop the library from reading configuration or persistent files
// and from saving state.
void HvSnmpEngine::Initialise(const std::string& localEngineId, int engineBoots) {
    if (!initialised_) {
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_QUICK_PRINT, 1);
        // No MIB modules, and a MIB directory that holds nothing.
        setenv("MIBS", "", 1);
        netsnmp_set_mib_directory("/nonexistent");
        snmp_disable_log();
        // init_snmp runs after the settings, so they are in force while it initialises.
        init_snmp("tarvo");
        initialised_ = true;
    }
    // An empty ID leaves the library's own local engine ID in place.
    if (!localEngineId.empty())
        set_exact_engineID(reinterpret_cast<const u_char*>(localEngineId.data()), localEngineId.size());
    // The configuration hook is the library's one way in; it counts the stored value up by one.
    std::string stored = std::to_string(engineBoots > 0 ? engineBoots - 1 : 0);
    // The hook takes a mutable char pointer, hence stored.data().
    engineBoots_conf("engineBoots", stored.data());
}

// Port 161 is used only so the lookup can run; the port plays no part in validity. Only successes
// are remembered, so a name that failed is looked up again next time.
bool HvSnmpEngine::IsValidAddress(const std::string& address) {
    // Every exchange checks its address; a name is looked up once per run.
    static std::set<std::string> valid;
    if (valid.count(address)) return true;
    if (PeerName(address, 161).empty()) return false;
    valid.insert(address);
    return true;
}

// Returns a cached or new session. On failure it returns null and status holds the reason. The USM
// settings are checked before any lookup or open.
HvSnmpEngine::Session* HvSnmpEngine::SessionFor(const HvSnmpTarget& t, bool async, int& status) {
    status = StatusOk;
    if (!initialised_) Initialise({}, 1);  // never let the library read its configuration
    const bool v3 = t.Version == 3;
    const HvUsmProtocol* auth = nullptr;
    const HvUsmProtocol* priv = nullptr;
    if (v3) {
        if (t.SecurityName.empty()) {
            status = UsmUnknownName;
            return nullptr;
        }
        // Both lookups return null for protocol numbers the tables do not list.
        auth = FindUsmProtocol(kUsmAuthProtocols, t.AuthProtocol);
        priv = FindUsmProtocol(kUsmPrivProtocols, t.PrivProtocol);
        if (!auth) {
            status = StatusUnsupportedAuth;
            return nullptr;
        }
        if (!priv) {
            status = StatusUnsupportedPriv;
            return nullptr;
        }
        // A level that needs authentication with AuthProtocol 1, or privacy with PrivProtocol 1,
        // is refused, as is any level outside 1 to 3. For example, level 3 with PrivProtocol 1
        // gives UsmUnsupportedLevel.
        if ((t.SecurityLevel >= 2 && t.AuthProtocol == 1) || (t.SecurityLevel >= 3 && t.PrivProtocol == 1) ||
            t.SecurityLevel < 1 || t.SecurityLevel > 3) {
            status = UsmUnsupportedLevel;
            return nullptr;
        }
    }
    // The key joins the mode, address, port and version, plus every v3 credential including both
    // passwords, with newlines. Synchronous and asynchronous use never share a session, and any
    // changed credential opens a new one.
    std::string key = std::string(async ? "A" : "S") + '\n' + t.Address + '\n' + std::to_string(t.Port) + '\n' +
                      std::to_string(t.Version);
    if (v3)
        key += '\n' + t.SecurityName + '\n' + std::to_string(t.SecurityLevel) + '\n' + std::to_string(t.AuthProtocol) +
               '\n' + std::to_string(t.PrivProtocol) + '\n' + t.AuthPassword + '\n' + t.PrivPassword;
    if (auto it = sessions_.find(key); it != sessions_.end()) return it->second.get();

    sockaddr_storage agent{};
    socklen_t agentLength = 0;
    // The same lookup yields the library's peer name and the address the probe socket connects to.
    const std::string peer = PeerName(t.Address, t.Port, &agent, &agentLength);
    if (peer.empty()) {
        status = UsmAddressError;
        return nullptr;
    }

    netsnmp_session init;
    snmp_sess_init(&init);
    init.peername = const_cast<char*>(peer.c_str());
    // Version 3 maps to SNMPv3 and 1 to v2c; every other value maps to v1.
    init.version = t.Version == 3 ? SNMP_VERSION_3 : t.Version == 1 ? SNMP_VERSION_2c : SNMP_VERSION_1;
    // Stops the library from running its own engine-ID discovery when the session is opened;
    // Discover does it instead.
    init.flags |= SNMP_FLAGS_DONT_PROBE;
    // Static, so the pointer outlives this call. Each PDU carries the target's real community, set
    // in StartExchange.
    static char emptyCommunity[] = "";
    init.community = reinterpret_cast<u_char*>(emptyCommunity);
    init.community_len = 0;
    if (v3) {
        init.securityModel = SNMP_SEC_MODEL_USM;
        init.securityName = const_cast<char*>(t.SecurityName.c_str());
        init.securityNameLen = t.SecurityName.size();
        // The session opens without authentication. ApplyEngineId raises it to the configured
        // level once the engine ID is known.
        init.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
        init.securityAuthProto = const_cast<oid*>(auth->id);
        init.securityAuthProtoLen = auth->length;
        init.securityPrivProto = const_cast<oid*>(priv->id);
        init.securityPrivProtoLen = priv->length;
        // Keys only for what the level uses, so unused protocol settings do no harm.
        if (t.SecurityLevel >= 2) {
            init.securityAuthKeyLen = USM_AUTH_KU_LEN;
            // generate_Ku turns the password into a key with the authentication protocol's hash.
            // The privacy key below also uses that hash, as USM defines.
            if (generate_Ku(auth->id, auth->length, reinterpret_cast<const u_char*>(t.AuthPassword.data()),
                            t.AuthPassword.size(), init.securityAuthKey, &init.securityAuthKeyLen) != SNMPERR_SUCCESS) {
                status = UsmAuthenticationError;
                return nullptr;
            }
        }
        if (t.SecurityLevel >= 3) {
            init.securityPrivKeyLen = USM_PRIV_KU_LEN;
            if (generate_Ku(auth->id, auth->length, reinterpret_cast<const u_char*>(t.PrivPassword.data()),
                            t.PrivPassword.size(), init.securityPrivKey, &init.securityPrivKeyLen) != SNMPERR_SUCCESS) {
                status = UsmEncryptionError;
                return nullptr;
            }
        }
    }
    // The library copies what it needs from init, so peer and the key arrays may go away after
    // this call.
    void* handle = snmp_sess_open(&init);
    // The key material on the stack is wiped whether or not the open succeeded.
    explicit_bzero(init.securityAuthKey, sizeof init.securityAuthKey);
    explicit_bzero(init.securityPrivKey, sizeof init.securityPrivKey);
    if (!handle) {
        status = StatusGeneralError;
        return nullptr;
    }

    auto s = std::make_unique<Session>();
    s->handle = handle;
    s->async = async;
    s->v3 = v3;
    // Unlike the session key, this holds only address and port. Every session to the same agent
    // shares one cached engine ID, whatever its credentials.
    s->peerKey = t.Address + "/" + std::to_string(t.Port);
    s->peer = PeerText(t).toStdString();
    s->agent = agent;
    s->agentLength = agentLength;
    s->securityName = t.SecurityName;
    // Maps levels 1 to 3 to the library's levels, for ApplyEngineId to apply.
    s->securityLevel = t.SecurityLevel == 3   ? SNMP_SEC_LEVEL_AUTHPRIV
                       : t.SecurityLevel == 2 ? SNMP_SEC_LEVEL_AUTHNOPRIV
                                              : SNMP_SEC_LEVEL_NOAUTH;
    Session* raw = s.get();
    // raw stays valid after the move, because the map owns the session through a unique_ptr.
    sessions_.emplace(key, std::move(s));
    if (v3) {
        // An engine ID learned by an earlier session to the same agent is applied at once, so this
        // session needs no discovery.
        if (auto known = engineIds_.find(raw->peerKey); known != engineIds_.end()) {
            raw->discovery = Session::Discovery::Known;
            ApplyEngineId(*raw, known->second);
        }
    }
    // A new asynchronous session adds a transport socket that the event loop must watch.
    if (async && socketsChanged_) socketsChanged_();
    return raw;
}

// The library's session and request ID are ignored; the exchange ID carried in magic identifies
// everything HandleCallback needs.
int HvSnmpEngineCallback(int op, snmp_session* session, int reqid, snmp_pdu* pdu, void* magic) {
    HvSnmpEngine::Instance().HandleCallback(op, pdu, static_cast<long>(reinterpret_cast<std::intptr_t>(magic)));
    return 1;
}

// Installs the engine ID and replaces the library's copy of the security name with a
// NUL-terminated malloc'ed one. It also raises the session to its real security level and marks
// discovery Known. The previous buffers are freed with free().
void HvSnmpEngine::ApplyEngineId(Session& s, const std::string& engineId) {
    netsnmp_session* ss = snmp_sess_session(s.handle);
    std::free(ss->securityEngineID);
    ss->securityEngineID = DupBytes<u_char>(engineId);
    ss->securityEngineIDLen = engineId.size();
    std::free(ss->securityName);
    // The appended '\0' terminates the copy; the stored length excludes it.
    ss->securityName = DupBytes<char>(s.securityName + '\0');
    ss->securityNameLen = s.securityName.size();
    ss->securityLevel = s.securityLevel;
    s.discovery = Session::Discovery::Known;
}

// A restarted agent may come back with another engine ID or with its boots counted up; the
// next exchange with it discovers both again instead of failing the same way for good.
void HvSnmpEngine::ForgetEngineId(const std::string& peerKey) {
    // Only Known sessions are reset; one that is Probing keeps its probe. The next Send or
    // SendAsync on a reset session starts Discover again.
    engineIds_.erase(peerKey);
    for (auto& [key, s] : sessions_)
        if (s->v3 && s->peerKey == peerKey && s->discovery == Session::Discovery::Known)
            s->discovery = Session::Discovery::Unknown;
}

// net-snmp keeps one process-wide user list keyed by engine ID and name and would reuse a
// stale entry; make the entry match this session's protocols and keys before every exchange.
int HvSnmpEngine::RegisterUser(Session& s) {
    // The existing entry is kept only if all of these hold: its key presence and protocols match
    // the session, its keys equal those this session last registered, and the session is flagged
    // as having created a user. Otherwise it is removed and rebuilt from the session.
    netsnmp_session* ss = snmp_sess_session(s.handle);
    usmUser* user = usm_get_user(ss->securityEngineID, ss->securityEngineIDLen, ss->securityName);
    // Both sides must agree on whether an authentication key exists; a session that never
    // registered has no stored key.
    if (user && !s.userAuthKey.empty() == (user->authKeyLen != 0) &&
        snmp_oid_compare(user->authProtocol, user->authProtocolLen, ss->securityAuthProto, ss->securityAuthProtoLen) ==
            0 &&
        snmp_oid_compare(user->privProtocol, user->privProtocolLen, ss->securityPrivProto, ss->securityPrivProtoLen) ==
            0 &&
        Bytes(user->authKey, user->authKeyLen) == s.userAuthKey &&
        Bytes(user->privKey, user->privKeyLen) == s.userPrivKey && (ss->flags & SNMP_FLAGS_USER_CREATED))
        return StatusOk;
    if (user) {
        usm_remove_user(user);
        usm_free_user(user);
    }
    // The flag is cleared first, so a failed creation leaves the session marked as not having a
    // user.
    ss->flags &= ~SNMP_FLAGS_USER_CREATED;
    if (usm_create_user_from_session(ss) != SNMPERR_SUCCESS) return UsmError;
    user = usm_get_user(ss->securityEngineID, ss->securityEngineIDLen, ss->securityName);
    if (!user) return UsmError;
    ss->flags |= SNMP_FLAGS_USER_CREATED;
    // The localized keys are remembered for comparison on the next exchange. A different session's
    // entry for the same user will not match and is rebuilt.
    s.userAuthKey = Bytes(user->authKey, user->authKeyLen);
    s.userPrivKey = Bytes(user->privKey, user->privKeyLen);
    return StatusOk;
}

// Builds the PDU and sends it through the library's asynchronous send in both modes; Send then
// pumps the session until the callback completes the exchange. For v3, the user entry is brought
// in line first.
int HvSnmpEngine::StartExchange(Session& s, HvPduKind kind, const std::vector<HvVb>& vbs, const HvSnmpTarget& t,
                                long id) {
    if (s.v3) {
        if (int st = RegisterUser(s); st != StatusOk) return st;
    }
    netsnmp_session* ss = snmp_sess_session(s.handle);
    // The timeout is in hundredths of a second, while the library wants microseconds. For example,
    // 150 becomes 1,500,000 µs, or 1.5 s.
    ss->timeout = static_cast<long>(t.Timeout) * 10000L;
    // Negative retries are treated as none.
    ss->retries = t.Retries < 0 ? 0 : t.Retries;
    netsnmp_pdu* pdu = snmp_pdu_create(kind == HvPduKind::Get       ? SNMP_MSG_GET
                                       : kind == HvPduKind::GetNext ? SNMP_MSG_GETNEXT
                                                                    : SNMP_MSG_SET);
    if (s.v3) {
        // The context name is sent NUL-terminated with a length that excludes the terminator. The
        // context engine ID is set only when the target gives one.
        pdu->contextName = DupBytes<char>(t.ContextName + '\0');
        pdu->contextNameLen = t.ContextName.size();
        if (!t.ContextEngineID.empty()) {
            pdu->contextEngineID = DupBytes<u_char>(t.ContextEngineID);
            pdu->contextEngineIDLen = t.ContextEngineID.size();
        }
    } else {
        // For v1 and v2c, the community travels with each PDU rather than with the session.
        pdu->community = DupBytes<u_char>(t.Community);
        pdu->community_len = t.Community.size();
    }
    for (const HvVb& vb : vbs) {
        // A binding that cannot be encoded discards the whole PDU before anything is sent.
        if (!AddBinding(pdu, vb)) {
            snmp_free_pdu(pdu);
            return StatusGeneralError;
        }
    }
    // The exchange ID travels as the callback's magic pointer. On failure the PDU remains the
    // caller's to free.
    if (snmp_sess_async_send(s.handle, pdu, &HvSnmpEngineCallback,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(id))) == 0) {
        // The session error is read before the PDU is freed.
        const int st = SessionError(s.handle);
        snmp_free_pdu(pdu);
        qCDebug(lcSnmp, "#%ld %s to %s could not be sent", id, KindName(kind), qUtf8Printable(PeerText(t)));
        return st;
    }
    // Total tries are the retries plus one; for example, Retries 2 gives 3 tries.
    const int tries = (t.Retries < 0 ? 0 : t.Retries) + 1;
    qCDebug(lcSnmp, "#%ld %s of %zu variable(s) sent to %s (%s); waiting %.2f s a try, %d %s", id, KindName(kind),
            vbs.size(), qUtf8Printable(PeerText(t)), qUtf8Printable(SecurityText(t)), t.Timeout / 100.0, tries,
            tries == 1 ? "try" : "tries");
    return StatusOk;
}

// Discovery runs beside the library, which would otherwise probe synchronously on the
// first send and block the caller for the time-out times the tries.
void HvSnmpEngine::Discover(Session& s) {
    s.discovery = Session::Discovery::Probing;
    HvSnmpTarget target;
    // The timing comes from the first waiting exchange; with none, the defaults of HvSnmpTarget
    // apply.
    if (!s.waiting.empty()) {
        if (auto first = exchanges_.find(s.waiting.front()); first != exchanges_.end()) target = first->second->target;
    }
    // Non-blocking and connected to the agent, so recv sees only that agent's datagrams and
    // refusals. If opening fails, every waiting exchange fails at once.
    s.probeFd = socket(s.agent.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.probeFd < 0 || connect(s.probeFd, reinterpret_cast<const sockaddr*>(&s.agent), s.agentLength) != 0) {
        EndProbe(s);
        OnDiscovered(s, StatusGeneralError, {});
        return;
    }
    // A process-wide counter gives each probe its own message ID. PollProbe ignores answers
    // carrying any other ID.
    static std::int32_t nextProbeId = 0x3A000000;
    s.probeId = ++nextProbeId;
    // Tries left counts resends after the first send; for example, Retries 2 means one send plus
    // up to two resends.
    s.probeTriesLeft = target.Retries < 0 ? 0 : target.Retries;
    // Hundredths are converted to milliseconds with a floor of 10 ms. For example, 150 gives 1500
    // ms and 0 gives 10 ms.
    s.probeTimeoutMs = std::max<long>(10, static_cast<long>(target.Timeout) * 10);
    qCDebug(lcSnmp, "SNMPv3 engine-ID discovery sent to %s", qUtf8Printable(PeerText(target)));
    SendProbe(s);
    if (s.async && socketsChanged_) socketsChanged_();
}

void HvSnmpEngine::SendProbe(Session& s) {
    const std::string request = HvEngineIdProbe::Request(s.probeId);
    // A refused datagram shows up as an error on a later read; the deadline still applies.
    (void)send(s.probeFd, request.data(), request.size(), 0);
    // Every send, first or repeated, restarts the deadline for one full try.
    s.probeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.probeTimeoutMs);
}

void HvSnmpEngine::EndProbe(Session& s) {
    // The socket is closed and marked closed, so the pollers and AsyncSockets stop using it.
    if (s.probeFd >= 0) close(s.probeFd);
    s.probeFd = -1;
    if (s.async && socketsChanged_) socketsChanged_();
}

void HvSnmpEngine::PollProbe(Session& s) {
    // Drains every queued datagram, since the socket does not block. A refusal reported on read is
    // consumed and reading continues.
    if (s.probeFd < 0) return;
    char buffer[2048];
    while (true) {
        const ssize_t n = recv(s.probeFd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == ECONNREFUSED)) continue;
        if (n < 0) break;
        HvEngineIdProbe::Report report;
        // Anything that does not parse as a probe answer is counted as unreadable and skipped.
        if (!HvEngineIdProbe::Parse(std::string_view(buffer, static_cast<size_t>(n)), report)) {
            ++unreadable_;
            qCDebug(lcSnmp, "unreadable answer to the engine-ID discovery of %s dropped", s.peer.c_str());
            continue;
        }
        // Answers to another probe, or answers with no engine ID, are ignored.
        if (report.MessageId != s.probeId || report.EngineId.empty()) continue;
        // Records the agent's boots and time with the library, so the first authenticated request
        // falls inside the agent's time window.
        set_enginetime(reinterpret_cast<const u_char*>(report.EngineId.data()),
                       static_cast<u_int>(report.EngineId.size()), report.Boots, report.Time, TRUE);
        EndProbe(s);
        OnDiscovered(s, StatusOk, report.EngineId);
        return;
    }
    // Before the deadline, the probe keeps waiting.
    if (std::chrono::steady_clock::now() < s.probeDeadline) return;
    if (s.probeTriesLeft > 0) {
        --s.probeTriesLeft;
        qCDebug(lcSnmp, "no answer yet to the engine-ID discovery of %s, sending it again", s.peer.c_str());
        SendProbe(s);
        return;
    }
    EndProbe(s);
    // With no tries left, discovery fails. While CloseAll runs, this is reported as a destroyed
    // session rather than a time-out.
    OnDiscovered(s, closing_ ? StatusSessionDestroyed : StatusTimeout, {});
}

void HvSnmpEngine::OnDiscovered(Session& s, int status, const std::string& engineId) {
    // The waiting list is taken out before any exchange is started or completed, so exchanges
    // queued from now on form a new list.
    std::vector<long> waiting;
    waiting.swap(s.waiting);
    if (status == StatusOk) {
        // The engine ID is cached per agent, and the agent is recorded as having answered a
        // discovery.
        engineIds_[s.peerKey] = engineId;
        answeredDiscovery_.insert(s.peerKey);
        ApplyEngineId(s, engineId);
        qCDebug(lcSnmp, "engine ID of %s: %s", s.peer.c_str(), HvHexText(engineId).c_str());
    } else {
        // Back to Unknown, so the next exchange with this session probes again.
        s.discovery = Session::Discovery::Unknown;
        qCDebug(lcSnmp, "no engine ID from %s (status %d)", s.peer.c_str(), status);
    }
    for (long id : waiting) {
        auto it = exchanges_.find(id);
        // Exchanges already removed, such as one that Send gave up on, are skipped.
        if (it == exchanges_.end()) continue;
        Exchange& ex = *it->second;
        int st = status;
        if (st == StatusOk) st = StartExchange(s, ex.kind, ex.sent, ex.target, id);
        // Each waiting exchange is either started or completed with the failure, keeping its own
        // bindings as the reply's variables.
        if (st != StatusOk) Complete(id, HvSnmpReply{st, 0, ex.sent});
    }
}

// Unknown IDs and exchanges already finished are ignored, so a late callback cannot overwrite a
// result. Each handled operation builds one reply and completes the exchange.
void HvSnmpEngine::HandleCallback(int op, snmp_pdu* pdu, long id) {
    auto it = exchanges_.find(id);
    if (it == exchanges_.end() || it->second->finished) return;
    Exchange& ex = *it->second;
    HvSnmpReply reply;
    switch (op) {
    case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
        if (pdu->command == SNMP_MSG_REPORT) {
            reply.Status = ReportStatus(pdu);
            reply.Vbs = ex.sent;
            qCDebug(lcSnmp, "#%ld report from %s (status %d)", id, qUtf8Printable(PeerText(ex.target)), reply.Status);
            // These two reports mean the cached engine ID or time no longer fits, so the agent is
            // rediscovered on its next exchange.
            if (reply.Status == UsmUnknownEngineId || reply.Status == UsmNotInTimeWindow)
                ForgetEngineId(ex.session->peerKey);
        } else {
            // The variables are taken in the order the agent sent them; an answer without any
            // keeps the request's bindings.
            reply.ErrorIndex = static_cast<int>(pdu->errindex);
            for (const netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable)
                reply.Vbs.push_back(ToVb(v));
            if (reply.Vbs.empty()) reply.Vbs = ex.sent;
            // The agent's error-status shares no number space with our own statuses: 1400
            // would read as success and -5 as a time-out. 19 is the device's own.
            if (pdu->errstat < 0 || pdu->errstat > 19)
                reply.Status = StatusBadErrorStatus;
            else if (ex.kind == HvPduKind::Get && !SameVariables(reply.Vbs, ex.sent))
                reply.Status = StatusBadBindings;
            else
                reply.Status = static_cast<int>(pdu->errstat);
            // Nothing of a reply that cannot be trusted reaches the variables.
            if (reply.Status == StatusBadErrorStatus || reply.Status == StatusBadBindings) reply.Vbs = ex.sent;
            qCDebug(lcSnmp, "#%ld answer from %s: error-status %ld, index %ld", id, qUtf8Printable(PeerText(ex.target)),
                    pdu->errstat, pdu->errindex);
        }
        break;
    // A resend is only logged; the exchange stays open.
    case NETSNMP_CALLBACK_OP_RESEND:
        qCDebug(lcSnmp, "#%ld no answer yet from %s, sending again", id, qUtf8Printable(PeerText(ex.target)));
        return;
    case NETSNMP_CALLBACK_OP_TIMED_OUT:
    case NETSNMP_CALLBACK_OP_DISCONNECT:
        if (!closing_)
            qCDebug(lcSnmp, "#%ld no answer from %s after %d %s", id, qUtf8Printable(PeerText(ex.target)),
                    (ex.target.Retries < 0 ? 0 : ex.target.Retries) + 1, ex.target.Retries > 0 ? "tries" : "try");
        // A time-out or disconnect keeps the request's bindings as the reply's variables.
        reply.Status = closing_ ? StatusSessionDestroyed : StatusTimeout;
        reply.Vbs = ex.sent;
        // The agent may be restarting; a report about the old engine ID need not reach us.
        if (!closing_ && ex.session->v3) ForgetEngineId(ex.session->peerKey);
        break;
    case NETSNMP_CALLBACK_OP_SEND_FAILED:
        // A failed send reports the session's own error unless the engine is closing.
        reply.Status = closing_ ? StatusSessionDestroyed : SessionError(ex.session->handle);
        reply.Vbs = ex.sent;
        break;
    default:
        // SEC_ERROR (a RECEIVED with the report follows) and CONNECT deliver nothing.
        return;
    }
    Complete(id, std::move(reply));
}

// Records a result once; later calls for the same ID are ignored. Only asynchronous exchanges are
// queued for DeliverReady; Send reads the result itself after pumping.
void HvSnmpEngine::Complete(long id, HvSnmpReply reply) {
    auto it = exchanges_.find(id);
    if (it == exchanges_.end() || it->second->finished) return;
    it->second->finished = true;
    it->second->result = std::move(reply);
    if (it->second->session->async) ready_.push_back(id);
}

void HvSnmpEngine::Read(Session& s, void* fds) {
    netsnmp_session* ss = snmp_sess_session(s.handle);
    // The error number is cleared, so a stale value from an earlier read is not counted again.
    ss->s_snmp_errno = 0;
    // Only a read that fails with a decoding error is counted; other read failures pass silently.
    if (snmp_sess_read(s.handle, static_cast<fd_set*>(fds)) != 0 && IsUnreadable(ss->s_snmp_errno)) {
        ++unreadable_;
        qCDebug(lcSnmp, "unreadable message from %s dropped", s.peer.c_str());
    }
}

// Removes only the first queued entry for the ID.
void HvSnmpEngine::ForgetReady(long id) {
    for (auto it = ready_.begin(); it != ready_.end(); ++it)
        if (*it == id) {
            ready_.erase(it);
            return;
        }
}

// Each exchange is removed from the map before its completion runs. A completion that starts
// exchanges or processes events cannot reach it again. workChanged_ fires once at the end, even
// when nothing was delivered.
void HvSnmpEngine::DeliverReady() {
    // One at a time: a completion may start exchanges or process events itself.
    while (!ready_.empty()) {
        const long id = ready_.front();
        ready_.pop_front();
        auto it = exchanges_.find(id);
        if (it == exchanges_.end()) continue;
        std::unique_ptr<Exchange> ex = std::move(it->second);
        exchanges_.erase(it);
        if (ex->done) ex->done(ex->result);
    }
    if (workChanged_) workChanged_();
}

// Reports work while a result waits for delivery, any asynchronous exchange is in flight, or an
// asynchronous probe is open. Exchanges held for discovery count as in flight.
bool HvSnmpEngine::HasAsyncWork() const {
    if (!ready_.empty()) return true;
    for (const auto& [id, ex] : exchanges_)
        if (ex->session->async) return true;
    for (const auto& [key, s] : sessions_)
        if (s->async && s->probeFd >= 0) return true;
    return false;
}

// Drives only this session until done() holds. While a probe is open, it waits on the probe socket
// until the deadline and lets PollProbe answer, resend or fail. After that, the library decides
// which sockets to wait on and for how long.
void HvSnmpEngine::PumpUntil(Session& s, const std::function<bool()>& done) {
    while (!done()) {
        if (s.probeFd >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(s.probeDeadline -
                                                                                    std::chrono::steady_clock::now());
            fd_set probe;
            FD_ZERO(&probe);
            FD_SET(s.probeFd, &probe);
            timeval wait{};
            // Once the deadline has passed, the wait is zero, so select returns at once and
            // PollProbe resends or fails.
            if (left.count() > 0) {
                wait.tv_sec = static_cast<long>(left.count() / 1000000);
                wait.tv_usec = static_cast<long>(left.count() % 1000000);
            }
            select(s.probeFd + 1, &probe, nullptr, nullptr, &wait);
            PollProbe(s);
            continue;
        }
        int numfds = 0;
        fd_set fds;
        FD_ZERO(&fds);
        timeval tv{};
        int block = 1;
        snmp_sess_select_info(s.handle, &numfds, &fds, &tv, &block);
        // The library reports nothing outstanding, so no callback can still arrive for this
        // session.
        if (block) return;  // nothing outstanding on this session: the caller finishes the exchange
        // A readable socket is read, and an expired wait lets the library resend or fire the
        // time-out callback. An interrupted wait is retried; any other select error ends the pump.
        const int n = select(numfds, &fds, nullptr, nullptr, &tv);
        if (n > 0)
            Read(s, &fds);
        else if (n == 0)
            snmp_sess_timeout(s.handle);
        else if (errno != EINTR)
            return;
    }
}

// Blocks until the exchange is finished. The exchange is always removed from the map before
// returning.
HvSnmpReply HvSnmpEngine::Send(const HvSnmpTarget& t, HvPduKind kind, const std::vector<HvVb>& vbs) {
    int status = StatusOk;
    Session* s = SessionFor(t, false, status);
    if (!s) return HvSnmpReply{status, 0, vbs};
    const long id = nextId_++;
    auto ex = std::make_unique<Exchange>();
    ex->session = s;
    ex->target = t;
    ex->kind = kind;
    ex->sent = vbs;
    exchanges_.emplace(id, std::move(ex));
    // A v3 exchange waits for the engine ID. Only an Unknown session starts a probe; one already
    // Probing just adds the exchange to the queue.
    if (s->v3 && s->discovery != Session::Discovery::Known) {
        s->waiting.push_back(id);
        if (s->discovery == Session::Discovery::Unknown) Discover(*s);
    } else if (int st = StartExchange(*s, kind, vbs, t, id); st != StatusOk) {
        exchanges_.erase(id);
        return HvSnmpReply{st, 0, vbs};
    }
    PumpUntil(*s, [&] {
        auto it = exchanges_.find(id);
        return it == exchanges_.end() || it->second->finished;
    });
    // This stands if the pump ended without the exchange finishing.
    HvSnmpReply reply{StatusGeneralError, 0, vbs};
    if (auto it = exchanges_.find(id); it != exchanges_.end()) {
        if (it->second->finished) reply = std::move(it->second->result);
        exchanges_.erase(it);
    }
    return reply;
}

// Returns only whether the exchange could be started. On StatusOk, the result later arrives
// through done from DeliverReady; on any other status, done is never called.
int HvSnmpEngine::SendAsync(const HvSnmpTarget& t, HvPduKind kind, const std::vector<HvVb>& vbs, Completion done) {
    int status = StatusOk;
    Session* s = SessionFor(t, true, status);
    if (!s) return status;
    const long id = nextId_++;
    auto ex = std::make_unique<Exchange>();
    ex->session = s;
    ex->done = std::move(done);
    ex->target = t;
    ex->kind = kind;
    ex->sent = vbs;
    exchanges_.emplace(id, std::move(ex));
    if (s->v3 && s->discovery != Session::Discovery::Known) {
        s->waiting.push_back(id);
        if (s->discovery == Session::Discovery::Unknown) Discover(*s);
        // An exchange held for discovery already counts as work for HasAsyncWork.
        if (workChanged_) workChanged_();
        return StatusOk;
    }
    if (int st = StartExchange(*s, kind, vbs, t, id); st != StatusOk) {
        exchanges_.erase(id);
        // Any queued delivery for the ID is dropped along with the exchange.
        ForgetReady(id);
        return st;
    }
    if (workChanged_) workChanged_();
    return StatusOk;
}

// Never blocks. For each asynchronous session it polls the probe, reads whatever is already
// pending with a zero-wait select, and lets the library handle due resends and time-outs. Then it
// delivers the finished results.
void HvSnmpEngine::ProcessEvents() {
    for (auto& [key, s] : sessions_) {
        if (!s->async) continue;
        PollProbe(*s);
        int numfds = 0;
        fd_set fds;
        FD_ZERO(&fds);
        timeval tv{};
        int block = 1;
        snmp_sess_select_info(s->handle, &numfds, &fds, &tv, &block);
        timeval now{};
        if (numfds > 0 && select(numfds, &fds, nullptr, nullptr, &now) > 0) Read(*s, &fds);
        snmp_sess_timeout(s->handle);
    }
    DeliverReady();
}

// Finds the asynchronous session owning fd, either by its probe socket or by its transport socket,
// and reads only that one. Results are delivered even when no session matched.
void HvSnmpEngine::ReadSocket(int fd) {
    for (auto& [key, s] : sessions_) {
        if (!s->async) continue;
        if (s->probeFd == fd) {
            PollProbe(*s);
            break;
        }
        netsnmp_transport* transport = snmp_sess_transport(s->handle);
        if (!transport || transport->sock != fd) continue;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        Read(*s, &fds);
        break;
    }
    DeliverReady();
}

// Lists each asynchronous session's transport socket plus its probe socket while a probe is open.
std::vector<int> HvSnmpEngine::AsyncSockets() const {
    std::vector<int> fds;
    for (const auto& [key, s] : sessions_) {
        if (!s->async) continue;
        if (netsnmp_transport* transport = snmp_sess_transport(s->handle)) fds.push_back(transport->sock);
        if (s->probeFd >= 0) fds.push_back(s->probeFd);
    }
    return fds;
}

void HvSnmpEngine::CloseAll() {
    // closing_ turns any callback fired during the close into StatusSessionDestroyed and keeps
    // time-outs from forgetting engine IDs.
    closing_ = true;
    for (auto& [key, s] : sessions_) {
        if (s->probeFd >= 0) {
            close(s->probeFd);
            s->probeFd = -1;
        }
        snmp_sess_close(s->handle);
    }
    std::vector<long> open;
    // Only unfinished exchanges are failed; finished ones keep their result.
    for (const auto& [id, ex] : exchanges_)
        if (!ex->finished) open.push_back(id);
    for (long id : open) {
        auto it = exchanges_.find(id);
        if (it == exchanges_.end()) continue;
        Complete(id, HvSnmpReply{StatusSessionDestroyed, 0, it->second->sent});
    }
    // Sessions go only after every exchange is finished. closing_ is then reset, so later sessions
    // behave normally.
    sessions_.clear();
    closing_ = false;
    if (socketsChanged_) socketsChanged_();
    // Asynchronous exchanges failed by the close are handed to their completions here; a
    // synchronous caller reads its own result.
    DeliverReady();
}
