// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC side of the device's file transfers for one page: makes a file available to the
// device, or ready to be received from it, and reports how the transfer goes. It picks the
// way once, at the first announcement:
//   1. the TFTP service systemd runs for every user (tarvo-tftpd.socket), when installed;
//   2. this user's TFTP service, started on demand (tarvo-tftpd, allowed to use the port by
//      a file capability) and shared by all of the user's modules;
//   3. a server of the module's own, when the module may listen on the port itself;
// and otherwise fails with one line saying what is wrong and how to put it right.
#include "HvTFTPMsg.h"
#include "HvTFTPServer.h"
#include "HvTFTPServiceClient.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class HvTFTPTransfers : public QObject {
public:
    enum class Way { None, SharedService, UserService, OwnServer };

    // Program-wide; tests point these elsewhere.
    struct Settings {
        int Port = 69;
        // Control socket of the service run for every user ($TARVO_TFTP_CONTROL).
        std::string SharedControl;
        // The service program started on demand ($TARVO_TFTPD); empty: tarvo-tftpd beside
        // this program.
        std::string Program;
        // Where this user's service keeps its control socket; empty: the runtime folder.
        std::string RuntimeDirectory;
        // Off: the module's own server only.
        bool UseService = true;
    };
    static Settings& Configuration();

    // form: what the own server's progress handler is told the reports belong to (the page).
    // timeout in units of 10 ms.
    explicit HvTFTPTransfers(QObject* form = nullptr, int timeout = 3000, int retries = 3);
    // An own server lets running transfers end first (at most 10 s), as Stop does; so does a
    // page using the service.
    ~HvTFTPTransfers() override;

    // Serves fileName from folder (ReadRequest: the device fetches it) or takes it into folder
    // (WriteRequest: the device stores it) for the device at peer (dotted IPv4; empty for
    // any, which the service shared by every user refuses). Raises HvException: -1109 when
    // there is no way to the port, its text one line with the fix, or when the service
    // refuses; -1102/-1103 when the file cannot be read or no upload staged beside it.
    void Expect(const std::string& folder, const std::string& fileName, int mode, const std::string& peer);
    void Withdraw(const std::string& fileName, int mode);
    // Withdraws fileName and ends its running transfers: the device gets a TFTP ERROR and
    // stops at once, a staged upload goes (the user's file stays as it was). Every transfer
    // ended reports -1114; one too far along to take back (its last block out) reports its own
    // end; with none running, one -1114 report (session -1) follows at once or from the
    // service. So exactly the reports that end the transfer come, never success and -1114
    // for one session.
    void Cancel(const std::string& fileName, int mode);

    std::function<void(const HvTFTPMsg& msg)> OnProgress;

    Way Using() const { return way_; }
    // The own server, once that is the way.
    HvTFTPServer* OwnServer() { return server_.get(); }

    // The -1109 text for errno err on the port, with the fix; program is the service program.
    static std::string FailureText(int err, int port, const std::string& program, bool programFound);

private:
    void Choose(const std::string& folder);
    std::string ProgramPath() const;
    void Deliver(const HvTFTPMsg& msg);

    QObject* form_;
    int timeout_;
    int retries_;
    Way way_ = Way::None;
    std::unique_ptr<HvTFTPServiceClient> client_;
    std::unique_ptr<HvTFTPServer> server_;
};
