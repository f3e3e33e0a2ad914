// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small builders for variable lists and agent credentials shared by the suites.
#include "HvSNMPRequest.h"
#include "HvSNMPVarList.h"

#include <cstdint>
#include <string>
#include <vector>

// One variable for MakeList; an empty GetExpression means none.
struct TestVar {
    std::string Oid;
    std::uint32_t Syntax;
    std::uint32_t Access;
    std::string GetExpression = {};
};

// The definitions point into the strings of vars, so vars must still exist when HvSNMPVarList is
// built from them. Name is set to the OID, and a value-initialized definition is appended as the
// end marker.
inline HvSNMPVarList MakeList(const std::vector<TestVar>& vars, std::uint8_t type = SVT_SV, int keys = 0) {
    std::vector<HvSNMPVarDef> defs;
    for (const TestVar& v : vars) {
        HvSNMPVarDef d;
        d.Oid = v.Oid.c_str();
        d.Name = v.Oid.c_str();
        d.Syntax = v.Syntax;
        d.Access = v.Access;
        d.GetExpression = v.GetExpression.empty() ? nullptr : v.GetExpression.c_str();
        defs.push_back(d);
    }
    defs.push_back(HvSNMPVarDef{});
    return HvSNMPVarList(defs.data(), type, keys);
}

// Community serves both reads and writes; Level, Auth and Priv are handed to the request
// unchanged.
struct Credentials {
    const char* Name;
    std::uint8_t Version;
    const char* Community;  // read and write community (v1/v2c)
    int Level = 1;
    const char* User = "";
    int Auth = 1;
    const char* AuthPassword = "";
    int Priv = 1;
    const char* PrivPassword = "";
};

// Points the request at a loopback agent: security model 3 for version 3 and 1 otherwise, with a
// timeout of 200 and one retry so silent agents fail fast.
inline void UseAgent(HvSNMPRequest& r, std::uint16_t port, const Credentials& c) {
    r.Address = "127.0.0.1";
    r.Port = port;
    r.Version = c.Version;
    r.ReadCommunity = c.Community;
    r.WriteCommunity = c.Community;
    r.SecurityModel = c.Version == 3 ? 3 : 1;
    r.SecurityLevel = c.Level;
    r.SecurityName = c.User;
    r.AuthProtocol = c.Auth;
    r.AuthPassword = c.AuthPassword;
    r.PrivProtocol = c.Priv;
    r.PrivPassword = c.PrivPassword;
    r.Timeout = 200;
    r.Retries = 1;
}

// Version numbers as SNMP puts them in messages: 0 for v1, 1 for v2c, 3 for v3.
inline const Credentials kV1{"v1", 0, "privrw"};
inline const Credentials kV2c{"v2c", 1, "privrw"};
inline const Credentials kSha{"SHA_AES128", 3, "", 3, "shauser", 3, "shapassword1", 4, "aespassword1"};
