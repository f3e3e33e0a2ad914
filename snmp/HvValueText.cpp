// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvValueText.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HvBytes.h"
#include "HvDateTime.h"
#include "HvMessages.h"
#include "HvOptionList.h"
#include "HvText.h"

using namespace HvSyntax;

namespace {

// Text for "no value": Text returns it when a binding has no form in the item's syntax, and
// HvLoadVb turns it back into a Null binding.
const char* const kNull = "(NULL)";

bool IsNumericType(HvVbType t) {
    switch (t) {
    case HvVbType::Integer:
    case HvVbType::Counter32:
    case HvVbType::Gauge32:
    case HvVbType::TimeTicks:
    case HvVbType::UInteger32:
    case HvVbType::Counter64:
        return true;
    default:
        return false;
    }
}

bool IsBytesType(HvVbType t) {
    return t == HvVbType::OctetString || t == HvVbType::Opaque || t == HvVbType::IpAddress ||
           t == HvVbType::NsapAddress;
}

// A Counter64 above INT64_MAX turns negative here, so the counter64 cases below read U64 directly.
std::int64_t NumberOf(const HvVb& vb) {
    return vb.Type == HvVbType::Counter64 ? static_cast<std::int64_t>(vb.U64) : vb.Int;
}

// These syntaxes are shown as hex text of the raw bytes.
bool IsOctetSyntax(std::uint32_t s) { return s == octetstr || s == bitstr || s == opaque; }

// The syntaxes the conversions below handle; HvStoreText, HvLoadVb and HvDecodeIndex raise -511
// for any other.
bool IsKnownSyntax(std::uint32_t s) {
    switch (s) {
    case boolean:
    case integer:
    case bitstr:
    case octetstr:
    case null:
    case objectid:
    case ipaddress:
    case counter:
    case guage:
    case timeticks:
    case opaque:
    case nsapaddr:
    case counter64:
    case uinteger:
    case double_:
    case macaddress:
    case datetime:
    case bcdatetime:
    case displaystr:
        return true;
    default:
        return false;
    }
}

// atol as the device's 32-bit values need it: integers saturate at the signed range, unsigned
// syntaxes keep every value 0..2^32-1 and wrap negative input ("-5" is 4294967291).
std::int32_t ReadInt32(std::string_view text) {
    std::int64_t v = HvAtol(text);
    // "3000000000" gives 2147483647 and "-3000000000" gives -2147483648.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::uint32_t ReadUInt32(std::string_view text) {
    std::int64_t v = HvAtol(text);
    // A negative value is clamped to the int32 range and its two's complement kept: "-5" gives
    // 4294967291, "-9999999999" gives 2147483648.
    if (v < 0) return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::max<std::int64_t>(v, INT32_MIN)));
    // Values above 2^32-1 saturate at 4294967295.
    return static_cast<std::uint32_t>(std::min<std::int64_t>(v, UINT32_MAX));
}

double ReadDouble(std::string_view text) {
    std::string s(text);
    // The copy supplies the terminating NUL that strtod needs; it reads the leading number and
    // gives 0 when there is none.
    return std::strtod(s.c_str(), nullptr);
}

std::string Decimal(std::int64_t v) { return std::to_string(v); }
std::string UDecimal(std::uint64_t v) { return std::to_string(v); }

std::string DottedBytes(std::string_view b) {
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i) out += '.';
        out += std::to_string(static_cast<std::uint8_t>(b[i]));
    }
    return out;
}

std::string WithOptionText(const HvSNMPVar& item, std::string text) {
    // Maps the raw value text to the option list's display text; HvStoreText and HvDecodeIndex use
    // it.
    return item.OptionList ? item.OptionList->TextOf(text) : text;
}

std::string WithOptionValue(const HvSNMPVar& item) {
    // The opposite direction: the display text in Value back to the raw value text, before it is
    // parsed.
    return item.OptionList ? item.OptionList->ValueOf(item.Value) : item.Value;
}

