// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvNetInterface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

std::string Dotted(const sockaddr* address) {
    // A null address or a non-IPv4 one gives an empty string.
    if (!address || address->sa_family != AF_INET) return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

}  // namespace

int ListNetInterfaces(HvNetInterface* list, int capacity) {
    // Nothing is queried for a null list or a capacity of zero or less.
    if (!list || capacity <= 0) return 0;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return 0;
    int count = 0;
    for (ifaddrs* i = all; i && count < capacity; i = i->ifa_next) {
        // Only IPv4 entries count. getifaddrs gives one entry per address, and entries beyond the
        // capacity are dropped.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        HvNetInterface& n = list[count++];
        // Reset so that fields left in a reused array, such as an old Broadcast, do not survive.
        n = HvNetInterface{};
        n.Address = Dotted(i->ifa_addr);
        n.Netmask = Dotted(i->ifa_netmask);
        n.Name = i->ifa_name ? i->ifa_name : "";
        n.IsUp = (i->ifa_flags & IFF_UP) != 0;
        n.IsBroadcast = (i->ifa_flags & IFF_BROADCAST) != 0;
        n.IsLoopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        n.IsPointToPoint = (i->ifa_flags & IFF_POINTOPOINT) != 0;
        n.IsMulticast = (i->ifa_flags & IFF_MULTICAST) != 0;
        if (n.IsBroadcast) n.Broadcast = Dotted(i->ifa_broadaddr);
    }
    // Freed only after every string has been copied out.
    freeifaddrs(all);
    return count;
}

std::vector<HvNetInterface> ListNetInterfaces(int capacity) {
    // Sized to the capacity, then shrunk to the number actually filled.
    std::vector<HvNetInterface> list(static_cast<std::size_t>(capacity > 0 ? capacity : 0));
    list.resize(static_cast<std::size_t>(ListNetInterfaces(list.data(), capacity)));
    return list;
}
