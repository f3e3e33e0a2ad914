// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvScanCodec.h"

#include "HvSnmpEngine.h"
#include "HvUsmProtocols.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The library's configuration (none read, logging off) before its first use.
void Ready() {
    // Every public codec function calls this first, so the library's state (including its USM user
    // list) exists before any PDU or key call; the engine is set up only once per process.
    HvSnmpEngine& engine = HvSnmpEngine::Instance();
    if (!engine.Initialised()) engine.Initialise({}, 1);
}

// Ties each PDU to a unique_ptr, so snmp_free_pdu releases it on every return path, including the
// early returns for a malformed OID.
struct PduDeleter {
    void operator()(netsnmp_pdu* p) const { snmp_free_pdu(p); }
};
using Pdu = std::unique_ptr<netsnmp_pdu, PduDeleter>;

std::string Dotted(const oid* name, size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) {
        if (i) s += '.';
        s += std::to_string(name[i]);
    }
    return s;
}

bool ParseDotted(const std::string& text, std::vector<oid>& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        char* end = nullptr;
        if (text[i] < '0' || text[i] > '9') return false;
        const unsigned long long v = std::strtoull(text.c_str() + i, &end, 10);
        // Arcs above 32 bits fail; strtoull saturates on longer digit runs, so those fail here
        // too.
        if (v > 0xffffffffULL) return false;
        out.push_back(oid(v));
        i = size_t(end - text.c_str());
        if (i < text.size() && text[i++] != '.') return false;
        // The dot just consumed was the last character, so the text ended in a dot.
        if (i == text.size() && text.back() == '.') return false;
    }
    return out.size() >= 2 && out.size() <= MAX_OID_LEN;
}

// Allocated with malloc and NUL-terminated, so the buffer can be handed to a PDU that the library
// frees along with it; an empty string gives a single NUL byte.
template <typename T>
T* Dup(const std::string& bytes) {
    auto* p = static_cast<T*>(std::malloc(bytes.size() + 1));
    std::memcpy(p, bytes.data(), bytes.size());
    reinterpret_cast<char*>(p)[bytes.size()] = '\0';
    return p;
}

// snmp_build receives the buffer's address and size by pointer, so it may replace or grow the
// 1024-byte buffer; offset comes back as the length of the encoding. Any failure gives an empty
// string.
std::string Encode(netsnmp_session& session, netsnmp_pdu* pdu) {
    size_t size = 1024, offset = 0;
    u_char* buffer = static_cast<u_char*>(std::malloc(size));
    std::string out;
    if (buffer && snmp_build(&buffer, &size, &offset, &session, pdu) == 0) {
        // The library encodes from the end of the buffer towards its start.
#ifdef NETSNMP_USE_REVERSE_ASNENCODING
        out.assign(reinterpret_cast<const char*>(buffer + size - offset), offset);
#else
        // Without reverse encoding the message starts at the buffer's beginning and is offset
        // bytes long.
        out.assign(reinterpret_cast<const char*>(buffer), offset);
#endif
    }
    std::free(buffer);
    return out;
}

// Appends one HvScanValue per varbind, in the order the message carries them.
void TakeValues(netsnmp_pdu* pdu, HvScanMessage& m) {
    for (netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable) {
        HvScanValue value;
        value.Oid = Dotted(v->name, v->name_length);
        value.Type = v->type;
        switch (v->type) {
        case ASN_INTEGER:
            value.Number = *v->val.integer;
            break;
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
            // Counters, gauges and time ticks are read as 32-bit unsigned, so a stored -1 becomes
            // 4294967295 instead of a negative number.
            value.Number = std::int64_t(std::uint32_t(*v->val.integer));
            break;
        case ASN_OCTET_STR:
        case ASN_IPADDRESS:
        case ASN_OPAQUE:
            value.Bytes.assign(reinterpret_cast<const char*>(v->val.string), v->val.string ? v->val_len : 0);
            break;
        case ASN_OBJECT_ID:
            // val_len counts bytes, so it is divided by sizeof(oid) to get the number of arcs.
            value.Bytes = Dotted(v->val.objid, v->val.objid ? v->val_len / sizeof(oid) : 0);
            break;
        // Other types (Counter64, NULL, the exception tags) keep only Oid and Type, with Number 0
        // and Bytes empty.
        default:
            break;
        }
        m.Values.push_back(std::move(value));
    }
}

}  // namespace

// Version 0 selects SNMPv1; every other value selects SNMPv2c. The community is copied into a
// buffer owned by the PDU.
std::string HvScanCodec::Get(int version, const std::string& community, std::int32_t requestId,
                             const std::vector<std::string>& oids) {
    Ready();
    Pdu pdu(snmp_pdu_create(SNMP_MSG_GET));
    pdu->version = version == 0 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
    pdu->reqid = requestId;
    pdu->community = static_cast<u_char*>(std::malloc(community.size() + 1));
    std::memcpy(pdu->community, community.data(), community.size());
    pdu->community_len = community.size();
    std::vector<oid> name;
    for (const std::string& o : oids) {
        // The first malformed OID abandons the whole request and returns an empty string; the PDU
        // is freed by its deleter.
        if (!ParseDotted(o, name)) return {};
        snmp_add_null_var(pdu.get(), name.data(), name.size());
    }
    // A default session that only carries the version into snmp_build; it is never opened, so no
    // socket is involved.
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = pdu->version;
    return Encode(session, pdu.get());
}

