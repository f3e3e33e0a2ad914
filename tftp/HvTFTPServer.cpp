// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPServer.h"

#include "HvLogging.h"
#include "HvException.h"
#include "HvTFTPFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <netdb.h>
#include <unistd.h>

namespace {

// The session timer's interval; Stop waits at most kStopWaitMs for transfers still sending.
constexpr int kTickMs = 20;
constexpr int kStopWaitMs = 10000;

std::string FirstHostAddress() {
    char host[256] = {};
    // One byte is kept back so the name stays zero-terminated even if gethostname truncates it.
    if (gethostname(host, sizeof host - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Any failure yields an empty text, and the constructor then keeps the record's default local
    // address; the cast below holds because only AF_INET results are asked for.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return {};
    std::string text = HvTFTPSocket::AddressText(*reinterpret_cast<sockaddr_in*>(found->ai_addr));
    freeaddrinfo(found);
    return text;
}

}  // namespace

HvTFTPServer::HvTFTPServer(QObject* owner) : QObject(owner) {
    std::string local = FirstHostAddress();
    if (!local.empty()) msg_.LocalAddress = local;
    // The timer is started only once a session exists (HandleRequest) and is stopped by Tick once
    // none remain.
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

HvTFTPServer::~HvTFTPServer() { Stop(); }

void HvTFTPServer::SetTiming(int timeout, int retries) {
    // Values below 1 are raised to 1; the timeout, in units of 10 ms, goes into msg_, which every
    // session copies.
    msg_.Timeout = std::max(1, timeout);
    maxRetransmissions_ = std::max(1, retries);
}

void HvTFTPServer::SetProgressHandler(HvTFTPProgress handler, QObject* form) {
    onProgress_ = std::move(handler);
    form_ = form;
}

void HvTFTPServer::SetBindAddress(const std::string& address) { bindAddress_ = address; }

void HvTFTPServer::SetLimits(int sessions, int perPeer, int perAnnouncer) {
    maxSessions_ = std::max(1, sessions);
    maxPerPeer_ = std::max(1, perPeer);
    maxPerAnnouncer_ = std::max(1, perAnnouncer);
}

void HvTFTPServer::Start(const std::string& root, int port) {
    std::error_code ec;
    // is_directory with an error code returns false rather than throwing, so an unreadable path is
    // reported as missing.
    if (!root.empty() && !std::filesystem::is_directory(root, ec))
        throw HvException("(HvTFTP) The folder to serve does not exist: " + root, HvTFTPMsg::FileNotFound);
    root_ = root;
    // Example: a root of "fw" becomes "fw/".
    if (!root_.empty() && root_.back() != '/' && root_.back() != '\\') root_ += '/';
    // Stale temporaries are cleared on every Start, even when the server already listens; those
    // locked by a running server stay.
    HvTFTPFile::RemoveStaleUploads(root_);
    // A second Start only changes the root.
    if (listen_.IsOpen()) return;
    if (port < 0 || port > 65535 ||
        !listen_.Open(bindAddress_, static_cast<std::uint16_t>(port), [this] { OnReadable(); })) {
        // The error is taken before Close; an out-of-range port reports EINVAL, whose text is the
        // usual -1109 message.
        int err = port < 0 || port > 65535 ? EINVAL : listen_.LastError();
        listen_.Close();
        timer_.stop();
        throw HvException(HvTFTPMsg::SocketFailureText(err, port), HvTFTPMsg::SocketFailed);
    }
    msg_.LocalPort = listen_.Port();
    qCDebug(lcTftp, "listening on %s:%d, root \"%s\"", bindAddress_.c_str(), msg_.LocalPort, root_.c_str());
}

void HvTFTPServer::StartWith(HvTFTPFileSource& source, int port, int boundSocket) {
    source_ = &source;
    // With a source, files come only from it, so the root is cleared.
    root_.clear();
    if (listen_.IsOpen()) return;
    bool ok = boundSocket >= 0
                  ? listen_.Adopt(boundSocket, [this] { OnReadable(); })
                  : port >= 0 && port <= 65535 &&
                        listen_.Open(bindAddress_, static_cast<std::uint16_t>(port), [this] { OnReadable(); });
    if (!ok) {
        int err = boundSocket < 0 && (port < 0 || port > 65535) ? EINVAL : listen_.LastError();
        listen_.Close();
        throw HvException(HvTFTPMsg::SocketFailureText(err, port), HvTFTPMsg::SocketFailed);
    }
    // Sessions answer from the address the requests come to.
    bindAddress_ = listen_.Address();
    msg_.LocalPort = listen_.Port();
}

void HvTFTPServer::Stop() {
    // Closing the port first stops new requests while running transfers finish.
    listen_.Close();
    QDeadlineTimer deadline(kStopWaitMs);
    // Waits, while handling events, as long as an active session has not sent its last block, the
    // timer runs, an application exists and 10 seconds have not passed; what remains then is
    // destroyed.
    auto running = [this] {
        return std::any_of(sessions_.begin(), sessions_.end(), [](const _TFTPSession* s) {
            return s->State() == _TFTPSession::Active && !s->LastBlockSent();
        });
    };
    while (running() && timer_.isActive() && !deadline.hasExpired() && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    timer_.stop();
    std::vector<_TFTPSession*> left;
    // sessions_ is emptied before anything is destroyed, so a handler called from Destroy finds no
    // sessions.
    left.swap(sessions_);
    for (_TFTPSession* s : left)
        Destroy(s);
}

bool HvTFTPServer::Cancel(const std::string& fileName, int mode) {
    expected_.Withdraw(fileName, mode);
    QPointer<HvTFTPServer> alive(this);
    bool running = false;
    // A copy is walked, since CancelNow reports to a handler that may end sessions or the server.
    const std::vector<_TFTPSession*> snapshot = sessions_;
    for (_TFTPSession* s : snapshot) {
        // A report's handler may have destroyed the server, or ended another session.
        if (!alive) return running;
        if (std::find(sessions_.begin(), sessions_.end(), s) == sessions_.end()) continue;
        if (s->State() != _TFTPSession::Active || s->Msg().Mode != mode || s->Msg().FileName != fileName) continue;
        running = true;
        s->CancelNow();
    }
    return running;
}

void HvTFTPServer::OnReadable() {
    QPointer<HvTFTPServer> alive(this);
    // At most 64 datagrams per wake-up, so a flood cannot hold the event loop; the loop stops if a
    // handler destroyed the server or the port closed.
    for (int i = 0; i < 64 && alive && listen_.IsOpen(); ++i) {
        sockaddr_in from{};
        ssize_t n = listen_.Receive(rx_, sizeof rx_, from);
        // A failed receive ends the batch, whether nothing is waiting or it was an error.
        if (n < 0) return;
        HandleRequest({rx_, static_cast<std::size_t>(n)}, from);
    }
}

void HvTFTPServer::HandleRequest(std::span<const std::uint8_t> datagram, const sockaddr_in& from) {
    // A progress handler that runs an event loop must not start a second creation.
    if (creating_) return;
    auto request = HvTFTPPacket::ParseRequest(datagram);
    if (!request) {
        qCDebug(lcTftp, "unreadable request from %s:%d dropped", HvTFTPSocket::AddressText(from).c_str(),
                ntohs(from.sin_port));
        return;
    }
    // msg_ is a template that each request overwrites and that a new session copies, so its fields
    // must be set before the checks and the construction below.
    msg_.SetCode(HvTFTPMsg::Connected);
    msg_.Mode = request->Opcode;
    msg_.FileName = request->FileName;
    msg_.TransferMode = request->TransferMode;
    msg_.RemoteAddress = HvTFTPSocket::AddressText(from);
    msg_.RemotePort = ntohs(from.sin_port);
    for (const _TFTPSession* s : sessions_)
        if (s->IsDuplicateOf(msg_)) return;
    // false means a report's handler destroyed the server.
    if (!DropLingering()) return;
    // The module's own server serves one user: only the service caps by announcer.
    const long long announcer = source_ ? source_->AnnouncedBy(msg_) : -1;
    // A request counts as announced when the source names its announcer or, without a source, when
    // it was expected; announced requests get extra room in Refuses.
    if (Refuses(from, announcer >= 0 || (!source_ && expected_.IsAnnounced(msg_.FileName, msg_.Mode)), announcer))
        return;
    msg_.Retransmissions = 0;
    // SessionNumber counts only accepted requests, so the first is 0.
    ++msg_.SessionNumber;

    _TFTPSession::Setup setup;
    setup.RootFolder = root_;
    setup.BindAddress = bindAddress_;
    setup.Allowed = expected_.Allows(msg_.FileName, msg_.Mode);
    setup.MaxRetransmissions = maxRetransmissions_;
    setup.Announcer = announcer;
    if (source_) {
        // Supplied is set even when Open returns no file, and SupplyError then holds the code to
        // answer with.
        HvTFTPFileSource::Found found = source_->Open(msg_, setup.SupplyError);
        setup.Supplied = true;
        setup.File = std::move(found.File);
        setup.Timeout = found.Timeout;
        // An announcement's retries replace the server's only when positive.
        if (found.Retries > 0) setup.MaxRetransmissions = found.Retries;
    }
    setup.OnProgress = onProgress_;
    setup.Form = form_;
    // The handler may close the page, and the server with it, from any report.
    QPointer<HvTFTPServer> alive(this);
    // The session's constructor may report to a handler that runs an event loop; while creating_
    // is set, requests arriving then are dropped (see above).
    creating_ = true;
    auto* session = new _TFTPSession(msg_, from, std::move(setup));
    if (!alive) {
        // The server died during construction, so the session is released rather than recorded.
        session->Release();
        return;
    }
    sessions_.push_back(session);
    creating_ = false;
    // The timer runs only while there are transfers to watch.
    if (!timer_.isActive()) timer_.start();
    session->Start();
    // A refused request gives its port back at once, so a flood of them holds nothing.
    if (alive && session->State() == _TFTPSession::Failed && !session->InHandler() &&
        std::find(sessions_.begin(), sessions_.end(), session) != sessions_.end()) {
        Remove(session);
        Destroy(session);
    }
}

bool HvTFTPServer::DropLingering() {
    // Lingering is a courtesy to a client that missed the last ACK; with this many sessions
    // the sockets are needed more.
    if (static_cast<int>(sessions_.size()) < maxSessions_) return true;
    QPointer<HvTFTPServer> alive(this);
    std::vector<_TFTPSession*> finished;
    // Finished sessions are collected first, since Destroy calls handlers that may change
    // sessions_.
    for (_TFTPSession* s : sessions_)
        if (s->State() == _TFTPSession::Finished) finished.push_back(s);
    for (_TFTPSession* s : finished) {
        Remove(s);
        Destroy(s);  // reports 0, and the handler may destroy the server
        if (!alive) return false;
    }
    return true;
}

// Only unfinished sessions count. The per-peer cap is checked first, then the per-announcer cap,
// then the total, where an announced request gets a quarter more room: with a cap of 64, it is
// refused only from 80 running, an unannounced one from 64.
bool HvTFTPServer::Refuses(const sockaddr_in& from, bool announced, long long announcer) {
    const char* reason = nullptr;
    int total = 0;
    int fromPeer = 0;
    int sameAnnouncer = 0;
    // A finished upload that lingers to repeat its last ACK does not count; see DropLingering.
    for (const _TFTPSession* s : sessions_) {
        if (s->State() == _TFTPSession::Finished) continue;
        ++total;
        if (s->Msg().RemoteAddress == msg_.RemoteAddress) ++fromPeer;
        if (announcer >= 0 && s->Announcer() == announcer) ++sameAnnouncer;
    }
    if (fromPeer >= maxPerPeer_)
        reason = "Too many transfers from your address at once; try again later";
    else if (sameAnnouncer >= maxPerAnnouncer_)
        reason = "Too many transfers announced by this user at once; try again later";
    else if (total >= maxSessions_ + (announced ? maxSessions_ / 4 : 0))
        reason = "Too many transfers at once; try again later";
    if (!reason) return false;
    std::uint8_t err[HvTFTPPacket::HeaderSize + HvTFTPPacket::MaxErrorText + 1];
    // The refusal goes out from the listening port with code 0 and the reason; no session or port
    // is created for it.
    listen_.Send(err, HvTFTPPacket::WriteError(err, HvTFTPPacket::ErrNotDefined, reason), from);
    return true;
}

void HvTFTPServer::Remove(_TFTPSession* session) {
    sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), session), sessions_.end());
}

void HvTFTPServer::Destroy(_TFTPSession* session) {
    // A session whose handler is on the stack cannot be deleted under it, so Release is called
    // instead.
    if (session->InHandler())
        session->Release();
    else
        delete session;
}

void HvTFTPServer::Tick() {
    // One time serves every session in this pass.
    auto now = _TFTPSession::Now();
    QPointer<HvTFTPServer> alive(this);
    // A copy is walked, since handlers may add or remove sessions.
    std::vector<_TFTPSession*> snapshot = sessions_;
    for (_TFTPSession* s : snapshot) {
        // A handler may have destroyed the server, or removed the session while it ran
        // an event loop.
        if (!alive) return;
        if (std::find(sessions_.begin(), sessions_.end(), s) == sessions_.end()) continue;
        if (s->State() != _TFTPSession::Active) {
            // A session no longer active is kept while it lingers, then removed.
            if (s->Lingers(now)) continue;
            Remove(s);
            Destroy(s);
        } else if (!s->OnTick(now) && alive) {
            Remove(s);
            s->GiveUp();
            if (alive)
                Destroy(s);
            else
                s->Release();
        }
    }
    // With no sessions left the timer stops; HandleRequest starts it again.
    if (alive && sessions_.empty()) timer_.stop();
}
