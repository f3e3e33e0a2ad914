// SPDX-License-Identifier: GPL-3.0-or-later
// A request followed by session packets, all from one client, through the server's own
// handling: the input is a sequence of datagrams, each prefixed by a 16-bit length. The
// deadlines run on a clock the target drives, 10 ms a datagram, so that retransmissions and
// time-outs happen within an input and no input waits on real time.
#include "HvTFTPServer.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

_TFTPSession::Clock::time_point gNow;

struct World {
    World() {
        _TFTPSession::SetClock([] { return gNow; });
        char tmpl[] = "/tmp/fuzz-tftp-session-XXXXXX";
        root = mkdtemp(tmpl);
        std::FILE* f = std::fopen((root + "/fw.bin").c_str(), "wb");
        for (int i = 0; i < 1500; ++i)
            std::fputc(i & 0xff, f);
        std::fclose(f);
        server.SetBindAddress("127.0.0.1");
        server.SetTiming(5, 3);
        server.Expected().SetAllowAll(true);
        server.Start(root, 0);
        // Replies go to a socket that is never read: once full, the kernel drops them quietly.
        sink = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        client.sin_family = AF_INET;
        client.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof client;
        bind(sink, reinterpret_cast<sockaddr*>(&client), sizeof client);
        getsockname(sink, reinterpret_cast<sockaddr*>(&client), &len);
    }

    ~World() {
        close(sink);
        std::filesystem::remove_all(root);
    }

    // Uploads must not pile up from one input to the next.
    void Clean() {
        for (const auto& e : std::filesystem::directory_iterator(root))
            if (e.path().filename() != "fw.bin") std::filesystem::remove_all(e.path());
    }

    std::string root;
    HvTFTPServer server;
    int sink = -1;
    sockaddr_in client{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_tftp_session";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World world;

    // Every input starts at the same moment.
    gNow = _TFTPSession::Clock::time_point(std::chrono::hours(1));
    bool first = true;
    while (size >= 2) {
        std::size_t n = std::min<std::size_t>(((data[0] << 8) | data[1]) % 1024, size - 2);
        std::span<const std::uint8_t> datagram(data + 2, n);
        data += n + 2;
        size -= n + 2;
        if (first) {
            world.server.HandleRequest(datagram, world.client);
            first = false;
        } else if (!world.server.Sessions().empty()) {
            world.server.Sessions().back()->HandlePacket(datagram, world.client);
        }
        gNow += std::chrono::milliseconds(10);
        world.server.Tick();
    }
    for (_TFTPSession* s : world.server.Sessions())
        s->Cancel = 1;
    world.server.Tick();
    for (const _TFTPSession* s : world.server.Sessions())
        // Every transfer ends once cancelled, but a download whose last block is out, which
        // waits for its final ACK as the peer may hold the whole file already.
        if (s->State() == _TFTPSession::Active && !s->LastBlockSent()) std::abort();
    // The next input starts afresh: what is left (a download waiting for its final ACK, an
    // upload lingering to repeat its last one) ends by its own deadline.
    for (int i = 0; i < 8 && !world.server.Sessions().empty(); ++i) {
        gNow += std::chrono::hours(1);
        world.server.Tick();
    }
    if (!world.server.Sessions().empty()) std::abort();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (world.server.Msg().Mode == HvTFTPMsg::WriteRequest) world.Clean();
    return 0;
}
