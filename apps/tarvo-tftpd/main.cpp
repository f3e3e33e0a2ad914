// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-tftpd: the module's TFTP server on its own, serving every file below a folder (for
// connectivity checks by administrators, for tests and for benchmarks), or, with --service,
// the TFTP service the modules share (see HvTFTPDaemon).
#include "HvException.h"
#include "HvTFTPDaemon.h"
#include "HvTFTPServer.h"
#include "HvTFTPSocket.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Self-pipe for signals: OnSignal writes to index 1, and StopOnSignals watches index 0 with a
// QSocketNotifier, which quits the event loop.
int gSignalPipe[2] = {-1, -1};

// The value of the byte does not matter; only the pipe becoming readable does.
void OnSignal(int) {
    char c = 0;
    [[maybe_unused]] ssize_t n = write(gSignalPipe[1], &c, 1);
}

// To standard output when asked for (status 0), to standard error after a mistake (status 2).
int Usage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: tarvo-tftpd --root DIR [--port N] [--address A] [--timeout T] [--retries R] "
                 "[--verbose]\n"
                 "       tarvo-tftpd --service [--control PATH] [--shared] [--idle-exit S] [--port N] [--address A]\n"
                 "Serves and receives every file below DIR with the module's TFTP server, or, with\n"
                 "--service, the transfers the modules announce.\n"
                 "  --port N       UDP port to listen on (default 69, 0 picks a free one)\n"
                 "  --address A    IPv4 address to listen on (default 0.0.0.0)\n"
                 "  --timeout T    answer time-out in units of 10 ms (default 1000)\n"
                 "  --retries R    times a block is sent before giving up (default 3)\n"
                 "  --verbose      report every block, not only sessions and results\n"
                 "  --service      serve the transfers the modules announce on the control socket\n"
                 "  --control PATH the control socket (not with systemd, which hands both sockets over)\n"
                 "  --shared       accept the modules of every local user, not only our own\n"
                 "  --idle-exit S  end after S seconds without modules or transfers (default: never)\n"
                 "  --ready-fd N   write \"ready\" (or \"error ERRNO TEXT\") to descriptor N once listening\n"
                 "  --help         show this text\n"
                 "  --version      show the version\n");
    // The status follows the stream, so --help ends with 0 and every mistake ends with 2.
    return to == stdout ? 0 : 2;
}

// The sockets systemd hands over (sd_listen_fds): the UDP port and the control socket, told
// apart by their type.
void InheritedSockets(int& udp, int& control) {
    const char* pid = std::getenv("LISTEN_PID");
    const char* count = std::getenv("LISTEN_FDS");
    // LISTEN_PID must name this process, so variables passed down to a child that was meant for
    // another process are ignored.
    if (!pid || !count || std::atol(pid) != getpid()) return;
    int n = std::atoi(count);
    // Handed-over descriptors start at 3, and the scan stops at 64 whatever LISTEN_FDS says; when
    // two sockets share a type, the last one found wins.
    for (int fd = 3; fd < 3 + n && fd < 64; ++fd) {
        int type = 0;
        socklen_t len = sizeof type;
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0) continue;
        if (type == SOCK_DGRAM) udp = fd;
        if (type == SOCK_SEQPACKET) control = fd;
    }
    // Removed so that processes started later do not take the descriptors for their own.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
}

// A single line and then close, so the reader sees the answer followed by end of file; without
// --ready-fd, fd is -1 and nothing is written.
void Ready(int fd, const std::string& line) {
    if (fd < 0) return;
    std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = write(fd, text.data(), text.size());
    close(fd);
}

// Only a whole decimal number within [low, high] is accepted: "" and "69x" fail, and an
// out-of-range value that strtol clamps to LONG_MAX fails the high bound.
bool ParseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

