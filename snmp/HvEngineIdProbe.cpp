// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvEngineIdProbe.h"

namespace {

// BER tags: universal SEQUENCE, INTEGER and OCTET STRING, plus the context-specific constructed
// tag of a GetRequest-PDU.
constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kOctets = 0x04;
constexpr unsigned char kGet = 0xA0;

// Uses the short form below 128. Otherwise it writes 0x80 plus the byte count, then the length
// big-endian: 300 becomes 0x82 0x01 0x2C.
std::string Length(size_t n) {
    if (n < 0x80) return std::string(1, static_cast<char>(n));
    std::string bytes;
    for (; n; n >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(n & 0xFF));
    return std::string(1, static_cast<char>(0x80 | bytes.size())) + bytes;
}

std::string Tlv(unsigned char tag, const std::string& value) {
    return std::string(1, static_cast<char>(tag)) + Length(value.size()) + value;
}

// Emits low bytes until the rest is pure sign (0 or -1). It then adds a sign byte when the top bit
// disagrees with the sign. 128 gives 0x80, and since the top bit is set on a non-negative value it
// becomes 0x00 0x80. 65507 becomes 0x00 0xFF 0xE3, and -1 stays the single byte 0xFF.
std::string Integer(std::int64_t v) {
    std::string bytes;
    do {
        bytes.insert(bytes.begin(), static_cast<char>(v & 0xFF));
        v >>= 8;
    } while (v != 0 && v != -1);
    // Keep the sign bit right.
    const bool negative = v < 0;
    if (((static_cast<unsigned char>(bytes[0]) & 0x80) != 0) != negative)
        bytes.insert(bytes.begin(), negative ? '\xFF' : '\0');
    return Tlv(kInteger, bytes);
}

// A cursor over BER data that refuses to step outside it.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    // Returns false, with the cursor unmoved, on a wrong tag, an indefinite (count 0) length, a
    // length of more than 4 bytes, or a length running past the data. On success, value views the
    // contents and the cursor moves past the element.
    bool Next(unsigned char tag, std::string_view& value) {
        if (data_.size() < 2 || static_cast<unsigned char>(data_[0]) != tag) return false;
        size_t pos = 1;
        size_t length = static_cast<unsigned char>(data_[pos++]);
        if (length & 0x80) {
            const size_t count = length & 0x7F;
            if (count == 0 || count > 4 || data_.size() < pos + count) return false;
            length = 0;
            for (size_t i = 0; i < count; ++i)
                length = (length << 8) | static_cast<unsigned char>(data_[pos++]);
        }
        if (length > data_.size() - pos) return false;
        value = data_.substr(pos, length);
        data_.remove_prefix(pos + length);
        return true;
    }
    // Five bytes allow an unsigned 32-bit value whose top bit forces a leading 0x00. The first
    // byte is sign-extended and the rest are added unsigned.
    bool NextInteger(std::int64_t& v) {
        std::string_view bytes;
        if (!Next(kInteger, bytes) || bytes.empty() || bytes.size() > 5) return false;
        v = static_cast<signed char>(bytes[0]);
        for (size_t i = 1; i < bytes.size(); ++i)
            v = v * 256 + static_cast<unsigned char>(bytes[i]);
        return true;
    }

private:
    std::string_view data_;
};

}  // namespace

// msgGlobalData holds the message ID, a max size of 65507, flags 0x04 (reportable, no auth or
// priv) and security model 3 (USM). The USM parameters carry an empty engine ID, boots 0, time 0,
// and an empty user, auth and priv. The scoped PDU has an empty context engine ID and name, and a
// get whose request ID equals the message ID, with an empty varbind list.
std::string HvEngineIdProbe::Request(std::int32_t messageId) {
    const std::string header =
        Tlv(kSequence, Integer(messageId) + Integer(65507) + Tlv(kOctets, std::string(1, '\x04')) + Integer(3));
    const std::string usm = Tlv(kOctets, Tlv(kSequence, Tlv(kOctets, "") + Integer(0) + Integer(0) + Tlv(kOctets, "") +
                                                            Tlv(kOctets, "") + Tlv(kOctets, "")));
    const std::string pdu = Tlv(kGet, Integer(messageId) + Integer(0) + Integer(0) + Tlv(kSequence, ""));
    const std::string scoped = Tlv(kSequence, Tlv(kOctets, "") + Tlv(kOctets, "") + pdu);
    return Tlv(kSequence, Integer(3) + header + usm + scoped);
}

// Reads only the version, the message ID, and the USM engine ID, boots and time. The scoped PDU is
// not examined. Values are range-checked before narrowing, and report is left untouched on any
// false return.
bool HvEngineIdProbe::Parse(std::string_view packet, Report& report) {
    std::string_view message, header, usmOctets, usm, engineId;
    std::int64_t version = 0, messageId = 0, boots = 0, time = 0;
    Reader top(packet);
    if (!top.Next(kSequence, message)) return false;
    Reader m(message);
    if (!m.NextInteger(version) || version != 3 || !m.Next(kSequence, header) || !m.Next(kOctets, usmOctets))
        return false;
    Reader h(header);
    if (!h.NextInteger(messageId)) return false;
    Reader u(usmOctets);
    if (!u.Next(kSequence, usm)) return false;
    Reader p(usm);
    if (!p.Next(kOctets, engineId) || !p.NextInteger(boots) || !p.NextInteger(time)) return false;
    if (messageId < INT32_MIN || messageId > INT32_MAX || boots < 0 || boots > UINT32_MAX || time < 0 ||
        time > UINT32_MAX)
        return false;
    report.MessageId = static_cast<std::int32_t>(messageId);
    report.EngineId = std::string(engineId);
    report.Boots = static_cast<std::uint32_t>(boots);
    report.Time = static_cast<std::uint32_t>(time);
    return true;
}
