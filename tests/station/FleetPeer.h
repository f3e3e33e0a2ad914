// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tarvo-sim --fleet N on a loopback block of its own, with its control channel.
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace tarvo::test {

// tarvo-sim --fleet N on a loopback block of its own (127.R.S.1 ...), so suites running at
// once never share an address.
class FleetPeer {
public:
    // Tries up to three random blocks and ports. A try fails if the simulator exits, or if its
    // control channel has not answered "devices" with ok within 20 s. control_ can be built from
    // dir_ because dir_ is declared first and is therefore constructed first.
    explicit FleetPeer(int devices, std::vector<std::string> extraArgs = {}) : control_(dir_.File("control")) {
        for (int attempt = 0; attempt < 3 && !up_; ++attempt) {
            // r picks the block. The second octet is 100 + r % 150, giving 100 to 249, and the
            // third is r >> 8, giving 0 to 255. For example, r = 4660 gives 127.110.18.
            const quint32 r = QRandomGenerator::global()->bounded(1u << 16);
            block_ = QStringLiteral("127.%1.%2.").arg(100 + r % 150).arg(r >> 8);
            port_ = FreeUdpPort();
            // The simulator listens on host 1 of the block, at the port just picked.
            std::vector<std::string> args{BinDir() + "/tarvo-sim",
                                          "--fleet",
                                          std::to_string(devices),
                                          "--listen",
                                          "udp:" + Address(1).toStdString() + ":" + std::to_string(port_),
                                          "--control",
                                          control_};
            args.insert(args.end(), extraArgs.begin(), extraArgs.end());
            // Each try replaces the process started by the previous one.
            process_ = std::make_unique<ChildProcess>(args);
            // The wait also ends as soon as the child exits, and the trailing Running check turns
            // that case into a failed try.
            up_ = WaitUntil([&] { return !process_->Running() || Control("devices").rfind("ok", 0) == 0; },
                            std::chrono::seconds(20)) &&
                  process_->Running();
        }
    }
    bool Up() const { return up_; }
    quint16 Port() const { return quint16(port_); }
    // The address of host `n` of the block; the fleet's devices are 1 to N.
    QString Address(int n) const { return block_ + QString::number(n); }
    // No guard is needed here, because the constructor always creates at least one process.
    std::string Output() const { return process_->Output(); }

    // Sends one command line and returns the whole reply. A failure to connect or to write gives
    // an empty string.
    std::string Control(const std::string& command) const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // snprintf truncates a path longer than sun_path instead of writing past it.
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", control_.c_str());
        std::string reply;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const std::string line = command + "\n";
            if (write(fd, line.data(), line.size()) == ssize_t(line.size())) {
                // Half-closing the write side tells the simulator that the command is complete,
                // while its reply is still read until end of file.
                shutdown(fd, SHUT_WR);
                char buf[4096];
                for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
                    reply.append(buf, size_t(n));
            }
        }
        close(fd);
        return reply;
    }

private:
    TempDir dir_;
    // Unix socket path of the control channel, inside dir_.
    std::string control_;
    QString block_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
    bool up_ = false;
};

}  // namespace tarvo::test
