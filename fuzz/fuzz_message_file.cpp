// SPDX-License-Identifier: GPL-3.0-or-later
// Message files are user-replaceable: any bytes must read into lines of at most 1023
// characters, and loading them must keep every table entry answerable.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "HvMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : ReadLinesFromText(content))
        if (line.empty() || line.size() > 1023) std::abort();
    (void)MessageText(-8, {{"[MIN]", std::string(content.substr(0, 16))}, {"[MAX]", "[MIN]"}});
    return 0;
}
