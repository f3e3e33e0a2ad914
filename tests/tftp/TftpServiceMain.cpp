// SPDX-License-Identifier: GPL-3.0-or-later
// Each test of the service runs in a process of its own (ctest) and there in a network of its
// own, where UDP port 69 is free to take and nobody else's tests can be reached.
#include "TftpServiceSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
bool LoopbackUp() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::snprintf(ifr.ifr_name, IFNAMSIZ, "lo");
    bool ok = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &ifr) == 0 && (ifr.ifr_flags |= IFF_UP | IFF_RUNNING) &&
              ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    if (fd >= 0) close(fd);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    tarvo::test::gOwnNetwork = unshare(CLONE_NEWNET) == 0 && LoopbackUp();
    return RUN_ALL_TESTS();
}
