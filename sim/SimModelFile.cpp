// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimModelFile.h"

#include <charconv>
#include <limits>

namespace {

// Always returns at least one piece and keeps empty ones: "a||b" gives "a", "" and "b", and an
// empty text gives one empty piece.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) return out;
        start = p + 1;
    }
}

// Strips only spaces, tabs and carriage returns.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// T sets the accepted range. from_chars fails on overflow, so uint8_t rejects "256", and a '-' is
// only taken for signed types. The whole view must be used.
template <typename T>
bool ParseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes an optional 0x, then pairs of hex digits, with spaces and colons ignored anywhere.
// "0x00:1A" and "001a" give the same two bytes, an odd digit count fails, and empty input gives an
// empty string.
bool ParseHex(std::string_view s, std::string& out) {
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    std::string bytes;
    int high = -1;
    for (char c : s) {
        if (c == ' ' || c == ':') continue;
        int d = HexDigit(c);
        if (d < 0) return false;
        if (high < 0) {
            high = d;
        } else {
            bytes.push_back(char(high << 4 | d));
            high = -1;
        }
    }
    if (high >= 0) return false;
    out = std::move(bytes);
    return true;
}

bool ParseRanges(std::string_view s, std::vector<SimRange>& out) {
    std::vector<SimRange> ranges;
    for (std::string_view piece : Split(s, ',')) {
        piece = Trim(piece);
        // A leading '-' is a sign; the range dash is the first one after the first character.
        size_t dash = piece.find('-', 1);
        SimRange r{};
        // For example, "-5--1" is -5 to -1 and "7" is 7 to 7, while an empty piece, as in "1,,2",
        // fails.
        if (dash == std::string_view::npos) {
            if (!ParseNumber(piece, r.low)) return false;
            r.high = r.low;
        } else if (!ParseNumber(piece.substr(0, dash), r.low) || !ParseNumber(piece.substr(dash + 1), r.high) ||
                   r.high < r.low) {
            return false;
        }
        ranges.push_back(r);
    }
    // out is replaced only when every piece parsed.
    out = std::move(ranges);
    return true;
}

// '|' separates the fields of a model line, so strings holding it are not written as plain text.
bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e || c == '|') return false;
    return true;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace

// No ranges means any value is allowed; bounds are inclusive.
bool SimVariable::Allows(int64_t v) const {
    if (allowed.empty()) return true;
    for (const SimRange& r : allowed)
        if (v >= r.low && v <= r.high) return true;
    return false;
}

// Takes an optional leading dot, then 2 to 128 components that each fit in 32 bits. An empty
// component, as in "1..3", fails.
bool SimModelFile::ParseOid(std::string_view text, SimOid& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    if (text.empty()) return false;
    SimOid oid;
    for (std::string_view part : Split(text, '.')) {
        uint32_t n = 0;
        if (!ParseNumber(part, n)) return false;
        oid.push_back(n);
    }
    if (oid.size() < 2 || oid.size() > 128) return false;
    out = std::move(oid);
    return true;
}

// The tag is the SimType number, with a trailing 'x' marking hex form. Each type checks its own
// width, so Integer 2147483648 fails while Counter32 takes up to 4294967295.
bool SimModelFile::ParseValue(std::string_view tagText, std::string_view text, SimValue& out, std::string& error) {
    tagText = Trim(tagText);
    bool hex = !tagText.empty() && (tagText.back() == 'x' || tagText.back() == 'X');
    if (hex) tagText.remove_suffix(1);
    int tag = 0;
    if (!ParseNumber(tagText, tag)) {
        error = "bad type tag";
        return false;
    }
    SimValue v;
    v.type = SimType(tag);
    v.hex = hex;
    switch (v.type) {
    case SimType::Integer: {
        int32_t n = 0;
        if (!ParseNumber(Trim(text), n)) {
            error = "bad integer";
            return false;
        }
        v.number = n;
        break;
    }
    case SimType::Counter32:
    case SimType::Gauge32:
    case SimType::TimeTicks: {
        uint32_t n = 0;
        if (!ParseNumber(Trim(text), n)) {
            error = "bad unsigned 32-bit number";
            return false;
        }
        v.number = n;
        break;
    }
    case SimType::Counter64: {
        uint64_t n = 0;
        if (!ParseNumber(Trim(text), n)) {
            error = "bad unsigned 64-bit number";
            return false;
        }
        // Stored bit for bit, so values above INT64_MAX become negative here and FormatValue casts
        // them back.
        v.number = int64_t(n);
        break;
    }
    case SimType::OctetString:
    case SimType::Opaque:
        if (hex) {
            if (!ParseHex(Trim(text), v.bytes)) {
                error = "bad hex string";
                return false;
            }
        } else {
            // Plain strings are not trimmed, so spaces around the value belong to it.
            v.bytes = std::string(text);
        }
        break;
    case SimType::IpAddress: {
        std::vector<std::string_view> parts = Split(Trim(text), '.');
        if (parts.size() != 4) {
            error = "bad IP address";
            return false;
        }
        for (std::string_view p : parts) {
            uint8_t octet = 0;
            // uint8_t limits each octet to 0..255.
            if (!ParseNumber(p, octet)) {
                error = "bad IP address";
                return false;
            }
            v.bytes.push_back(char(octet));
        }
        break;
    }
    case SimType::ObjectId:
        if (!ParseOid(text, v.oid)) {
            error = "bad object identifier";
            return false;
        }
        break;
    case SimType::Null:
        break;
    default:
        error = "unknown type tag";
        return false;
    }
    // Checked after the switch, so a hex tag on another type fails only once its value has parsed.
    if (hex && v.type != SimType::OctetString && v.type != SimType::Opaque) {
        error = "hex form only for octet strings";
        return false;
    }
    out = std::move(v);
    return true;
}

