// SPDX-License-Identifier: GPL-3.0-or-later
// The engine-boots file may be damaged or edited by hand: reading and rewriting it must
// cope with any content.
#include "HvBootCounter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    int boots = -1;
    const int status = HvBootCounter::Parse(content, "RyVIOY_XQ_Xbutfqdqaev", boots);
    if (status == HvBootCounter::Found && boots < 0) __builtin_trap();
    const std::string updated = HvBootCounter::Update(content, "RyVIOY_XQ_Xbutfqdqaev", 42);
    int again = -1;
    if (HvBootCounter::Parse(updated, "RyVIOY_XQ_Xbutfqdqaev", again) != HvBootCounter::Found || again != 42)
        __builtin_trap();
    return 0;
}
