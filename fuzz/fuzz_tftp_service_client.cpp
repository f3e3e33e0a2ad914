// SPDX-License-Identifier: GPL-3.0-or-later
// A module's side of the TFTP service fed by a service that says anything: each input is a
// series of messages separated by newlines, sent to a module that has announced a download
// ("a.bin", id 1) and an upload ("b.bin", id 2). Whatever arrives, every "store" gets its
// "stored" answer, the module's file is only ever replaced by what the service wrote into the
// staged file, and no staged file or descriptor is left once the module withdraws both.
#include "HvTFTPControl.h"
#include "HvTFTPMsg.h"
#include "HvTFTPServiceClient.h"

#include <QCoreApplication>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct World {
    World() {
        char tmpl[] = "/tmp/fuzz-tftp-client-XXXXXX";
        folder = mkdtemp(tmpl);
        std::ofstream(folder + "/a.bin") << "download";
        std::ofstream(folder + "/b.bin") << "before";
        const std::string path = folder + "/control";
        listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener, 1);
        // The module waits for the greeting while connecting: the service side answers from
        // a thread of its own, this once.
        std::thread service([this] {
            service_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            HvTFTPControl::Send(service_, "hello\t1\t69");
        });
        int error = 0;
        client = HvTFTPServiceClient::Connect(path, HvTFTPServiceClient::Trust::SameUser, error);
        service.join();
        if (!client) __builtin_trap();
    }
    ~World() {
        client.reset();
        close(service_);
        close(listener);
        std::filesystem::remove_all(folder);
    }

    // The module's answers, as the event loop lets it read what was sent.
    std::vector<std::string> Answers() {
        std::vector<std::string> answers;
        for (int quiet = 0; quiet < 3;) {
            QCoreApplication::processEvents();
            pollfd p{service_, POLLIN, 0};
            if (poll(&p, 1, 1) <= 0) {
                ++quiet;
                continue;
            }
            quiet = 0;
            for (;;) {
                HvTFTPControl::Received r = HvTFTPControl::Receive(service_);
                if (r.Closed) return answers;
                if (r.Nothing) break;
                answers.push_back(r.Text);
            }
        }
        return answers;
    }

    int StagedFiles() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(folder))
            n += e.path().filename().string().rfind(".tftp-", 0) == 0;
        return n;
    }

    std::string folder;
    int listener = -1;
    int service_ = -1;
    std::unique_ptr<HvTFTPServiceClient> client;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_tftp_service_client";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World world;
    static const int baseline = OpenDescriptors();
    static std::uint32_t next = 1;

    // The answers wait in the socket before each announcement asks for them.
    const std::uint32_t get = next++, put = next++;
    HvTFTPControl::Send(world.service_, "ok\t" + std::to_string(get));
    world.client->Announce(world.folder, "a.bin", HvTFTPMsg::ReadRequest, "127.0.0.9", 100, 3);
    HvTFTPControl::Send(world.service_, "ok\t" + std::to_string(put));
    world.client->Announce(world.folder, "b.bin", HvTFTPMsg::WriteRequest, "127.0.0.9", 100, 3);
    world.Answers();
    const std::string before = ReadAll(world.folder + "/b.bin");

    // The input's numbers 1 and 2 stand for this round's two announcements.
    std::string input(reinterpret_cast<const char*>(data), size);
    int stores = 0;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string message = input.substr(start, end - start);
        start = end + 1;
        // An empty packet is how a sequenced-packet socket says the service has gone.
        if (message.empty()) continue;
        std::vector<std::string> f = HvTFTPControl::Split(message);
        if (f.size() > 1 && (f[1] == "1" || f[1] == "2")) f[1] = std::to_string(f[1] == "1" ? get : put);
        const bool store =
            f[0] == "store" && f.size() == 4 && (f[1] == std::to_string(get) || f[1] == std::to_string(put));
        if (HvTFTPControl::Send(world.service_, HvTFTPControl::Join(f)) == HvTFTPControl::Sent::Yes) stores += store;
    }
    int stored = 0;
    for (const std::string& a : world.Answers())
        stored += a.rfind("stored\t", 0) == 0;
    // The staged upload is empty: a store of any other size fails, so b.bin stays or is empty.
    const std::string after = ReadAll(world.folder + "/b.bin");
    if (stored < stores || !world.client->IsConnected() || (after != before && !after.empty())) __builtin_trap();

    world.client->Withdraw("a.bin", HvTFTPMsg::ReadRequest);
    world.client->Withdraw("b.bin", HvTFTPMsg::WriteRequest);
    world.Answers();
    std::ofstream(world.folder + "/b.bin") << "before";
    if (world.StagedFiles() != 0 || OpenDescriptors() > baseline + 4) __builtin_trap();
    return 0;
}
