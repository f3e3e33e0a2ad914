// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC side of a file transfer as a page sees it: make a file available to the device (or
// ready to receive one from it) and hear how the transfer goes. HvPageTftpServer is the one
// pages use: the TFTP service all modules share, or the module's own server.
#include "HvTFTPMsg.h"

#include <QString>

#include <functional>

class HvTftpService {
public:
    virtual ~HvTftpService() = default;

    // Serves `fileName` from `folder` (mode HvTFTPMsg::ReadRequest: the device fetches it) or
    // takes it into `folder` (WriteRequest: the device stores it). Every other request is
    // refused. Raises HvException when the service cannot listen.
    virtual void Expect(const QString& folder, const QString& fileName, int mode) = 0;
    // Takes back what Expect allowed.
    virtual void Withdraw(const QString& fileName, int mode) = 0;
    // Takes back what Expect allowed and ends a running transfer of it: the device gets a
    // TFTP ERROR, a partial upload goes and the user's file stays. The end is reported as
    // HvTFTPMsg::Cancelled, or as a success when the transfer had already gone too far to be
    // taken back; never as both.
    virtual void Cancel(const QString& fileName, int mode) = 0;

    // Every status report of the transfers (connected, bytes so far, success, errors).
    std::function<void(const HvTFTPMsg& msg)> OnProgress;
};
