// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

// ReplaceAll("aXb", "X", "XX") gives "aXXb": the search goes on in `text` after each match and
// never in `out`, so a value that holds the placeholder is not replaced again.
std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view value) {
    // An empty placeholder is found at every position without moving `from`, so the loop below
    // would never end; the text comes back unchanged instead.
    if (placeholder.empty()) return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(placeholder, from)) != std::string_view::npos;
         from = at + placeholder.size()) {
        out.append(text.substr(from, at - from));
        out.append(value);
    }
    out.append(text.substr(from));
    return out;
}

std::string StripQuotes(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

std::string HvTrim(std::string_view text) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string HvGeneralText(double value) {
    char buf[64];
    // %.15G keeps at most 15 significant digits, drops trailing zeros and uses an exponent with an
    // uppercase E for very large or small magnitudes; 1e20 gives "1E+20".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    // "1E+20" -> "1E20", "1E-05" -> "1E-5": a '+' in the result would be taken for an operator
    // when a formula's partial result is put back into its text.
    std::string s = buf;
    std::size_t e = s.find('E');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-') sign = "-";
        exponent.erase(0, 1);
    }
    // Leading zeros of the exponent go, but one digit always stays: "05" becomes "5" and "0" stays
    // "0".
    while (exponent.size() > 1 && exponent[0] == '0')
        exponent.erase(0, 1);
    return mantissa + "E" + sign + exponent;
}

namespace {

// Length of the UTF-8 sequence at the front of `text` that is valid and no C1 control
// character (U+0080..U+009F, which terminals may take for escapes); 0 when there is none.
std::size_t Utf8Length(std::string_view text) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(0);
    std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    // Leads 0xF5..0xFF fail the 0xF0..0xF4 test but pass `lead >= 0xE0` above, so they got 3; no
    // valid sequence starts with them.
    if (lead >= 0xF5) n = 0;
    // A sequence cut off by the end of the text counts as invalid, so each of its bytes is escaped
    // as \xHH.
    if (n == 0 || text.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    if (n == 2 && lead == 0xC2 && b(1) < 0xA0) return 0;   // C1 controls
    if (n == 3 && lead == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (n == 3 && lead == 0xED && b(1) >= 0xA0) return 0;  // surrogates
    if (n == 4 && lead == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (n == 4 && lead == 0xF4 && b(1) >= 0x90) return 0;  // beyond U+10FFFF
    return n;
}

}  // namespace

std::string HvPrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        std::size_t take = 1;
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c >= 0x20 && c < 0x7f)
            out += static_cast<char>(c);
        else if (c >= 0x80 && (take = Utf8Length(text)) > 0)
            out.append(text.substr(0, take));
        else {
            char hex[5];
            // Four characters, backslash, 'x' and two uppercase hex digits, plus the terminating
            // NUL fill the five bytes.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            take = 1;
        }
        text.remove_prefix(take);
    }
    return out;
}
