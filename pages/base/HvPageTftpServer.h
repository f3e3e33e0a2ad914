#pragma once
// A page's own TFTP server (UDP port 69), started on first use and stopped with the page.
#include "HvTFTPServer.h"
#include "HvTftpService.h"

class QObject;

class HvPageTftpServer : public HvTftpService {
public:
    // timeout in the server's units of 10 ms.
    explicit HvPageTftpServer(QObject* page, int timeout = 3000, int retries = 3);
    ~HvPageTftpServer() override;

    void Expect(const QString& folder, const QString& fileName, int mode) override;
    void Withdraw(const QString& fileName, int mode) override;

    HvTFTPServer& Server() { return server_; }

    // The port every page server listens on: 69, the port devices send to. Tests point it and
    // the simulator at a free port instead.
    static inline int Port = 69;

private:
    HvTFTPServer server_;
};
