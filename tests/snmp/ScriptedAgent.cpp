// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedAgent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Encodes a BER length: below 128 it is a single byte; otherwise it is 0x80 plus the byte count,
// then the length big-endian. For example, 300 gives 0x82 0x01 0x2C.
std::string Length(std::size_t n) {
    if (n < 128) return std::string(1, static_cast<char>(n));
    std::string bytes;
    for (; n; n >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(n & 0xff));
    return static_cast<char>(0x80 | bytes.size()) + bytes;
}

std::string Tlv(std::uint8_t tag, const std::string& content) {
    return static_cast<char>(tag) + Length(content.size()) + content;
}

// Builds the shortest two's-complement form, prepending bytes from the low end. It stops once the
// bits left above the byte just written are all copies of its sign bit: 128 gives 00 80, -1 gives
// FF, -129 gives FF 7F.
std::string IntegerContent(long long v) {
    std::string out;
    for (int i = 0; i < 8; ++i) {
        out.insert(out.begin(), static_cast<char>(v & 0xff));
        const bool done = (v >> 7) == 0 || (v >> 7) == -1;
        v >>= 8;
        if (done) break;
    }
    return out;
}

// Writes big-endian bytes, at least one, so 0 gives 00. A leading 00 keeps a set top bit from
// reading as negative, so 255 gives 00 FF.
std::string UnsignedContent(unsigned long long v) {
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>(v & 0xff));
        v >>= 8;
    } while (v);
    if (static_cast<unsigned char>(out[0]) & 0x80) out.insert(out.begin(), '\0');
    return out;
}

std::string OidContent(const std::string& dotted) {
    std::vector<unsigned long> ids;
    std::size_t at = 0;
    while (at < dotted.size()) {
        std::size_t dot = dotted.find('.', at);
        if (dot == std::string::npos) dot = dotted.size();
        ids.push_back(std::stoul(dotted.substr(at, dot - at)));
        at = dot + 1;
    }
    if (ids.size() < 2) ids.resize(2);
    std::string out(1, static_cast<char>(ids[0] * 40 + ids[1]));
    for (std::size_t i = 2; i < ids.size(); ++i) {
        std::string sub(1, static_cast<char>(ids[i] & 0x7f));
        for (unsigned long v = ids[i] >> 7; v; v >>= 7)
            sub.insert(sub.begin(), static_cast<char>(0x80 | (v & 0x7f)));
        out += sub;
    }
    return out;
}

// One TLV off the front of `in`.
bool Read(std::string_view& in, std::uint8_t& tag, std::string_view& content) {
    if (in.size() < 2) return false;
    tag = static_cast<std::uint8_t>(in[0]);
    std::size_t n = static_cast<std::uint8_t>(in[1]);
    std::size_t head = 2;
    if (n & 0x80) {
        const std::size_t count = n & 0x7f;
        // A count of 0 (the indefinite form), more than four length bytes, or a header cut short
        // is rejected.
        if (count == 0 || count > 4 || in.size() < 2 + count) return false;
        n = 0;
        for (std::size_t i = 0; i < count; ++i)
            n = (n << 8) | static_cast<std::uint8_t>(in[2 + i]);
        head += count;
    }
    // head never exceeds in.size() here, so the subtraction cannot wrap. On failure, in is left as
    // it was.
    if (in.size() - head < n) return false;
    content = in.substr(head, n);
    in.remove_prefix(head + n);
    return true;
}

// Starts at -1 when the top bit is set so the shifts sign-extend: FF 7F gives -129, and empty
// content gives 0.
long long IntegerOf(std::string_view c) {
    long long v = c.empty() || !(static_cast<unsigned char>(c[0]) & 0x80) ? 0 : -1;
    for (char b : c)
        v = (v << 8) | static_cast<unsigned char>(b);
    return v;
}