void StopOnSignals(QCoreApplication& app) {
    // When pipe2 fails, no handlers are installed and the signals keep their default action.
    if (pipe2(gSignalPipe, O_CLOEXEC) != 0) return;
    // Parented to app, so it is destroyed with the application.
    auto* quit = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(quit, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

int RunService(QCoreApplication& app, int port, const std::string& address, const std::string& control, bool shared,
               int timeout, int retries, int idleExit, int readyFd) {
    HvTFTPDaemon::Options options;
    options.Port = port;
    options.Address = address;
    options.ControlPath = control;
    options.AnyUser = shared;
    options.Timeout = timeout;
    options.Retries = retries;
    options.IdleExit = std::chrono::seconds(idleExit);
    InheritedSockets(options.UdpSocket, options.ControlSocket);
    // The service needs a control socket, either from systemd or from --control; the error line
    // reports errno 0 because there is no system error behind it.
    if (options.ControlSocket < 0 && control.empty()) {
        Ready(readyFd, "error 0 (HvTFTP) The service needs --control PATH, or its sockets from systemd.");
        return Usage(stderr);
    }
    // Every announced file and every transfer holds a descriptor.
    rlimit files{};
    // Raises the soft descriptor limit to the hard limit, because announced files and transfers
    // each hold a descriptor.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // Ignored so that writing to a peer that has gone away fails with EPIPE instead of ending the
    // service.
    std::signal(SIGPIPE, SIG_IGN);
    HvTFTPDaemon daemon(options);
    daemon.OnLog = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    // With --idle-exit, the daemon's idle report ends the event loop and main returns.
    daemon.OnIdle = [&app] { app.quit(); };
    try {
        daemon.Start();
    } catch (const HvException& e) {
        // The server's last error is read for the readiness line, as "error ERRNO TEXT".
        int err = daemon.Server().LastError();
        std::fprintf(stderr, "%s\n", e.Text().c_str());
        // Another running instance counts as success: the starter is told "running" and the status
        // is 0. This depends on the exception text matching exactly.
        bool running = e.Text() == "(HvTFTP) The TFTP service is already running.";
        Ready(readyFd, running ? "running" : "error " + std::to_string(err) + " " + e.Text());
        return running ? 0 : 1;
    }
    std::fprintf(stderr, "serving UDP port %u for the modules%s\n", daemon.Server().ListeningPort(),
                 shared ? " of every user" : "");
    // Readiness is reported only after Start succeeded and the port is known.
    Ready(readyFd, "ready");
    StopOnSignals(app);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string root;
    std::string address = "0.0.0.0";
    std::string control;
    // Defaults: port 69, a 1000 x 10 ms answer time-out, 3 retries, no idle exit and no readiness
    // descriptor.
    int port = 69, timeout = 1000, retries = 3, idleExit = 0, readyFd = -1;
    bool verbose = false, service = false, shared = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // The following argument is the value; ++i at the end of the loop consumes it only for
        // options that take one.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--help" || arg == "-h") return Usage(stdout);
        if (arg == "--version" || arg == "-V") {
            std::printf("tarvo-tftpd %s\n", TARVO_VERSION);
            return 0;
        }
        if (arg == "--verbose" || arg == "--service" || arg == "--shared") {
            (arg == "--verbose" ? verbose : arg == "--service" ? service : shared) = true;
            continue;
        }
        // Reached by any option other than the flags, including unknown ones, when it is the last
        // argument.
        if (!value) return Usage(stderr);
        if (arg == "--root")
            root = value;
        else if (arg == "--address")
            address = value;
        else if (arg == "--port")
            ok = ParseInt(value, 0, 65535, port);
        else if (arg == "--timeout")
            ok = ParseInt(value, 1, 360000, timeout);
        else if (arg == "--retries")
            ok = ParseInt(value, 1, 1000, retries);
        else if (arg == "--control")
            control = value;
        else if (arg == "--idle-exit")
            ok = ParseInt(value, 1, 86400, idleExit);
        else if (arg == "--ready-fd")
            ok = ParseInt(value, 3, 1023, readyFd);
        else
            ok = false;
        // An unknown option and an out-of-range or malformed number both end with the usage text
        // and status 2.
        if (!ok) return Usage(stderr);
        ++i;
    }
    // A file capability lends this program port 69, the devices' port, and no other, and only
    // to the service a user's module starts for that user: a plain server run by anyone could
    // take the machine's TFTP port and serve a folder to every host, and the shared service
    // gets the port from systemd. Root binds the port as root.
    if (port != 69 || (getuid() != 0 && (!service || shared))) HvTFTPSocket::DropCapabilities();
    // --root is ignored in service mode; the service serves what the modules announce.
    if (service) return RunService(app, port, address, control, shared, timeout, retries, idleExit, readyFd);
    if (root.empty()) return Usage(stderr);

    HvTFTPServer server;
    server.SetBindAddress(address);
    server.SetTiming(timeout, retries);
    // The stand-alone server takes requests for any file below root, as the usage text says,
    // instead of only expected transfers.
    server.Expected().SetAllowAll(true);
    server.SetProgressHandler(
        [verbose](QObject*, const HvTFTPMsg& m, std::uint8_t&) {
            // One Transferring message arrives per block; without --verbose only the session
            // starts and results are printed.
            if (m.Code == HvTFTPMsg::Transferring && !verbose) return;
            std::fprintf(stderr, "[%d] %s %s:%d %s \"%s\" %lld bytes\n", m.SessionNumber,
                         m.Mode == HvTFTPMsg::ReadRequest ? "RRQ" : "WRQ", m.RemoteAddress.c_str(), m.RemotePort,
                         m.Text.c_str(), m.FileName.c_str(), static_cast<long long>(m.TotalBytes));
        },
        nullptr);
    try {
        // Binding happens here, and a failure such as a port already in use throws HvException and
        // ends with status 1.
        server.Start(root, port);
    } catch (const HvException& e) {
        std::fprintf(stderr, "%s\n", e.Text().c_str());
        return 1;
    }
    // Capabilities are dropped once the socket is bound, even on port 69; the bound port stays
    // usable for the rest of the run.
    HvTFTPSocket::DropCapabilities();
    // ListeningPort is the port actually bound, which matters when --port 0 let the system pick
    // one.
    std::printf("listening on %s:%u, root %s\n", address.c_str(), server.ListeningPort(), root.c_str());
    // Flushed because standard output may be a pipe whose reader waits for this line before it
    // starts.
    std::fflush(stdout);

    StopOnSignals(app);
    int rc = app.exec();
    server.Stop();
    return rc;
}
