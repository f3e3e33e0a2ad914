// SPDX-License-Identifier: GPL-3.0-or-later
#include "_TFTPSession.h"

#include "HvLogging.h"
#include "HvTFTPFile.h"

#include <QPointer>

namespace {
// Datagrams handled per readiness signal before the event loop gets its turn again.
constexpr int kDrainLimit = 64;
constexpr const char* kCancelled = "Transfer cancelled";
constexpr const char* kBlockTooLong = "Data block longer than 512 bytes";
constexpr const char* kOutOfResources = "Server out of file descriptors or memory";

std::function<_TFTPSession::Clock::time_point()>& ClockSource() {
    static std::function<_TFTPSession::Clock::time_point()> source;
    return source;
}
}  // namespace

_TFTPSession::Clock::time_point _TFTPSession::Now() { return ClockSource() ? ClockSource()() : Clock::now(); }

void _TFTPSession::SetClock(std::function<Clock::time_point()> now) { ClockSource() = std::move(now); }

_TFTPSession::_TFTPSession(const HvTFTPMsg& templateMsg, const sockaddr_in& client, Setup setup)
    : msg_(templateMsg), setup_(std::move(setup)), client_(client) {
    msg_.TotalBytes = 0;
    msg_.LastBlockLength = -1;
    if (setup_.Timeout > 0) msg_.Timeout = setup_.Timeout;
    Report(HvTFTPMsg::Connected);
    if (!socket_.Open(setup_.BindAddress, 0, [this] { OnReadable(); }))
        Report(HvTFTPMsg::SocketFailed, HvTFTPMsg::SocketFailureText(socket_.LastError(), 0));
}

_TFTPSession::~_TFTPSession() {
    socket_.Close();
    file_.reset();
    msg_.SetCode(HvTFTPMsg::Disconnected);
    if (setup_.OnProgress) setup_.OnProgress(setup_.Form, msg_, Cancel);
}

bool _TFTPSession::IsDuplicateOf(const HvTFTPMsg& r) const {
    return msg_.Mode == r.Mode && msg_.TransferMode == r.TransferMode && msg_.RemoteAddress == r.RemoteAddress &&
           msg_.RemotePort == r.RemotePort && msg_.FileName == r.FileName;
}

void _TFTPSession::Report(int code, const std::string& text) {
    // The state settles before the handler runs, so a handler that opens a dialog (and with
    // it an event loop) never sees this session handle the same event twice.
    if (code == HvTFTPMsg::Success || code < 0) {
        file_.reset();
        state_ = code == HvTFTPMsg::Success ? Finished : Failed;
        deadline_.reset();
    }
    msg_.SetCode(code);
    if (!text.empty()) msg_.Text = text;
    if (code != HvTFTPMsg::Transferring)
        qCDebug(lcTftp, "session %d (%s \"%s\", %s:%d): %s, %lld bytes", msg_.SessionNumber,
                msg_.Mode == HvTFTPMsg::ReadRequest ? "read" : "write", msg_.FileName.c_str(),
                msg_.RemoteAddress.c_str(), msg_.RemotePort, msg_.Text.c_str(),
                static_cast<long long>(msg_.TotalBytes));
    if (setup_.OnProgress) {
        ++inHandler_;
        setup_.OnProgress(setup_.Form, msg_, Cancel);
        --inHandler_;
    }
}

void _TFTPSession::Release() {
    setup_.OnProgress = nullptr;
    socket_.Close();
    file_.reset();
    state_ = Failed;
    deleteLater();
}

void _TFTPSession::Fail(int tftpError, int code, std::string_view errorText, const std::string& reportText) {
    std::size_t n = HvTFTPPacket::WriteError(tx_.data(), tftpError, errorText);
    if (socket_.Send(tx_.data(), n, client_))
        Report(code, reportText);
    else
        Report(HvTFTPMsg::SendReceiveFailed);
}

void _TFTPSession::FailOpening(int tftpError, int code) {
    if (tftpError == HvTFTPPacket::ErrNotDefined)
        Fail(tftpError, HvTFTPMsg::Undefined, kOutOfResources,
             std::string(HvTFTPMsg::TextFor(HvTFTPMsg::Undefined)) + " " + kOutOfResources);
    else
        Fail(tftpError, code);
}

bool _TFTPSession::SendBuffer(std::size_t length) {
    txLength_ = length;
    if (socket_.Send(tx_.data(), length, client_)) return true;
    Report(HvTFTPMsg::SendReceiveFailed);
    return false;
}

void _TFTPSession::Arm() { deadline_ = Now() + std::chrono::milliseconds(10LL * msg_.Timeout); }