std::string Text(const HvSNMPVar& item, const HvVb& vb) {
    const std::uint32_t s = item.Syntax;
    // For a binding that carries no bytes, these syntaxes give an empty text, not "(NULL)".
    if (IsOctetSyntax(s) || s == macaddress) return IsBytesType(vb.Type) ? HvHexText(vb.Bytes) : std::string();
    // Construction from c_str() stops at the first NUL byte, so bytes "ab\0cd" show as "ab".
    if (s == displaystr) return IsBytesType(vb.Type) ? std::string(vb.Bytes.c_str()) : std::string();
    if (IsNumericType(vb.Type)) {
        const std::int64_t n = NumberOf(vb);
        // A Counter64 beyond what the item's syntax can hold has no text in it: cut to 32
        // bits, or read as signed, it would show a wrong number such as -1.
        if (vb.Type == HvVbType::Counter64 && s != boolean && s != counter64 &&
            vb.U64 > (s == integer ? std::uint64_t{INT32_MAX} : std::uint64_t{UINT32_MAX}))
            return kNull;
        switch (s) {
        case boolean:
            return n != 0 ? "true" : "false";
        case integer:
            // A 32-bit binding is read as signed, so a Gauge32 of 4294967295 under integer syntax
            // shows "-1".
            return Decimal(vb.Type == HvVbType::Counter64 ? n : static_cast<std::int32_t>(n));
        case counter:
        case guage:
        case uinteger:
            return UDecimal(static_cast<std::uint32_t>(n));
        case timeticks:
            return HvTimeTicksText(static_cast<std::uint32_t>(n));
        case counter64:
            // A 32-bit binding under counter64 syntax is read as unsigned, so an Integer of -1
            // shows "4294967295".
            return UDecimal(vb.Type == HvVbType::Counter64 ? vb.U64 : static_cast<std::uint32_t>(n));
        default:
            // Numeric bindings have no text in the remaining syntaxes (objectid, ipaddress, octet
            // syntaxes and so on).
            return kNull;
        }
    }
    // An empty OID has no text and gives "(NULL)".
    if (vb.Type == HvVbType::ObjectId && s == objectid) return vb.Ids.empty() ? kNull : HvOidText(vb.Ids);
    if (IsBytesType(vb.Type)) {
        const std::string& b = vb.Bytes;
        switch (s) {
        case ipaddress:
        case nsapaddr:
            // Only the first four bytes are shown; fewer than four give "(NULL)".
            return b.size() >= 4 ? DottedBytes(std::string_view(b).substr(0, 4)) : kNull;
        case double_:
            // The double is read from the binding's bytes by HvBytesDouble; fewer than eight bytes
            // give "(NULL)".
            return b.size() >= 8 ? HvGeneralText(HvBytesDouble(b)) : kNull;
        case bcdatetime:
            return b.size() >= 8 ? HvDayCountText(HvBytesDouble(b)) : kNull;
        case datetime:
            return b.size() >= 8 ? HvDateTime::FromWire(b).ToText() : kNull;
        default:
            return kNull;
        }
    }
    // Null, exception and mismatched bindings, such as an ObjectId under a non-objectid syntax,
    // end here.
    return kNull;
}

// Dotted text of sub-identifiers [from, end).
std::string OidTail(const std::vector<std::uint32_t>& ids, std::size_t from) {
    // `from` must not exceed ids.size(); HvDecodeIndex only calls this with need <= have.
    return HvOidText(std::vector<std::uint32_t>(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.end()));
}

void AppendId(std::string& out, std::uint64_t id) {
    // The separator goes only between sub-identifiers, so an empty `out` gets no leading dot.
    if (!out.empty()) out += '.';
    out += std::to_string(id);
}

