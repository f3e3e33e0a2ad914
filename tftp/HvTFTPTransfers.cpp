// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPTransfers.h"

#include "HvException.h"
#include "HvUserDirs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

// Upper bound on how long the destructor keeps pumping events for a service transfer still under
// way: 10000 ms, which is 10 s.
constexpr int kStopWaitMs = 10000;
// A service started on demand ends after this long without a module.
constexpr int kIdleExitSeconds = 60;

// An unset variable and one set to an empty string both give the fallback.
std::string Env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

}  // namespace

HvTFTPTransfers::Settings& HvTFTPTransfers::Configuration() {
    // Built once, on the first call, so the environment is read only then; the reference lets
    // tests change the fields afterwards.
    static Settings settings = [] {
        Settings s;
        s.SharedControl = Env("TARVO_TFTP_CONTROL", "/run/tarvo-tftpd.sock");
        s.Program = Env("TARVO_TFTPD", "");
        return s;
    }();
    return settings;
}

HvTFTPTransfers::HvTFTPTransfers(QObject* form, int timeout, int retries)
    : form_(form), timeout_(timeout), retries_(retries) {}

HvTFTPTransfers::~HvTFTPTransfers() {
    if (server_) {
        server_->Stop();
        return;
    }
    // Like the own server's Stop: a transfer under way may finish first.
    QDeadlineTimer deadline(kStopWaitMs);
    // Each pass waits at most 50 ms for events, so the loop checks Busy and the deadline often;
    // without an application instance it does not pump at all.
    while (client_ && client_->Busy() && !deadline.hasExpired() && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

std::string HvTFTPTransfers::ProgramPath() const {
    const Settings& s = Configuration();
    if (!s.Program.empty()) return s.Program;
    // With no override, the service program is expected in the same folder as this executable.
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/tarvo-tftpd")).toStdString();
}

std::string HvTFTPTransfers::FailureText(int err, int port, const std::string& program, bool programFound) {
    const std::string text = HvTFTPMsg::SocketFailureText(err, port);
    const std::string which = "sport = :" + std::to_string(port);
    // For example, EADDRINUSE on port 69 appends "Find it with: sudo ss -ulpn 'sport = :69'"; a
    // permission error suggests installing the package or setcap, depending on whether the program
    // is there.
    switch (err) {
    case EADDRINUSE:
        return text + " Find it with: sudo ss -ulpn '" + which + "'";
    case EACCES:
    case EPERM:
        if (!programFound) return text + " Install the tarvo package, which sets up the TFTP service.";
        return text + " Allow the TFTP service to: sudo setcap cap_net_bind_service=ep " + program;
    default:
        return text;
    }
}

void HvTFTPTransfers::Deliver(const HvTFTPMsg& msg) {
    if (OnProgress) OnProgress(msg);
}

void HvTFTPTransfers::Choose(const std::string& folder) {
    const Settings& s = Configuration();
    int error = 0;
    int serviceError = 0;
    std::string serviceText;
    const std::string program = ProgramPath();
    // Only an executable program can be started on demand; the result also picks the hint for a
    // permission failure.
    const bool programFound = access(program.c_str(), X_OK) == 0;
    if (s.UseService) {
        client_ = HvTFTPServiceClient::Connect(s.SharedControl, HvTFTPServiceClient::Trust::System, error);
        // A shared service listening on a different port than the configured one is not used.
        if (client_ && client_->Port() == s.Port) {
            way_ = Way::SharedService;
        } else {
            client_.reset();
            std::string dir =
                s.RuntimeDirectory.empty() ? HvUserDirs::RuntimeDirectory().toStdString() : s.RuntimeDirectory;
            // With the default port 69 this is <dir>/tarvo-tftpd-69.sock, one control socket per
            // user and port.
            std::string control = dir + "/tarvo-tftpd-" + std::to_string(s.Port) + ".sock";
            client_ = HvTFTPServiceClient::Connect(control, HvTFTPServiceClient::Trust::SameUser, error);
            if (!client_ && programFound && !dir.empty()) {
                serviceText = HvTFTPServiceClient::StartService(
                    program,
                    {"--service", "--port", std::to_string(s.Port), "--control", control, "--idle-exit",
                     std::to_string(kIdleExitSeconds)},
                    dir + "/tarvo-tftpd-" + std::to_string(s.Port) + ".log", serviceError);
                // An empty text from StartService means it started, and only then is a connection
                // tried again; otherwise serviceError keeps its errno for the failure text.
                if (serviceText.empty())
                    client_ = HvTFTPServiceClient::Connect(control, HvTFTPServiceClient::Trust::SameUser, error);
            }
            if (client_) way_ = Way::UserService;
        }
    }
    if (client_) {
        // Reports that arrive once this object is gone are dropped instead of reaching a dangling
        // pointer.
        QPointer<HvTFTPTransfers> self(this);
        client_->OnProgress = [self](const HvTFTPMsg& m) {
            if (self) self->Deliver(m);
        };
        return;
    }
    server_ = std::make_unique<HvTFTPServer>();
    server_->SetTiming(timeout_, retries_);
    // The own server's form and cancel byte are ignored here; every report just goes on through
    // Deliver.
    server_->SetProgressHandler([this](QObject*, const HvTFTPMsg& m, std::uint8_t&) { Deliver(m); }, form_);
    try {
        server_->Start(folder, s.Port);
        way_ = Way::OwnServer;
        return;
    } catch (const HvException& e) {
        // way_ stays None, so the next Expect tries every way again.
        server_.reset();
        if (e.Code() != HvTFTPMsg::SocketFailed) throw;
        // The service's reason comes first: it is the way meant to work.
        int err = serviceError;
        // Without an errno from the service, the own server's reason is found by matching its
        // text; e.g. EACCES on port 69 yields the setcap hint, and an unmatched text rethrows the
        // original.
        for (int known : {EADDRINUSE, EACCES})
            if (!err && e.Text() == HvTFTPMsg::SocketFailureText(known, s.Port)) err = known;
        if (!err) throw;
        throw HvException(FailureText(err, s.Port, program, programFound), HvTFTPMsg::SocketFailed);
    }
}

void HvTFTPTransfers::Expect(const std::string& folder, const std::string& fileName, int mode,
                             const std::string& peer) {
    // Choose either sets a way or throws, so after it either server_ or client_ is set.
    if (way_ == Way::None) Choose(folder);
    if (way_ == Way::OwnServer) {
        server_->Expected().Announce(fileName, mode);
        server_->Start(folder, Configuration().Port);
        return;
    }
    // A service connection lost since the last announcement is looked for again once; the
    // recursive Expect below ends in the own-server branch and goes no deeper.
    if (!client_->IsConnected()) {
        // The service went away (ended, or restarted); find the way again once.
        client_.reset();
        way_ = Way::None;
        Choose(folder);
        if (way_ == Way::OwnServer) {
            Expect(folder, fileName, mode, peer);
            return;
        }
    }
    client_->Announce(folder, fileName, mode, peer, timeout_, retries_);
}

void HvTFTPTransfers::Withdraw(const std::string& fileName, int mode) {
    // Either member may be null, for instance before the first announcement; only the existing one
    // is told.
    if (server_) server_->Expected().Withdraw(fileName, mode);
    if (client_) client_->Withdraw(fileName, mode);
}

void HvTFTPTransfers::Cancel(const std::string& fileName, int mode) {
    if (client_) {
        client_->Cancel(fileName, mode);
        return;
    }
    // With neither a service nor a session the server ended, a single Cancelled report is
    // delivered here, so the caller always hears the end.
    if (server_ && server_->Cancel(fileName, mode)) return;
    HvTFTPMsg m;
    m.SetCode(HvTFTPMsg::Cancelled);
    m.Mode = mode;
    m.FileName = fileName;
    Deliver(m);
}
