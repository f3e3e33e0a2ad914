// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device's side of a TFTP transfer: a plain RFC 1350 client (no option negotiation),
// as the access point's own firmware would be. One transfer at a time, driven from the
// simulator's event loop so other requests are answered meanwhile.
#include <memory>
#include <string>
#include <sys/select.h>

class SimTftp {
public:
    SimTftp(int port, int timeoutMs);
    SimTftp(SimTftp&&) noexcept;
    ~SimTftp();

    // Starts reading `file` from server:port (put = false) or writing `data` to it.
    bool Start(bool put, const std::string& server, const std::string& file, std::string data, std::string& error);
    bool Running() const;
    void Cancel();
    // The transfer's sockets, for select(); `timeoutMs` is lowered to when it needs attention.
    void AddFds(fd_set& fds, int& maxfd, long& timeoutMs);
    // Moves the transfer on; true once it has ended, with `data` what a read brought in.
    bool Poll(bool& ok, std::string& data, std::string& error);

    static constexpr size_t MaxFileSize = 64u << 20;
    struct Transfer;  // the running transfer's curl handles and data

private:
    std::string Url(const std::string& server, const std::string& file) const;
    int port_;
    int timeoutMs_;
    std::unique_ptr<Transfer> transfer_;
};