bool HvScanCodec::Parse(std::string_view datagram, HvScanMessage& out) {
    Ready();
    // Only v1/v2c: a v3 message would reach the security module with this dummy session.
    if (datagram.size() < 8 || static_cast<unsigned char>(datagram[0]) != 0x30) return false;
    {
        // The version is read on a copy with the community-string parser before the full parse,
        // because the library's parser wants writable bytes.
        u_char community[256];
        size_t communityLength = sizeof community;
        long version = -1;
        size_t length = datagram.size();
        std::string copy(datagram);
        if (!snmp_comstr_parse(reinterpret_cast<u_char*>(copy.data()), &length, community, &communityLength, &version))
            return false;
        if (version != SNMP_VERSION_1 && version != SNMP_VERSION_2c) return false;
    }
    // snmp_parse fills a PDU supplied by the caller, so a zeroed one is allocated here and freed
    // by the deleter.
    Pdu pdu(static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu))));
    if (!pdu) return false;
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_DEFAULT_VERSION;
    std::string copy(datagram);
    if (snmp_parse(nullptr, &session, pdu.get(), reinterpret_cast<u_char*>(copy.data()), copy.size()) != 0)
        return false;
    HvScanMessage m;
    // Only v1 and v2c get this far, so anything other than v1 is reported as 1 (v2c).
    m.Version = pdu->version == SNMP_VERSION_1 ? 0 : 1;
    m.Community.assign(reinterpret_cast<const char*>(pdu->community), pdu->community ? pdu->community_len : 0);
    m.Command = pdu->command;
    m.RequestId = std::int32_t(pdu->reqid);
    m.ErrorStatus = int(pdu->errstat);
    m.ErrorIndex = int(pdu->errindex);
    TakeValues(pdu.get(), m);
    out = std::move(m);
    return true;
}

// Level 1 needs no protocol; level 2 needs an authentication protocol other than 1 ("none"); level
// 3 also needs a privacy protocol other than 1. Both numbers must appear in their protocol tables,
// even when the level does not use them.
bool HvScanCodec::Prepare(HvScanUser& user, std::string& error) {
    Ready();
    const HvUsmProtocol* auth = FindUsmProtocol(kUsmAuthProtocols, user.AuthProtocol);
    const HvUsmProtocol* priv = FindUsmProtocol(kUsmPrivProtocols, user.PrivProtocol);
    if (!auth || !priv || user.Level < 1 || user.Level > 3 || (user.Level >= 2 && user.AuthProtocol == 1) ||
        (user.Level == 3 && user.PrivProtocol == 1)) {
        error = "user " + user.Name + ": the security level needs its protocols";
        return false;
    }
    u_char key[USM_AUTH_KU_LEN];
    size_t length = sizeof key;
    // The keys are emptied first, so a user that fails keeps none; if only the privacy step fails,
    // AuthKey stays filled.
    user.AuthKey.clear();
    user.PrivKey.clear();
    if (user.Level >= 2) {
        if (generate_Ku(auth->id, auth->length, reinterpret_cast<const u_char*>(user.AuthPassword.data()),
                        user.AuthPassword.size(), key, &length) != SNMPERR_SUCCESS) {
            error = "user " + user.Name + ": no key from the authentication password";
            return false;
        }
        user.AuthKey.assign(reinterpret_cast<const char*>(key), length);
    }
    if (user.Level == 3) {
        // Reset because the first generate_Ku call replaced length with the authentication key's
        // length.
        length = sizeof key;
        // As USM requires, the privacy key comes from the privacy password through the
        // authentication protocol's hash.
        if (generate_Ku(auth->id, auth->length, reinterpret_cast<const u_char*>(user.PrivPassword.data()),
                        user.PrivPassword.size(), key, &length) != SNMPERR_SUCCESS) {
            error = "user " + user.Name + ": no key from the privacy password";
            return false;
        }
        user.PrivKey.assign(reinterpret_cast<const char*>(key), length);
    }
    // Clears the key copy on the stack before the successful return.
    explicit_bzero(key, sizeof key);
    return true;
}

// Walks the library's global USM user list, reading next before freeing an entry so the walk can
// continue; every entry with this name is removed, whatever its engine.
void HvScanCodec::ForgetUser(const std::string& name) {
    Ready();
    for (usmUser* u = usm_get_userList(); u;) {
        usmUser* next = u->next;
        if (u->name && name == u->name) {
            usm_remove_user(u);
            usm_free_user(u);
        }
        u = next;
    }
}

