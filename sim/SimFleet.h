// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Many simulated access points in one process (--fleet N): one device per loopback
// address, all on the same port, each with its own name, MAC address, firmware version,
// client list and lamp states. The agent asks the fleet which device a socket belongs to;
// the control channel reaches one device with "at ADDRESS COMMAND" and makes chosen ones
// silent, slow or deaf to the community with "fault".
#include "SimDevice.h"
#include "SimOptions.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SimAgent;

class SimFleet {
public:
    // One socket a device: beyond this many, net-snmp's fd_set would overflow.
    static constexpr int MaxDevices = 1000;

    // Turns the one "udp:A.B.C.D:PORT" of `options.listen` into N consecutive addresses.
    static bool ExpandListen(SimOptions& options, std::string& error);

    SimFleet(const SimVariables& model, const SimOptions& options);

    size_t Size() const { return members_.size(); }
    // The device answering on the agent's index-th listening address.
    SimDevice& Device(size_t index) { return *members_[index].device; }
    bool Silent(size_t index) const { return members_[index].silent; }
    bool RefusesCommunity(size_t index) const { return members_[index].refuse; }
    // Called from the control channel: "at", "fault" and "devices"; nothing for other commands.
    std::optional<std::string> Execute(const std::string& line, SimAgent& agent);

private:
    struct Member {
        std::string address;
        std::unique_ptr<SimDevice> device;
        bool silent = false;
        bool refuse = false;
    };
    // The members named by "A.B.C.D", "A.B.C.D-A.B.C.E" or "all".
    bool Select(const std::string& which, std::vector<Member*>& out) const;

    std::vector<Member> members_;
};