// Parses every line into a local map and merges it into out only when all lines succeed, so a bad
// file leaves out unchanged. Merged OIDs overwrite out's entries, and the others stay.
bool SimModelFile::Parse(std::string_view text, SimVariables& out, std::string& error) {
    SimVariables parsed;
    size_t lineNo = 0;
    for (std::string_view line : Split(text, '\n')) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        std::vector<std::string_view> f = Split(line, '|');
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (f.size() < 3) return fail("expected OID|TAG|VALUE");
        SimOid oid;
        if (!ParseOid(f[0], oid)) return fail("bad OID");
        SimVariable var;
        std::string_view valueText = f[2];
        // Fields after the value count as access and ranges only when the fourth is exactly ro or
        // rw and there are at most five. Otherwise the value runs to the line's end.
        bool meta = (f.size() == 4 || f.size() == 5) && (Trim(f[3]) == "ro" || Trim(f[3]) == "rw");
        if (meta) {
            var.writable = Trim(f[3]) == "rw";
            if (f.size() == 5 && !Trim(f[4]).empty() && !ParseRanges(f[4], var.allowed)) return fail("bad constraint");
        } else if (f.size() > 3) {
            // A recorded string value that itself holds '|'.
            valueText = line.substr(size_t(f[2].data() - line.data()));
        }
        std::string why;
        if (!ParseValue(f[1], valueText, var.value, why)) return fail(why);
        // A later line for the same OID replaces an earlier one.
        parsed[std::move(oid)] = std::move(var);
    }
    for (auto& [oid, var] : parsed)
        out[oid] = std::move(var);
    return true;
}

std::string SimModelFile::FormatOid(const SimOid& oid) {
    std::string out;
    for (size_t i = 0; i < oid.size(); ++i) {
        if (i) out.push_back('.');
        out += std::to_string(oid[i]);
    }
    return out;
}

// The x is added for hex-flagged strings and for any string with a non-printable byte, a '|', or a
// leading or trailing space. An empty string stays plain.
std::string SimModelFile::FormatTag(const SimValue& v) {
    std::string tag = std::to_string(int(v.type));
    bool isString = v.type == SimType::OctetString || v.type == SimType::Opaque;
    if (isString &&
        (v.hex || !Printable(v.bytes) || (!v.bytes.empty() && (v.bytes.front() == ' ' || v.bytes.back() == ' '))))
        tag.push_back('x');
    return tag;
}

std::string SimModelFile::FormatValue(const SimValue& v) {
    switch (v.type) {
    case SimType::OctetString:
    case SimType::Opaque:
        // Uses FormatTag's choice so the written value always matches its tag.
        return FormatTag(v).back() == 'x' ? Hex(v.bytes) : v.bytes;
    case SimType::IpAddress: {
        std::string out;
        for (size_t i = 0; i < v.bytes.size(); ++i) {
            if (i) out.push_back('.');
            out += std::to_string(uint8_t(v.bytes[i]));
        }
        return out;
    }
    case SimType::ObjectId:
        return FormatOid(v.oid);
    case SimType::Null:
        return {};
    case SimType::Counter64:
        return std::to_string(uint64_t(v.number));
    default:
        return std::to_string(v.number);
    }
}

// ro or rw is always written, so Parse reads the fields after the value as access and ranges.
// Ranges are written as "1,3-5", with single values having no dash.
std::string SimModelFile::FormatLine(const SimOid& oid, const SimVariable& var) {
    std::string line =
        FormatOid(oid) + '|' + FormatTag(var.value) + '|' + FormatValue(var.value) + '|' + (var.writable ? "rw" : "ro");
    if (!var.allowed.empty()) {
        line.push_back('|');
        for (size_t i = 0; i < var.allowed.size(); ++i) {
            if (i) line.push_back(',');
            line += std::to_string(var.allowed[i].low);
            if (var.allowed[i].high != var.allowed[i].low) line += '-' + std::to_string(var.allowed[i].high);
        }
    }
    return line;
}
