// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything one exchange needs to reach the agent, in the framework's own terms
// (SNMP++ numbering for version and protocols), so that callers never see the engine.
#include <cstdint>
#include <string>

struct HvSnmpTarget {
    std::string Address = "127.0.0.1";  // IP address or DNS name
    std::uint16_t Port = 161;
    int Version = 0;         // 0 = v1, 1 = v2c, 3 = v3
    std::string Community;   // v1/v2c: the community this exchange uses
    unsigned Timeout = 100;  // per try, hundredths of a second
    int Retries = 1;
    // SNMPv3
    int SecurityModel = 3;
    int SecurityLevel = 1;  // 1 noAuthNoPriv, 2 authNoPriv, 3 authPriv
    std::string SecurityName;
    int AuthProtocol = 1;  // 1 none, 2 MD5, 3 SHA, 4..7 SHA-224..SHA-512
    int PrivProtocol = 1;  // 1 none, 2 DES, 4 AES-128, 20/21 AES-192/256, 23/24 the same with the 3DES key extension
    std::string AuthPassword;
    std::string PrivPassword;
    std::string ContextName;
    std::string ContextEngineID;
};

enum class HvPduKind { Get, GetNext, Set };
