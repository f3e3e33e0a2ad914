// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers and variables of the device shared by its feature files.
#include "SimModelFile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>

namespace SimIds {

inline const std::string E = "1.3.6.1.4.1.171.10.37.35.";

// A text that ParseOid rejects yields an empty OID rather than an error.
inline SimOid Oid(const std::string& text) {
    SimOid o;
    SimModelFile::ParseOid(text, o);
    return o;
}

// a is taken by value, so the caller's OID is left unchanged.
inline SimOid Cat(SimOid a, const SimOid& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline SimOid Cat(SimOid a, uint32_t c) {
    a.push_back(c);
    return a;
}

// Compares whole components, so 1.3.6 is under 1.3 but 1.30 is not, and an OID is under itself.
inline bool Under(const SimOid& o, const SimOid& prefix) {
    return o.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), o.begin());
}

// Uses the steady clock: monotonic milliseconds for measuring intervals, with no relation to the
// time of day.
inline int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Turns each pair of hex digits into a byte, e.g. "0A0B" into bytes 10 and 11. A trailing odd
// digit is ignored, and a pair starting with a non-hex character makes std::stoi throw.
inline std::string MacBytes(const std::string& hex12) {
    std::string out;
    for (size_t i = 0; i + 1 < hex12.size(); i += 2)
        out.push_back(char(std::stoi(hex12.substr(i, 2), nullptr, 16)));
    return out;
}

// Reverses MacBytes, always in uppercase, so MacHex(MacBytes("0a0b")) is "0A0B".
inline std::string MacHex(const std::string& bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// Only the type tag must agree; the hex flag and the length of a string are not compared.
inline bool Compatible(const SimValue& model, const SimValue& written) { return model.type == written.type; }

inline SimValue Empty(const SimValue& like) {
    SimValue v;
    v.type = like.type;
    v.hex = like.hex;
    if (like.type == SimType::IpAddress)
        v.bytes = std::string(4, '\0');
    else if (like.hex)
        v.bytes = std::string(like.bytes.size(), '\0');  // MAC columns read 000000000000 when unused
    return v;
}

// A WEP key fits its entry method (1 ASCII, 2 HEX): 5 or 13 characters, or 10 or 26
// hexadecimal digits. No key at all fits either.
inline bool WepKeyFits(int64_t method, const std::string& key) {
    // Any method other than 2 is judged as ASCII, by length only, so "abcde" fits method 1. Method
    // 2 needs only hex digits, so "012345678g" fails.
    if (key.empty()) return true;
    if (method == 2)
        return (key.size() == 10 || key.size() == 26) &&
               std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c); });
    return key.size() == 5 || key.size() == 13;
}

// Table entries and variables the commands work on.
inline const SimOid SysDescr = Oid("1.3.6.1.2.1.1.1.0");
inline const SimOid SysUpTime = Oid("1.3.6.1.2.1.1.3.0");
inline const SimOid FirmwareVersion = Oid(E + "5.1.1.0");
inline const SimOid Led24 = Oid(E + "5.1.2.1.1.6.1");
inline const SimOid TimeOfDay = Oid(E + "4.8.7.0");
inline const SimOid SntpStatus = Oid(E + "4.8.5.0");
inline const SimOid TftpServer = Oid(E + "4.3.2.1.0");
inline const SimOid TftpFile = Oid(E + "4.3.2.2.0");
inline const SimOid LogServer = Oid(E + "5.4.4.0");
inline const SimOid LogFile = Oid(E + "5.4.5.0");
inline const SimOid MailEntry = Oid(E + "5.4.11.1.1");
// KeepRows in SimFleet treats this as an entry with a column and one index below it, so its
// instances have two more components.
inline const SimOid ClientTable = Oid(E + "2.1.3.3.4.2.1");
inline const SimOid WdsTable = Oid(E + "2.1.3.3.5.2.1");
inline const SimOid AclTable = Oid(E + "2.1.3.3.2.3.3.1");
inline const SimOid RemoteApTable = Oid(E + "2.1.3.3.1.2.1.1");
inline const SimOid SurveyTable = Oid(E + "2.1.3.3.1.3.2.1");
inline const SimOid WdsSurveyTable = Oid(E + "2.1.3.3.1.4.2.1");
inline const SimOid CloneTable = Oid(E + "2.1.3.3.6.2.1");
inline const SimOid DhcpStaticTable = Oid(E + "3.1.3.2.1");
inline const SimOid DynamicLeaseTable = Oid(E + "3.1.4.2.1");
inline const SimOid StaticLeaseTable = Oid(E + "3.1.4.4.1");
inline const SimOid VlanTable = Oid(E + "3.6.1.3.1");
inline const SimOid VlanStatus = Oid(E + "3.6.1.1.0");
inline const SimOid PortListTable = Oid(E + "3.6.3.2.1");
inline const SimOid QosTable = Oid(E + "3.7.2.5.1");
inline const SimOid RogueTable = Oid(E + "3.4.4.4.1");
inline const SimOid RogueAllValid = Oid(E + "3.4.4.9.0");
inline const SimOid RogueUnknownRogue = Oid(E + "3.4.4.10.0");
inline const SimOid ScheduleScalars = Oid(E + "3.10.1.2");
inline const SimOid ScheduleTable = Oid(E + "3.10.2.1.1");
inline const SimOid ArrayScanTable = Oid(E + "3.11.1.2.1.3.1.1");
inline const SimOid ArrayMemberTable = Oid(E + "3.11.2.1.1");
inline const SimOid ArpIp = Oid(E + "3.15.2.1.0");
inline const SimOid ArpMac = Oid(E + "3.15.2.2.0");
inline const SimOid ArpTable = Oid(E + "3.15.2.4.1");
inline const SimOid ManagerTable = Oid(E + "4.10.1.4.1");
inline const SimOid ManagerStatus = Oid(E + "4.10.1.1.0");
inline const SimOid ApMode = Oid(E + "2.1.3.3.1.1.1.28.1");
inline const SimOid WebRedirection = Oid(E + "3.14.1.1.0");
inline const SimOid AccessProtection = Oid(E + "2.1.3.3.2.1.1.22.1");
inline const SimOid Authentication = Oid(E + "2.1.3.3.2.1.1.1.1");
inline const SimOid RekeyControl = Oid(E + "2.1.3.3.2.1.1.29.1");
inline const SimOid RekeyPassphrase = Oid(E + "2.1.3.3.2.1.1.33.1");
inline const SimOid MacAccessControl = Oid(E + "2.1.3.3.2.3.2.1.1.1");
inline const SimOid ZoneDefence = Oid(E + "2.1.3.3.7.1.1.1.1");
inline const SimOid PrimarySsid = Oid(E + "2.1.3.3.1.1.1.1.1");
inline const SimOid MssidTable = Oid(E + "3.3.3.1");
inline const SimOid EthernetCounters = Oid(E + "5.2.1.1.1.1");
inline const SimOid WlanCounters = Oid(E + "5.2.2.1.1.1");

}  // namespace SimIds
