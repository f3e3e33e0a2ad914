// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One transfer: its own UDP port, its file below the root, its copy of the status record,
// and the RFC 1350 lock-step of DATA and ACK with deadlines and retransmission. The server
// creates it for a request, ticks its deadline and destroys it once it has ended; it is no
// QObject child of the server, so that a handler destroying the server cannot take the
// session away while the session is still reporting.
#include "HvTFTPMsg.h"
#include "HvTFTPPacket.h"
#include "HvTFTPSocket.h"

#include <QObject>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class HvTFTPFile;

// Receives (form, the session's record, the session's Cancel byte); setting the byte to 1
// stops the transfer with -1114.
using HvTFTPProgress = std::function<void(QObject* form, const HvTFTPMsg& msg, std::uint8_t& cancel)>;

class _TFTPSession : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    // The clock deadlines run on: the steady clock, or one a test or fuzz target drives
    // (nullptr puts the steady clock back).
    static Clock::time_point Now();
    static void SetClock(std::function<Clock::time_point()> now);

    enum { Failed = 0, Active = 1, Finished = 2 };

    struct Setup {
        std::string RootFolder;
        std::string BindAddress;
        bool Allowed = false;  // the request was announced (or everything is served)
        int MaxRetransmissions = 3;
        HvTFTPProgress OnProgress;
        QObject* Form = nullptr;
        // A file handed over by the server's file source instead of one opened below the
        // root; with Supplied and no File, SupplyError is the RFC 1350 code to refuse with.
        bool Supplied = false;
        std::unique_ptr<HvTFTPFile> File;
        int SupplyError = 0;
        int Timeout = 0;           // units of 10 ms; 0 keeps the template's
        long long Announcer = -1;  // who announced the transfer (a user id), -1 for nobody
    };

    // Copies the template, reports 1 and opens the session's socket (-1109 on failure).
    _TFTPSession(const HvTFTPMsg& templateMsg, const sockaddr_in& client, Setup setup);
    // Closes the socket and the file (dropping an unfinished upload) and reports 0.
    ~_TFTPSession() override;

    // Opens the file and sends the first DATA block or ACK 0.
    void Start();
    void HandlePacket(std::span<const std::uint8_t> datagram, const sockaddr_in& from);
    // Called on every timer tick of an active session. Returns false when the session
    // gives up: the caller removes it, then calls GiveUp.
    bool OnTick(Clock::time_point now);
    void GiveUp();
    // Ends the transfer now: the peer gets an ERROR so that it stops at once, the handler a
    // -1114 report. False when there is nothing left to take back: the session has ended, or
    // it is a download whose last block is out (the peer may hold the whole file already),
    // which ends as it would have.
    bool CancelNow();
    // A download whose last block is out: a cancel no longer ends it.
    bool LastBlockSent() const;

    int State() const { return state_; }
    // True while the progress handler runs for this session: the session cannot be
    // destroyed under its own feet, only released.
    bool InHandler() const { return inHandler_ > 0; }
    // Silences and closes a session that is to go while its handler still runs; it is
    // deleted once control is back in the event loop, without a final report.
    void Release();
    // A finished upload stays a while to acknowledge its last block again should the
    // client not have heard the final ACK (RFC 1350's dally).
    bool Lingers(Clock::time_point now) const { return lingerUntil_ && now < *lingerUntil_; }
    const HvTFTPMsg& Msg() const { return msg_; }
    long long Announcer() const { return setup_.Announcer; }
    std::uint16_t LocalPort() const { return socket_.Port(); }
    bool IsDuplicateOf(const HvTFTPMsg& request) const;

    std::uint8_t Cancel = 0;

private:
    void OnReadable();
    // `text` replaces the code's usual text when given.
    void Report(int code, const std::string& text = {});
    // Sends ERROR tftpError (with errorText, or the code's usual text) and reports code.
    void Fail(int tftpError, int code, std::string_view errorText = {}, const std::string& reportText = {});
    void FailOpening(int tftpError, int code);
    bool SendBuffer(std::size_t length);
    void SendNextBlock();
    void ReceiveBlock(std::uint16_t block, std::span<const std::uint8_t> data);
    // The last block is stored and the file put in place (ok) or not: acknowledge or refuse.
    void FinishUpload(std::uint16_t block, bool ok);
    void Arm();

    HvTFTPMsg msg_;
    Setup setup_;
    sockaddr_in client_{};
    int state_ = Active;
    int inHandler_ = 0;
    std::optional<Clock::time_point> deadline_;
    std::optional<Clock::time_point> lingerUntil_;
    std::unique_ptr<HvTFTPFile> file_;
    bool completing_ = false;  // the last block is in, the file is being put in place
    int LastBlockNumber = -1;
    std::uint16_t block_ = 0;  // last DATA sent (read) or last DATA written (write), mod 65536
    std::size_t txLength_ = 0;
    std::array<std::uint8_t, HvTFTPPacket::BufferSize> tx_{};
    std::array<std::uint8_t, HvTFTPPacket::BufferSize> rx_{};
    HvTFTPSocket socket_;
};
