// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of tarvo-station:
//   tarvo-station scan RANGE... [--file FILE] [--port N] [--rate PACKETS_PER_S] [--window N]
//                 [-t SECONDS] [-r RETRIES] [--all] [--add] [-v 1|2c] [-c COMMUNITY]...
//                 [-v 3 -u USER [-l LEVEL] [-a AUTH] [-A PASSWORD] [-x PRIV] [-X PASSWORD]]...
//   tarvo-station list
//   tarvo-station [--port N]   (the window)
// Parse raises std::invalid_argument with a message naming the bad text, never a secret.
#include "HvDiscovery.h"

#include <string>
#include <vector>

struct StationCommand {
    enum class Kind { Scan, List, Window };

    // argv without the program name; `environment` looks up TARVO_SNMP_COMMUNITY (used when
    // no profile is given) and TARVO_SNMP_AUTH_PASSWORD / TARVO_SNMP_PRIV_PASSWORD (for v3
    // users without -A / -X), so secrets need not appear in the process list.
    static StationCommand Parse(const std::vector<std::string>& args,
                                std::string (*environment)(const char* name) = nullptr);
    static const char* Usage();

    bool Help = false;
    bool Version = false;
    Kind Command = Kind::Scan;
    std::vector<std::string> Targets;  // ranges, addresses and host names as typed
    std::vector<std::string> Files;    // files of them
    std::vector<HvScanProfile> Profiles;
    HvScanSettings Settings;
    bool Add = false;  // keep what was found in the fleet
};
