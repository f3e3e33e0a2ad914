// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text form of the device model: one variable per line, "OID|TAG|VALUE[|ACCESS[|CONSTRAINT]]".
// TAG and VALUE follow the usual SNMP recording convention (2 integer, 4 octet string,
// 4x octet string in hex, 5 null, 6 object identifier, 64 IpAddress, 65 Counter32,
// 66 Gauge32, 67 TimeTicks, 68 Opaque, 70 Counter64), so a walk recorded from a real
// device loads as it is. ACCESS is "ro" or "rw" (default rw); CONSTRAINT lists the
// allowed integer values or octet-string lengths as "a,b-c". '#' starts a comment line.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using SimOid = std::vector<uint32_t>;

enum class SimType : uint8_t {
    Integer = 2,
    OctetString = 4,
    Null = 5,
    ObjectId = 6,
    IpAddress = 64,
    Counter32 = 65,
    Gauge32 = 66,
    TimeTicks = 67,
    Opaque = 68,
    Counter64 = 70
};

struct SimValue {
    SimType type = SimType::Null;
    int64_t number = 0;  // Integer, counters, gauges, time ticks (Counter64 as its bit pattern)
    std::string bytes;   // OctetString, Opaque, IpAddress (4 bytes)
    SimOid oid;          // ObjectId
    bool hex = false;    // octet string written as hex in the text form

    bool operator==(const SimValue& o) const {
        return type == o.type && number == o.number && bytes == o.bytes && oid == o.oid;
    }
};

struct SimRange {
    int64_t low;
    int64_t high;
};

struct SimVariable {
    SimValue value;
    bool writable = true;
    std::vector<SimRange> allowed;  // empty = anything of the right type

    bool Allows(int64_t v) const;
};

using SimVariables = std::map<SimOid, SimVariable>;

class SimModelFile {
public:
    // Parses a whole model text into `out` (later lines replace earlier ones).
    // Returns false with "line N: reason" in `error` and leaves `out` untouched on bad input.
    static bool Parse(std::string_view text, SimVariables& out, std::string& error);
    static bool ParseOid(std::string_view text, SimOid& out);
    // Parses "TAG|VALUE" pieces; used by the model file and the control channel.
    static bool ParseValue(std::string_view tag, std::string_view text, SimValue& out, std::string& error);

    static std::string FormatOid(const SimOid& oid);
    static std::string FormatTag(const SimValue& v);
    static std::string FormatValue(const SimValue& v);
    static std::string FormatLine(const SimOid& oid, const SimVariable& var);
};
