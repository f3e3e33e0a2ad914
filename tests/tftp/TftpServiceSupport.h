// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of the TFTP service share: their own network, unprivileged users, the
// service program with or without its capability, module processes run as those users, the
// service started the way systemd starts it, and raw control-socket clients.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvo::test {

// Set by main: the test runs in a network namespace of its own.
inline bool gOwnNetwork = false;

// Users with no account and no privilege.
constexpr uid_t kUser = 47001;
constexpr uid_t kOtherUser = 47002;
constexpr uid_t kServiceUser = 47100;

// A process whose standard output the test reads line by line.
bool WaitForLine(const ChildProcess& child, const std::string& line,
                 std::chrono::milliseconds deadline = std::chrono::seconds(20));
std::vector<std::string> LinesStartingWith(const ChildProcess& child, const std::string& prefix);

// The service as systemd runs it: the test binds UDP port 69 and a control socket for every
// user (in a folder only root may change), and hands both to tarvo-tftpd --service --shared
// running as kServiceUser.
class SocketActivatedService {
public:
    SocketActivatedService(const std::string& program, const std::string& folder);
    ~SocketActivatedService();
    const std::string& Control() const { return control_; }
    pid_t Pid() const { return pid_; }
    std::string Log() const;

private:
    std::string control_;
    std::string log_;
    pid_t pid_ = -1;
};

class TftpServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder owned by uid, private to it.
    std::string UserFolder(const std::string& name, uid_t uid);
    // Lets the copy of tarvo-tftpd bind port 69, as the package's install does.
    void AllowPort();
    // The module peer run as uid with args; env adds to the environment.
    std::unique_ptr<ChildProcess> Module(uid_t uid, std::vector<std::string> args, std::vector<std::string> env = {});
    // The environment of a module using the service its user starts on demand.
    std::vector<std::string> OnDemandEnv(uid_t uid);
    // The pid of the running copy of tarvo-tftpd, or -1.
    pid_t ServicePid() const;
    // Ends the service a module started on demand: it is nobody's child.
    void StopService();
    // A line of /proc/PID/status ("Uid", "CapEff", ...), without its label.
    static std::string Status(pid_t pid, const std::string& field);

    TempDir dir;
    std::string program;  // this test's copy of tarvo-tftpd
};

// A raw client of a control socket: the test's hostile local user.
class ControlClient {
public:
    explicit ControlClient(const std::string& path);
    ~ControlClient();
    int Error() const { return error_; }
    bool Send(const std::string& text, const std::vector<int>& fds = {});
    // The next message, or empty once the service has closed the connection.
    std::string Next(std::chrono::milliseconds wait = std::chrono::seconds(10));

private:
    int fd_ = -1;
    int error_ = 0;
};

// A datagram of random-looking bytes, different for every salt.
std::string Pattern(std::size_t n, unsigned salt);

}  // namespace tarvo::test
