// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimPeer.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace tarvo::test;

namespace {

// The control channel takes connections; its file exists a moment before it listens.
bool Accepts(const std::string& path) {
    // Probes by connecting and closing at once. A refused or absent socket gives false, so
    // WaitUntil keeps polling.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // If the socket could not be made, the check stops before connect and the result is false.
    const bool accepted = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) close(fd);
    return accepted;
}

}  // namespace

// `control_` can use `dir_` here because `dir_` is declared before it and is therefore built
// first.
SimPeer::SimPeer(std::vector<std::string> extraArgs) : control_(dir_.File("control")) {
    // A port found free can be taken by another process before the simulator binds it; the
    // simulator then ends, and another pair of ports is tried.
    for (int attempt = 0; attempt < 3 && !up_; ++attempt) {
        // Both ports are new on each attempt, because a port that was free a moment ago may have
        // been taken since.
        port_ = FreeUdpPort();
        tftpPort_ = FreeUdpPort();
        std::vector<std::string> args{BinDir() + "/tarvo-sim",
                                      "--listen",
                                      "udp:127.0.0.1:" + std::to_string(port_),
                                      "--control",
                                      control_,
                                      "--state",
                                      dir_.File("state"),
                                      "--tftp-port",
                                      std::to_string(tftpPort_),
                                      "--apply-quiet",
                                      "300",
                                      "--discard-quiet",
                                      "300",
                                      "--reboot-quiet",
                                      "300"};
        // Caller arguments come after the defaults.
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        process_ = std::make_unique<ChildProcess>(args);
        // The wait stops early if the simulator exits. Checking Running() again makes a simulator
        // that died before its control socket accepted count as not up, which starts the next
        // attempt. The loop ends when the simulator is up or after three attempts.
        up_ = WaitUntil([&] { return !process_->Running() || Accepts(control_); }, 10s) && process_->Running();
    }
}

// Example: a SetLog() of "ok 2\npdu 1\nOID|TAG|VALUE" gives {"pdu 1", "OID|TAG|VALUE"}.
std::vector<std::string> SimPeer::SetLogLines() {
    std::vector<std::string> lines;
    std::istringstream in(SetLog());
    std::string line;
    std::getline(in, line);  // "ok N"
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Opens a new connection for each command and returns whatever was read, with the final newline
// removed; the reply is empty when connect or write fails.
std::string SimPeer::Control(const std::string& command) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", control_.c_str());
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string line = command + "\n";
        if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            // Multi-line replies say how many lines follow after "ok".
            char buf[4096];
            ssize_t n;
            size_t expected = 0, lines = 0;
            bool counted = false;
            // The newlines are counted again over the whole reply after each read, because a line
            // can be split across reads.
            while ((n = read(fd, buf, sizeof buf)) > 0) {
                reply.append(buf, static_cast<size_t>(n));
                lines = 0;
                for (char c : reply)
                    lines += c == '\n';
                // The line count in "ok N" is used only for "setlog" and "log". Any other command,
                // or a first line that does not start with "ok ", is complete after one line.
                // Example: "ok 2\npdu 1\nX|Y|Z\n" has 3 lines, which is 2 + 1, so reading stops.
                if (!counted && lines >= 1) {
                    counted = true;
                    if (reply.rfind("ok ", 0) == 0) std::sscanf(reply.c_str() + 3, "%zu", &expected);
                    if (command != "setlog" && command != "log") expected = 0;
                }
                if (counted && lines >= expected + 1) break;
            }
        }
    }
    close(fd);
    // Only one trailing newline is removed; the newlines between lines stay.
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return reply;
}
