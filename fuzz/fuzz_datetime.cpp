// SPDX-License-Identifier: GPL-3.0-or-later
// DateAndTime and day-count texts come from users and devices: any text must convert.
#include <cstdint>
#include <string>

#include "HvDateTime.h"
#include "HvException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const HvDateTime t(text);
    if (HvDateTime(t.ToText()).ToText() != t.ToText()) __builtin_trap();
    (void)HvDateTime::FromWire(text).ToText();
    try {
        (void)HvDayCountText(HvReadDayCount(text));
    } catch (const HvException&) {}
    return 0;
}