// USM engine IDs are 1 to 32 bytes; other lengths and unknown protocol numbers give an empty
// string.
std::string HvScanCodec::GetV3(const HvScanUser& user, const std::string& engineId, std::uint32_t boots,
                               std::uint32_t time, std::int32_t id, const std::vector<std::string>& oids) {
    Ready();
    const HvUsmProtocol* auth = FindUsmProtocol(kUsmAuthProtocols, user.AuthProtocol);
    const HvUsmProtocol* priv = FindUsmProtocol(kUsmPrivProtocols, user.PrivProtocol);
    if (!auth || !priv || engineId.empty() || engineId.size() > 32) return {};
    const auto* engine = reinterpret_cast<const u_char*>(engineId.data());
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_3;
    session.securityModel = SNMP_SEC_MODEL_USM;
    session.securityLevel = user.Level;
    // The session borrows the user's name and the engine ID without copying; it is used only
    // within this call.
    session.securityName = const_cast<char*>(user.Name.c_str());
    session.securityNameLen = user.Name.size();
    session.securityEngineID = const_cast<u_char*>(engine);
    session.securityEngineIDLen = engineId.size();
    session.securityAuthProto = const_cast<oid*>(auth->id);
    session.securityAuthProtoLen = auth->length;
    session.securityPrivProto = const_cast<oid*>(priv->id);
    session.securityPrivProtoLen = priv->length;
    // One user entry per engine, its keys localized to it once.
    if (!usm_get_user(const_cast<u_char*>(engine), engineId.size(), const_cast<char*>(user.Name.c_str()))) {
        std::memcpy(session.securityAuthKey, user.AuthKey.data(), user.AuthKey.size());
        session.securityAuthKeyLen = user.AuthKey.size();
        std::memcpy(session.securityPrivKey, user.PrivKey.data(), user.PrivKey.size());
        session.securityPrivKeyLen = user.PrivKey.size();
        const int created = usm_create_user_from_session(&session);
        // Clears the key copies in the session straight after the entry is created, whether or not
        // that worked.
        explicit_bzero(session.securityAuthKey, sizeof session.securityAuthKey);
        explicit_bzero(session.securityPrivKey, sizeof session.securityPrivKey);
        if (created != SNMPERR_SUCCESS) return {};
    }
    // Records the boots and time the engine reported, so the request carries values inside that
    // engine's time window.
    set_enginetime(engine, u_int(engineId.size()), boots, time, TRUE);
    Pdu pdu(snmp_pdu_create(SNMP_MSG_GET));
    pdu->version = SNMP_VERSION_3;
    pdu->reqid = id;
    // Request ID and message ID are set to the same number, so either one matches the answer to
    // this request.
    pdu->msgid = id;
    pdu->securityModel = SNMP_SEC_MODEL_USM;
    pdu->securityLevel = user.Level;
    // Every string field is a malloc copy because the PDU's deleter frees them; the context name
    // is an empty string.
    pdu->securityName = Dup<char>(user.Name);
    pdu->securityNameLen = user.Name.size();
    pdu->securityEngineID = Dup<u_char>(engineId);
    pdu->securityEngineIDLen = engineId.size();
    pdu->contextEngineID = Dup<u_char>(engineId);
    pdu->contextEngineIDLen = engineId.size();
    pdu->contextName = Dup<char>({});
    pdu->contextNameLen = 0;
    std::vector<oid> name;
    for (const std::string& o : oids) {
        if (!ParseDotted(o, name)) return {};
        snmp_add_null_var(pdu.get(), name.data(), name.size());
    }
    return Encode(session, pdu.get());
}

bool HvScanCodec::ParseV3(std::string_view datagram, HvScanMessage& out) {
    Ready();
    if (datagram.size() < 8 || static_cast<unsigned char>(datagram[0]) != 0x30) return false;
    // snmpv3_parse checks the message against the USM entries GetV3 created, so answers from
    // engines never asked fail here.
    Pdu pdu(static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu))));
    if (!pdu) return false;
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_3;
    std::string copy(datagram);
    size_t length = copy.size();
    u_char* afterHeader = nullptr;
    if (snmpv3_parse(pdu.get(), reinterpret_cast<u_char*>(copy.data()), &length, &afterHeader, &session) !=
        SNMPERR_SUCCESS)
        return false;
    HvScanMessage m;
    // Version is always 3 here and Community stays empty; EngineId and SecurityName come from the
    // message's security parameters.
    m.Version = 3;
    m.Command = pdu->command;
    m.RequestId = std::int32_t(pdu->reqid);
    m.MessageId = std::int32_t(pdu->msgid);
    m.ErrorStatus = int(pdu->errstat);
    m.ErrorIndex = int(pdu->errindex);
    m.EngineId.assign(reinterpret_cast<const char*>(pdu->securityEngineID),
                      pdu->securityEngineID ? pdu->securityEngineIDLen : 0);
    m.SecurityName.assign(pdu->securityName ? pdu->securityName : "", pdu->securityName ? pdu->securityNameLen : 0);
    TakeValues(pdu.get(), m);
    out = std::move(m);
    return true;
}
