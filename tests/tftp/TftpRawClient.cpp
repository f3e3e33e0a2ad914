// SPDX-License-Identifier: GPL-3.0-or-later
#include "TftpRawClient.h"

#include "TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

// Reads two big-endian bytes. Example: 00 03 gives 3; fewer than two bytes gives -1.
int TftpDatagram::Opcode() const { return Bytes.size() < 2 ? -1 : (Bytes[0] << 8) | Bytes[1]; }

// Bytes 2 and 3, big-endian. Example: 00 03 01 02 gives 258.
int TftpDatagram::Field() const { return Bytes.size() < 4 ? -1 : (Bytes[2] << 8) | Bytes[3]; }

// Everything after the 4-byte header; for an ERROR datagram this is the message with its
// terminating zero.
std::string TftpDatagram::Payload() const {
    return Bytes.size() < 4 ? std::string() : std::string(Bytes.begin() + 4, Bytes.end());
}

TftpRawClient::TftpRawClient(const char* address) {
    // Non-blocking, so Receive can poll with recvfrom. The port is 0, so the kernel chooses one,
    // which Port() reports.
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        throw std::runtime_error("cannot bind the test client");
}

TftpRawClient::~TftpRawClient() { close(fd_); }

std::uint16_t TftpRawClient::Port() const {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len);
    return ntohs(local.sin_port);
}

void TftpRawClient::Send(std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The destination is always loopback; only the port varies, such as a server's listening port
    // or a session's own port.
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void TftpRawClient::Request(std::uint16_t port, int opcode, const std::string& name, const std::string& mode) {
    // The opcode is sent as "0, low byte". Example: opcode 1, name "a", mode "octet" gives 00 01
    // 'a' 00 'o' 'c' 't' 'e' 't' 00.
    std::vector<std::uint8_t> b{0, static_cast<std::uint8_t>(opcode)};
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    b.insert(b.end(), mode.begin(), mode.end());
    b.push_back(0);
    Send(port, b);
}

void TftpRawClient::Ack(std::uint16_t port, int block) {
    // The block number is split big-endian. Example: block 258 gives 00 04 01 02; only its low 16
    // bits are sent.
    Send(port, {0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)});
}

void TftpRawClient::Data(std::uint16_t port, int block, const std::string& payload) {
    std::vector<std::uint8_t> b{0, 3, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
    b.insert(b.end(), payload.begin(), payload.end());
    Send(port, b);
}

// The error code goes in the low byte, followed by an empty message (a single zero).
void TftpRawClient::Error(std::uint16_t port, int code) { Send(port, {0, 5, 0, static_cast<std::uint8_t>(code), 0}); }

// Polls the non-blocking socket inside WaitUntil, which pumps the server's event loop between
// polls. It returns the first datagram that arrives and its sender's port (the session's port for
// a reply); a datagram longer than 2048 bytes is cut off.
std::optional<TftpDatagram> TftpRawClient::Receive(std::chrono::milliseconds wait) {
    TftpDatagram d;
    bool got = tarvo::test::WaitUntil(
        [&] {
            std::uint8_t buf[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) return false;
            d.Bytes.assign(buf, buf + n);
            d.FromPort = ntohs(from.sin_port);
            return true;
        },
        wait);
    if (!got) return std::nullopt;
    return d;
}
