// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPDaemon.h"

#include "HvException.h"
#include "HvTFTPControl.h"
#include "HvTFTPFile.h"
#include "HvTFTPSocket.h"

#include <QSocketNotifier>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Progress goes out at most this often per transfer; results always.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// Messages read from one module before the others get their turn.
constexpr int kDrainLimit = 32;

// The reason passes through Field so it stays one field. The id goes in as given, or "-" when no
// announcement number applies.
std::string Refused(const std::string& id, const std::string& text) {
    return HvTFTPControl::Join({"refused", id, HvTFTPControl::Field(text)});
}

}  // namespace

// One connected module, keyed in clients_ by its socket Fd. Queue holds whole messages not yet
// sent, and Writable is enabled only while it is non-empty. Dead marks a client already scheduled
// for Drop; Send and Find ignore it from then on.
struct HvTFTPDaemon::Client {
    int Fd = -1;
    uid_t Uid = 0;
    pid_t Pid = 0;
    std::unique_ptr<QSocketNotifier> Readable;
    std::unique_ptr<QSocketNotifier> Writable;
    std::deque<std::string> Queue;
    // Its announcements by numeric id. Each holds an open file descriptor in Fd until
    // CloseAnnouncement.
    std::map<std::uint32_t, Announcement> Announced;
    bool Dead = false;
};

HvTFTPDaemon::HvTFTPDaemon(Options options) : options_(std::move(options)) {
    server_.SetBindAddress(options_.Address);
    server_.SetTiming(options_.Timeout, options_.Retries);
    // The QObject and byte arguments are ignored; every session report goes to OnReport.
    server_.SetProgressHandler([this](QObject*, const HvTFTPMsg& m, std::uint8_t&) { OnReport(m); }, nullptr);
    lastBusy_ = Clock::now();
    if (options_.IdleExit.count() > 0) {
        // Checks at most once a second, and more often when IdleExit is shorter. With an IdleExit
        // of 300 ms it checks every 300 ms, so the exit comes at most one interval late.
        idle_.setInterval(std::min<std::chrono::milliseconds>(options_.IdleExit, std::chrono::seconds(1)));
        connect(&idle_, &QTimer::timeout, this, [this] { CheckIdle(); });
    }
}

HvTFTPDaemon::~HvTFTPDaemon() {
    // Sessions report while they end; nobody is listening any more.
    server_.SetProgressHandler(nullptr, nullptr);
    server_.Stop();
    // Cleared before the clients are dropped, so Drop below finds no binding, cancels no session
    // and calls no pending store.
    bindings_.clear();
    // The descriptors are copied first because Drop erases from clients_.
    std::vector<int> fds;
    for (auto& [fd, c] : clients_)
        fds.push_back(fd);
    for (int fd : fds)
        Drop(fd);
    controlNotifier_.reset();
    if (control_ >= 0) close(control_);
    // Only a path this process bound itself is removed, never that of a handed-over socket.
    if (ownsControlPath_) unlink(options_.ControlPath.c_str());
    if (lockFd_ >= 0) close(lockFd_);
}

int HvTFTPDaemon::Announcements() const {
    int n = 0;
    for (const auto& [fd, c] : clients_)
        n += static_cast<int>(c->Announced.size());
    return n;
}

void HvTFTPDaemon::Start() {
    if (options_.ControlSocket < 0 && !options_.ControlPath.empty()) {
        // One service per control path: a second one started at the same moment waits for the
        // first to finish going, or finds it running.
        std::string lock = options_.ControlPath + ".lock";
        lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ < 0)
            throw HvException("(HvTFTP) Cannot create the service's lock file " + lock + ": " + std::strerror(errno),
                              HvTFTPMsg::SocketFailed);
        bool locked = false;
        // Up to 150 tries 20 ms apart, about three seconds, for a lock another service holds.
        // flock is released when that holder's descriptor closes.
        for (int i = 0; i < 150 && !(locked = flock(lockFd_, LOCK_EX | LOCK_NB) == 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!locked) throw HvException("(HvTFTP) The TFTP service is already running.", HvTFTPMsg::SocketFailed);
        // Who holds the lock, for whoever needs to find the service.
        std::string pid = std::to_string(getpid()) + "\n";
        // Failing to record the pid is ignored; holding the lock is what counts.
        [[maybe_unused]] bool noted = ftruncate(lockFd_, 0) == 0 && pwrite(lockFd_, pid.data(), pid.size(), 0) > 0;
    }
    server_.StartWith(*this, options_.Port, options_.UdpSocket);
    // The handed-over UDP socket now belongs to the server; -1 keeps it from being handed on
    // again.
    options_.UdpSocket = -1;
    // The port is bound; nothing else here needs a privilege, so none is kept.
    HvTFTPSocket::DropCapabilities();
    // The server is started first, so the hello sent to each module can carry the bound port.
    ListenControl();
    if (options_.IdleExit.count() > 0) idle_.start();
}