void AppendBytes(std::string& out, std::string_view bytes, bool withCount) {
    // The counted form puts the length first: "ab" gives "2.97.98"; without it the same bytes give
    // "97.98".
    if (withCount) AppendId(out, bytes.size());
    for (char c : bytes)
        AppendId(out, static_cast<std::uint8_t>(c));
}

}  // namespace

std::int64_t HvAtol(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // One optional sign after leading white space; digits are read until the first other
    // character.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Stops before v * 10 + 9 could overflow and saturates, so a huge negative text gives
        // -INT64_MAX.
        if (v > (INT64_MAX - 9) / 10) {
            v = INT64_MAX;
            break;
        }
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

std::uint64_t HvReadCounter64(std::string_view text) {
    std::string s(text);
    long double v = std::strtold(s.c_str(), nullptr);
    // Negative numbers, zero, texts without a number and NaN (for which v > 0 is false) all give
    // 0.
    if (!(v > 0)) return 0;
    // Values at or above 2^64-1 saturate instead of overflowing the cast.
    if (v >= 18446744073709551615.0L) return UINT64_MAX;
    return static_cast<std::uint64_t>(v);
}

std::string HvTimeTicksText(std::uint32_t t) {
    // 100 ticks per second: t = 8646100 is one day plus 6100 ticks, shown as "1 day 0:01:01.00".
    const unsigned long days = t / 8640000u;
    const unsigned long hours = t / 360000u % 24u;
    const unsigned long minutes = t / 6000u % 60u;
    const unsigned long seconds = t / 100u % 60u;
    const unsigned long hundredths = t % 100u;
    char buf[64];
    // The three layouts, no days, one day and several days, are what HvReadTimeTicks reads back.
    if (days == 0)
        std::snprintf(buf, sizeof buf, "%lu:%02lu:%02lu.%02lu", hours, minutes, seconds, hundredths);
    else if (days == 1)
        std::snprintf(buf, sizeof buf, "1 day %lu:%02lu:%02lu.%02lu", hours, minutes, seconds, hundredths);
    else
        std::snprintf(buf, sizeof buf, "%lu days, %lu:%02lu:%02lu.%02lu", days, hours, minutes, seconds, hundredths);
    return buf;
}

std::uint32_t HvReadTimeTicks(std::string_view text) {
    // Each number is bounded so that the sum cannot overflow; the result wraps to 32 bits
    // as the tick counter does.
    auto number = [](std::string_view s) { return std::clamp<std::int64_t>(HvAtol(s), -1000000000, 1000000000); };
    std::int64_t total = 0;
    std::string_view rest = text;
    // "days" is tried before "day" so that the word's full length is skipped.
    std::size_t word = text.find("days");
    std::size_t wordLength = 4;
    if (word == std::string_view::npos) {
        word = text.find("day");
        wordLength = 3;
    }
    if (word != std::string_view::npos) {
        // "2 days, 3:04:05.06": 2 * 8640000 = 17280000 ticks, with rest ", 3:04:05.06".
        total += number(text.substr(0, word)) * 8640000;
        rest = text.substr(word + wordLength);
    }
    // The comma after the day count is skipped, leaving " 3:04:05.06".
    if (std::size_t comma = rest.find(','); comma != std::string_view::npos) rest = rest.substr(comma + 1);
    if (std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        // The example adds 3 * 360000 and then 4 * 6000 for the minutes, leaving "05.06".
        total += number(rest.substr(0, colon)) * 360000;
        rest = rest.substr(colon + 1);
        if (std::size_t next = rest.find(':'); next != std::string_view::npos) {
            total += number(rest.substr(0, next)) * 6000;
            rest = rest.substr(next + 1);
        }
    }
    if (std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
        total += number(rest.substr(0, dot)) * 100;
        // The example adds 500 and 6, totalling 18384506, which HvTimeTicksText prints as the same
        // text.
        total += number(rest.substr(dot + 1));
    }
    // A negative total wraps through two's complement: -1 gives 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(total));
}

std::string HvHexText(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto b = static_cast<std::uint8_t>(c);
        // High nibble first: bytes 0A FF give "0AFF".
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string HvReadHex(std::string_view text) {
    std::string digits;
    for (char c : text) {
        // Spaces are skipped, and any other character that is not a hex digit counts as digit 0.
        if (c == ' ') continue;
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                            : 0;
        digits += static_cast<char>(v);
    }
    std::string bytes;
    std::size_t i = 0;
    // With an odd count the first digit forms a byte alone: "ABC" gives bytes 0A BC.
    if (digits.size() % 2) {
        bytes += digits[0];
        i = 1;
    }
    for (; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(digits[i] << 4 | digits[i + 1]);
    return bytes;
}

std::string HvOidText(const std::vector<std::uint32_t>& ids) {
    std::string out;
    for (std::uint32_t id : ids)
        AppendId(out, id);
    return out;
}

bool HvParseOid(std::string_view text, std::vector<std::uint32_t>& ids) {
    ids.clear();
    // One leading dot is dropped; "" and "." both give an empty list and true.
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    if (text.empty()) return true;
    std::uint64_t v = 0;
    bool digits = false;
    // The loop runs one step past the end so that the last component is stored; an empty
    // component, as in "1..2" or "1.", fails.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (!digits) return false;
            ids.push_back(static_cast<std::uint32_t>(v));
            v = 0;
            digits = false;
        } else if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
            // Checking after each digit keeps v far below uint64 overflow and each component
            // within 0..2^32-1.
            if (v > UINT32_MAX) return false;
            digits = true;
        } else {
            return false;
        }
    }
    return true;
}

