#pragma once
// The module's TFTP server (RFC 1350, 512-byte blocks, no options). Requests arrive on the
// listening socket; each transfer runs as a _TFTPSession on its own ephemeral port. All of it
// runs on the UI thread: socket notifiers for readiness and a 20 ms timer for deadlines,
// retransmission and removing ended sessions. Progress and results reach the owning page
// through the progress handler.
#include "HvTFTPAllowList.h"
#include "HvTFTPMsg.h"
#include "HvTFTPSocket.h"
#include "_TFTPSession.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

    // Listens on port (0 = any free port) with root as the folder served. On a server that
    // already listens only the root changes. Raises HvException -1109 when the socket cannot
    // be set up.
    void Start(const std::string& root, int port);
    // Closes the listening socket, lets running transfers end for at most 10 s while
    // processing events, then destroys every session left.
    void Stop();

    HvTFTPAllowList& Expected() { return expected_; }

    bool IsListening() const { return listen_.IsOpen(); }
    std::uint16_t ListeningPort() const { return listen_.Port(); }
    const std::string& RootFolder() const { return root_; }
    const HvTFTPMsg& Msg() const { return msg_; }
    int MaxRetransmissions() const { return maxRetransmissions_; }
    const std::vector<_TFTPSession*>& Sessions() const { return sessions_; }

    // One datagram from the listening socket.
    void HandleRequest(std::span<const std::uint8_t> datagram, const sockaddr_in& from);
    // The 20 ms timer's work.
    void Tick();

private:
    void OnReadable();
    void Remove(_TFTPSession* session);
    void Destroy(_TFTPSession* session);

    HvTFTPMsg msg_;
    int maxRetransmissions_ = 3;
    HvTFTPProgress onProgress_;
    QObject* form_ = nullptr;
    std::string root_;
    std::string bindAddress_ = "0.0.0.0";
    HvTFTPAllowList expected_;
    HvTFTPSocket listen_;
    std::vector<_TFTPSession*> sessions_;
    QTimer timer_;
    bool creating_ = false;
    std::uint8_t rx_[HvTFTPPacket::BufferSize] = {};
};
