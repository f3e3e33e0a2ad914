// tarvo-tftpd: the module's TFTP server on its own, serving every file below a folder.
// For connectivity checks by administrators, for tests and for benchmarks.
#include "HvException.h"
#include "HvTFTPServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
    char c = 0;
    [[maybe_unused]] ssize_t n = write(gSignalPipe[1], &c, 1);
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s --root DIR [--port N] [--address A] [--timeout T] [--retries R] "
                 "[--verbose]\n"
                 "  --port N     UDP port to listen on (default 69, 0 picks a free one)\n"
                 "  --address A  IPv4 address to listen on (default 0.0.0.0)\n"
                 "  --timeout T  answer time-out in units of 10 ms (default 1000)\n"
                 "  --retries R  times a block is sent before giving up (default 3)\n"
                 "  --verbose    report every block, not only sessions and results\n",
                 program);
    return 2;
}

bool ParseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string root;
    std::string address = "0.0.0.0";
    int port = 69, timeout = 1000, retries = 3;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--verbose") {
            verbose = true;
            continue;
        }
        if (!value) return Usage(argv[0]);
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
        else
            ok = false;
        if (!ok) return Usage(argv[0]);
        ++i;
    }
    if (root.empty()) return Usage(argv[0]);

    HvTFTPServer server;
    server.SetBindAddress(address);
    server.SetTiming(timeout, retries);
    server.Expected().SetAllowAll(true);
    server.SetProgressHandler(
        [verbose](QObject*, const HvTFTPMsg& m, std::uint8_t&) {
            if (m.Code == HvTFTPMsg::Transferring && !verbose) return;
            std::fprintf(stderr, "[%d] %s %s:%d %s \"%s\" %lld bytes\n", m.SessionNumber,
                         m.Mode == HvTFTPMsg::ReadRequest ? "RRQ" : "WRQ", m.RemoteAddress.c_str(), m.RemotePort,
                         m.Text.c_str(), m.FileName.c_str(), static_cast<long long>(m.TotalBytes));
        },
        nullptr);
    try {
        server.Start(root, port);
    } catch (const HvException& e) {
        std::fprintf(stderr, "%s\n", e.Text().c_str());
        return 1;
    }
    std::printf("listening on %s:%u, root %s\n", address.c_str(), server.ListeningPort(), root.c_str());
    std::fflush(stdout);

    if (pipe(gSignalPipe) != 0) return 1;
    QSocketNotifier quit(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    int rc = app.exec();
    server.Stop();
    return rc;
}
