// SPDX-License-Identifier: GPL-3.0-or-later
// One transfer with several peers talking to its session: the client that asked, another
// port of its host and another host. Each input is a request followed by records of a
// peer byte (its low two bits choose the peer) and a 16-bit length, then the datagram.
// Whatever arrives, only the client moves the transfer on, and no block beyond the block
// size is taken in. The deadlines run on a clock the target drives, 10 ms a datagram, so
// that no input waits on real time.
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
        char tmpl[] = "/tmp/fuzz-tftp-peers-XXXXXX";
        root = mkdtemp(tmpl);
        std::FILE* f = std::fopen((root + "/fw.bin").c_str(), "wb");
        for (int i = 0; i < 1500; ++i)
            std::fputc(i & 0xff, f);
        std::fclose(f);
        server.SetBindAddress("127.0.0.1");
        server.SetTiming(5, 3);
        server.Expected().SetAllowAll(true);
        server.Start(root, 0);
        // Replies go to sockets that are never read: once full, the kernel drops them quietly.
        const char* addresses[] = {"127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.1"};
        for (int i = 0; i < 4; ++i) {
            sinks[i] = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            peers[i].sin_family = AF_INET;
            inet_pton(AF_INET, addresses[i], &peers[i].sin_addr);
            socklen_t len = sizeof peers[i];
            bind(sinks[i], reinterpret_cast<sockaddr*>(&peers[i]), sizeof peers[i]);
            getsockname(sinks[i], reinterpret_cast<sockaddr*>(&peers[i]), &len);
        }
    }

    ~World() {
        for (int fd : sinks)
            close(fd);
        std::filesystem::remove_all(root);
    }

    void Clean() {
        for (const auto& e : std::filesystem::directory_iterator(root))
            if (e.path().filename() != "fw.bin") std::filesystem::remove_all(e.path());
    }

    std::string root;
    HvTFTPServer server;
    int sinks[4] = {-1, -1, -1, -1};
    sockaddr_in peers[4]{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_tftp_peers";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World world;

    if (size < 2) return 0;
    // Every input starts at the same moment.
    gNow = _TFTPSession::Clock::time_point(std::chrono::hours(1));
    std::size_t n = std::min<std::size_t>(((data[0] << 8) | data[1]) % 1024, size - 2);
    world.server.HandleRequest({data + 2, n}, world.peers[0]);
    data += n + 2;
    size -= n + 2;
    while (size >= 3 && !world.server.Sessions().empty()) {
        const int peer = data[0] & 3;
        n = std::min<std::size_t>(((data[1] << 8) | data[2]) % 2048, size - 3);
        std::span<const std::uint8_t> datagram(data + 3, n);
        data += n + 3;
        size -= n + 3;
        _TFTPSession* session = world.server.Sessions().back();
        const HvTFTPMsg before = session->Msg();
        session->HandlePacket(datagram, world.peers[peer]);
        const HvTFTPMsg& after = session->Msg();
        if (after.LastBlockLength > 512) std::abort();
        // Peers 1 and 3 are other ports of the client's host, peer 2 another host.
        if (peer != 0 && (after.TotalBytes != before.TotalBytes || after.Code != before.Code)) std::abort();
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
