// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real net-snmp agent on a free loopback port with a generated configuration:
//   communities "pubro" (read), "privrw" (read-write), "limited" (read, sees only sysORDescr
//   and the first sysORID);
//   v3 users "noauthuser" (noAuthNoPriv), "mduser" (MD5/DES), "shauser" (SHA/AES-128),
//   "s256" (SHA-256/AES-256), "sha256b" (SHA/AES-256), "sha256r" (SHA/AES-256 with the 3DES
//   key extension), "s512" (SHA-512/AES-192); all may write.
#include "TestSupport.h"

#include <cstdint>
#include <memory>
#include <string>

class SnmpdAgent {
public:
    // withIpv6: also listens on [::1] at the same port. A port of 0 takes a free one; an
    // engine ID text replaces the agent's own random one; a state folder kept across agents
    // lets the next one count its boots up.
    explicit SnmpdAgent(bool withIpv6 = false, std::uint16_t port = 0, const std::string& engineId = {},
                        const std::string& stateDir = {});
    std::uint16_t Port() const { return port_; }
    bool Running() { return process_ && process_->Running(); }
    std::string Log() const { return process_ ? process_->Output() : std::string(); }

private:
    tarvo::test::TempDir dir_;
    std::uint16_t port_ = 0;
    std::unique_ptr<tarvo::test::ChildProcess> process_;
};
