// SPDX-License-Identifier: GPL-3.0-or-later
// Values of part syntaxes stored inside an octet string. 16-bit parts are big-endian while
// 32- and 64-bit parts and doubles are little-endian, as the stored data has them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HvBytes.h"
#include "HvDateTime.h"
#include "HvMessages.h"
#include "HvText.h"
#include "HvValueText.h"

using namespace HvSyntax;

namespace {

// -1 cannot be a real width, since widths are 0 or more.
constexpr int kRest = -1;  // the part runs to the end of the string

// Width in bytes of a part syntax; raises -517 for a syntax that has no part form.
int PartWidth(std::uint32_t s) {
    // HvRaise never returns, so the default branch needs no return value.
    switch (s) {
    case boolean:
    case integer:
    case counter:
    case guage:
    case uinteger:
    case timeticks:
    case ipaddress:
    case nsapaddr:
        // ipaddress and nsapaddr take four bytes, read back as four separate octets.
        return 4;
    case counter64:
    case double_:
    case bcdatetime:
        return 8;
    case macaddress:
        return 6;
    case datetime:
        // Eleven bytes are what HvDateTime::FromWire is given.
        return 11;
    case bool8:
    case int8:
    case uint8:
        return 1;
    case bool16:
    case int16:
    case uint16:
        return 2;
    case octetstr:
    case bitstr:
    case opaque:
    case objectid:
    case displaystr:
        // Variable-length syntaxes take every byte from the index to the end.
        return kRest;
    case null:
        // null occupies no bytes.
        return 0;
    default:
        HvRaise(-517);
    }
}

// The high byte comes first: 0x1234 gives 0x12, 0x34. Only the low 16 bits of v are kept.
std::string ToBE16(std::uint32_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }

std::uint16_t BE16(std::string_view b) {
    // Each char is cast to uint8_t first so that a byte such as 0xFF is not sign-extended. The
    // caller must supply at least two bytes.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[0]) << 8 | static_cast<std::uint8_t>(b[1]));
}

std::uint32_t Atol32(std::string_view text) { return static_cast<std::uint32_t>(HvAtol(text)); }

}  // namespace

std::string ExtractPart(const std::string& whole, std::size_t index, std::uint32_t partSyntax) {
    // The width is checked first, so an unsupported syntax raises -517 even when `whole` is empty.
    const int width = PartWidth(partSyntax);
    // An empty whole yields an empty part, whatever the index.
    if (whole.empty()) return {};
    if (width == kRest) {
        // index == size is allowed and yields an empty part.
        if (index > whole.size()) HvRaise(-519);
        return whole.substr(index);
    }
    // index is checked first, so size - index cannot wrap. With size 10, index 8 and width 4, 4 >
    // 2 raises -519.
    if (index > whole.size() || static_cast<std::size_t>(width) > whole.size() - index) HvRaise(-519);
    return whole.substr(index, static_cast<std::size_t>(width));
}

