#pragma once
// SNMPv1/v2c get requests and their responses as datagrams, encoded and decoded with
// net-snmp's message library, for a caller that sends and receives on sockets of its own
// (discovery: thousands of addresses through a few sockets, where the engine's sessions
// would take a descriptor per address).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HvScanValue {
    std::string Oid;          // dotted, as answered
    int Type = 0;             // ASN.1 tag: 0x02 INTEGER, 0x04 OCTET STRING, 0x06 OID, 0x43 TimeTicks, 0x80.. exceptions
    std::int64_t Number = 0;  // INTEGER, counters, gauges, time ticks
    std::string Bytes;        // OCTET STRING, IpAddress, Opaque, or the dotted value of an OID
};

struct HvScanMessage {
    int Version = 0;  // 0 v1, 1 v2c
    std::string Community;
    int Command = 0;  // PDU tag: 0xA2 response
    std::int32_t RequestId = 0;
    int ErrorStatus = 0;
    int ErrorIndex = 0;
    std::vector<HvScanValue> Values;
};

class HvScanCodec {
public:
    static constexpr int ResponsePdu = 0xA2;
    static constexpr int TypeInteger = 0x02;
    static constexpr int TypeOctetString = 0x04;
    static constexpr int TypeObjectId = 0x06;
    static constexpr int TypeTimeTicks = 0x43;

    // A get of `oids` (dotted); empty when an OID is malformed.
    static std::string Get(int version, const std::string& community, std::int32_t requestId,
                           const std::vector<std::string>& oids);
    // False for anything that is not a well-formed v1/v2c message.
    static bool Parse(std::string_view datagram, HvScanMessage& out);
};
