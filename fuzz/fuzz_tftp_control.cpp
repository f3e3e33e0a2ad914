// SPDX-License-Identifier: GPL-3.0-or-later
// The TFTP service's control socket fed by a module that says anything: each input is a
// series of messages separated by newlines; a message starting with '+' carries an open
// file. Whatever was sent, the service stays up and still takes a sound announcement, and
// every descriptor that came with a message is closed again once the module has gone.
// Nothing waits on real time: the service's answer to a last, sound announcement tells that
// it has handled everything before it.
#include "HvTFTPControl.h"
#include "HvTFTPDaemon.h"

#include <QCoreApplication>

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 100000;
const std::string kSyncId = "4000000000";

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

struct World {
    World() {
        char tmpl[] = "/tmp/fuzz-tftp-control-XXXXXX";
        folder = mkdtemp(tmpl);
        file = folder + "/file";
        std::fclose(std::fopen(file.c_str(), "wb"));
        HvTFTPDaemon::Options options;
        options.Port = 0;
        options.Address = "127.0.0.1";
        options.ControlPath = folder + "/control";
        daemon = std::make_unique<HvTFTPDaemon>(options);
        daemon->Start();
    }
    ~World() {
        daemon.reset();
        std::filesystem::remove_all(folder);
    }

    int Connect() {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (folder + "/control").c_str());
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        return fd;
    }

    // Reads what the service has said so far; notes its answer to the last announcement.
    void Read(int fd) {
        for (;;) {
            HvTFTPControl::Received r = HvTFTPControl::Receive(fd);
            if (r.Nothing) return;
            if (r.Closed) {
                closed = true;
                return;
            }
            std::vector<std::string> f = HvTFTPControl::Split(r.Text);
            if (f.size() >= 2 && f[1] == kSyncId) answer = r.Text;
        }
    }

    // Sends one message, letting the service catch up while its socket is full.
    void Send(int fd, const std::string& message, int file) {
        for (int i = 0; i < kRounds && !closed; ++i) {
            if (HvTFTPControl::Send(fd, message, file) != HvTFTPControl::Sent::WouldBlock) return;
            QCoreApplication::processEvents();
            Read(fd);
        }
    }

    std::string folder, file;
    std::unique_ptr<HvTFTPDaemon> daemon;
    std::string answer;
    bool closed = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_tftp_control";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World world;
    static const int baseline = OpenDescriptors();

    world.answer.clear();
    world.closed = false;
    int fd = world.Connect();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string message = input.substr(start, end - start);
        start = end + 1;
        const bool withFile = !message.empty() && message[0] == '+';
        if (withFile) message.erase(0, 1);
        // An empty packet reads as the module having gone: the service drops it, rightly.
        if (message.empty()) continue;
        // The last announcement's number is kept for it, so that its answer comes last.
        const std::vector<std::string> fields = HvTFTPControl::Split(message);
        if (fields.size() > 1 && fields[1] == kSyncId) continue;
        int file = withFile ? open(world.file.c_str(), O_RDWR | O_CLOEXEC) : -1;
        world.Send(fd, message, file);
        if (file >= 0) close(file);
    }
    int file = open(world.file.c_str(), O_RDONLY | O_CLOEXEC);
    world.Send(fd, "announce\t" + kSyncId + "\tget\t127.0.0.9\t100\t3\tsound.bin", file);
    close(file);
    for (int i = 0; i < kRounds && world.answer.empty() && !world.closed; ++i) {
        QCoreApplication::processEvents();
        world.Read(fd);
    }
    // Refused only when the input itself announced the same file for the same device, or as
    // many files as a module may.
    if (world.answer != "ok\t" + kSyncId &&
        world.answer.find("Another module is already transferring") == std::string::npos &&
        world.answer.find("Too many transfers announced at once") == std::string::npos)
        __builtin_trap();
    close(fd);
    // The service lets go of this module: its announcements and their descriptors go too.
    for (int i = 0; i < kRounds && world.daemon->Clients() > 0; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (world.daemon->Announcements() != 0 || OpenDescriptors() > baseline + 4) __builtin_trap();
    return 0;
}
