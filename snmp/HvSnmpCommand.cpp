// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSnmpCommand.h"

#include "HvOptionList.h"
#include "HvValueText.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// A spelling accepted on the command line and the number the option is set to.
struct Named {
    const char* name;
    int number;
};

// Version numbers follow HvScanMessage (0 v1, 1 v2c, 3 v3); several spellings of one protocol map
// to the same number, so "SHA256" and "SHA-256" both give 5.
const Named kVersions[] = {{"1", 0}, {"2c", 1}, {"3", 3}};
const Named kLevels[] = {{"noAuthNoPriv", 1}, {"authNoPriv", 2}, {"authPriv", 3}};
const Named kAuth[] = {{"MD5", 2},  {"SHA", 3},    {"SHA-224", 4}, {"SHA-256", 5}, {"SHA-384", 6}, {"SHA-512", 7},
                       {"SHA1", 3}, {"SHA224", 4}, {"SHA256", 5},  {"SHA384", 6},  {"SHA512", 7}};
const Named kPriv[] = {{"DES", 2},        {"AES", 4},        {"AES-128", 4},  {"AES128", 4},
                       {"AES-192", 20},   {"AES-256", 21},   {"AES192", 20},  {"AES256", 21},
                       {"AES-192-C", 23}, {"AES-256-C", 24}, {"AES192C", 23}, {"AES256C", 24}};

