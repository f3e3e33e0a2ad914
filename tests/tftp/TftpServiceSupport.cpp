// SPDX-License-Identifier: GPL-3.0-or-later
#include "TftpServiceSupport.h"

#include "HvTFTPControl.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarvo::test {

// Each byte is the low byte of a 32-bit xorshift state after one more step, so Pattern(3, s)
// yields three bytes from three successive states. Unlike the copy in test_TftpClients.cpp, the
// salt is multiplied before it is mixed into the seed, so equal sizes and salts still give
// different bytes from the two copies.
std::string Pattern(std::size_t n, unsigned salt) {
    std::string s(n, '\0');
    std::uint32_t x = 2463534242u ^ (salt * 2654435761u);
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

std::vector<std::string> LinesStartingWith(const ChildProcess& child, const std::string& prefix) {
    std::vector<std::string> lines;
    // Reads the child's output as it stands at this call, split at newlines; rfind(prefix, 0) == 0
    // is a prefix test, and an empty prefix keeps every line.
    std::istringstream in(child.Output());
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

bool WaitForLine(const ChildProcess& child, const std::string& line, std::chrono::milliseconds deadline) {
    return WaitUntil(
        [&] {
            // Only a whole line that equals the text counts, so a longer line that merely starts
            // with it does not. The output is read again on every poll until the deadline passes.
            for (const std::string& l : LinesStartingWith(child, line))
                if (l == line) return true;
            return false;
        },
        deadline);
}

SocketActivatedService::SocketActivatedService(const std::string& program, const std::string& folder) {
    ::mkdir(folder.c_str(), 0755);
    control_ = folder + "/control.sock";
    log_ = folder + "/service.log";
    int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // Binding port 69 needs privilege, which the test process has inside its own network
    // namespace.
    any.sin_port = htons(69);
    int control = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", control_.c_str());
    // The socket file is made writable by everyone so that every local user, including the
    // unprivileged test users, can connect to the control socket.
    if (bind(udp, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
        bind(control, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(control_.c_str(), 0666) != 0 ||
        listen(control, 64) != 0)
        throw std::runtime_error("cannot set up the service's sockets");
    int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string uid = std::to_string(kServiceUser);
    // setpriv drops the service to kServiceUser with no supplementary groups before tarvo-tftpd
    // starts, as it would run under systemd.
    std::vector<std::string> args = {"/usr/bin/setpriv", "--reuid", uid,         "--regid", uid,
                                     "--clear-groups",   program,   "--service", "--shared"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // A process group of its own keeps the service apart from the test's process group.
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(log, 1);
        dup2(log, 2);
        // Both sockets are first copied to 10 or above, so the dup2 onto 3 cannot close the other
        // socket when it already sits on 3 or 4. Each copy, like the dup2 results, lacks
        // close-on-exec, while the SOCK_CLOEXEC originals would close at exec.
        int u = fcntl(udp, F_DUPFD, 10), c = fcntl(control, F_DUPFD, 10);
        dup2(u, 3);
        dup2(c, 4);
        // Closes every descriptor from 5 up, including the copies at 10+, the original sockets and
        // the log, so the service inherits only 0 to 4.
        syscall(SYS_close_range, 5U, ~0U, 0U);
        char pid[32];
        // LISTEN_PID must be the pid that execs, and exec keeps the pid, so the child writes its
        // own. With LISTEN_FDS=2, systemd's socket-activation convention puts the passed sockets
        // at 3 and 4.
        std::snprintf(pid, sizeof pid, "%d", getpid());
        setenv("LISTEN_PID", pid, 1);
        setenv("LISTEN_FDS", "2", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent drops its copies, so only the service holds the port and the control socket.
    close(udp);
    close(control);
    close(log);
}

SocketActivatedService::~SocketActivatedService() {
    // pid_ stays -1 when fork failed, so there is nothing to stop.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Polling waitpid also reaps the child. After five seconds SIGKILL and a blocking wait make
    // sure no zombie remains.
    if (!WaitUntil([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string SocketActivatedService::Log() const { return ReadFile(log_); }

void TftpServiceTest::SetUp() {
    if (!gOwnNetwork)
        GTEST_SKIP() << "needs a network namespace of its own (unshare -n, as root): "
                        "port 69 is never taken outside one";
    ::chmod(dir.Path().c_str(), 0755);
    ::mkdir(dir.File("bin").c_str(), 0755);
    // The copy gives this test a path of its own. ServicePid matches processes by exactly this
    // executable path, and AllowPort changes only the copy.
    program = dir.File("bin/tarvo-tftpd");
    fs::copy_file(BinDir() + "/tarvo-tftpd", program);
    ::chmod(program.c_str(), 0755);
}

void TftpServiceTest::TearDown() { StopService(); }

void TftpServiceTest::StopService() {
    if (pid_t pid = ServicePid(); pid > 0) {
        // A service started on demand is not this process's child, so it cannot be reaped. The
        // loop waits until no live process runs the copy, since ServicePid skips zombies.
        kill(pid, SIGKILL);
        WaitUntil([&] { return ServicePid() <= 0; }, std::chrono::seconds(5));
    }
}

std::string TftpServiceTest::UserFolder(const std::string& name, uid_t uid) {
    std::string path = dir.File(name);
    ::mkdir(path.c_str(), 0700);
    // A failed chown records a non-fatal failure, but the path is still returned.
    if (::chown(path.c_str(), uid, uid) != 0) ADD_FAILURE() << "chown " << path;
    return path;
}

void TftpServiceTest::AllowPort() {
    ChildProcess setcap({"/usr/sbin/setcap", "cap_net_bind_service=ep", program});
    // ASSERT_EQ here only leaves AllowPort; callers continue unless they check HasFatalFailure.
    ASSERT_EQ(setcap.Wait(), 0) << setcap.Output();
}

std::unique_ptr<ChildProcess> TftpServiceTest::Module(uid_t uid, std::vector<std::string> args,
                                                      std::vector<std::string> env) {
    std::string id = std::to_string(uid);
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid",       id, "--regid", id,
                                     "--clear-groups",   TFTP_MODULE_PEER};
    argv.insert(argv.end(), args.begin(), args.end());
    // Never a service of the machine, nor one beside the test's own build, unless given.
    for (std::string fallback : {"TARVO_TFTP_CONTROL=" + dir.File("no-shared-service"),
                                 "TARVO_TFTPD=" + dir.File("no-program"), "HOME=" + dir.Path()}) {
        // The key keeps the '=', e.g. "TARVO_TFTPD=". A fallback is added only when no caller
        // entry starts with that key. With OnDemandEnv, TARVO_TFTPD=program is kept, and only the
        // TARVO_TFTP_CONTROL and HOME fallbacks are added.
        std::string key = fallback.substr(0, fallback.find('=') + 1);
        if (std::none_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(key, 0) == 0; }))
            env.push_back(fallback);
    }
    return std::make_unique<ChildProcess>(argv, env);
}

std::vector<std::string> TftpServiceTest::OnDemandEnv(uid_t uid) {
    // Each uid gets its own private runtime folder, e.g. dir/run-47001 for kUser.
    return {"XDG_RUNTIME_DIR=" + UserFolder("run-" + std::to_string(uid), uid), "TARVO_TFTPD=" + program};
}

pid_t TftpServiceTest::ServicePid() const {
    DIR* proc = opendir("/proc");
    pid_t found = -1;
    // Entries that are not processes, or whose exe link cannot be read (kernel threads, other
    // users' processes), are skipped. If several live processes run the copy, the last one readdir
    // returns wins.
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        char exe[4096];
        std::string link = std::string("/proc/") + e->d_name + "/exe";
        ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
        if (n <= 0) continue;
        exe[n] = 0;
        // The State line of a zombie contains 'Z', so a killed but unreaped service is not
        // reported as running.
        if (program == exe && Status(std::atoi(e->d_name), "State").find('Z') == std::string::npos)
            found = std::atoi(e->d_name);
    }
    if (proc) closedir(proc);
    return found;
}

std::string TftpServiceTest::Status(pid_t pid, const std::string& field) {
    std::istringstream in(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) {
            // For "Uid:\t47001\t47001..." with field "Uid", leading blanks are cut and
            // "47001\t47001..." is returned. A field with no line gives the empty string.
            std::string value = line.substr(field.size() + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
    return {};
}

ControlClient::ControlClient(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // A failed connect is kept as errno for Error() and the descriptor stays open. Send and Next
    // then fail on the unconnected socket.
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) error_ = errno;
}

ControlClient::~ControlClient() { close(fd_); }

bool ControlClient::Send(const std::string& text, const std::vector<int>& fds) {
    iovec iov{const_cast<char*>(text.data()), text.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // All descriptors travel in one SCM_RIGHTS block, attached only when there are any.
    std::vector<char> control(CMSG_SPACE(sizeof(int) * fds.size()));
    if (!fds.empty()) {
        msg.msg_control = control.data();
        msg.msg_controllen = control.size();
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
    }
    // MSG_NOSIGNAL turns a peer that has closed into a failed send instead of SIGPIPE. On a
    // SOCK_SEQPACKET socket, success means the whole text went out as one message.
    return sendmsg(fd_, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

std::string ControlClient::Next(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout or poll failure yields "(nothing)", which a test can tell apart from the empty
    // text of a closed connection.
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return "(nothing)";
    HvTFTPControl::Received r = HvTFTPControl::Receive(fd_);
    return r.Text;
}

}  // namespace tarvo::test
