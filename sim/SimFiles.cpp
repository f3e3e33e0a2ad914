// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimFiles.h"

#include <charconv>
#include <cctype>
#include <cstdint>

namespace {

// Succeeds only when the whole view is decimal digits that fit in 64 bits. For an unsigned type,
// from_chars takes no sign or spaces and reports out-of-range on overflow, and the end check
// rejects trailing text such as "12a".
bool ParseUnsigned(std::string_view s, uint64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Empty pieces fail because ParseUnsigned rejects them, so "1..2", ".1" and "1." are not versions.
// parts may hold a partial split when false is returned.
bool SplitVersion(std::string_view v, std::vector<uint64_t>& parts) {
    parts.clear();
    size_t start = 0;
    for (;;) {
        size_t dot = v.find('.', start);
        uint64_t n = 0;
        if (!ParseUnsigned(v.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start), n))
            return false;
        parts.push_back(n);
        // The count limit is checked once, at the last piece: "1.2.3.4.5.6.7.8" passes, and a
        // ninth number fails.
        if (dot == std::string_view::npos) return parts.size() <= 8;
        start = dot + 1;
    }
}

}  // namespace

// Padding with zeros makes "2.10" equal "2.10.0". Vector comparison then goes component by
// component as numbers, so "2.9" is below "2.10". result is left alone on failure.
bool SimFiles::CompareVersions(std::string_view a, std::string_view b, int& result) {
    std::vector<uint64_t> pa, pb;
    if (!SplitVersion(a, pa) || !SplitVersion(b, pb)) return false;
    while (pa.size() < pb.size())
        pa.push_back(0);
    while (pb.size() < pa.size())
        pb.push_back(0);
    result = pa < pb ? -1 : pa > pb ? 1 : 0;
    return true;
}

// The header line must end within the first 201 bytes. Runs of spaces are collapsed by skipping
// empty fields, and out and error are each written only on their own outcome.
bool SimFiles::ParseImage(std::string_view data, SimImage& out, std::string& error) {
    size_t eol = data.find('\n');
    if (eol == std::string_view::npos || eol > 200) {
        error = "no image header";
        return false;
    }
    std::string_view header = data.substr(0, eol);
    std::vector<std::string_view> f;
    size_t start = 0;
    // The <= lets the last field, which has no space after it, be taken before start passes the
    // end.
    while (start <= header.size()) {
        size_t sp = header.find(' ', start);
        if (sp == std::string_view::npos) sp = header.size();
        if (sp > start) f.push_back(header.substr(start, sp - start));
        start = sp + 1;
    }
    if (f.size() != 4 || f[0] != "TARVO-IMAGE") {
        error = "no image header";
        return false;
    }
    SimImage img;
    if (f[1] == "firmware")
        img.kind = SimImage::Kind::Firmware;
    else if (f[1] == "language")
        img.kind = SimImage::Kind::Language;
    else {
        error = "unknown image kind";
        return false;
    }
    int unused = 0;
    // Comparing the version with itself only checks its syntax.
    if (!CompareVersions(f[2], f[2], unused)) {
        error = "bad image version";
        return false;
    }
    uint64_t size = 0;
    // The payload is everything after the newline and must be exactly the stated length: "...
    // 5\nhello" passes, and with a sixth byte it fails.
    if (!ParseUnsigned(f[3], size) || size != data.size() - eol - 1) {
        error = "image size does not match its header";
        return false;
    }
    img.version = std::string(f[2]);
    img.payload = std::string(data.substr(eol + 1));
    out = std::move(img);
    return true;
}

// Writes the header ParseImage expects. version is not checked here, so the result reads back only
// if version is dot-separated decimal numbers.
std::string SimFiles::MakeImage(SimImage::Kind kind, const std::string& version, const std::string& payload) {
    return std::string("TARVO-IMAGE ") + (kind == SimImage::Kind::Firmware ? "firmware " : "language ") + version +
           ' ' + std::to_string(payload.size()) + '\n' + payload;
}

// Each line is cut at '#', its separators are dropped and its hex digits uppercased, so "aa:bb-cc
// dd:ee:ff" becomes "AABBCCDDEEFF". Lines with no digits are skipped. Any other character, or a
// digit count other than 12, fails with the line number. macs is replaced only on success.
bool SimFiles::ParseAcl(std::string_view data, std::vector<std::string>& macs, std::string& error) {
    std::vector<std::string> parsed;
    size_t lineNo = 0, start = 0;
    while (start < data.size()) {
        size_t eol = data.find('\n', start);
        if (eol == std::string_view::npos) eol = data.size();
        std::string_view line = data.substr(start, eol - start);
        start = eol + 1;
        ++lineNo;
        std::string mac;
        for (char c : line) {
            if (c == '#') break;
            if (c == ':' || c == '-' || c == ' ' || c == '\t' || c == '\r') continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                error = "line " + std::to_string(lineNo) + ": not a MAC address";
                return false;
            }
            mac.push_back(char(std::toupper(static_cast<unsigned char>(c))));
        }
        if (mac.empty()) continue;
        if (mac.size() != 12) {
            error = "line " + std::to_string(lineNo) + ": not a MAC address";
            return false;
        }
        parsed.push_back(std::move(mac));
    }
    macs = std::move(parsed);
    return true;
}

std::string SimFiles::FormatAcl(const std::vector<std::string>& macs) {
    std::string out = "# Tarvo wireless MAC access-control list\n";
    for (const std::string& m : macs)
        out += m + '\n';
    return out;
}

// 11 is the length of "-----BEGIN ". The label is matched as a substring of the name up to the
// next "-----", and only the presence of some later "-----END " is checked.
bool SimFiles::LooksLikePem(std::string_view data, std::string_view label) {
    size_t begin = data.find("-----BEGIN ");
    if (begin == std::string_view::npos) return false;
    size_t eol = data.find("-----", begin + 11);
    if (eol == std::string_view::npos) return false;
    std::string_view name = data.substr(begin + 11, eol - begin - 11);
    return name.find(label) != std::string_view::npos && data.find("-----END ", eol) != std::string_view::npos;
}
