// SPDX-License-Identifier: GPL-3.0-or-later
#include "SnmpdAgent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// Written as it stands to snmpd.conf. The constructor may put an engineID line in front of it and
// an IPv6 community after it.
const char* kConfig = R"(rocommunity pubro 127.0.0.1
rwcommunity privrw 127.0.0.1
view limited included .1.3.6.1.2.1.1.9.1.3
view limited included .1.3.6.1.2.1.1.9.1.2.1
rocommunity limited 127.0.0.1 -V limited
createUser noauthuser
createUser mduser MD5 "mdpassword1" DES "despassword1"
createUser shauser SHA "shapassword1" AES "aespassword1"
createUser s256 SHA-256 "sha256password" AES256 "aes256password"
createUser sha256b SHA "shapassword1" AES256 "aes256password"
createUser sha256r SHA "shapassword1" AES256C "aes256password"
createUser s512 SHA-512 "sha512password" AES192 "aes192password"
rwuser noauthuser noauth
rwuser mduser priv
rwuser shauser priv
rwuser s256 priv
rwuser sha256b priv
rwuser sha256r priv
rwuser s512 priv
)";

// A v2c get of sysUpTime.0 with community "pubro", answered once the agent is up.
bool Answers(std::uint16_t port) {
    static const unsigned char packet[] = {0x30, 0x25, 0x02, 0x01, 0x01, 0x04, 0x05, 'p',  'u',  'b',
                                           'r',  'o',  0xa0, 0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00,
                                           0x02, 0x01, 0x00, 0x30, 0x0e, 0x30, 0x0c, 0x06, 0x08, 0x2b,
                                           0x06, 0x01, 0x02, 0x01, 0x01, 0x03, 0x00, 0x05, 0x00};
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A 100 ms receive timeout bounds each probe, so the wait loop can check the process between
    // tries. Any reply at all counts as up, whatever it says.
    timeval tv{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    unsigned char reply[512];
    const ssize_t n = recv(fd, reply, sizeof reply, 0);
    close(fd);
    return n > 0;
}

}  // namespace

SnmpdAgent::SnmpdAgent(bool withIpv6, std::uint16_t port, const std::string& engineId, const std::string& stateDir) {
    port_ = port ? port : static_cast<std::uint16_t>(tarvo::test::FreeUdpPort());
    std::string config = kConfig;
    // Read before the users, whose keys are localized to it.
    if (!engineId.empty()) config = "engineID " + engineId + "\n" + config;
    std::string endpoints = "udp:127.0.0.1:" + std::to_string(port_);
    if (withIpv6) {
        config += "rocommunity6 pubro ::1\n";
        endpoints += ",udp6:[::1]:" + std::to_string(port_);
    }
    tarvo::test::WriteFile(dir_.File("snmpd.conf"), config);
    // snmpd reads only the generated file and keeps its pid file in the scratch folder. Its
    // persistent state also goes there unless stateDir is given, and MIBS and MIBDIRS point it
    // away from system MIB files.
    process_ = std::make_unique<tarvo::test::ChildProcess>(
        std::vector<std::string>{"/usr/sbin/snmpd", "-f", "-Lo", "-C", "-r", "-c", dir_.File("snmpd.conf"), "-p",
                                 dir_.File("snmpd.pid"), endpoints},
        std::vector<std::string>{"SNMP_PERSISTENT_DIR=" + (stateDir.empty() ? dir_.Path() : stateDir),
                                 "MIBS=", "MIBDIRS=" + dir_.Path()});
    // Waits up to 20 seconds for an answer or for the process to exit. The second Running check
    // tells the two apart, and the failure carries snmpd's output.
    if (!tarvo::test::WaitUntil([&] { return !process_->Running() || Answers(port_); }, std::chrono::seconds(20)) ||
        !process_->Running())
        throw std::runtime_error("snmpd did not start: " + process_->Output());
}
