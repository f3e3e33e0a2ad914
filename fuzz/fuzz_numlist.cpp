// SPDX-License-Identifier: GPL-3.0-or-later
// Item selections and delimited numbers come from page text: any text must parse.
#include <cstdint>
#include <string_view>

#include "HvNumList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    HvNumList<int> signedList(static_cast<char>(data[0]));
    signedList.Parse(text);
    HvNumList<unsigned int> unsignedList(',');
    unsignedList.Parse(text);
    if (signedList.Count() > 0) (void)signedList.IndexOf(signedList[signedList.Count() - 1]);
    return 0;
}
