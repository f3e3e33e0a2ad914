// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The framework's vocabulary of codes: value syntaxes, access flags and list item types.
// Syntaxes and access flags are short lower-case words that would clash with other names
// (and `double` is a keyword), so they live in the namespaces HvSyntax and HvAccess; a
// file holding definition tables may write `using namespace HvSyntax;` and
// `using namespace HvAccess;`. The syntax `double` is spelled HvSyntax::double_.
// Item types have distinctive names and are plain program-wide constants.
#include <cstdint>

namespace HvSyntax {
inline constexpr std::uint32_t boolean = 1;
inline constexpr std::uint32_t integer = 2;
inline constexpr std::uint32_t bitstr = 3;
inline constexpr std::uint32_t octetstr = 4;
inline constexpr std::uint32_t null = 5;
inline constexpr std::uint32_t objectid = 6;
inline constexpr std::uint32_t ipaddress = 64;
inline constexpr std::uint32_t counter = 65;
inline constexpr std::uint32_t guage = 66;
inline constexpr std::uint32_t timeticks = 67;
inline constexpr std::uint32_t opaque = 68;
inline constexpr std::uint32_t nsapaddr = 69;
inline constexpr std::uint32_t counter64 = 70;
inline constexpr std::uint32_t uinteger = 71;
inline constexpr std::uint32_t double_ = 72;
inline constexpr std::uint32_t macaddress = 73;
inline constexpr std::uint32_t datetime = 74;
inline constexpr std::uint32_t bcdatetime = 75;
inline constexpr std::uint32_t displaystr = 76;
// Parts of an octet string; only partial data uses them.
inline constexpr std::uint32_t bool8 = 193;
inline constexpr std::uint32_t int8 = 194;
inline constexpr std::uint32_t uint8 = 195;
inline constexpr std::uint32_t bool16 = 196;
inline constexpr std::uint32_t int16 = 197;
inline constexpr std::uint32_t uint16 = 198;
}  // namespace HvSyntax

namespace HvAccess {
inline constexpr std::uint32_t notaccess = 1;
inline constexpr std::uint32_t readonly = 2;
inline constexpr std::uint32_t writeonly = 4;
inline constexpr std::uint32_t readwrite = 6;
inline constexpr std::uint32_t derived = 8;
inline constexpr std::uint32_t hidden = 16;
inline constexpr std::uint32_t invalid = 32;
inline constexpr std::uint32_t implied = 64;  // added to one of the above
}  // namespace HvAccess

inline constexpr std::uint8_t SVT_SV = 0;   // scalars: Oid + ".0"
inline constexpr std::uint8_t MVT_SV = 1;   // one table row: Oid carries the instance
inline constexpr std::uint8_t MVT_FMV = 2;  // table read by walking
inline constexpr std::uint8_t MVT_UMV = 3;  // as MVT_FMV; differs only in list views
