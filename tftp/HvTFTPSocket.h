// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A non-blocking IPv4 UDP socket whose readiness arrives through a QSocketNotifier on the
// UI thread's event loop.
#include <QSocketNotifier>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/types.h>

class HvTFTPSocket {
public:
    HvTFTPSocket() = default;
    ~HvTFTPSocket();
    HvTFTPSocket(const HvTFTPSocket&) = delete;
    HvTFTPSocket& operator=(const HvTFTPSocket&) = delete;

    // Binds to address:port (port 0 = ephemeral) and calls onReadable whenever datagrams
    // wait. False when the address is not an IPv4 address or the socket cannot be set up.
    // No SO_REUSEADDR: on Linux it would let two servers share one UDP port and split the
    // transfers between them; a busy port must fail instead.
    bool Open(const std::string& address, std::uint16_t port, std::function<void()> onReadable);
    // Takes over fd, a bound IPv4 UDP socket (handed over by systemd, for one). False, with
    // fd closed, when it is none.
    bool Adopt(int fd, std::function<void()> onReadable);
    // Why the last Open failed (an errno value; EAFNOSUPPORT for an address that is no IPv4
    // address).
    int LastError() const { return error_; }
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    std::uint16_t Port() const;
    // The local address, dotted.
    std::string Address() const;

    // -1 when nothing waits or on an error.
    ssize_t Receive(std::uint8_t* out, std::size_t capacity, sockaddr_in& from);
    // A datagram the kernel could not queue for now counts as sent and lost on the way:
    // retransmission recovers it. False only on a real error.
    bool Send(const std::uint8_t* data, std::size_t n, const sockaddr_in& to);

    // Gives up every capability of this process (the one a file capability lends the TFTP
    // service for binding port 69, once it is bound).
    static void DropCapabilities();

    static bool ParseAddress(const std::string& text, in_addr& out);
    static std::string AddressText(const sockaddr_in& address);

private:
    int fd_ = -1;
    int error_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};
