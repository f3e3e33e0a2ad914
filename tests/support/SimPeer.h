// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tarvo-sim on a free loopback port with its control channel; its TFTP client talks to
// another free port (TftpPort) instead of 69.
#include "TestSupport.h"

#include <memory>
#include <string>
#include <vector>

class SimPeer {
public:
    explicit SimPeer(std::vector<std::string> extraArgs = {});
    int Port() const { return port_; }
    int TftpPort() const { return tftpPort_; }
    bool Up() const { return up_; }
    // One control command; returns the whole reply.
    std::string Control(const std::string& command);
    // Bindings of every SET the device received since the last clear, one "pdu N" line
    // before each PDU's bindings ("OID|TAG|VALUE").
    std::string SetLog() { return Control("setlog"); }
    // The same as lines, without the leading "ok N".
    std::vector<std::string> SetLogLines();

private:
    tarvo::test::TempDir dir_;
    int port_ = 0;
    int tftpPort_ = 0;
    std::string control_;
    std::unique_ptr<tarvo::test::ChildProcess> process_;
    bool up_ = false;
};