bool HvParseIpAddress(std::string_view text, std::string& fourBytes) {
    std::vector<std::uint32_t> parts;
    if (text.empty() || text.front() == '.' || !HvParseOid(text, parts) || parts.size() != 4) return false;
    fourBytes.clear();
    for (std::uint32_t p : parts) {
        if (p > 255) return false;
        fourBytes += static_cast<char>(p);
    }
    return true;
}

std::string HvStoreText(const HvSNMPVar& item, const HvVb& vb) {
    if (!IsKnownSyntax(item.Syntax)) HvRaise(-511);
    // The option list maps the computed text, "(NULL)" included.
    std::string text = Text(item, vb);
    return WithOptionText(item, std::move(text));
}

HvVb HvLoadVb(const HvSNMPVar& item) {
    if (!IsKnownSyntax(item.Syntax)) HvRaise(-511);
    const std::string text = WithOptionValue(item);
    HvVb vb;
    // "(NULL)" loads as the default binding of Type Null.
    if (text == kNull) return vb;
    switch (item.Syntax) {
    case boolean:
        vb.Type = HvVbType::Integer;
        // Only the exact text "true" gives 1; anything else gives 0.
        vb.Int = text == "true" ? 1 : 0;
        break;
    case integer:
        vb.Type = HvVbType::Integer;
        vb.Int = ReadInt32(text);
        break;
    case counter:
    case guage:
    case uinteger:
        vb.Type = HvVbType::Gauge32;
        vb.Int = ReadUInt32(text);
        break;
    case timeticks:
        vb.Type = HvVbType::TimeTicks;
        vb.Int = HvReadTimeTicks(text);
        break;
    case counter64:
        vb.Type = HvVbType::Counter64;
        vb.U64 = HvReadCounter64(text);
        break;
    case objectid:
        vb.Type = HvVbType::ObjectId;
        // An empty OID, which HvParseOid accepts, is refused here.
        if (!HvParseOid(text, vb.Ids) || vb.Ids.empty()) HvRaise(-417);
        break;
    case ipaddress:
    case nsapaddr:
        // Both syntaxes go out as an IpAddress binding of four bytes.
        vb.Type = HvVbType::IpAddress;
        if (!HvParseIpAddress(text, vb.Bytes)) HvRaise(-418);
        break;
    case octetstr:
    case bitstr:
    case opaque:
    case macaddress:
        vb.Type = HvVbType::OctetString;
        vb.Bytes = HvReadHex(text);
        break;
    case displaystr:
        vb.Type = HvVbType::OctetString;
        vb.Bytes = text;
        break;
    case double_:
        vb.Type = HvVbType::OctetString;
        // The double's eight-byte form comes from HvDoubleBytes, the counterpart of HvBytesDouble
        // in Text.
        vb.Bytes = HvDoubleBytes(ReadDouble(text));
        break;
    case datetime:
        vb.Type = HvVbType::OctetString;
        vb.Bytes = HvDateTime(text).ToWire();
        break;
    case bcdatetime:
        vb.Type = HvVbType::OctetString;
        vb.Bytes = HvDoubleBytes(HvReadDayCount(text));
        break;
    // A null syntax leaves the default Null binding.
    default:  // null
        break;
    }
    return vb;
}

