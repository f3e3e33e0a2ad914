// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The parent's environment, which ChildProcess copies and then merges with extraEnv.
extern char** environ;

namespace tarvo::test {

// Checks once more when the deadline has passed, so a condition that became true during the last
// wait still counts. With a zero deadline the predicate runs at most twice and nothing is pumped.
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (predicate()) return true;
        if (std::chrono::steady_clock::now() >= end) return predicate();
        if (QCoreApplication::instance()) {
            // Processes events for at most 10 ms per round, so the predicate is checked again
            // soon.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else {
            // No event loop to pump: yield briefly between checks of an outside condition.
            std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

// Binding to port 0 lets the kernel choose a port, which getsockname reads back. The socket is
// then closed, so the port is only known to have been free at that moment. Throws if the socket
// cannot be made or bound.
static int FreePort(int type) {
    int fd = ::socket(AF_INET, type, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

int FreeUdpPort() { return FreePort(SOCK_DGRAM); }
int FreeTcpPort() { return FreePort(SOCK_STREAM); }

// The zero-filled address asks for any free port. The socket is kept open and never read, so
// datagrams sent to it queue up unanswered until the destructor closes it.
SilentUdpPort::SilentUdpPort() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("no silent UDP port");
    port_ = ntohs(addr.sin_port);
}

SilentUdpPort::~SilentUdpPort() { ::close(fd_); }

// An empty variable counts as unset and gives the fallback.
static std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// The defaults are relative paths, resolved against the current working directory.
std::string BinDir() { return EnvOr("TARVO_BIN_DIR", "bin"); }
std::string SourceDir() { return EnvOr("TARVO_SOURCE_DIR", "."); }

// A file that cannot be opened leaves the stream empty, so the result is "".
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncates any existing file; bytes are written exactly, with no newline translation.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// mkdtemp replaces the X's in place and creates the folder with mode 0700; the filled-in name
// becomes path_.
TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvo-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Opens the log files before fork so that the child can inherit their descriptors. With Joined,
// stdout and stderr share one file.
ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> extraEnv, Streams streams) {
    char tmpl[] = "/tmp/tarvo-child-XXXXXX";
    int logFd = ::mkstemp(tmpl);
    if (logFd < 0) throw std::runtime_error("mkstemp failed");
    logPath_ = tmpl;
    int errorFd = logFd;
    if (streams == Streams::Separate) {
        char errors[] = "/tmp/tarvo-child-XXXXXX";
        errorFd = ::mkstemp(errors);
        if (errorFd < 0) throw std::runtime_error("mkstemp failed");
        errorPath_ = errors;
    }

    // The pointers refer to this constructor's own copy of argv, which lives until after execve in
    // the child.
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    // A variable given in extraEnv replaces the inherited one: getenv finds the first.
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    // Entries are compared by the name before "=". Example: with extraEnv {"HOME=/x"}, the
    // inherited HOME is dropped and "HOME=/x" is added at the end.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (std::none_of(extraEnv.begin(), extraEnv.end(),
                         [&](const std::string& x) { return name(x) == name(entry); }))
            envStore.push_back(entry);
    }
    for (auto& e : extraEnv)
        envStore.push_back(e);
    std::vector<char*> env;
    for (auto& e : envStore)
        env.push_back(e.data());
    env.push_back(nullptr);

    // The child gets a group of its own, so that kill(-pid) in Terminate reaches it and its
    // descendants; stdin is /dev/null. If execve fails, the child ends with exit status 127.
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::setpgid(0, 0);
        int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::dup2(logFd, 1);
        ::dup2(errorFd, 2);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(logFd);
    // The parent closes its copies of the log descriptors; the child keeps its own, and Output()
    // reads the files by path.
    if (errorFd != logFd) ::close(errorFd);
}

// WNOHANG polls without blocking. Once the child has been reaped, reaped_ stops further waitpid
// calls on a pid that may have been reused. Example: a child killed by SIGTERM (15) records 128 +
// 15 = 143.
bool ChildProcess::Running() {
    if (reaped_) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        reaped_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

int ChildProcess::Wait(std::chrono::milliseconds deadline) {
    // Returns -1 on time-out; otherwise returns the status that Running() recorded when it reaped
    // the child.
    if (!WaitUntil([this] { return !Running(); }, deadline)) return -1;
    return status_;
}

void ChildProcess::Terminate() {
    // In the SIGKILL path the blocking waitpid discards the status, so status_ keeps its earlier
    // value.
    if (!Running()) return;
    // The whole group: a program started through a shell goes with it.
    ::kill(-pid_, SIGTERM);
    if (!WaitUntil([this] { return !Running(); }, std::chrono::seconds(5))) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
}

ChildProcess::~ChildProcess() {
    // Terminate can block for up to 5 s before sending SIGKILL; the log files are removed after
    // the process has gone.
    Terminate();
    ::unlink(logPath_.c_str());
    if (!errorPath_.empty()) ::unlink(errorPath_.c_str());
}

// Reads the file at the time of the call, so it also works after the process has ended, up to
// destruction.
std::string ChildProcess::Output() const { return ReadFile(logPath_); }
std::string ChildProcess::Errors() const { return errorPath_.empty() ? std::string() : ReadFile(errorPath_); }

}  // namespace tarvo::test
