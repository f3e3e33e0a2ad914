// The TFTP service's control socket fed by a module that says anything: each input is a
// series of messages separated by newlines; a message starting with '+' carries an open
// file. Whatever was sent, the service stays up and still takes a sound announcement, and
// every descriptor that came with a message is closed again once the module has gone.
#include "HvTFTPControl.h"
#include "HvTFTPDaemon.h"

#include <QCoreApplication>

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

    // The answers until the service has nothing more to say.
    std::string Drain(int fd) {
        std::string last;
        for (int i = 0; i < 200; ++i) {
            QCoreApplication::processEvents();
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 1) <= 0) continue;
            HvTFTPControl::Received r = HvTFTPControl::Receive(fd);
            if (r.Closed) break;
            last = r.Text;
        }
        return last;
    }

    std::string folder, file;
    std::unique_ptr<HvTFTPDaemon> daemon;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_tftp_control";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World world;
    static const int baseline = OpenDescriptors();

    int fd = world.Connect();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string message = input.substr(start, end - start);
        start = end + 1;
        // An empty packet reads as the module having gone: the service drops it, rightly.
        if (message.empty()) continue;
        int file = -1;
        if (!message.empty() && message[0] == '+') {
            message.erase(0, 1);
            file = open(world.file.c_str(), O_RDWR | O_CLOEXEC);
        }
        HvTFTPControl::Send(fd, message, file);
        if (file >= 0) close(file);
    }
    world.Drain(fd);
    int file = open(world.file.c_str(), O_RDONLY | O_CLOEXEC);
    HvTFTPControl::Send(fd, "announce\t4000000000\tget\t127.0.0.9\t100\t3\tsound.bin", file);
    close(file);
    std::string answer = world.Drain(fd);
    // Refused only when the input itself announced the same file for the same device.
    if (answer != "ok\t4000000000" && answer.find("Another module is already transferring") == std::string::npos)
        __builtin_trap();
    close(fd);
    // The service lets go of this module: its announcements and their descriptors go too.
    for (int i = 0; i < 200 && world.daemon->Clients() > 0; ++i)
        QCoreApplication::processEvents();
    if (world.daemon->Announcements() != 0 || OpenDescriptors() > baseline + 4) __builtin_trap();
    return 0;
}
