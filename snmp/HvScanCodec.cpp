#include "HvScanCodec.h"

#include "HvSnmpEngine.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The library's configuration (none read, logging off) before its first use.
void Ready() {
    HvSnmpEngine& engine = HvSnmpEngine::Instance();
    if (!engine.Initialised()) engine.Initialise({}, 1);
}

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
        if (v > 0xffffffffULL) return false;
        out.push_back(oid(v));
        i = size_t(end - text.c_str());
        if (i < text.size() && text[i++] != '.') return false;
        if (i == text.size() && text.back() == '.') return false;
    }
    return out.size() >= 2 && out.size() <= MAX_OID_LEN;
}

}  // namespace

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
        if (!ParseDotted(o, name)) return {};
        snmp_add_null_var(pdu.get(), name.data(), name.size());
    }
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = pdu->version;
    size_t size = 512, offset = 0;
    u_char* buffer = static_cast<u_char*>(std::malloc(size));
    std::string out;
    if (buffer && snmp_build(&buffer, &size, &offset, &session, pdu.get()) == 0) {
        // The library encodes from the end of the buffer towards its start.
#ifdef NETSNMP_USE_REVERSE_ASNENCODING
        out.assign(reinterpret_cast<const char*>(buffer + size - offset), offset);
#else
        out.assign(reinterpret_cast<const char*>(buffer), offset);
#endif
    }
    std::free(buffer);
    return out;
}

bool HvScanCodec::Parse(std::string_view datagram, HvScanMessage& out) {
    Ready();
    // Only v1/v2c: a v3 message would reach the security module with this dummy session.
    if (datagram.size() < 8 || static_cast<unsigned char>(datagram[0]) != 0x30) return false;
    {
        u_char community[256];
        size_t communityLength = sizeof community;
        long version = -1;
        size_t length = datagram.size();
        std::string copy(datagram);
        if (!snmp_comstr_parse(reinterpret_cast<u_char*>(copy.data()), &length, community, &communityLength, &version))
            return false;
        if (version != SNMP_VERSION_1 && version != SNMP_VERSION_2c) return false;
    }
    Pdu pdu(static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu))));
    if (!pdu) return false;
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_DEFAULT_VERSION;
    std::string copy(datagram);
    if (snmp_parse(nullptr, &session, pdu.get(), reinterpret_cast<u_char*>(copy.data()), copy.size()) != 0)
        return false;
    HvScanMessage m;
    m.Version = pdu->version == SNMP_VERSION_1 ? 0 : 1;
    m.Community.assign(reinterpret_cast<const char*>(pdu->community), pdu->community ? pdu->community_len : 0);
    m.Command = pdu->command;
    m.RequestId = std::int32_t(pdu->reqid);
    m.ErrorStatus = int(pdu->errstat);
    m.ErrorIndex = int(pdu->errindex);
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
            value.Number = std::int64_t(std::uint32_t(*v->val.integer));
            break;
        case ASN_OCTET_STR:
        case ASN_IPADDRESS:
        case ASN_OPAQUE:
            value.Bytes.assign(reinterpret_cast<const char*>(v->val.string), v->val.string ? v->val_len : 0);
            break;
        case ASN_OBJECT_ID:
            value.Bytes = Dotted(v->val.objid, v->val.objid ? v->val_len / sizeof(oid) : 0);
            break;
        default:
            break;
        }
        m.Values.push_back(std::move(value));
    }
    out = std::move(m);
    return true;
}
