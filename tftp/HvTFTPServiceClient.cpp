// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPServiceClient.h"

#include "HvException.h"
#include "HvTFTPControl.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// The service answers at once; a socket-activated one first has to start.
constexpr auto kAnswerWait = std::chrono::seconds(5);

// Polls until fd is readable or the deadline passes. Each pass recomputes the milliseconds left,
// so an EINTR wake-up retries with the remaining time, and a poll timeout loops back until the
// deadline is past. Any other poll error returns false at once.
bool WaitReadable(int fd, Clock::time_point until) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left < 0) return false;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

// The socket, and the folder it is in, must be beyond the reach of anyone but `owner`: else
// somebody could have put a service of their own there to receive our files.
bool OwnedBy(const std::string& path, uid_t owner) {
    struct stat st {};
    // lstat does not follow a symbolic link, so the name itself must be a socket owned by owner.
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != owner) return false;
    // The folder is everything before the last slash: "/a/b/sock" gives "/a/b", and "/sock" gives
    // "", which becomes "/". A name with no slash keeps the whole path, which is a socket and not
    // a folder, so it fails below.
    std::string dir = path.substr(0, path.rfind('/'));
    if (dir.empty()) dir = "/";
    struct stat d {};
    // The folder must belong to owner or root and be writable by neither group nor others, so that
    // nobody else could swap the socket inside it.
    return lstat(dir.c_str(), &d) == 0 && S_ISDIR(d.st_mode) && (d.st_uid == owner || d.st_uid == 0) &&
           (d.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

long long NumberOr(const std::string& text, long long fallback) {
    long long v = 0;
    // Text that Number rejects, or that falls outside these bounds, yields fallback instead.
    return HvTFTPControl::Number(text, -0x7fffffffLL, 0x7fffffffffffLL, v) ? v : fallback;
}

}  // namespace

HvTFTPServiceClient::HvTFTPServiceClient(int fd) : fd_(fd) {}

HvTFTPServiceClient::~HvTFTPServiceClient() {
    // Disabled first so it fires no more. It is deleted through the event loop because this
    // destructor may run while the notifier's own activated signal is being handled.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (fd_ >= 0) close(fd_);
}

std::unique_ptr<HvTFTPServiceClient> HvTFTPServiceClient::Connect(const std::string& path, Trust trust, int& error) {
    // System trust expects root as the owner of the socket, its folder and the serving process;
    // SameUser expects this process's own uid.
    const uid_t owner = trust == Trust::System ? 0 : getuid();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    struct stat st {};
    // The size check leaves room for the terminating zero, which comes from the zero-initialised
    // addr because memcpy below copies none.
    if (path.empty() || path.size() >= sizeof addr.sun_path || lstat(path.c_str(), &st) != 0) {
        error = ENOENT;
        return nullptr;
    }
    if (!OwnedBy(path, owner)) {
        error = EPERM;
        return nullptr;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // SOCK_SEQPACKET keeps message boundaries, so each Receive returns one whole control message.
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = errno;
        if (fd >= 0) close(fd);
        return nullptr;
    }
    uid_t peer = 0;
    // Ownership of the file is not enough: the process actually listening must run as owner too.
    if (!HvTFTPControl::PeerUid(fd, peer) || peer != owner) {
        close(fd);
        error = EPERM;
        return nullptr;
    }
    // From here the client owns fd, so the early return below closes it through the destructor.
    std::unique_ptr<HvTFTPServiceClient> client(new HvTFTPServiceClient(fd));
    if (!client->ReadGreeting()) {
        error = ECONNREFUSED;
        return nullptr;
    }
    // The notifier is created only after the greeting has been read synchronously, so the greeting
    // never reaches Dispatch.
    client->notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    HvTFTPServiceClient* self = client.get();
    QObject::connect(client->notifier_.get(), &QSocketNotifier::activated, client.get(),
                     [self] { self->OnReadable(); });
    error = 0;
    return client;
}

