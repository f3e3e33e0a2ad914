// SPDX-License-Identifier: GPL-3.0-or-later
// SNMPv3 discovery reports arrive from the network: any bytes must parse or be refused
// without reading past them.
#include "HvEngineIdProbe.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HvEngineIdProbe::Report report;
    const std::string_view packet(reinterpret_cast<const char*>(data), size);
    if (HvEngineIdProbe::Parse(packet, report) && report.EngineId.size() > size) __builtin_trap();
    return 0;
}