std::string PartToText(const std::string& b, std::uint32_t s) {
    const int width = PartWidth(s);
    // Empty bytes mean no data: "(NULL)", except an empty display string.
    if (b.empty()) return s == displaystr ? std::string() : std::string("(NULL)");
    // A fixed-width part shorter than its width raises -518, as does an objectid without one whole
    // 4-byte id. Extra bytes past the width are ignored.
    if ((width != kRest && b.size() < static_cast<std::size_t>(width)) || (s == objectid && b.size() < 4))
        HvRaise(-518);
    switch (s) {
    case boolean:
        // Any nonzero 32-bit value reads as true.
        return HvReadLE32(b) ? "true" : "false";
    case integer:
        return std::to_string(static_cast<std::int32_t>(HvReadLE32(b)));
    case counter:
    case guage:
    case uinteger:
        return std::to_string(HvReadLE32(b));
    case timeticks:
        return HvTimeTicksText(HvReadLE32(b));
    case ipaddress:
    case nsapaddr: {
        std::string out;
        for (std::size_t i = 0; i < 4; ++i)
            out += (i ? "." : "") + std::to_string(static_cast<std::uint8_t>(b[i]));
        return out;
    }
    case counter64:
        // The high word sits at offset 4. The bytes 01 00 00 00 02 00 00 00 give 2<<32 | 1 =
        // 8589934593.
        return std::to_string(std::uint64_t{HvReadLE32(b, 4)} << 32 | HvReadLE32(b, 0));
    case double_:
        return HvGeneralText(HvBytesDouble(b));
    case bcdatetime:
        return HvDayCountText(HvBytesDouble(b));
    case macaddress:
        return HvHexText(std::string_view(b).substr(0, 6));
    case datetime:
        return HvDateTime::FromWire(std::string_view(b).substr(0, 11)).ToText();
    case bool8:
        return b[0] ? "true" : "false";
    case int8:
        return std::to_string(static_cast<std::int8_t>(b[0]));
    case uint8:
        return std::to_string(static_cast<std::uint8_t>(b[0]));
    case bool16:
        return BE16(b) ? "true" : "false";
    case int16:
        return std::to_string(static_cast<std::int16_t>(BE16(b)));
    case uint16:
        return std::to_string(BE16(b));
    case objectid: {
        std::vector<std::uint32_t> ids;
        // Trailing bytes that do not fill a 4-byte id are dropped; 10 bytes give two ids.
        for (std::size_t at = 0; at + 4 <= b.size(); at += 4)
            ids.push_back(HvReadLE32(b, at));
        return HvOidText(ids);
    }
    case displaystr:
        return b;
    case null:
        return "(NULL)";
    default:
        return HvHexText(b);  // octetstr, bitstr, opaque
    }
}

std::string TextToPart(const std::string& text, std::uint32_t s) {
    // This is called only for its check, so a syntax with no part form raises -517 before anything
    // is converted.
    PartWidth(s);
    switch (s) {
    case boolean:
        // Only the exact text "true" encodes 1; "True" or "1" encode 0.
        return HvLittleEndian(text == "true" ? 1 : 0, 4);
    case integer:
    case counter:
    case guage:
    case uinteger:
        return HvLittleEndian(Atol32(text), 4);
    case timeticks:
        return HvLittleEndian(HvReadTimeTicks(text), 4);
    case ipaddress:
    case nsapaddr: {
        std::string out(4, '\0');
        std::string_view rest = text;
        // Dotted parts fill the octets in order. Missing parts stay 0 and parts after the fourth
        // are ignored, so "10.1" gives 10 1 0 0.
        for (std::size_t i = 0; i < 4 && !rest.empty(); ++i) {
            std::size_t dot = rest.find('.');
            out[i] = static_cast<char>(Atol32(rest.substr(0, dot)));
            // With no dot, substr(0, npos) took the whole rest, and an empty rest ends the loop.
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        }
        return out;
    }
    case counter64:
        return HvLittleEndian(HvReadCounter64(text), 8);
    case double_:
        // strtod yields 0.0 for text with no number.
        return HvDoubleBytes(std::strtod(text.c_str(), nullptr));
    case bcdatetime:
        return HvDoubleBytes(HvReadDayCount(text));
    case macaddress: {
        std::string b = HvReadHex(text);
        // The MAC is zero-padded or cut to exactly six bytes.
        b.resize(6, '\0');
        return b;
    }
    case datetime:
        return HvDateTime(text).ToWire();
    case bool8:
        return std::string(1, text == "true" ? '\1' : '\0');
    case int8:
    case uint8:
        return std::string(1, static_cast<char>(Atol32(text)));
    case bool16:
        // The result is big-endian 00 01 for "true" and 00 00 otherwise.
        return ToBE16(text == "true" ? 1 : 0);
    case int16:
    case uint16:
        return ToBE16(Atol32(text));
    case objectid: {
        std::vector<std::uint32_t> ids;
        // Each id is written as 4 little-endian bytes, the layout PartToText reads back.
        if (!HvParseOid(text, ids)) HvRaise(-518);
        std::string out;
        for (std::uint32_t id : ids)
            out += HvLittleEndian(id, 4);
        return out;
    }
    case displaystr:
        return text;
    case null:
        // A null part is zero bytes, matching its width of 0.
        return {};
    default:
        return HvReadHex(text);  // octetstr, bitstr, opaque
    }
}