bool HvTFTPServiceClient::ReadGreeting() {
    if (!WaitReadable(fd_, Clock::now() + kAnswerWait)) return false;
    HvTFTPControl::Received r = HvTFTPControl::Receive(fd_);
    std::vector<std::string> f = HvTFTPControl::Split(r.Text);
    long long port = 0;
    // Exactly three fields are accepted: "hello", this side's protocol version and a UDP port from
    // 1 to 65535.
    if (r.Closed || f.size() != 3 || f[0] != "hello" || f[1] != std::to_string(HvTFTPControl::Version) ||
        !HvTFTPControl::Number(f[2], 1, 65535, port))
        return false;
    port_ = static_cast<int>(port);
    return true;
}

std::string HvTFTPServiceClient::StartService(const std::string& program, const std::vector<std::string>& arguments,
                                              const std::string& logFile, int& error) {
    error = 0;
    // Checked before forking so that the caller gets a clear reason instead of an exec failure
    // that is only visible as a timeout.
    if (access(program.c_str(), X_OK) != 0) {
        error = errno;
        return "Cannot run " + program + ": " + std::strerror(errno);
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        error = errno;
        return std::string("Cannot start the TFTP service: ") + std::strerror(errno);
    }
    // O_NOFOLLOW refuses a symbolic link planted at the log path. If the log cannot be opened,
    // output goes to /dev/null.
    int log = open(logFile.empty() ? "/dev/null" : logFile.c_str(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (log < 0) log = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Everything the child uses is made before fork: between fork and exec only
    // async-signal-safe calls.
    std::vector<std::string> args = {program, "--ready-fd", "3"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // Its own session, and a grandchild of ours: it must outlive this module and never
        // be its zombie.
        setsid();
        // The intermediate child exits at once, so the service is reparented away from this
        // process; the waitpid below reaps the intermediate.
        if (fork() != 0) _exit(0);
        // The descriptors are first moved to 10 or above, so that the dup2 calls onto 0 to 3
        // cannot overwrite one that is still needed, for example ready[1] being 1.
        int w = fcntl(ready[1], F_DUPFD, 10);
        int l = fcntl(log, F_DUPFD, 10);
        int n = fcntl(null, F_DUPFD, 10);
        dup2(n, 0);
        dup2(l, 1);
        dup2(l, 2);
        dup2(w, 3);
        // Only descriptors 0 to 3 reach the service, including any inherited without
        // close-on-exec.
        syscall(SYS_close_range, 4U, ~0U, 0U);
        // An ignored SIGPIPE would survive exec, so the service gets the default.
        signal(SIGPIPE, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Without the write end here, the read below would see end-of-file only when the service
    // closes it.
    close(ready[1]);
    if (log >= 0) close(log);
    if (null >= 0) close(null);
    if (child < 0) {
        error = errno;
        close(ready[0]);
        return std::string("Cannot start the TFTP service: ") + std::strerror(error);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    std::string line;
    auto until = Clock::now() + kAnswerWait;
    char buffer[512];
    // Reads until a newline arrives, 4096 bytes have been gathered, the pipe closes or five
    // seconds pass.
    while (line.find('\n') == std::string::npos && line.size() < 4096 && WaitReadable(ready[0], until)) {
        ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(ready[0]);
    line = line.substr(0, line.find('\n'));
    // "running" means another instance already serves.
    if (line == "ready" || line == "running") return {};
    // "error ERRNO TEXT"
    if (line.rfind("error ", 0) == 0) {
        // "error 13 Permission denied" gives error 13 and returns "Permission denied". With no
        // second space the text returned is empty.
        std::size_t space = line.find(' ', 6);
        error = static_cast<int>(NumberOr(line.substr(6, space - 6), 0));
        return space == std::string::npos ? std::string() : line.substr(space + 1);
    }
    // Reached on timeout, end-of-file or any other line.
    return "The TFTP service " + program + " did not start" + (logFile.empty() ? "." : " (see " + logFile + ").");
}

bool HvTFTPServiceClient::Busy() const {
    for (const auto& [id, e] : expected_)
        if (!e.Running.empty()) return true;
    return false;
}

void HvTFTPServiceClient::Announce(const std::string& folder, const std::string& fileName, int mode,
                                   const std::string& peer, int timeout, int retries) {
    // fd_ is -1 once Lost has run, and every later announcement fails here.
    if (fd_ < 0) throw HvException("(HvTFTP) The TFTP service has stopped.", HvTFTPMsg::SocketFailed);
    Expected e;
    e.Mode = mode;
    e.FileName = fileName;
    std::unique_ptr<HvTFTPFile> file;
    int tftpError = 0;
    if (mode == HvTFTPMsg::ReadRequest) {
        file = HvTFTPFile::OpenForRead(folder, fileName, tftpError);
        if (!file)
            throw HvException(std::string(HvTFTPMsg::TextFor(HvTFTPMsg::FileNotFound)) + " " + folder + "/" + fileName,
                              HvTFTPMsg::FileNotFound);
    } else {
        // As the module's own server does when it starts: uploads a killed module left go.
        HvTFTPFile::RemoveStaleUploads(folder);
        e.Staged = HvTFTPFile::CreateForWrite(folder, fileName, tftpError);
        if (!e.Staged)
            throw HvException(
                std::string(HvTFTPMsg::TextFor(HvTFTPMsg::AccessViolation)) + " " + folder + "/" + fileName,
                HvTFTPMsg::AccessViolation);
    }
    // That descriptor travels with the message, so the service reads or writes the module's own
    // file.
    const int handed = file ? file->Descriptor() : e.Staged->Descriptor();
    auto key = std::make_pair(mode, fileName);
    auto known = ids_.find(key);
    // The same name and direction reuse their id, which is how the service knows to replace the
    // earlier announcement.
    const std::uint32_t id = known != ids_.end() ? known->second : nextId_++;
    const std::string message =
        HvTFTPControl::Join({"announce", std::to_string(id), mode == HvTFTPMsg::ReadRequest ? "get" : "put",
                             peer.empty() ? "*" : peer, std::to_string(timeout), std::to_string(retries), fileName});
    std::string refusal;
    if (HvTFTPControl::Send(fd_, message, handed) != HvTFTPControl::Sent::Yes || !AwaitAnswer(id, refusal)) {
        // An empty refusal means no answer or a broken connection, which is treated as losing the
        // service. A stated refusal keeps the connection.
        if (refusal.empty()) {
            Lost();
            throw HvException("(HvTFTP) The TFTP service does not answer.", HvTFTPMsg::SocketFailed);
        }
        throw HvException(refusal, HvTFTPMsg::SocketFailed);
    }
    // Recorded only after "ok", so a refused announcement leaves the earlier entry for that id
    // untouched.
    ids_[key] = id;
    expected_[id] = std::move(e);
}

void HvTFTPServiceClient::Withdraw(const std::string& fileName, int mode) {
    auto known = ids_.find({mode, fileName});
    if (known == ids_.end()) return;
    const std::uint32_t id = known->second;
    // The entry is dropped before posting, so later reports for this id find nothing in Dispatch
    // and are ignored.
    ids_.erase(known);
    expected_.erase(id);
    if (fd_ >= 0) Post(HvTFTPControl::Join({"withdraw", std::to_string(id)}));
}

void HvTFTPServiceClient::Cancel(const std::string& fileName, int mode) {
    auto known = ids_.find({mode, fileName});
    if (known == ids_.end() || fd_ < 0) {
        // With nothing known, or no connection, the caller still gets its one cancelled report.
        ReportCancelled(fileName, mode);
        return;
    }
    const std::uint32_t id = known->second;
    ids_.erase(known);
    // Kept with Cancelled set, so the reports of the running transfers still arrive until Report
    // erases it.
    Expected& e = expected_[id];
    e.Cancelled = true;
    // Unlinked now; a store the service asks for later finds nothing and is refused.
    e.Staged.reset();
    // Read before Post, because a failing Post runs Lost, which clears expected_ and leaves e
    // dangling.
    const bool running = !e.Running.empty();
    Post(HvTFTPControl::Join({"cancel", std::to_string(id)}));
    // Lost on the way: the running transfers were reported as ended with the connection.
    if (fd_ < 0 && !running) ReportCancelled(fileName, mode);
}

void HvTFTPServiceClient::ReportCancelled(const std::string& fileName, int mode) {
    HvTFTPMsg m;
    m.SetCode(HvTFTPMsg::Cancelled);
    m.Mode = mode;
    m.FileName = fileName;
    m.LocalPort = port_;
    if (OnProgress) OnProgress(m);
}

bool HvTFTPServiceClient::AwaitAnswer(std::uint32_t id, std::string& refusal) {
    const std::string wanted = std::to_string(id);
    auto until = Clock::now() + kAnswerWait;
    // A message that is not the awaited answer is queued rather than dropped.
    while (fd_ >= 0 && WaitReadable(fd_, until)) {
        HvTFTPControl::Received r = HvTFTPControl::Receive(fd_);
        if (r.Nothing) continue;
        if (r.Closed) return false;
        std::vector<std::string> f = HvTFTPControl::Split(r.Text);
        // Only "ok ID" or "refused ID [reason]" for this id ends the wait.
        if (f.size() >= 2 && f[1] == wanted && (f[0] == "ok" || f[0] == "refused")) {
            if (f[0] == "ok") return true;
            refusal = f.size() > 2 ? f[2] : "(HvTFTP) The TFTP service refused the transfer.";
            return false;
        }
        // Reports of other transfers are handled once control is back in the event loop.
        pending_.push_back(r.Text);
        // A single zero-delay call is scheduled when the queue becomes non-empty; later messages
        // join that queue.
        if (pending_.size() == 1) QTimer::singleShot(0, this, [this] { DispatchPending(); });
    }
    return false;
}

void HvTFTPServiceClient::DispatchPending() {
    QPointer<HvTFTPServiceClient> alive(this);
    std::vector<std::string> messages;
    // Swapped out so that messages queued while handlers run go into a fresh pending_ with their
    // own timer.
    messages.swap(pending_);
    for (const std::string& m : messages) {
        // A progress handler may destroy the client, and then the rest is dropped.
        if (!alive) return;
        Dispatch(m);
    }
}

void HvTFTPServiceClient::OnReadable() {
    QPointer<HvTFTPServiceClient> alive(this);
    // At most 64 messages per activation keeps the UI thread responsive; what remains is read on a
    // later activation.
    for (int i = 0; i < 64 && alive && fd_ >= 0; ++i) {
        HvTFTPControl::Received r = HvTFTPControl::Receive(fd_);
        if (r.Nothing) return;
        if (r.Closed) {
            Lost();
            return;
        }
        Dispatch(r.Text);
    }
}

void HvTFTPServiceClient::Dispatch(const std::string& message) {
    std::vector<std::string> f = HvTFTPControl::Split(message);
    long long id = 0;
    // The id must lie from 1 to 0xffffffff. A message with a bad id, an unknown verb or the wrong
    // field count is ignored.
    if (f.size() < 2 || !HvTFTPControl::Number(f[1], 1, 0xffffffffLL, id)) return;
    if (f[0] == "store" && f.size() == 4) {
        Store(static_cast<std::uint32_t>(id), f);
        return;
    }
    auto it = expected_.find(static_cast<std::uint32_t>(id));
    // Reports for ids no longer in expected_, such as withdrawn ones, are dropped.
    if (f[0] == "report" && f.size() == 12 && it != expected_.end()) Report(it, f);
}

void HvTFTPServiceClient::Report(std::map<std::uint32_t, Expected>::iterator it, const std::vector<std::string>& f) {
    Expected& e = it->second;
    HvTFTPMsg m;
    m.SessionNumber = static_cast<std::int32_t>(NumberOr(f[2], -1));
    m.Code = static_cast<std::int32_t>(NumberOr(f[3], HvTFTPMsg::Undefined));
    m.Mode = static_cast<std::int32_t>(NumberOr(f[4], e.Mode));
    m.TotalBytes = NumberOr(f[5], 0);
    m.LastBlockLength = static_cast<std::int32_t>(NumberOr(f[6], -1));
    m.Retransmissions = static_cast<std::int32_t>(NumberOr(f[7], 0));
    m.RemoteAddress = f[8];
    m.RemotePort = static_cast<std::int32_t>(NumberOr(f[9], 0));
    m.TransferMode = f[10];
    m.Text = f[11];
    m.FileName = e.FileName;
    m.LocalPort = port_;
    auto& running = e.Running;
    // Erasing first and re-adding only for Connected or Transferring keeps each session in Running
    // at most once.
    running.erase(std::remove(running.begin(), running.end(), m.SessionNumber), running.end());
    if (m.Code == HvTFTPMsg::Connected || m.Code == HvTFTPMsg::Transferring) running.push_back(m.SessionNumber);
    // A cancelled entry goes once its last transfer ends, with Success or a negative code. m
    // already holds everything needed, so the erase does not affect the report.
    if (e.Cancelled && running.empty() && (m.Code == HvTFTPMsg::Success || m.Code < 0)) expected_.erase(it);
    if (OnProgress) OnProgress(m);
}

void HvTFTPServiceClient::Store(std::uint32_t id, const std::vector<std::string>& f) {
    auto it = expected_.find(id);
    bool ok = false;
    if (it != expected_.end() && it->second.Staged) {
        struct stat st {};
        // f[3] is the byte count the service says the device sent. For example, 1000 reported and
        // fstat giving 1000 lets Commit run; any mismatch answers "fail".
        long long size = NumberOr(f[3], -1);
        // The service wrote into our file; it must hold what the device sent, no more or less.
        ok = fstat(it->second.Staged->Descriptor(), &st) == 0 && st.st_size == size && it->second.Staged->Commit();
        // Stored or not, the service lets go of the announcement, and so do we.
        it->second.Staged.reset();
    }
    // f[1] and f[2] are echoed back so the service can match the reply to its request.
    Post(HvTFTPControl::Join({"stored", f[1], f[2], ok ? "ok" : "fail"}));
}

void HvTFTPServiceClient::Post(const std::string& message) {
    // A send that fails is taken as the service being gone.
    if (HvTFTPControl::Send(fd_, message) != HvTFTPControl::Sent::Yes) Lost();
}

void HvTFTPServiceClient::Lost() {
    // The fd_ check makes repeated calls harmless.
    if (fd_ < 0) return;
    if (notifier_) {
        notifier_->setEnabled(false);
        // Deferred deletion, because Lost may run inside the notifier's own activated handler.
        notifier_.release()->deleteLater();
    }
    close(fd_);
    fd_ = -1;
    // The reports are gathered before the maps are cleared and before any handler runs, since a
    // handler may announce again or destroy this client.
    std::vector<HvTFTPMsg> ended;
    for (auto& [id, e] : expected_)
        for (int session : e.Running) {
            HvTFTPMsg m;
            m.SetCode(HvTFTPMsg::SendReceiveFailed);
            m.Text += " The TFTP service has stopped.";
            m.Mode = e.Mode;
            m.FileName = e.FileName;
            m.SessionNumber = session;
            m.LocalPort = port_;
            ended.push_back(m);
        }
    expected_.clear();
    ids_.clear();
    QPointer<HvTFTPServiceClient> alive(this);
    for (const HvTFTPMsg& m : ended) {
        if (!alive || !OnProgress) return;
        OnProgress(m);
    }
}
