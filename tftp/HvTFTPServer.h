// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The module's TFTP server (RFC 1350, 512-byte blocks, no options). Requests arrive on the
// listening socket; each transfer runs as a _TFTPSession on its own ephemeral port. All of it
// runs on the UI thread: socket notifiers for readiness and a 20 ms timer for deadlines,
// retransmission and removing ended sessions, which runs only while sessions exist. Progress and results reach the
// owning page through the progress handler.
#include "HvTFTPAllowList.h"
#include "HvTFTPMsg.h"
#include "HvTFTPSocket.h"
#include "_TFTPSession.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class HvTFTPFile;

// Where a server's files come from when they do not come from its root folder: the TFTP
// service is handed them by the modules that announced them.
class HvTFTPFileSource {
public:
    struct Found {
        std::unique_ptr<HvTFTPFile> File;
        int Timeout = 0;  // units of 10 ms; 0 keeps the server's
        int Retries = 0;  // 0 keeps the server's
    };
    virtual ~HvTFTPFileSource() = default;
    // Who announced the request (a user id), or -1 when nobody did. Announced requests are
    // served ahead of others when the sessions are capped, and each announcer has a cap of
    // its own.
    virtual long long AnnouncedBy(const HvTFTPMsg& request) const = 0;
    // The file for a request whose session (request.SessionNumber) is about to start; no
    // File refuses it with tftpError, an RFC 1350 code.
    virtual Found Open(const HvTFTPMsg& request, int& tftpError) = 0;
};

class HvTFTPServer : public QObject {
public:
    // Fills LocalAddress with the first IPv4 address of the PC's host name.
    explicit HvTFTPServer(QObject* owner = nullptr);
    // Stops, then destroys any session still left.
    ~HvTFTPServer() override;

    // timeout in units of 10 ms.
    void SetTiming(int timeout, int retries);
    void SetProgressHandler(HvTFTPProgress handler, QObject* form);
    // The IPv4 address to listen on (default "0.0.0.0", all local addresses); sessions use
    // it too. Takes effect at the next Start on a stopped server.
    void SetBindAddress(const std::string& address);

    // Caps on sessions at once: `sessions` in all, `perPeer` from one address and
    // `perAnnouncer` for the transfers one user announced (a local user may send from any
    // 127.x address). Transfers announced by name may go `sessions` / 4 beyond the overall
    // cap, so that a flood of other requests cannot crowd them out. Requests over a cap get
    // an ERROR saying so.
    void SetLimits(int sessions, int perPeer, int perAnnouncer = DefaultMaxPerAnnouncer);
    static constexpr int DefaultMaxSessions = 64;
    static constexpr int DefaultMaxPerPeer = 8;
    static constexpr int DefaultMaxPerAnnouncer = 32;

    // Listens on port (0 = any free port) with root as the folder served. On a server that
    // already listens only the root changes. Raises HvException -1102 when the root is not a
    // folder, and -1109 when the socket cannot be set up, with the cause in the text when it
    // is known. Removes the staged uploads a killed server left below the root.
    void Start(const std::string& root, int port);
    // Serves what `source` hands out, with no root folder, on port, or on boundSocket (a
    // bound IPv4 UDP socket the server takes over) when that is not -1. Raises -1109 as Start.
    void StartWith(HvTFTPFileSource& source, int port, int boundSocket = -1);
    // Closes the listening socket, lets running transfers end for at most 10 s while
    // processing events, then destroys every session left. A download whose last block is
    // out is not waited for: the peer holds the whole file, and only its final ACK, which a
    // silent peer never sends, is missing.
    void Stop();

    HvTFTPAllowList& Expected() { return expected_; }
    // Takes back the announcement of fileName in that direction, so that a retry is refused,
    // and ends its running transfers at once (_TFTPSession::CancelNow). False when none was
    // running: then no report follows.
    bool Cancel(const std::string& fileName, int mode);

    bool IsListening() const { return listen_.IsOpen(); }
    // Why the listening socket could not be set up last (an errno value).
    int LastError() const { return listen_.LastError(); }
    std::uint16_t ListeningPort() const { return listen_.Port(); }
    const std::string& RootFolder() const { return root_; }
    const HvTFTPMsg& Msg() const { return msg_; }
    int MaxRetransmissions() const { return maxRetransmissions_; }
    const std::vector<_TFTPSession*>& Sessions() const { return sessions_; }

    // One datagram from the listening socket.
    void HandleRequest(std::span<const std::uint8_t> datagram, const sockaddr_in& from);
    // The 20 ms timer's work.
    void Tick();
    bool Ticking() const { return timer_.isActive(); }

private:
    void OnReadable();
    void Remove(_TFTPSession* session);
    // Ends finished uploads still lingering once the sessions reach the overall cap. False
    // when a progress handler destroyed the server meanwhile.
    bool DropLingering();
    // A request over a cap gets its ERROR from the listening socket: no session, no port.
    bool Refuses(const sockaddr_in& from, bool announced, long long announcer);
    void Destroy(_TFTPSession* session);

    HvTFTPMsg msg_;
    int maxRetransmissions_ = 3;
    int maxSessions_ = DefaultMaxSessions;
    int maxPerPeer_ = DefaultMaxPerPeer;
    int maxPerAnnouncer_ = DefaultMaxPerAnnouncer;
    HvTFTPProgress onProgress_;
    QObject* form_ = nullptr;
    std::string root_;
    std::string bindAddress_ = "0.0.0.0";
    HvTFTPAllowList expected_;
    HvTFTPFileSource* source_ = nullptr;
    HvTFTPSocket listen_;
    std::vector<_TFTPSession*> sessions_;
    QTimer timer_;
    bool creating_ = false;
    std::uint8_t rx_[HvTFTPPacket::BufferSize] = {};
};
