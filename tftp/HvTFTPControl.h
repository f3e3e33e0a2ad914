// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The control channel between the modules and the TFTP service: a local SOCK_SEQPACKET socket,
// one message per packet, its fields separated by tabs. A module announces a transfer and
// hands over the open file with it (SCM_RIGHTS), so that the service never opens a path:
//
//   module -> service   announce ID get|put PEER TIMEOUT RETRIES NAME   (+ the file)
//                       withdraw ID
//                       cancel ID                      (withdraw, and end its running transfers)
//                       stored ID SESSION ok|fail      (answer to "store")
//   service -> module   hello VERSION PORT             (on connecting)
//                       ok ID [NOTE]  |  refused ID|- TEXT
//                       report ID SESSION CODE MODE TOTAL LASTBLOCK RETRIES ADDRESS PORT TRANSFERMODE TEXT
//                       store ID SESSION SIZE          (an upload is complete: put it in place)
//
// A cancelled transfer's device gets a TFTP ERROR; its end is reported as usual (-1114, or its
// own end when its last block was already out), or with SESSION -1 when none was running.
//
// "get" means the device gets the file (a read request), "put" that it puts one. PEER is the
// device's IPv4 address, or "*" for any (only for root, or on a service of one user). An
// announcement asking for a longer TIMEOUT x RETRIES than a device needs is cut, and its "ok"
// carries a NOTE saying so.
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class HvTFTPControl {
public:
    static constexpr int Version = 1;
    // Longer messages are refused whole.
    static constexpr std::size_t MaxMessage = 1024;

    static std::vector<std::string> Split(std::string_view message);
    static std::string Join(const std::vector<std::string>& fields);
    // Text from outside (a name, a transfer mode) made safe to carry as one field.
    static std::string Field(std::string_view text);
    // A decimal number in [low, high]; false for anything else.
    static bool Number(const std::string& text, long long low, long long high, long long& out);

    enum class Sent { Yes, WouldBlock, Failed };
    // One message, and fd along with it when not -1, without blocking.
    static Sent Send(int socket, const std::string& message, int fd = -1);

    // One received message and the descriptors that came with it; descriptors not taken are
    // closed with it.
    struct Received {
        Received() = default;
        Received(Received&& other) noexcept;
        Received& operator=(Received&&) = delete;
        ~Received();
        std::string Text;
        std::vector<int> Fds;
        bool Nothing = false;    // nothing waiting
        bool Closed = false;     // the peer has gone (or the socket failed)
        bool Truncated = false;  // longer than MaxMessage, or with more descriptors than room
        int Take();              // the one descriptor, now the caller's; -1 when not exactly one
    };
    static Received Receive(int socket);

    // The uid of the process at the other end (for a listening socket, of whoever set it up).
    static bool PeerUid(int socket, uid_t& uid, pid_t* pid = nullptr);
};
