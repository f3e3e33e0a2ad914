// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the agent is.
#include <cstdint>
#include <string>

struct HvSNMPDevice {
    std::string Address = "127.0.0.1";  // IP address or DNS name
    std::uint16_t Port = 161;
};
