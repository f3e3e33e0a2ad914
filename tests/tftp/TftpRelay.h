// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lossy UDP relay between one TFTP client and the server under test, on this thread's
// event loop. The client talks to Port(); the relay forwards to the server's listening port
// and then to whichever session port answered, dropping and duplicating datagrams at the
// given rates in each direction (seeded, so a failure can be replayed).
#include <QSocketNotifier>

#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <random>

class TftpRelay {
public:
    TftpRelay(std::uint16_t serverPort, double dropRate, double duplicateRate, unsigned seed);
    ~TftpRelay();
    TftpRelay(const TftpRelay&) = delete;
    TftpRelay& operator=(const TftpRelay&) = delete;

    std::uint16_t Port() const;
    int Dropped = 0;
    int Duplicated = 0;

private:
    void Forward(int fromFd, int toFd, bool towardsServer);

    int clientSide_ = -1;
    int serverSide_ = -1;
    sockaddr_in client_{};
    std::uint16_t listenPort_;
    std::uint16_t serverPort_;
    double drop_, duplicate_;
    std::mt19937 random_;
    std::unique_ptr<QSocketNotifier> clientNotifier_, serverNotifier_;
};
