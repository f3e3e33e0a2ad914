// SPDX-License-Identifier: GPL-3.0-or-later
#include "TftpRelay.h"

#include <arpa/inet.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int BoundLoopbackSocket() {
    // Non-blocking, so Forward's recvfrom returns at once when nothing is queued. Port 0 lets the
    // kernel choose a port.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        throw std::runtime_error("relay: cannot bind");
    return fd;
}

}  // namespace

TftpRelay::TftpRelay(std::uint16_t serverPort, double dropRate, double duplicateRate, unsigned seed)
    : listenPort_(serverPort), serverPort_(serverPort), drop_(dropRate), duplicate_(duplicateRate), random_(seed) {
    clientSide_ = BoundLoopbackSocket();
    serverSide_ = BoundLoopbackSocket();
    // clientSide_ faces clients and serverSide_ faces the server; each notifier forwards one
    // datagram each time its socket becomes readable.
    clientNotifier_ = std::make_unique<QSocketNotifier>(clientSide_, QSocketNotifier::Read);
    serverNotifier_ = std::make_unique<QSocketNotifier>(serverSide_, QSocketNotifier::Read);
    QObject::connect(clientNotifier_.get(), &QSocketNotifier::activated,
                     [this] { Forward(clientSide_, serverSide_, true); });
    QObject::connect(serverNotifier_.get(), &QSocketNotifier::activated,
                     [this] { Forward(serverSide_, clientSide_, false); });
}

TftpRelay::~TftpRelay() {
    // The notifiers are destroyed before their sockets are closed, so that neither watches a
    // closed descriptor.
    clientNotifier_.reset();
    serverNotifier_.reset();
    close(clientSide_);
    close(serverSide_);
}

std::uint16_t TftpRelay::Port() const {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // The client-side port: clients send here in place of the server's port.
    getsockname(clientSide_, reinterpret_cast<sockaddr*>(&local), &len);
    return ntohs(local.sin_port);
}

void TftpRelay::Forward(int fromFd, int toFd, bool towardsServer) {
    std::uint8_t buf[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(fromFd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return;
    sockaddr_in to{};
    if (towardsServer) {
        // The latest client address is remembered; every reply from the server goes back to it.
        client_ = from;
        // A new request goes to the listening port, everything else to the current session.
        bool request = n >= 2 && buf[0] == 0 && (buf[1] == 1 || buf[1] == 2);
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(request ? listenPort_ : serverPort_);
    } else {
        // A server answers a request from a port of its own, so later client datagrams are sent
        // there.
        serverPort_ = ntohs(from.sin_port);  // the session's own port from now on
        to = client_;
    }
    // There are two separate rolls, and a dropped datagram is never duplicated. Example: with drop
    // 0.1 and duplicate 0.2, a datagram is dropped when the first roll is below 0.1, and otherwise
    // sent twice when the second roll is below 0.2.
    std::uniform_real_distribution<double> dice(0.0, 1.0);
    if (dice(random_) < drop_) {
        ++Dropped;
        return;
    }
    int copies = 1;
    if (dice(random_) < duplicate_) {
        ++Duplicated;
        copies = 2;
    }
    // Both copies are the same bytes, sent to the same address.
    for (int i = 0; i < copies; ++i)
        sendto(toFd, buf, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}
