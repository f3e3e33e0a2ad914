// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record every completion or failure of an exchange is reported with.
#include <cstdint>
#include <string>

struct HvSNMPError {
    std::int32_t Code = 0;        // 0 success, otherwise a framework code
    std::int32_t ErrorIndex = 0;  // reply PDU's error index (0: none, or not from a reply)
    std::string Message;          // text of Code
    std::string AgentAddress;     // the agent the request went to
    std::uint16_t AgentPort = 0;
    std::uint8_t Finished = 0;   // asynchronous: nothing more comes for this exchange
    std::int64_t Sequence = -1;  // ErrorCount after this failure; -1 in success notifications
};