void HvTFTPDaemon::ListenControl() {
    if (options_.ControlSocket >= 0) {
        control_ = options_.ControlSocket;
        // Ownership moves to control_. ownsControlPath_ stays false, so the destructor unlinks
        // nothing.
        options_.ControlSocket = -1;
        int type = 0;
        socklen_t len = sizeof type;
        // Anything but a sequenced-packet socket is refused, since the protocol counts on one
        // message per packet.
        if (getsockopt(control_, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_SEQPACKET)
            throw HvException("(HvTFTP) The control socket handed over is no sequenced-packet socket.",
                              HvTFTPMsg::SocketFailed);
        // A handed-over socket may be blocking; made non-blocking so that accept4 in OnConnection
        // returns at once when nothing waits.
        fcntl(control_, F_SETFL, fcntl(control_, F_GETFL) | O_NONBLOCK);
        fcntl(control_, F_SETFD, FD_CLOEXEC);
    } else {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (options_.ControlPath.empty() || options_.ControlPath.size() >= sizeof addr.sun_path)
            throw HvException("(HvTFTP) The control socket path is empty or too long: " + options_.ControlPath,
                              HvTFTPMsg::SocketFailed);
        std::memcpy(addr.sun_path, options_.ControlPath.c_str(), options_.ControlPath.size());
        control_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Held under the lock, so a socket file already there was left by a service that ended.
        unlink(options_.ControlPath.c_str());
        // With umask 0077 the socket file is created for its owner only. The old mask is restored
        // right after bind.
        mode_t old = umask(0077);
        int bound = control_ < 0 ? -1 : bind(control_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        umask(old);
        if (bound != 0 || listen(control_, 64) != 0)
            throw HvException(
                "(HvTFTP) Cannot listen on the control socket " + options_.ControlPath + ": " + std::strerror(errno),
                HvTFTPMsg::SocketFailed);
        // Set only once listening has succeeded, so the destructor removes the path only when this
        // service made it.
        ownsControlPath_ = true;
    }
    controlNotifier_ = std::make_unique<QSocketNotifier>(control_, QSocketNotifier::Read);
    connect(controlNotifier_.get(), &QSocketNotifier::activated, this, [this] { OnConnection(); });
}

void HvTFTPDaemon::OnConnection() {
    // At most kDrainLimit connections are taken per notification; the notifier fires again while
    // more are pending.
    for (int i = 0; i < kDrainLimit; ++i) {
        int fd = accept4(control_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        uid_t uid = 0;
        pid_t pid = 0;
        std::string refusal;
        int sameUser = 0;
        // The checks run in order: credentials, then the same user unless AnyUser, then the total
        // client limit, then the per-user limit. The first that fails gives the refusal.
        if (!HvTFTPControl::PeerUid(fd, uid, &pid))
            refusal = "(HvTFTP) Cannot tell who is connecting.";
        else if (!options_.AnyUser && uid != getuid())
            refusal = "(HvTFTP) This TFTP service serves only the user who started it.";
        else if (static_cast<int>(clients_.size()) >= MaxClients)
            refusal = "(HvTFTP) Too many modules are connected to the TFTP service.";
        else {
            for (const auto& [cfd, c] : clients_)
                sameUser += c->Uid == uid;
            if (sameUser >= MaxClientsPerUser) refusal = "(HvTFTP) Too many modules of this user are connected.";
        }
        if (!refusal.empty()) {
            // The refusal is tried once without waiting; the socket is closed whether or not it
            // went out.
            HvTFTPControl::Send(fd, Refused("-", refusal));
            close(fd);
            if (OnLog) OnLog("refused a control connection (uid " + std::to_string(uid) + "): " + refusal);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->Fd = fd;
        client->Uid = uid;
        client->Pid = pid;
        client->Readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        client->Writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        // Write readiness is wanted only while messages are queued.
        client->Writable->setEnabled(false);
        // The lambdas capture the fd, not the Client, and look it up again, so a late signal for a
        // dropped client finds nothing.
        connect(client->Readable.get(), &QSocketNotifier::activated, this, [this, fd] { OnClientReadable(fd); });
        connect(client->Writable.get(), &QSocketNotifier::activated, this, [this, fd] { OnClientWritable(fd); });
        Client* c = client.get();
        clients_[fd] = std::move(client);
        // The hello goes out before any reply.
        Send(c, HvTFTPControl::Join(
                    {"hello", std::to_string(HvTFTPControl::Version), std::to_string(server_.ListeningPort())}));
    }
}

void HvTFTPDaemon::OnClientReadable(int fd) {
    for (int i = 0; i < kDrainLimit; ++i) {
        auto it = clients_.find(fd);
        // Looked up anew each round, because handling the previous message may have dropped the
        // client or marked it Dead.
        if (it == clients_.end() || it->second->Dead) return;
        Client* client = it->second.get();
        HvTFTPControl::Received r = HvTFTPControl::Receive(fd);
        if (r.Nothing) return;
        if (r.Closed) {
            Drop(fd);
            return;
        }
        if (r.Truncated) {
            Send(client, Refused("-", "(HvTFTP) Control message too long."));
            // The truncated message's descriptors close with r, and reading goes on with the next
            // message.
            continue;
        }
        bool announce = r.Text.rfind("announce\t", 0) == 0;
        if (!announce && !r.Fds.empty()) {
            Send(client, Refused("-", "(HvTFTP) Only an announcement carries a file."));
            continue;
        }
        // Take gives -1 unless exactly one file came, and Announce refuses -1. With several files,
        // r closes them all.
        HandleMessage(client, r.Text, announce ? r.Take() : -1);
    }
}

void HvTFTPDaemon::HandleMessage(Client* client, const std::string& text, int fd) {
    std::vector<std::string> f = HvTFTPControl::Split(text);
    // Split always yields a first field, so f[0] exists. The count must match exactly; announce
    // needs seven fields: the word, ID, get|put, PEER, TIMEOUT, RETRIES and NAME.
    if (f[0] == "announce" && f.size() == 7)
        Announce(client, f, fd);
    else if (f[0] == "withdraw" && f.size() == 2)
        Withdraw(client, f);
    else if (f[0] == "cancel" && f.size() == 2)
        Cancel(client, f);
    else if (f[0] == "stored" && f.size() == 4)
        Stored(client, f);
    else {
        // Only an announcement can arrive here with a file, so any other message has none; this
        // closes one that came with a malformed announcement.
        if (fd >= 0) close(fd);
        Send(client, Refused("-", "(HvTFTP) Unknown control message."));
    }
}

// Two announcements clash when mode and name match and their peers overlap: either is "*" or the
// addresses are equal. The client's own entry under the same id is skipped, so re-announcing an id
// may replace it.
bool HvTFTPDaemon::Conflicts(const Client* client, int mode, const std::string& name, bool anyPeer, in_addr peer,
                             std::uint32_t id) const {
    for (const auto& [fd, c] : clients_)
        for (const auto& [aid, a] : c->Announced) {
            if (c.get() == client && aid == id) continue;
            if (a.Mode == mode && a.Name == name && (a.AnyPeer || anyPeer || a.Peer.s_addr == peer.s_addr)) return true;
        }
    return false;
}

void HvTFTPDaemon::Announce(Client* client, const std::vector<std::string>& f, int fd) {
    const std::string& id = f[1];
    long long number = 0, timeout = 0, retries = 0;
    in_addr peer{};
    bool anyPeer = f[3] == "*";
    // 0 for anything but get or put; the check below refuses 0.
    int mode = f[2] == "get" ? HvTFTPMsg::ReadRequest : f[2] == "put" ? HvTFTPMsg::WriteRequest : 0;
    std::string refusal;
    struct stat st {};
    // The access mode comes from the descriptor's own flags. Without a file, flags is -1, but that
    // case is refused before access is looked at.
    int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    int access = flags & O_ACCMODE;
    // The first failing check gives the refusal. ID must be in 1..4294967295, TIMEOUT in 1..360000
    // and RETRIES in 1..1000.
    if (!HvTFTPControl::Number(id, 1, 0xffffffffLL, number) || !mode ||
        (!anyPeer && inet_pton(AF_INET, f[3].c_str(), &peer) != 1) ||
        !HvTFTPControl::Number(f[4], 1, 360000, timeout) || !HvTFTPControl::Number(f[5], 1, 1000, retries) ||
        !HvTFTPFile::IsSafeName(f[6]))
        refusal = "(HvTFTP) Malformed announcement.";
    else if (anyPeer && options_.AnyUser && client->Uid != 0)
        refusal = "(HvTFTP) An announcement must name its device's address.";
    else if (fd < 0)
        refusal = "(HvTFTP) An announcement must carry exactly one open file.";
    else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        refusal = "(HvTFTP) Only a regular file can be transferred.";
    else if (mode == HvTFTPMsg::ReadRequest ? access == O_WRONLY : access == O_RDONLY || (flags & O_APPEND) != 0)
        refusal = mode == HvTFTPMsg::ReadRequest ? "(HvTFTP) The file handed over cannot be read."
                                                 : "(HvTFTP) The file handed over cannot be written from its start.";
    else if (Conflicts(client, mode, f[6], anyPeer, peer, static_cast<std::uint32_t>(number)))
        refusal = "(HvTFTP) Another module is already transferring \"" + f[6] + "\" with this device.";
    else if (!client->Announced.count(static_cast<std::uint32_t>(number)) &&
             static_cast<int>(client->Announced.size()) >= MaxAnnouncementsPerClient)
        refusal = "(HvTFTP) Too many transfers announced at once.";
    if (!refusal.empty()) {
        if (fd >= 0) close(fd);
        Send(client, Refused(id, refusal));
        return;
    }
    auto key = static_cast<std::uint32_t>(number);
    auto old = client->Announced.find(key);
    // Re-announcing an id closes the old file first and cancels any upload still running into it.
    if (old != client->Announced.end()) CloseAnnouncement(old->second);
    Announcement& a = client->Announced[key];
    a.Id = key;
    a.Mode = mode;
    a.Peer = peer;
    a.AnyPeer = anyPeer;
    a.Name = f[6];
    a.Fd = fd;
    // A silent device must not hold a session for longer than a device ever needs.
    const int cutTimeout = static_cast<int>(std::min<long long>(timeout, MaxTimeout));
    // The timeout is cut to MaxTimeout first. Then tries are cut to MaxSilence divided by that
    // timeout, but never below 1. With a cut timeout of 500 and a MaxSilence of 3000, at most 6
    // tries remain.
    const int cutRetries = static_cast<int>(std::min<long long>(retries, std::max(1, MaxSilence / cutTimeout)));
    a.Timeout = cutTimeout;
    a.Retries = cutRetries;
    a.Upload = -1;
    // An unchanged request gets a bare ok. A cut one gets ok with a note, which is also logged.
    if (cutTimeout == timeout && cutRetries == retries) {
        Send(client, HvTFTPControl::Join({"ok", id}));
        return;
    }
    const std::string note = "(HvTFTP) Time-out cut to " + std::to_string(cutTimeout * 10) + " ms and tries to " +
                             std::to_string(cutRetries) + ": a device needs no more.";
    if (OnLog) OnLog("announcement of uid " + std::to_string(client->Uid) + ": " + note);
    Send(client, HvTFTPControl::Join({"ok", id, note}));
}

// Fd and Upload are reset to -1, so a second call closes and cancels nothing.
void HvTFTPDaemon::CloseAnnouncement(Announcement& a) {
    // An upload into a file its module has given up on cannot be stored any more.
    if (a.Upload >= 0) CancelSession(a.Upload);
    a.Upload = -1;
    if (a.Fd >= 0) close(a.Fd);
    a.Fd = -1;
}

void HvTFTPDaemon::Withdraw(Client* client, const std::vector<std::string>& f) {
    long long number = 0;
    // A number that does not parse is treated like one not announced, and the refusal echoes it as
    // sent. A running download keeps the duplicate Open gave it and goes on; CloseAnnouncement
    // cancels only an upload.
    auto it = HvTFTPControl::Number(f[1], 1, 0xffffffffLL, number)
                  ? client->Announced.find(static_cast<std::uint32_t>(number))
                  : client->Announced.end();
    if (it == client->Announced.end()) {
        Send(client, Refused(f[1], "(HvTFTP) Nothing of that number is announced."));
        return;
    }
    CloseAnnouncement(it->second);
    client->Announced.erase(it);
    Send(client, HvTFTPControl::Join({"ok", f[1]}));
}

void HvTFTPDaemon::Cancel(Client* client, const std::vector<std::string>& f) {
    long long number = 0;
    auto it = HvTFTPControl::Number(f[1], 1, 0xffffffffLL, number)
                  ? client->Announced.find(static_cast<std::uint32_t>(number))
                  : client->Announced.end();
    if (it == client->Announced.end()) {
        Send(client, Refused(f[1], "(HvTFTP) Nothing of that number is announced."));
        return;
    }
    const auto id = static_cast<std::uint32_t>(number);
    const int mode = it->second.Mode;
    // Taken back first, so that the device's retry is refused.
    CloseAnnouncement(it->second);
    client->Announced.erase(it);
    std::vector<int> sessions;
    // A device may have started more than once, so every session bound to this module and id is
    // considered.
    for (const auto& [session, b] : bindings_)
        if (b.Owner == client && b.Id == id) sessions.push_back(session);
    bool running = false;
    for (int session : sessions)
        for (_TFTPSession* s : server_.Sessions())
            if (s->Msg().SessionNumber == session && s->State() == _TFTPSession::Active) {
                running = true;
                s->CancelNow();
                break;
            }
    // Without a transfer to report its end, the module hears of the cancel this way.
    if (!running)
        Send(client,
             HvTFTPControl::Join({"report", f[1], "-1", std::to_string(HvTFTPMsg::Cancelled), std::to_string(mode), "0",
                                  "-1", "0", "0.0.0.0", "0", "octet", HvTFTPMsg::TextFor(HvTFTPMsg::Cancelled)}));
    // The ok goes out whether or not a session was running.
    Send(client, HvTFTPControl::Join({"ok", f[1]}));
}

void HvTFTPDaemon::Stored(Client* client, const std::vector<std::string>& f) {
    long long id = 0, session = 0;
    // The session is looked up only when it parses as 0..2147483647. The reply must then match
    // owner and id, and a store must still be awaited.
    auto it = HvTFTPControl::Number(f[2], 0, 0x7fffffffLL, session) ? bindings_.find(static_cast<int>(session))
                                                                    : bindings_.end();
    if (!HvTFTPControl::Number(f[1], 1, 0xffffffffLL, id) || (f[3] != "ok" && f[3] != "fail") ||
        it == bindings_.end() || it->second.Owner != client || it->second.Id != id || !it->second.PendingStore) {
        Send(client, Refused(f[1], "(HvTFTP) No upload of that number waits to be stored."));
        return;
    }
    // Moved out and cleared before the call, so a second stored for the same session is refused.
    std::function<void(bool)> done = std::move(it->second.PendingStore);
    it->second.PendingStore = nullptr;
    // Stored or not, the staged file has served its turn.
    auto a = client->Announced.find(static_cast<std::uint32_t>(id));
    if (a != client->Announced.end()) {
        // Reset first, so that CloseAnnouncement does not cancel the very session waiting for this
        // answer. A later put of the name needs a new announcement.
        a->second.Upload = -1;
        CloseAnnouncement(a->second);
        client->Announced.erase(a);
    }
    done(f[3] == "ok");
}

void HvTFTPDaemon::Send(Client* client, const std::string& message, bool droppable) {
    if (client->Dead) return;
    // A message is sent directly only when nothing is queued, so messages keep their order.
    if (client->Queue.empty()) {
        HvTFTPControl::Sent sent = HvTFTPControl::Send(client->Fd, message);
        if (sent == HvTFTPControl::Sent::Yes) return;
        if (sent == HvTFTPControl::Sent::Failed) {
            // The drop is deferred because callers up the stack still hold this Client pointer.
            DropLater(client);
            return;
        }
    }
    // Progress is only news while it is new; results and store requests wait their turn.
    if (droppable) return;
    // A module that lets MaxQueued messages pile up is dropped.
    if (client->Queue.size() >= MaxQueued) {
        DropLater(client);
        return;
    }
    client->Queue.push_back(message);
    client->Writable->setEnabled(true);
}

void HvTFTPDaemon::OnClientWritable(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Client* client = it->second.get();
    while (!client->Queue.empty() && !client->Dead) {
        HvTFTPControl::Sent sent = HvTFTPControl::Send(fd, client->Queue.front());
        if (sent == HvTFTPControl::Sent::WouldBlock) return;
        if (sent == HvTFTPControl::Sent::Failed) {
            DropLater(client);
            return;
        }
        client->Queue.pop_front();
    }
    // With the queue empty, write notifications stop until Send queues again.
    client->Writable->setEnabled(false);
}

void HvTFTPDaemon::DropLater(Client* client) {
    if (client->Dead) return;
    client->Dead = true;
    int fd = client->Fd;
    // The Client is marked Dead now and removed on a later turn of the event loop.
    QTimer::singleShot(0, this, [this, fd] { Drop(fd); });
}

void HvTFTPDaemon::Drop(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    // Taken out of clients_ first, so Find no longer sees it while its sessions are cancelled.
    std::unique_ptr<Client> client = std::move(it->second);
    clients_.erase(it);
    // Its transfers end with it: nobody is left to hear how they went or to store an upload.
    std::vector<std::function<void(bool)>> stores;
    for (auto b = bindings_.begin(); b != bindings_.end();) {
        if (b->second.Owner != client.get()) {
            ++b;
            continue;
        }
        // Pending stores are collected and failed only at the end, after the bindings loop and the
        // close.
        if (b->second.PendingStore) stores.push_back(std::move(b->second.PendingStore));
        CancelSession(b->first);
        b = bindings_.erase(b);
    }
    for (auto& [id, a] : client->Announced)
        CloseAnnouncement(a);
    // Released and deleted later, because Drop may run from within one of these notifiers' own
    // signals.
    for (QSocketNotifier* n : {client->Readable.release(), client->Writable.release()}) {
        n->setEnabled(false);
        n->deleteLater();
    }
    close(client->Fd);
    if (OnLog)
        OnLog("module (uid " + std::to_string(client->Uid) + ", pid " + std::to_string(client->Pid) +
              ") disconnected; its " + std::to_string(client->Announced.size()) + " announcements are gone");
    for (auto& done : stores)
        done(false);
    // Restarts the idle clock.
    lastBusy_ = Clock::now();
}

// Only sets the flag on an Active session with that number; the session ends in its own time and
// reports as usual.
void HvTFTPDaemon::CancelSession(int session) {
    for (_TFTPSession* s : server_.Sessions())
        if (s->Msg().SessionNumber == session && s->State() == _TFTPSession::Active) s->Cancel = 1;
}

HvTFTPDaemon::Announcement* HvTFTPDaemon::Find(const HvTFTPMsg& request, Client** owner) const {
    in_addr from{};
    inet_pton(AF_INET, request.RemoteAddress.c_str(), &from);
    Announcement* any = nullptr;
    Client* anyOwner = nullptr;
    for (const auto& [fd, c] : clients_) {
        if (c->Dead) continue;
        for (auto& [id, a] : c->Announced) {
            if (a.Mode != request.Mode || a.Name != request.FileName) continue;
            if (!a.AnyPeer && a.Peer.s_addr == from.s_addr) {
                *owner = c.get();
                return &a;
            }
            if (a.AnyPeer) {
                any = &a;
                anyOwner = c.get();
            }
        }
    }
    *owner = anyOwner;
    return any;
}

long long HvTFTPDaemon::AnnouncedBy(const HvTFTPMsg& request) const {
    Client* owner = nullptr;
    // -1 when nothing matches, otherwise the owner's uid.
    return Find(request, &owner) && owner ? static_cast<long long>(owner->Uid) : -1;
}

HvTFTPFileSource::Found HvTFTPDaemon::Open(const HvTFTPMsg& request, int& tftpError) {
    Client* owner = nullptr;
    Announcement* a = Find(request, &owner);
    // As the module's own server: a request nobody announced is refused.
    tftpError = HvTFTPPacket::ErrAccessViolation;
    if (!a) return {};
    // The session gets its own duplicate, so closing the announcement does not close the file of a
    // running download.
    int fd = fcntl(a->Fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        tftpError = HvTFTPPacket::ErrNotDefined;
        return {};
    }
    const int session = request.SessionNumber;
    HvTFTPFile::Committer store;
    if (a->Mode == HvTFTPMsg::WriteRequest) {
        // The device started again: the newer upload takes the staged file over.
        if (a->Upload >= 0) CancelSession(a->Upload);
        a->Upload = session;
        // The committer holds only the session number, so the store goes through bindings_ and
        // fails if the module is gone by then.
        store = [this, session](std::int64_t size, std::function<void(bool)> done) {
            RequestStore(session, size, std::move(done));
        };
    }
    Found found;
    found.File = HvTFTPFile::FromDescriptor(fd, std::move(store));
    if (!found.File) {
        // A file that cannot be made from the descriptor is reported to the device as disk full.
        tftpError = HvTFTPPacket::ErrDiskFull;
        return {};
    }
    found.Timeout = a->Timeout;
    found.Retries = a->Retries;
    // Binding by session number lets reports and the store request find the module and the
    // announcement's id.
    Binding& b = bindings_[session];
    b.Owner = owner;
    b.Id = a->Id;
    return found;
}

void HvTFTPDaemon::RequestStore(int session, std::int64_t size, std::function<void(bool)> done) {
    auto it = bindings_.find(session);
    // Fails the upload at once when nobody can answer. Otherwise done waits in PendingStore until
    // the module's stored reply, or until Drop calls it with false.
    if (it == bindings_.end() || !it->second.Owner || it->second.Owner->Dead) {
        done(false);
        return;
    }
    it->second.PendingStore = std::move(done);
    Send(it->second.Owner,
         HvTFTPControl::Join({"store", std::to_string(it->second.Id), std::to_string(session), std::to_string(size)}));
}

void HvTFTPDaemon::OnReport(const HvTFTPMsg& m) {
    auto it = bindings_.find(m.SessionNumber);
    // Success or any negative code counts as an end for the log.
    bool ended = m.Code == HvTFTPMsg::Success || m.Code < 0;
    if (ended && OnLog)
        OnLog("[" + std::to_string(m.SessionNumber) + "] " + (m.Mode == HvTFTPMsg::ReadRequest ? "RRQ " : "WRQ ") +
              m.RemoteAddress + ":" + std::to_string(m.RemotePort) + " \"" + HvTFTPControl::Field(m.FileName) + "\" " +
              m.Text + " " + std::to_string(m.TotalBytes) + " bytes" +
              (it == bindings_.end() ? " (not announced)" : ""));
    // Sessions with no binding are only logged.
    if (it == bindings_.end()) return;
    Binding& b = it->second;
    if (m.Code == HvTFTPMsg::Transferring) {
        auto now = Clock::now();
        // A progress report less than 100 ms after the last one sent for this session is skipped;
        // other codes always go.
        if (now - b.LastProgress < kProgressInterval) return;
        b.LastProgress = now;
    }
    Client* owner = b.Owner;
    std::uint32_t id = b.Id;
    // Disconnected is taken as the session's last report. The binding goes, and the announcement's
    // Upload is cleared if it still points at this session.
    if (m.Code == HvTFTPMsg::Disconnected) {
        auto a = owner->Announced.find(id);
        if (a != owner->Announced.end() && a->second.Upload == m.SessionNumber) a->second.Upload = -1;
        bindings_.erase(it);
    }
    // Progress is sent droppable: it is lost when it cannot go at once, while everything else is
    // queued.
    Send(owner,
         HvTFTPControl::Join({"report", std::to_string(id), std::to_string(m.SessionNumber), std::to_string(m.Code),
                              std::to_string(m.Mode), std::to_string(m.TotalBytes), std::to_string(m.LastBlockLength),
                              std::to_string(m.Retransmissions), m.RemoteAddress, std::to_string(m.RemotePort),
                              HvTFTPControl::Field(m.TransferMode), HvTFTPControl::Field(m.Text)}),
         m.Code == HvTFTPMsg::Transferring);
}

void HvTFTPDaemon::CheckIdle() {
    auto now = Clock::now();
    // Any client or running session counts as busy and restarts the clock. OnIdle fires once
    // IdleExit has passed with neither, and again on each later check.
    if (!clients_.empty() || !server_.Sessions().empty()) {
        lastBusy_ = now;
        return;
    }
    if (now - lastBusy_ >= options_.IdleExit && OnIdle) OnIdle();
}
