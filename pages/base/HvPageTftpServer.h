// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page's file transfers on UDP port 69, through the TFTP service every module shares, or
// the module's own server where it may bind the port itself (HvTFTPTransfers picks the way at
// the first Expect and raises -1109 with the fix when there is none). Transfers are announced
// for the managed device's address, so that modules managing other devices may move files of
// the same name at the same time; a device name that does not resolve raises -1109 instead.
#include "HvTFTPTransfers.h"
#include "HvTftpService.h"

class QObject;

class HvPageTftpServer : public HvTftpService {
public:
    // timeout in the server's units of 10 ms.
    explicit HvPageTftpServer(QObject* page, int timeout = 3000, int retries = 3);
    ~HvPageTftpServer() override;

    void Expect(const QString& folder, const QString& fileName, int mode) override;
    void Withdraw(const QString& fileName, int mode) override;
    void Cancel(const QString& fileName, int mode) override;

    HvTFTPTransfers& Transfers() { return transfers_; }

    // The port devices send to: 69. Tests point it and the simulator at a free port instead.
    static inline int Port = 69;

private:
    HvTFTPTransfers transfers_;
};
