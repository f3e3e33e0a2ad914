// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One variable binding as it travels on the wire, independent of the SNMP engine.
// The engine adapter fills it from a response and builds requests from it; the text
// conversions work on it alone, so they are testable without any agent.
#include <cstdint>
#include <string>
#include <vector>

enum class HvVbType : std::uint8_t {
    Null = 0x05,
    Integer = 0x02,
    OctetString = 0x04,
    ObjectId = 0x06,
    IpAddress = 0x40,
    Counter32 = 0x41,
    Gauge32 = 0x42,
    TimeTicks = 0x43,
    Opaque = 0x44,
    NsapAddress = 0x45,
    Counter64 = 0x46,
    UInteger32 = 0x47,
    NoSuchObject = 0x80,  // exception values of a v2c/v3 response
    NoSuchInstance = 0x81,
    EndOfMibView = 0x82,
};

struct HvVb {
    std::string Oid;  // dotted OID of the binding, without a leading dot
    HvVbType Type = HvVbType::Null;
    std::int64_t Int = 0;   // Integer (signed 32-bit range); Counter32, Gauge32, TimeTicks, UInteger32 (0..2^32-1)
    std::uint64_t U64 = 0;  // Counter64
    std::string Bytes;      // OctetString, Opaque; IpAddress and NsapAddress as their raw bytes
    std::vector<std::uint32_t> Ids;  // ObjectId value

    bool IsException() const {
        return Type == HvVbType::NoSuchObject || Type == HvVbType::NoSuchInstance || Type == HvVbType::EndOfMibView;
    }
};
