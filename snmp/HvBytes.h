// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian byte layouts shared by the value and partial-data conversions. The host is
// little-endian, as the stored layouts are, so doubles are copied byte for byte.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline std::uint32_t HvReadLE32(std::string_view b, std::size_t at = 0) {
    std::uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;)
        v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

inline std::string HvLittleEndian(std::uint64_t v, std::size_t width) {
    std::string b(width, '\0');
    for (std::size_t i = 0; i < width; ++i)
        b[i] = static_cast<char>(v >> (8 * i));
    return b;
}

inline std::string HvDoubleBytes(double d) {
    std::string b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return b;
}

// b holds at least 8 bytes.
inline double HvBytesDouble(std::string_view b) {
    double d = 0;
    std::memcpy(&d, b.data(), 8);
    return d;
}
