// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Version and credentials. Protocol numbers follow SNMP++: authentication 1 none, 2 MD5,
// 3 SHA, 4..7 SHA-224..SHA-512; privacy 1 none, 2 DES, 4 AES-128, 20/21 AES-192/256,
// 23/24 AES-192/256 with the 3DES key extension.
#include <cstdint>
#include <string>

struct HvSNMPSecurity {
    // The factory communities, overridable by TARVO_READ_COMMUNITY / TARVO_WRITE_COMMUNITY.
    static std::string DefaultReadCommunity();
    static std::string DefaultWriteCommunity();

    std::uint8_t Version = 0;  // 0 v1, 1 v2c, 3 v3
    std::string ReadCommunity = DefaultReadCommunity();
    std::string WriteCommunity = DefaultWriteCommunity();
    std::int32_t SecurityModel = 1;  // RFC 3411 numbering, 3 = USM
    std::int32_t SecurityLevel = 1;  // 1 noAuthNoPriv, 2 authNoPriv, 3 authPriv
    std::string SecurityName;
    std::string AuthPassword;
    std::string PrivPassword;
    std::int32_t AuthProtocol = 1;
    std::int32_t PrivProtocol = 1;
};
