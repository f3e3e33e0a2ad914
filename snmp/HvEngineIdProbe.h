// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SNMPv3 engine-ID discovery exchange of RFC 3414 4: an unauthenticated, reportable
// get with an empty engine ID and user, and the report the agent answers it with. Built
// and read here so that discovery can run on the event loop instead of blocking in the
// engine library.
#include <cstdint>
#include <string>
#include <string_view>

class HvEngineIdProbe {
public:
    struct Report {
        std::int32_t MessageId = 0;
        std::string EngineId;
        std::uint32_t Boots = 0;
        std::uint32_t Time = 0;
    };

    static std::string Request(std::int32_t messageId);
    // False for anything that is not a well-formed SNMPv3 message; never reads past the data.
    static bool Parse(std::string_view packet, Report& report);
};