// The first byte splits by 40 (2B gives 1.3). Each later number collects 7 bits per byte until a
// byte without the high bit; an unfinished one at the end is dropped.
std::string OidText(std::string_view c) {
    if (c.empty()) return {};
    const unsigned first = static_cast<unsigned char>(c[0]);
    std::string out = std::to_string(first / 40) + "." + std::to_string(first % 40);
    unsigned long v = 0;
    for (std::size_t i = 1; i < c.size(); ++i) {
        v = (v << 7) | (static_cast<unsigned char>(c[i]) & 0x7f);
        if (!(static_cast<unsigned char>(c[i]) & 0x80)) {
            out += "." + std::to_string(v);
            v = 0;
        }
    }
    return out;
}

}  // namespace

ScriptedBinding ScriptedBinding::Integer(const std::string& oid, long long value) {
    return {oid, 0x02, IntegerContent(value)};
}
ScriptedBinding ScriptedBinding::Text(const std::string& oid, const std::string& value) { return {oid, 0x04, value}; }
ScriptedBinding ScriptedBinding::Counter64(const std::string& oid, unsigned long long value) {
    return {oid, 0x46, UnsignedContent(value)};
}
ScriptedBinding ScriptedBinding::EndOfMib(const std::string& oid) { return {oid, 0x82, {}}; }

// Each binding is a SEQUENCE of its OID and a value with the script's tag and raw content. The
// message repeats the request's version, community and request-id around the script's status and
// index.
std::string ScriptedAgent::EncodeResponse(long long version, const std::string& community, long long requestId,
                                          const ScriptedReply& reply) {
    std::string bindings;
    for (const ScriptedBinding& b : reply.Bindings)
        bindings += Tlv(0x30, Tlv(0x06, OidContent(b.Oid)) + Tlv(b.Type, b.Content));
    const std::string pdu = Tlv(0x02, IntegerContent(requestId)) + Tlv(0x02, IntegerContent(reply.ErrorStatus)) +
                            Tlv(0x02, IntegerContent(reply.ErrorIndex)) + Tlv(0x30, bindings);
    return Tlv(0x30, Tlv(0x02, IntegerContent(version)) + Tlv(0x04, community) + Tlv(0xA2, pdu));
}

// Returns empty at the first part it cannot read, and Run then sends nothing. The PDU tag is kept
// as the command whatever it is. Error-status and error-index are skipped without checking their
// tags, and each binding keeps only its OID.
std::string ScriptedAgent::Answer(const std::string& datagram, const Script& script) {
    std::string_view in = datagram, message, field;
    std::uint8_t tag = 0;
    if (!Read(in, tag, message) || tag != 0x30) return {};
    if (!Read(message, tag, field) || tag != 0x02) return {};
    const long long version = IntegerOf(field);
    if (!Read(message, tag, field) || tag != 0x04) return {};
    const std::string community(field);
    std::string_view pdu;
    ScriptedRequest request;
    if (!Read(message, request.Command, pdu)) return {};
    if (!Read(pdu, tag, field) || tag != 0x02) return {};
    const long long requestId = IntegerOf(field);
    std::string_view list, binding, oid;
    if (!Read(pdu, tag, field) || !Read(pdu, tag, field) || !Read(pdu, tag, list)) return {};
    while (Read(list, tag, binding))
        if (Read(binding, tag, oid)) request.Oids.push_back(OidText(oid));
    return EncodeResponse(version, community, requestId, script(request));
}

// Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reads back.
// The thread starts last, after fd_ and port_ are set.
ScriptedAgent::ScriptedAgent(Script script) : script_(std::move(script)) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof local;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        throw std::runtime_error("scripted agent: no socket");
    port_ = ntohs(local.sin_port);
    thread_ = std::thread([this] { Run(); });
}

// Run polls in 20 ms slices, so it sees stop_ within about that time. Joining before close keeps
// the thread off a closed socket.
ScriptedAgent::~ScriptedAgent() {
    stop_ = true;
    thread_.join();
    close(fd_);
}

void ScriptedAgent::Run() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        // Every datagram counts, including those Answer cannot read.
        ++requests_;
        const std::string reply = Answer(std::string(buf, static_cast<std::size_t>(n)), script_);
        if (!reply.empty()) sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
}
