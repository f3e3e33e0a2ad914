// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC's IPv4 interfaces, used to find the PC address on the device's subnet.
#include <cstdint>
#include <string>
#include <vector>

struct HvNetInterface {
    std::string Address;    // dotted IPv4 address
    std::string Broadcast;  // dotted broadcast address, empty when the interface has none
    std::string Name;       // system name of the interface ("eth0")
    std::string Netmask;    // dotted netmask
    std::uint8_t IsUp = 0;
    std::uint8_t IsBroadcast = 0;
    std::uint8_t IsLoopback = 0;
    std::uint8_t IsPointToPoint = 0;
    std::uint8_t IsMulticast = 0;
};

// Fills at most `capacity` entries in system order and returns how many; 0 on any failure.
int ListNetInterfaces(HvNetInterface* list, int capacity = 10);
std::vector<HvNetInterface> ListNetInterfaces(int capacity = 10);
