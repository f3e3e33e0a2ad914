// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SNMPv3 context of requests.
#include <string>

struct HvSNMPScope {
    std::string ContextEngineID;  // raw octets; empty: the agent's own engine
    std::string ContextName;
};
