// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SNMPv3 authentication and privacy protocols by the numbers our settings give them, as
// net-snmp's OIDs. Only for the sources that talk to net-snmp directly: it brings its headers.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/transform_oids.h>

#include <cstddef>

struct HvUsmProtocol {
    int number;
    const oid* id;
    size_t length;
};

inline const HvUsmProtocol kUsmAuthProtocols[] = {
    {1, usmNoAuthProtocol, OID_LENGTH(usmNoAuthProtocol)},
    {2, usmHMACMD5AuthProtocol, OID_LENGTH(usmHMACMD5AuthProtocol)},
    {3, usmHMACSHA1AuthProtocol, OID_LENGTH(usmHMACSHA1AuthProtocol)},
    {4, usmHMAC128SHA224AuthProtocol, OID_LENGTH(usmHMAC128SHA224AuthProtocol)},
    {5, usmHMAC192SHA256AuthProtocol, OID_LENGTH(usmHMAC192SHA256AuthProtocol)},
    {6, usmHMAC256SHA384AuthProtocol, OID_LENGTH(usmHMAC256SHA384AuthProtocol)},
    {7, usmHMAC384SHA512AuthProtocol, OID_LENGTH(usmHMAC384SHA512AuthProtocol)},
};

inline const HvUsmProtocol kUsmPrivProtocols[] = {
    {1, usmNoPrivProtocol, OID_LENGTH(usmNoPrivProtocol)},
    {2, usmDESPrivProtocol, OID_LENGTH(usmDESPrivProtocol)},
    {4, usmAESPrivProtocol, OID_LENGTH(usmAESPrivProtocol)},
    {20, usmAES192PrivProtocol, OID_LENGTH(usmAES192PrivProtocol)},
    {21, usmAES256PrivProtocol, OID_LENGTH(usmAES256PrivProtocol)},
    {23, usmAES192CiscoPrivProtocol, OID_LENGTH(usmAES192CiscoPrivProtocol)},
    {24, usmAES256CiscoPrivProtocol, OID_LENGTH(usmAES256CiscoPrivProtocol)},
};

// nullptr for a number the table does not hold.
template <size_t N>
const HvUsmProtocol* FindUsmProtocol(const HvUsmProtocol (&table)[N], int number) {
    for (const HvUsmProtocol& p : table)
        if (p.number == number) return &p;
    return nullptr;
}