std::string HvEncodeIndex(const HvSNMPVarList& list, int index) {
    const HvSNMPVar& item = list.Item(index);
    // Only the last key of the primary key can be implied; an implied key carries no length
    // sub-identifier.
    const bool impliedLast = index == list.PKeyCount - 1 && list.IsImplied(index);
    const std::string text = WithOptionValue(item);
    std::string out;
    switch (item.Syntax) {
    case boolean:
        AppendId(out, text == "true" ? 1 : 0);
        break;
    case integer:
        // The signed value goes out as its unsigned 32-bit pattern: -1 gives 4294967295, which
        // HvDecodeIndex reads back as -1.
        AppendId(out, static_cast<std::uint32_t>(ReadInt32(text)));
        break;
    case counter:
    case guage:
    case uinteger:
        AppendId(out, ReadUInt32(text));
        break;
    case octetstr:
    case bitstr:
    case opaque:
        // Hex "0A0B" gives "2.10.11", or "10.11" when implied.
        AppendBytes(out, HvReadHex(text), !impliedLast);
        break;
    case displaystr:
        AppendBytes(out, text, !impliedLast);
        break;
    case objectid: {
        std::vector<std::uint32_t> ids;
        if (!HvParseOid(text, ids)) HvRaise(-417);
        if (!impliedLast) AppendId(out, ids.size());
        for (std::uint32_t id : ids)
            AppendId(out, id);
        break;
    }
    case ipaddress:
    case nsapaddr: {
        // The dotted components, each read as a number.
        std::string_view rest = text;
        while (!rest.empty()) {
            std::size_t dot = rest.find('.');
            AppendId(out, ReadUInt32(rest.substr(0, dot)));
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        }
        break;
    }
    case timeticks:
        AppendId(out, HvReadTimeTicks(text));
        break;
    case counter64: {
        std::uint64_t v = HvReadCounter64(text);
        // High word first: 2^32 + 5 gives "1.5"; HvDecodeIndex joins them in the same order.
        AppendId(out, v >> 32);
        AppendId(out, v & 0xFFFFFFFFu);
        break;
    }
    case double_:
    case bcdatetime: {
        std::string b = HvDoubleBytes(item.Syntax == double_ ? ReadDouble(text) : HvReadDayCount(text));
        // The eight bytes become two sub-identifiers, bytes 0..3 then 4..7; HvDecodeIndex rebuilds
        // them with HvLittleEndian.
        AppendId(out, HvReadLE32(b, 0));
        AppendId(out, HvReadLE32(b, 4));
        break;
    }
    case macaddress: {
        std::string b = HvReadHex(text);
        // Exactly six bytes without a count; a text with fewer than six bytes appends nothing.
        if (b.size() >= 6) AppendBytes(out, std::string_view(b).substr(0, 6), false);
        break;
    }
    case datetime:
        // The wire bytes go out without a count; HvDecodeIndex takes eleven.
        AppendBytes(out, HvDateTime(text).ToWire(), false);
        break;
    case null:
        break;
    default:
        HvRaise(-511);
    }
    return out;
}

