#pragma once
// A tarvo-sim on a free loopback port with its control channel, for the shell's tests.
#include "TestSupport.h"

#include <memory>
#include <string>

class SimPeer {
public:
    SimPeer();
    int Port() const { return port_; }
    bool Up() const { return up_; }
    // One control command; returns the whole reply.
    std::string Control(const std::string& command);
    // Bindings of every SET the device received since the last clear, one "pdu N" line
    // before each PDU's bindings ("OID|TAG|VALUE").
    std::string SetLog() { return Control("setlog"); }

private:
    tarvo::test::TempDir dir_;
    int port_;
    std::string control_;
    std::unique_ptr<tarvo::test::ChildProcess> process_;
    bool up_ = false;
};