// Case-insensitive and length-checked, so "sha-256" matches "SHA-256" but "SHA-2560" does not.
bool SameText(const std::string& a, const char* b) {
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(),
                                                  [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// At most nine digits, so atoi cannot overflow an int (999999999 is the largest value).
bool IsNumber(const std::string& s) {
    return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A protocol by name, or by its number for the ones the names do not reach.
template <size_t N>
int Lookup(const Named (&table)[N], const std::string& text, const char* what, bool numbers) {
    // Names are tried first; with numbers allowed, any one-to-nine-digit number is taken as given,
    // so "-a 9" sets protocol 9 without checking it against the table.
    for (const auto& n : table)
        if (SameText(text, n.name)) return n.number;
    if (numbers && IsNumber(text)) return std::atoi(text.c_str());
    // Not echoed: a password typed after -x instead of -X would land here.
    throw std::invalid_argument(std::string("unknown ") + what);
}

struct NamedSyntax {
    const char* name;
    std::uint32_t code;
};

// The framework's names first, then the spellings administrators know from MIBs and net-snmp.
// The part syntaxes are left out: they only exist inside an octet string.
const NamedSyntax kSyntaxes[] = {
    {"integer", HvSyntax::integer},
    {"displaystr", HvSyntax::displaystr},
    {"octetstr", HvSyntax::octetstr},
    {"macaddress", HvSyntax::macaddress},
    {"ipaddress", HvSyntax::ipaddress},
    {"objectid", HvSyntax::objectid},
    {"timeticks", HvSyntax::timeticks},
    {"counter", HvSyntax::counter},
    {"guage", HvSyntax::guage},
    {"uinteger", HvSyntax::uinteger},
    {"counter64", HvSyntax::counter64},
    {"boolean", HvSyntax::boolean},
    {"double", HvSyntax::double_},
    {"datetime", HvSyntax::datetime},
    {"bcdatetime", HvSyntax::bcdatetime},
    {"bitstr", HvSyntax::bitstr},
    {"opaque", HvSyntax::opaque},
    {"nsapaddr", HvSyntax::nsapaddr},
    {"null", HvSyntax::null},
    {"gauge", HvSyntax::guage},
    {"gauge32", HvSyntax::guage},
    {"counter32", HvSyntax::counter},
    {"unsigned32", HvSyntax::uinteger},
};

// Case-insensitive; an unknown name throws with the whole list of accepted spellings.
std::uint32_t SyntaxCode(const std::string& name) {
    for (const NamedSyntax& s : kSyntaxes)
        if (SameText(name, s.name)) return s.code;
    throw std::invalid_argument("unknown syntax " + HvSnmpCommand::Quoted(name) + "; the syntaxes are " +
                                HvSnmpCommand::SyntaxList());
}

// An optional 0x prefix is dropped; what remains must be an even number of hex digits, so "0x8000"
// passes as "8000" and "800" fails.
std::string HexBytes(std::string text) {
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    if (text.size() % 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        throw std::invalid_argument("the context engine ID must be hexadecimal digits");
    return HvReadHex(text);
}

// "[::1]:1161" gives host "::1" and port 1161; an unbracketed address with exactly one colon is
// split at it, while text with more colons (a bare IPv6 address) is all host. A port must be 1 to
// 65535; without one, device.Port is left as it was.
void SplitAgent(const std::string& agent, HvSNMPDevice& device) {
    std::string host = agent;
    std::string port;
    if (!agent.empty() && agent[0] == '[') {
        const auto close = agent.find(']');
        if (close == std::string::npos) throw std::invalid_argument("bad agent address \"" + agent + "\"");
        host = agent.substr(1, close - 1);
        if (close + 1 < agent.size()) {
            if (agent[close + 1] != ':') throw std::invalid_argument("bad agent address \"" + agent + "\"");
            // "[::1]:" leaves port empty, so no port is set.
            port = agent.substr(close + 2);
        }
    } else if (std::count(agent.begin(), agent.end(), ':') == 1) {
        const auto colon = agent.find(':');
        host = agent.substr(0, colon);
        port = agent.substr(colon + 1);
    }
    if (host.empty()) throw std::invalid_argument("missing agent address");
    device.Address = host;
    if (!port.empty()) {
        if (!IsNumber(port) || std::atoi(port.c_str()) < 1 || std::atoi(port.c_str()) > 65535)
            throw std::invalid_argument("bad port \"" + port + "\"");
        device.Port = static_cast<std::uint16_t>(std::atoi(port.c_str()));
    }
}

// Decimal digits with an optional sign; false when it is anything else or beyond 64 bits.
bool ReadDecimal(std::string_view text, bool minusAllowed, bool& negative, std::uint64_t& magnitude) {
    negative = false;
    if (!text.empty() && (text[0] == '+' || (minusAllowed && text[0] == '-'))) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (UINT64_MAX - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

// No minus sign; high is an inclusive bound.
bool ReadUnsigned(std::string_view text, std::uint64_t high, std::uint64_t& value) {
    bool negative = false;
    return ReadDecimal(text, false, negative, value) && value <= high;
}

// A small scanner for the fixed forms of time and date texts.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ == text_.size(); }
    bool Skip(std::string_view literal) {
        if (text_.substr(pos_, literal.size()) != literal) return false;
        pos_ += literal.size();
        return true;
    }
    // One to `maxDigits` decimal digits.
    bool Number(std::uint64_t& value, std::size_t maxDigits) {
        std::size_t n = 0;
        value = 0;
        while (pos_ < text_.size() && n < maxDigits && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(text_[pos_++] - '0');
            ++n;
        }
        return n > 0 && !(pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9');
    }
    // Exactly `digits` decimal digits.
    bool Fixed(std::uint64_t& value, std::size_t digits) {
        const std::size_t start = pos_;
        return Number(value, digits) && pos_ - start == digits;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// "N", "H:MM:SS[.hh]", "1 day H:MM:SS[.hh]" or "N days, H:MM:SS[.hh]" to hundredths.
bool ReadTimeTicks(std::string_view text, std::uint64_t& ticks) {
    // A bare number of hundredths is tried first.
    if (ReadUnsigned(text, UINT32_MAX, ticks)) return true;
    Scanner s(text);
    std::uint64_t days = 0, hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    // Any "day" in the text selects the day form; without it hours are unbounded, with it they
    // must be 0 to 23.
    const bool withDays = text.find("day") != std::string_view::npos;
    if (withDays &&
        !(s.Number(days, 5) && (s.Skip(" days, ") || s.Skip(" days ") || s.Skip(" day, ") || s.Skip(" day "))))
        return false;
    if (!s.Number(hours, 5) || !s.Skip(":") || !s.Fixed(minutes, 2) || !s.Skip(":") || !s.Fixed(seconds, 2))
        return false;
    if (s.Skip(".") && !s.Fixed(hundredths, 2)) return false;
    if (!s.AtEnd() || minutes > 59 || seconds > 59 || (withDays && hours > 23)) return false;
    // "1 day 2:03:04.05" gives ((1*24+2)*60+3)*6000 + 4*100 + 5 = 9378405; "2:03:04" gives 738400.
    // The five-digit limits keep this product far inside 64 bits before the 32-bit check.
    ticks = ((days * 24 + hours) * 60 + minutes) * 6000 + seconds * 100 + hundredths;
    return ticks <= UINT32_MAX;
}

bool IsLeapYear(std::uint64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// February gains a day only in leap years: 2000-2-29 passes, 1900-2-29 fails.
bool IsDate(std::uint64_t year, std::uint64_t month, std::uint64_t day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const std::uint64_t last = static_cast<std::uint64_t>(kDays[month - 1]) + (month == 2 && IsLeapYear(year));
    return day <= last;
}

// "Y-M-D,h:m:s[.d][,+h:m]" checked field by field; written back with every field, since
// the framework drops an offset that follows a time without tenths.
bool ReadDateAndTime(std::string_view text, std::string& canonical) {
    Scanner s(text);
    std::uint64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0, ds = 0, oh = 0, om = 0;
    // Fields need not be zero-padded; a second of 60 is allowed for a leap second, offset hours go
    // up to 14, tenths are a single digit.
    if (!s.Number(y, 5) || !s.Skip("-") || !s.Number(mo, 2) || !s.Skip("-") || !s.Number(d, 2) || !s.Skip(",") ||
        !s.Number(h, 2) || !s.Skip(":") || !s.Number(mi, 2) || !s.Skip(":") || !s.Number(se, 2))
        return false;
    if (s.Skip(".") && !s.Number(ds, 1)) return false;
    char direction = 0;
    if (s.Skip(",+"))
        direction = '+';
    else if (s.Skip(",-"))
        direction = '-';
    if (direction && !(s.Number(oh, 2) && s.Skip(":") && s.Number(om, 2))) return false;
    if (!s.AtEnd() || y > 65535 || !IsDate(y, mo, d) || h > 23 || mi > 59 || se > 60 || oh > 14 || om > 59)
        return false;
    // Leading zeros go and tenths are always written, so "2024-03-01,13:30:00,+1:0" becomes
    // "2024-3-1,13:30:0.0,+1:0".
    canonical = std::to_string(y) + "-" + std::to_string(mo) + "-" + std::to_string(d) + "," + std::to_string(h) + ":" +
                std::to_string(mi) + ":" + std::to_string(se) + "." + std::to_string(ds);
    if (direction) canonical += std::string(",") + direction + std::to_string(oh) + ":" + std::to_string(om);
    return true;
}

// "YYYY/MM/DD[ hh:mm:ss[ AM|PM]]", written back on a 24-hour clock so that no locale's
// am/pm marker is involved.
bool ReadDayCountText(std::string_view text, std::string& canonical) {
    Scanner s(text);
    std::uint64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // Fixed widths throughout; without a time the result is midnight.
    if (!s.Fixed(y, 4) || !s.Skip("/") || !s.Fixed(mo, 2) || !s.Skip("/") || !s.Fixed(d, 2)) return false;
    if (s.Skip(" ")) {
        if (!s.Fixed(h, 2) || !s.Skip(":") || !s.Fixed(mi, 2) || !s.Skip(":") || !s.Fixed(se, 2)) return false;
        bool am = false, pm = false;
        if (s.Skip(" ")) {
            am = s.Skip("AM") || s.Skip("am");
            pm = !am && (s.Skip("PM") || s.Skip("pm"));
            if (!am && !pm) return false;
            if (h < 1 || h > 12) return false;
            // 12 AM becomes 0, 12 PM stays 12, 1 PM becomes 13; hours outside 1 to 12 with a
            // marker fail.
            h = h % 12 + (pm ? 12 : 0);
        }
    }
    if (!s.AtEnd() || y < 1 || !IsDate(y, mo, d) || h > 23 || mi > 59 || se > 59) return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u/%02u/%02u %02u:%02u:%02u", static_cast<unsigned>(y), static_cast<unsigned>(mo),
                  static_cast<unsigned>(d), static_cast<unsigned>(h), static_cast<unsigned>(mi),
                  static_cast<unsigned>(se));
    canonical = buf;
    return true;
}

// Hex digits, two per byte; byte groups may be separated by the given characters. Written
// back without separators, which the framework would otherwise read as digits.
bool ReadHexBytes(std::string_view text, std::string_view separators, std::string& hex) {
    hex.clear();
    std::size_t group = 0;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            // A separator must end a non-empty group with an even number of digits: "0a:0b" gives
            // "0A0B", "a:bc" fails, as does a leading separator.
            if (group == 0 || group % 2) return false;
            group = 0;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ++group;
        } else {
            return false;
        }
    }
    // A trailing separator ("0a:") leaves an empty final group after digits and fails; empty text
    // gives an empty result and passes.
    return group % 2 == 0 && !(group == 0 && !hex.empty());
}

// The user-based security model turns passwords into keys only from 8 characters on; say
// which option is missing or too short before the engine refuses with a less telling error.
void CheckV3Secrets(const HvSNMPSecurity& security) {
    if (security.SecurityName.empty()) throw std::invalid_argument("SNMPv3 needs a user: -u USER");
    struct Needed {
        int level;
        const std::string& password;
        const char* what;
        const char* option;
        const char* variable;
    };
    const Needed needed[] = {
        {2, security.AuthPassword, "authentication", "-A", "TARVO_SNMP_AUTH_PASSWORD"},
        {3, security.PrivPassword, "privacy", "-X", "TARVO_SNMP_PRIV_PASSWORD"},
    };
    static const char* const kLevels[] = {"", "noAuthNoPriv", "authNoPriv", "authPriv"};
    for (const Needed& n : needed) {
        if (security.SecurityLevel < n.level) continue;
        // Clamped so that a level outside 1 to 3 still names one in the message.
        const std::string level = kLevels[std::clamp(security.SecurityLevel, 1, 3)];
        if (n.password.empty())
            throw std::invalid_argument("SNMPv3 " + level + " needs the " + n.what + " password: " + n.option +
                                        " PASSWORD or " + n.variable);
        if (n.password.size() < 8)
            throw std::invalid_argument(std::string("the ") + n.what + " password (" + n.option +
                                        ") is shorter than the 8 characters SNMPv3 needs");
    }
}

// The OID ends at the first colon and, for a set, the value starts after the first '=' of the
// rest, so a value may itself contain ':' or '='.
HvSnmpCommand::Item ParseItem(const std::string& text, bool withValue, std::uint32_t access) {
    HvSnmpCommand::Item item;
    const auto colon = text.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("expected OID:SYNTAX, got \"" + text + "\"");
    item.Oid = text.substr(0, colon);
    std::string syntax = text.substr(colon + 1);
    if (withValue) {
        const auto eq = syntax.find('=');
        if (eq == std::string::npos) throw std::invalid_argument("expected OID:SYNTAX=VALUE, got \"" + text + "\"");
        item.Value = syntax.substr(eq + 1);
        syntax.erase(eq);
    }
    std::vector<std::uint32_t> ids;
    if (!HvParseOid(item.Oid, ids) || ids.empty()) throw std::invalid_argument("bad OID \"" + item.Oid + "\"");
    // The OID is stored without a leading dot once HvParseOid has accepted it.
    if (item.Oid[0] == '.') item.Oid.erase(0, 1);
    item.Syntax = SyntaxCode(syntax);
    item.Access = access;
    if (withValue) {
        try {
            // The value is replaced by StrictValue's canonical form; its refusal text is wrapped
            // into a message naming the OID, syntax and value.
            item.Value = HvSnmpCommand::StrictValue(item.Syntax, item.Value);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("bad value for " + item.Oid + " (" + HvSnmpCommand::SyntaxName(item.Syntax) +
                                        "): " + HvSnmpCommand::Quoted(item.Value) + " is not " + e.what());
        }
    }
    return item;
}

}  // namespace

// Quotes and backslashes get a backslash, control bytes become \xNN (a tab becomes \x09); bytes
// from 0x80 up are left as they are.
std::string HvSnmpCommand::Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The first entry with this code wins, so the code shared by gauge, gauge32 and guage is named
// "guage"; a code not in the table is printed in decimal.
std::string HvSnmpCommand::SyntaxName(std::uint32_t syntax) {
    for (const NamedSyntax& s : kSyntaxes)
        if (s.code == syntax) return s.name;
    return std::to_string(syntax);
}

std::string HvSnmpCommand::SyntaxList() {
    std::string list;
    for (const NamedSyntax& s : kSyntaxes) {
        if (!list.empty()) list += ' ';
        list += s.name;
    }
    return list;
}

// Returns the text the framework will read for this syntax, or throws invalid_argument whose
// message says what was expected; ParseItem puts that after "is not".
std::string HvSnmpCommand::StrictValue(std::uint32_t syntax, const std::string& text) {
    using namespace HvSyntax;
    auto refuse = [](const char* expected) { return std::invalid_argument(expected); };
    // "(NULL)" is accepted only by the null syntax.
    if (text == "(NULL)" && syntax != null)
        throw refuse("a value of this syntax (\"(NULL)\" would send no value; the syntax null does that)");
    std::uint64_t number = 0;
    bool negative = false;
    std::string canonical;
    switch (syntax) {
    case boolean:
        if (text != "true" && text != "false") throw refuse("true or false");
        return text;
    case integer:
        // Negative magnitudes go one further than positive ones: -2147483648 passes, 2147483648
        // fails.
        if (!ReadDecimal(text, true, negative, number) || number > (negative ? 2147483648u : 2147483647u))
            throw refuse("a whole number from -2147483648 to 2147483647");
        // "-0" and "+0" both come out as "0".
        return (negative && number ? "-" : "") + std::to_string(number);
    case counter:
    case guage:
    case uinteger:
        if (!ReadUnsigned(text, UINT32_MAX, number)) throw refuse("a whole number from 0 to 4294967295");
        return std::to_string(number);
    case counter64:
        if (!ReadUnsigned(text, UINT64_MAX, number)) throw refuse("a whole number from 0 to 18446744073709551615");
        return std::to_string(number);
    case timeticks:
        if (!ReadTimeTicks(text, number))
            throw refuse("hundredths of a second from 0 to 4294967295, or a time such as 1 day 2:03:04.05");
        // Both the plain and the day form are stored as the framework's time-ticks text of the
        // same number of hundredths.
        return HvTimeTicksText(static_cast<std::uint32_t>(number));
    case objectid: {
        std::vector<std::uint32_t> ids;
        // Encodable: at least two arcs, the first 0 to 2, the second below 40 under 0 and 1.
        if (!HvParseOid(text, ids) || ids.size() < 2 || ids[0] > 2 || (ids[0] < 2 && ids[1] > 39))
            throw refuse("an object identifier such as 1.3.6.1.2.1.1.1");
        return HvOidText(ids);
    }
    case ipaddress:
    case nsapaddr: {
        std::string bytes;
        if (!HvParseIpAddress(text, bytes)) throw refuse("an IPv4 address such as 192.0.2.10");
        std::vector<std::uint32_t> parts(bytes.begin(), bytes.end());
        for (auto& p : parts)
            p &= 0xFFu;
        return HvOidText(parts);
    }
    case octetstr:
    case bitstr:
    case opaque:
        // Byte groups may be separated by blanks or colons; the result is uppercase hex with no
        // separators.
        if (!ReadHexBytes(text, " :", canonical))
            throw refuse("hexadecimal digits, two a byte (bytes may be separated by blanks or colons)");
        return canonical;
    case macaddress:
        // Exactly 12 hex digits, six bytes; "00-1A-2B-3C-4D-5E" gives "001A2B3C4D5E".
        if (!ReadHexBytes(text, ":-", canonical) || canonical.size() != 12)
            throw refuse("a MAC address of 12 hexadecimal digits (bytes may be separated by colons or hyphens)");
        return canonical;
    case double_: {
        char* end = nullptr;
        // Empty text and text starting with whitespace are sent to the refusal without calling
        // strtod, which would skip leading blanks; trailing characters, "inf" and "nan" fail too.
        // The text is returned as given.
        const double v =
            text.empty() || std::isspace(static_cast<unsigned char>(text[0])) ? 0.0 : std::strtod(text.c_str(), &end);
        if (!end || *end || !std::isfinite(v)) throw refuse("a decimal number");
        return text;
    }
    case datetime:
        if (!ReadDateAndTime(text, canonical))
            throw refuse("a date and time such as 2024-3-1,13:30:0.0 or 2024-3-1,13:30:0.0,+1:0");
        return canonical;
    case bcdatetime:
        if (!ReadDayCountText(text, canonical)) throw refuse("a date and time such as 2024/03/01 13:30:00");
        return canonical;
    case null:
        // Empty text and "(NULL)" both give "(NULL)".
        if (!text.empty() && text != "(NULL)") throw refuse("empty (this syntax always sends NULL)");
        return "(NULL)";
    default:  // displaystr: any text is its own bytes
        return text;
    }
}

const char* HvSnmpCommand::Usage() {
    return "Usage: tarvo-snmp [options] AGENT[:PORT] COMMAND ...\n"
           "Runs the Tarvo module's SNMP framework against one agent (default port 161).\n"
           "\n"
           "Commands:\n"
           "  get [--row] OID:SYNTAX ...      one get of all items; without --row \".0\" is appended\n"
           "  walk [--keys N KEYSYNTAX...] [--filter COND] [--max-rows N] COLUMN:SYNTAX ...\n"
           "                                  walk a table, one line per row: the N keys, then the columns;\n"
           "                                  at most N rows (default 10000)\n"
           "  set [--row] OID:SYNTAX=VALUE ...  one set carrying every item; each value is checked\n"
           "                                  against its syntax first, and nothing is sent if one is wrong\n"
           "\n"
           "Options:\n"
           "  -v 1|2c|3        SNMP version (default 2c)\n"
           "  -c COMMUNITY     community for reads, and for writes unless -C is given;\n"
           "                   required for v1 and v2c (or TARVO_SNMP_COMMUNITY); there is no default\n"
           "  -C COMMUNITY     community for writes (default: the -c community)\n"
           "  -u USER          SNMPv3 user (required for v3)\n"
           "  -l noAuthNoPriv|authNoPriv|authPriv   security level (default: the strongest the\n"
           "                   protocols given allow)\n"
           "  -a MD5|SHA|SHA-224|SHA-256|SHA-384|SHA-512   authentication protocol (default SHA)\n"
           "  -A PASSWORD      authentication password, 8 characters or more (or TARVO_SNMP_AUTH_PASSWORD)\n"
           "  -x DES|AES|AES-192|AES-256|AES-192-C|AES-256-C   privacy protocol (default AES)\n"
           "  -X PASSWORD      privacy password, 8 characters or more (or TARVO_SNMP_PRIV_PASSWORD)\n"
           "  -n CONTEXT       SNMPv3 context name (default: empty)\n"
           "  -E ENGINE-ID     SNMPv3 context engine ID in hex (default: the agent's)\n"
           "  -t SECONDS       time-out of one try (default 1)\n"
           "  -r RETRIES       tries after the first (default 1)\n"
           "  --async          run through the asynchronous requests and the event loop\n"
           "  -h, --help       show this text\n"
           "  -V, --version    show the version\n"
           "\n"
           "Syntaxes: integer displaystr octetstr macaddress ipaddress objectid timeticks counter\n"
           "  guage uinteger counter64 boolean double datetime bcdatetime bitstr opaque nsapaddr\n"
           "  null; gauge and gauge32 stand for guage, counter32 for counter, unsigned32 for\n"
           "  uinteger.\n"
           "\n"
           "Exit status:\n"
           "  0  success\n"
           "  1  the request failed (no answer, an error from the agent, ...)\n"
           "  2  a mistake on the command line, or a value that does not fit its syntax\n"
           "  3  get: an item the agent does not have (printed as (NULL)); walk: no rows\n"
           "  4  an item the agent has with another type than the syntax given\n"
           "\n"
           "Diagnostics: QT_LOGGING_RULES=\"tarvo.snmp.debug=true\" shows every request and answer.\n";
}

// Options are read up to the first argument that is not an option (the agent), then the command
// and its arguments; after the agent, only --async, --row, --filter, --max-rows and --keys are
// options, and everything else is an item. -h and -V are recognised only before the agent and end
// parsing at once.
HvSnmpCommand HvSnmpCommand::Parse(const std::vector<std::string>& args, std::string (*environment)(const char*)) {
    HvSnmpCommand c;
    // 1 is the number kVersions gives "2c", so v2c is the default.
    c.Security.Version = 1;
    bool readGiven = false, writeGiven = false, levelGiven = false, authGiven = false, privGiven = false;
    bool authPassGiven = false, privPassGiven = false;
    size_t i = 0;
    // Shares the index i with the loop: each option consumes the next argument, and a missing one
    // throws.
    auto value = [&](const std::string& option) -> std::string {
        if (i + 1 >= args.size()) throw std::invalid_argument("option " + option + " needs a value");
        return args[++i];
    };
    // Options, up to the agent.
    std::string agent;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            c.Help = true;
            return c;
        }
        if (a == "-V" || a == "--version") {
            c.Version = true;
            return c;
        }
        if (a == "--async") {
            c.Async = true;
        } else if (a == "-v") {
            c.Security.Version = static_cast<std::uint8_t>(Lookup(kVersions, value(a), "version", false));
        } else if (a == "-c") {
            c.Security.ReadCommunity = value(a);
            readGiven = true;
        } else if (a == "-C") {
            c.Security.WriteCommunity = value(a);
            writeGiven = true;
        } else if (a == "-u") {
            c.Security.SecurityName = value(a);
        } else if (a == "-l") {
            c.Security.SecurityLevel = Lookup(kLevels, value(a), "security level", false);
            levelGiven = true;
        } else if (a == "-a") {
            c.Security.AuthProtocol = Lookup(kAuth, value(a), "authentication protocol", true);
            authGiven = true;
        } else if (a == "-A") {
            c.Security.AuthPassword = value(a);
            authPassGiven = true;
        } else if (a == "-x") {
            c.Security.PrivProtocol = Lookup(kPriv, value(a), "privacy protocol", true);
            privGiven = true;
        } else if (a == "-X") {
            c.Security.PrivPassword = value(a);
            privPassGiven = true;
        } else if (a == "-n") {
            c.Scope.ContextName = value(a);
        } else if (a == "-E") {
            c.Scope.ContextEngineID = HexBytes(value(a));
        } else if (a == "-t") {
            const std::string t = value(a);
            char* end = nullptr;
            const double seconds = std::strtod(t.c_str(), &end);
            if (t.empty() || *end || !(seconds > 0) || seconds > 4e7)
                throw std::invalid_argument("bad time-out \"" + t + "\"");
            // Kept in hundredths of a second: "-t 1.5" gives 150, and "-t 0.001" rounds to 0 and
            // becomes 1. The 4e7-second limit keeps the product within 32 bits.
            c.Timeout = static_cast<std::uint32_t>(std::max(1.0, std::round(seconds * 100)));
        } else if (a == "-r") {
            const std::string r = value(a);
            if (!IsNumber(r)) throw std::invalid_argument("bad retry count \"" + r + "\"");
            c.Retries = std::atoi(r.c_str());
        } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
            throw std::invalid_argument("unknown option " + a);
        } else {
            agent = a;
            // Advanced by hand because break skips the loop's own increment.
            ++i;
            break;
        }
    }
    if (agent.empty()) throw std::invalid_argument("missing agent address");
    SplitAgent(agent, c.Device);
    if (i >= args.size()) throw std::invalid_argument("missing command");

    // The environment is used only for what the options left unset; the community is taken only
    // when the variable is non-empty, but the passwords are taken even when empty.
    if (environment) {
        if (!readGiven && !environment("TARVO_SNMP_COMMUNITY").empty()) {
            c.Security.ReadCommunity = environment("TARVO_SNMP_COMMUNITY");
            readGiven = true;
        }
        if (!authPassGiven) c.Security.AuthPassword = environment("TARVO_SNMP_AUTH_PASSWORD");
        if (!privPassGiven) c.Security.PrivPassword = environment("TARVO_SNMP_PRIV_PASSWORD");
    }
    const std::string command = args[i++];
    if (command == "get")
        c.Command = Kind::Get;
    else if (command == "walk")
        c.Command = Kind::Walk;
    else if (command == "set")
        c.Command = Kind::Set;
    else
        throw std::invalid_argument("unknown command \"" + command + "\"");

    std::vector<std::pair<std::uint32_t, bool>> keys;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--async") {
            c.Async = true;
        } else if (a == "--row" && c.Command != Kind::Walk) {
            c.Row = true;
        } else if (a == "--filter" && c.Command == Kind::Walk) {
            c.Filter = value(a);
        } else if (a == "--max-rows" && c.Command == Kind::Walk) {
            const std::string n = value(a);
            if (!IsNumber(n) || std::atoi(n.c_str()) < 1) throw std::invalid_argument("bad row count \"" + n + "\"");
            c.MaxRows = static_cast<std::uint32_t>(std::atoi(n.c_str()));
        } else if (a == "--keys" && c.Command == Kind::Walk) {
            const std::string n = value(a);
            // Zero to 32 keys; each consumes one syntax argument, and a "/implied" suffix marks
            // the key implied. It is stripped only from text longer than 8 characters, so
            // "/implied" alone stays and fails as an unknown syntax.
            if (!IsNumber(n) || std::atoi(n.c_str()) > 32) throw std::invalid_argument("bad key count \"" + n + "\"");
            c.Keys = std::atoi(n.c_str());
            for (int k = 0; k < c.Keys; ++k) {
                std::string syntax = value("--keys");
                bool implied = false;
                if (syntax.size() > 8 && syntax.compare(syntax.size() - 8, 8, "/implied") == 0) {
                    implied = true;
                    syntax.erase(syntax.size() - 8);
                }
                keys.emplace_back(SyntaxCode(syntax), implied);
            }
        } else {
            // Set items are readwrite; get and walk items are readonly.
            const std::uint32_t access = c.Command == Kind::Set ? HvAccess::readwrite : HvAccess::readonly;
            c.Items.push_back(ParseItem(a, c.Command == Kind::Set, access));
        }
    }
    if (c.Items.empty()) throw std::invalid_argument("no variables given");
    if (c.Command == Kind::Walk) {
        std::vector<Item> keyItems;
        for (const auto& [syntax, implied] : keys) {
            Item key;
            // Key items reuse the first column's OID and are put in front, so positions 0 to
            // Keys-1 are the keys that MakeList's PKeyCount counts.
            key.Oid = c.Items.front().Oid;
            key.Syntax = syntax;
            key.Access = HvAccess::notaccess | (implied ? HvAccess::implied : 0u);
            keyItems.push_back(key);
        }
        c.Items.insert(c.Items.begin(), keyItems.begin(), keyItems.end());
    }
    if (c.Security.Version == 3) {
        c.Security.SecurityModel = 3;
        // Without -l, the level follows the protocols given: -x gives authPriv, -a gives
        // authNoPriv, neither gives noAuthNoPriv; SHA (3) and AES (4) are then filled in where the
        // level needs a protocol that was not given.
        if (!levelGiven) c.Security.SecurityLevel = privGiven ? 3 : authGiven ? 2 : 1;
        if (c.Security.SecurityLevel >= 2 && !authGiven) c.Security.AuthProtocol = 3;
        if (c.Security.SecurityLevel >= 3 && !privGiven) c.Security.PrivProtocol = 4;
        CheckV3Secrets(c.Security);
    } else {
        // Like net-snmp's tools: no built-in community, and one community serves both
        // directions unless -C is given.
        if (!readGiven)
            throw std::invalid_argument("SNMPv1 and SNMPv2c need a community: -c COMMUNITY or TARVO_SNMP_COMMUNITY");
        // One community serves reads and writes unless -C was given.
        if (!writeGiven) c.Security.WriteCommunity = c.Security.ReadCommunity;
    }
    return c;
}

// The records point into the Items' strings, so the list must be built while this command still
// holds them.
HvSNMPVarList HvSnmpCommand::MakeList() const {
    std::vector<HvSNMPVarDef> defs;
    for (const Item& item : Items) {
        HvSNMPVarDef d;
        d.Oid = item.Oid.c_str();
        d.Name = item.Oid.c_str();
        d.Syntax = item.Syntax;
        d.Access = item.Access;
        d.InitialValue = item.Value.c_str();
        defs.push_back(d);
    }
    // A value-initialised record with a null Oid ends the table, as AddVars expects.
    defs.push_back(HvSNMPVarDef{});
    // A walk is an MVT_FMV table whose first Keys items are keys; --row selects MVT_SV, and
    // anything else is SVT_SV with no keys.
    const std::uint8_t type = Command == Kind::Walk ? MVT_FMV : Row ? MVT_SV : SVT_SV;
    return HvSNMPVarList(defs.data(), type, Command == Kind::Walk ? Keys : 0);
}