void _TFTPSession::Start() {
    if (state_ != Active) return;
    if (Cancel) {
        Report(HvTFTPMsg::Cancelled);
        return;
    }
    int tftpError = HvTFTPPacket::ErrAccessViolation;
    if (msg_.Mode == HvTFTPMsg::ReadRequest) {
        if (setup_.Supplied) {
            file_ = std::move(setup_.File);
            tftpError = setup_.SupplyError;
        } else if (setup_.Allowed) {
            file_ = HvTFTPFile::OpenForRead(setup_.RootFolder, msg_.FileName, tftpError);
        }
        if (!file_) {
            FailOpening(tftpError, HvTFTPMsg::CodeForTftpError(tftpError));
            return;
        }
        block_ = 0;
        SendNextBlock();
    } else if (msg_.Mode == HvTFTPMsg::WriteRequest) {
        if (setup_.Supplied) {
            file_ = std::move(setup_.File);
            tftpError = setup_.SupplyError;
        } else if (setup_.Allowed) {
            file_ = HvTFTPFile::CreateForWrite(setup_.RootFolder, msg_.FileName, tftpError);
        }
        if (!file_) {
            FailOpening(tftpError == HvTFTPPacket::ErrNotDefined ? tftpError : HvTFTPPacket::ErrAccessViolation,
                        HvTFTPMsg::AccessViolation);
            return;
        }
        block_ = 0;
        LastBlockNumber = 0;
        if (!SendBuffer(HvTFTPPacket::WriteHeader(tx_.data(), HvTFTPPacket::ACK, 0))) return;
        Arm();
        Report(HvTFTPMsg::Transferring);
    } else {
        Fail(HvTFTPPacket::ErrIllegalOperation, HvTFTPMsg::BadOperation);
    }
}

void _TFTPSession::SendNextBlock() {
    std::uint8_t* payload = tx_.data() + HvTFTPPacket::HeaderSize;
    ssize_t n = file_->Read(payload, HvTFTPPacket::BlockSize);
    if (n < 0) {
        Fail(HvTFTPPacket::ErrNotDefined, HvTFTPMsg::Undefined, "Cannot read the file");
        return;
    }
    ++block_;
    msg_.LastBlockLength = static_cast<std::int32_t>(n);
    msg_.TotalBytes += n;
    std::size_t length =
        HvTFTPPacket::WriteHeader(tx_.data(), HvTFTPPacket::DATA, block_) + static_cast<std::size_t>(n);
    if (!SendBuffer(length)) return;
    msg_.Retransmissions = 1;
    Arm();
    Report(HvTFTPMsg::Transferring);
}

void _TFTPSession::OnReadable() {
    for (int i = 0; i < kDrainLimit && socket_.IsOpen(); ++i) {
        sockaddr_in from{};
        ssize_t n = socket_.Receive(rx_.data(), rx_.size(), from);
        if (n < 0) return;
        HandlePacket({rx_.data(), static_cast<std::size_t>(n)}, from);
    }
}

void _TFTPSession::HandlePacket(std::span<const std::uint8_t> d, const sockaddr_in& from) {
    if (d.size() < HvTFTPPacket::HeaderSize) return;
    // The transfer ID is the client's address and port as the request came from: RFC 1350
    // answers any other sender with "unknown transfer ID" and carries on with its own peer,
    // so that nobody else can slip a block into an upload or take over a download. An ERROR
    // is never answered, so two peers cannot be made to bounce errors at each other.
    if (from.sin_addr.s_addr != client_.sin_addr.s_addr || from.sin_port != client_.sin_port) {
        if (HvTFTPPacket::Opcode(d) == HvTFTPPacket::ERROR) return;
        std::uint8_t err[HvTFTPPacket::HeaderSize + HvTFTPPacket::MaxErrorText + 1];
        socket_.Send(err, HvTFTPPacket::WriteError(err, HvTFTPPacket::ErrUnknownTransferId), from);
        return;
    }
    int op = HvTFTPPacket::Opcode(d);
    std::uint16_t n = HvTFTPPacket::Field(d);
    if (op == HvTFTPPacket::ERROR) {
        if (state_ == Active) Report(HvTFTPMsg::CodeForTftpError(n));
        return;
    }
    bool reading = msg_.Mode == HvTFTPMsg::ReadRequest;
    if (op != (reading ? HvTFTPPacket::ACK : HvTFTPPacket::DATA)) return;
    // Nothing was negotiated, so a longer block is a broken or hostile client: storing it
    // cut or whole would both be wrong. The staged upload goes; the user's file stays.
    if (!reading && HvTFTPPacket::Payload(d).size() > HvTFTPPacket::BlockSize) {
        if (state_ == Active) Fail(HvTFTPPacket::ErrIllegalOperation, HvTFTPMsg::BadOperation, kBlockTooLong);
        return;
    }
    // While the last block is being put in place its ACK is not due yet.
    if (completing_) return;
    if (!reading && n == block_ && state_ != Failed && LastBlockNumber >= 0) {
        // Our ACK was lost and the client sent the block again: acknowledge it again, also
        // after the last block, but write nothing twice.
        socket_.Send(tx_.data(), txLength_, client_);
        return;
    }
    if (!file_) return;
    // Block numbers wrap after 65535, so only the one expected next counts; duplicated and
    // old ACKs or blocks are ignored without an answer. Some clients wrap to 1 instead of 0.
    std::uint16_t expected = reading ? block_ : static_cast<std::uint16_t>(block_ + 1);
    bool wrapsToOne = !reading && block_ == 65535 && n == 1;
    if (n != expected && !wrapsToOne) return;
    deadline_.reset();
    LastBlockNumber = n;
    // The acknowledged last block ends a download as a success, cancelled or not: the peer
    // holds the whole file.
    if (reading && LastBlockSent()) {
        Report(HvTFTPMsg::Success);
        return;
    }
    if (Cancel) {
        Fail(HvTFTPPacket::ErrNotDefined, HvTFTPMsg::Cancelled, kCancelled);
        return;
    }
    if (reading) {
        SendNextBlock();
    } else {
        ReceiveBlock(n, HvTFTPPacket::Payload(d));
    }
}