std::string HvDecodeIndex(HvSNMPVarList& list, int index, const std::string& rest) {
    HvSNMPVar& item = list.Item(index);
    const std::uint32_t s = item.Syntax;
    if (!IsKnownSyntax(s)) HvRaise(-511);
    const bool impliedLast = index == list.PKeyCount - 1 && list.IsImplied(index);
    std::vector<std::uint32_t> ids;
    const bool parsed = HvParseOid(rest, ids);
    const std::size_t have = ids.size();
    // Each sub-identifier contributes its low 8 bits as one byte.
    auto bytes = [&ids](std::size_t from, std::size_t count) {
        std::string b;
        for (std::size_t i = 0; i < count; ++i)
            b += static_cast<char>(ids[from + i] & 0xFF);
        return b;
    };

    // How many sub-identifiers the key takes; the first of a counted key is its length.
    std::size_t need = 0;
    switch (s) {
    case boolean:
    case integer:
    case counter:
    case guage:
    case uinteger:
    case timeticks:
        need = 1;
        break;
    case counter64:
    case double_:
    case bcdatetime:
        need = 2;
        break;
    case ipaddress:
    case nsapaddr:
        need = 4;
        break;
    case macaddress:
        need = 6;
        break;
    case datetime:
        need = 11;
        break;
    case null:
        need = 0;
        break;
    default:  // octet strings, displaystr, objectid
        if (impliedLast)
            need = have;
        else
            need = have == 0 || ids[0] > have - 1 ? have + 1 : std::size_t{ids[0]} + 1;
        break;
    }
    // Checked after `need` is computed, so a text that fails to parse also ends here.
    if (!parsed || need > have) {
        // A malformed or short instance from the device: no value, nothing left for later keys.
        item.Value = kNull;
        return {};
    }

    std::string value;
    switch (s) {
    case boolean:
        value = ids[0] != 0 ? "true" : "false";
        break;
    case integer:
        // The sub-identifier is read as signed, mirroring HvEncodeIndex: 4294967295 gives "-1".
        value = Decimal(static_cast<std::int32_t>(ids[0]));
        break;
    case counter:
    case guage:
    case uinteger:
        value = UDecimal(ids[0]);
        break;
    case timeticks:
        value = HvTimeTicksText(ids[0]);
        break;
    case counter64:
        value = UDecimal(std::uint64_t{ids[0]} << 32 | ids[1]);
        break;
    case double_:
    case bcdatetime: {
        double d = HvBytesDouble(HvLittleEndian(ids[0], 4) + HvLittleEndian(ids[1], 4));
        value = s == double_ ? HvGeneralText(d) : HvDayCountText(d);
        break;
    }
    case ipaddress:
    case nsapaddr:
        value = DottedBytes(bytes(0, 4));
        break;
    case macaddress:
        value = HvHexText(bytes(0, 6));
        break;
    case datetime:
        value = HvDateTime::FromWire(bytes(0, 11)).ToText();
        break;
    case null:
        value = kNull;
        break;
    case displaystr:
        value = impliedLast ? bytes(0, have) : bytes(1, need - 1);
        break;
    case objectid:
        value = impliedLast ? HvOidText(ids)
                            : HvOidText({ids.begin() + 1, ids.begin() + static_cast<std::ptrdiff_t>(need)});
        break;
    default:
        // The remaining octet syntaxes (octetstr, bitstr, opaque) give hex text of the bytes.
        value = HvHexText(impliedLast ? bytes(0, have) : bytes(1, need - 1));
        break;
    }
    item.Value = WithOptionText(item, std::move(value));
    // What follows this key, "5" in the example above, is passed on to the next key.
    return OidTail(ids, need);
}
