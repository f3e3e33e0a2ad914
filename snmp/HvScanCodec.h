// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SNMP get requests and their responses as datagrams (v1, v2c, and v3 with USM once the
// agent's engine is known), encoded and decoded with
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
    int Version = 0;  // 0 v1, 1 v2c, 3 v3
    std::string Community;
    int Command = 0;  // PDU tag: 0xA2 response, 0xA8 report
    std::int32_t RequestId = 0;
    std::int32_t MessageId = 0;  // v3
    std::string EngineId;        // v3: the authoritative engine of the message
    std::string SecurityName;    // v3
    int ErrorStatus = 0;
    int ErrorIndex = 0;
    std::vector<HvScanValue> Values;
};

// An SNMPv3 user as discovery uses it; Prepare turns the passwords into keys once, the
// slow part of USM, so that each device only localizes them to its engine.
struct HvScanUser {
    std::string Name;
    int Level = 1;         // 1 noAuthNoPriv, 2 authNoPriv, 3 authPriv
    int AuthProtocol = 1;  // 1 none, 2 MD5, 3 SHA, 4..7 SHA-224..SHA-512 (as HvSnmpTarget)
    int PrivProtocol = 1;  // 1 none, 2 DES, 4 AES, 20/21 AES-192/256, 23/24 the same with the 3DES key extension
    std::string AuthPassword, PrivPassword;
    std::string AuthKey, PrivKey;  // filled by Prepare
};

class HvScanCodec {
public:
    static constexpr int ResponsePdu = 0xA2;
    static constexpr int ReportPdu = 0xA8;
    static constexpr int TypeInteger = 0x02;
    static constexpr int TypeOctetString = 0x04;
    static constexpr int TypeObjectId = 0x06;
    static constexpr int TypeTimeTicks = 0x43;

    // A get of `oids` (dotted); empty when an OID is malformed.
    static std::string Get(int version, const std::string& community, std::int32_t requestId,
                           const std::vector<std::string>& oids);
    // False for anything that is not a well-formed v1/v2c message.
    static bool Parse(std::string_view datagram, HvScanMessage& out);

    // False with `error` for an unknown protocol or a level without its protocol.
    static bool Prepare(HvScanUser& user, std::string& error);
    // Forgets the keys the library holds for users of this name (from an earlier discovery).
    static void ForgetUser(const std::string& name);
    // A get to the agent whose engine answered `engineId`, `boots` and `time` to the probe.
    static std::string GetV3(const HvScanUser& user, const std::string& engineId, std::uint32_t boots,
                             std::uint32_t time, std::int32_t id, const std::vector<std::string>& oids);
    // False for anything that is not an SNMPv3 message this process can read: unknown
    // users and engines, wrong digests, messages outside the time window.
    static bool ParseV3(std::string_view datagram, HvScanMessage& out);
};