void _TFTPSession::ReceiveBlock(std::uint16_t block, std::span<const std::uint8_t> data) {
    if (!file_->Write(data.data(), data.size())) {
        Fail(HvTFTPPacket::ErrDiskFull, HvTFTPMsg::DiskFull);
        return;
    }
    block_ = block;
    msg_.LastBlockLength = static_cast<std::int32_t>(data.size());
    msg_.TotalBytes += static_cast<std::int64_t>(data.size());
    bool last = data.size() < HvTFTPPacket::BlockSize;
    // The user's file is replaced before the client hears that the transfer is complete.
    if (last && !file_->Flush()) {
        Fail(HvTFTPPacket::ErrDiskFull, HvTFTPMsg::DiskFull);
        return;
    }
    if (last) {
        // The file may be put in place later (by the module that staged it): until then the
        // deadline runs and the final ACK waits.
        completing_ = true;
        Arm();
        QPointer<_TFTPSession> self(this);
        file_->Complete([self, block](bool ok) {
            if (self) self->FinishUpload(block, ok);
        });
        return;
    }
    if (!SendBuffer(HvTFTPPacket::WriteHeader(tx_.data(), HvTFTPPacket::ACK, block))) return;
    Arm();
    Report(HvTFTPMsg::Transferring);
}

void _TFTPSession::FinishUpload(std::uint16_t block, bool ok) {
    if (!completing_ || state_ != Active) return;
    completing_ = false;
    deadline_.reset();
    if (!ok) {
        Fail(HvTFTPPacket::ErrAccessViolation, HvTFTPMsg::AccessViolation);
        return;
    }
    if (!SendBuffer(HvTFTPPacket::WriteHeader(tx_.data(), HvTFTPPacket::ACK, block))) return;
    lingerUntil_ = Now() + std::chrono::milliseconds(10LL * msg_.Timeout);
    Report(HvTFTPMsg::Success);
}

bool _TFTPSession::LastBlockSent() const {
    return msg_.Mode == HvTFTPMsg::ReadRequest && msg_.LastBlockLength >= 0 &&
           msg_.LastBlockLength < static_cast<std::int32_t>(HvTFTPPacket::BlockSize);
}

bool _TFTPSession::CancelNow() {
    if (state_ != Active || LastBlockSent()) return false;
    Fail(HvTFTPPacket::ErrNotDefined, HvTFTPMsg::Cancelled, kCancelled);
    return true;
}

bool _TFTPSession::OnTick(Clock::time_point now) {
    if (Cancel && !LastBlockSent()) {
        Fail(HvTFTPPacket::ErrNotDefined, HvTFTPMsg::Cancelled, kCancelled);
        return true;
    }
    if (!deadline_ || now < *deadline_) return true;
    // A receiving session does not resend its ACK: the client retransmits its block, and a
    // silent client means the transfer is over.
    if (msg_.Mode != HvTFTPMsg::ReadRequest || msg_.Retransmissions >= setup_.MaxRetransmissions) return false;
    if (!SendBuffer(txLength_)) return true;
    ++msg_.Retransmissions;
    Arm();
    Report(HvTFTPMsg::Transferring);
    return true;
}

void _TFTPSession::GiveUp() { Report(HvTFTPMsg::TimedOut); }
