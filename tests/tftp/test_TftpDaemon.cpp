// SPDX-License-Identifier: GPL-3.0-or-later
// The TFTP service in this process, on a clock the test drives: whatever an announcement asks
// for, a device that stops answering holds its session no longer than a device ever needs.
// And the unit systemd runs it with, as systemd rates its confinement.
#include "HvTFTPControl.h"
#include "HvTFTPDaemon.h"
#include "TestSupport.h"
#include "TftpRawClient.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using tarvo::test::WriteFile;

namespace {

constexpr int RRQ = 1, DATA = 3;

class TftpDaemonTest : public ::testing::Test {
protected:
    void SetUp() override {
        _TFTPSession::SetClock([this] { return now; });
        HvTFTPDaemon::Options options;
        options.Port = 0;
        options.Address = "127.0.0.1";
        options.ControlPath = dir.File("control");
        daemon = std::make_unique<HvTFTPDaemon>(options);
        daemon->Start();
        control = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", options.ControlPath.c_str());
        ASSERT_EQ(connect(control, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(Next().rfind("hello\t", 0), 0u);
        WriteFile(dir.File("fw.bin"), std::string(100, 'f'));
    }

    void TearDown() override {
        close(control);
        daemon.reset();
        _TFTPSession::SetClock(nullptr);
    }

    // The service's next message to this module, the event loop running meanwhile.
    std::string Next(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        std::string text = "(nothing)";
        tarvo::test::WaitUntil(
            [&] {
                QCoreApplication::processEvents();
                HvTFTPControl::Received r = HvTFTPControl::Receive(control);
                if (r.Nothing) return false;
                text = r.Text;
                return true;
            },
            wait);
        return text;
    }

    std::string Announce(int id, int timeout, int retries) {
        int fd = open(dir.File("fw.bin").c_str(), O_RDONLY | O_CLOEXEC);
        HvTFTPControl::Send(control,
                            "announce\t" + std::to_string(id) + "\tget\t127.0.0.1\t" + std::to_string(timeout) + "\t" +
                                std::to_string(retries) + "\tfw.bin",
                            fd);
        close(fd);
        return Next();
    }

    tarvo::test::TempDir dir;
    _TFTPSession::Clock::time_point now = _TFTPSession::Clock::now();
    std::unique_ptr<HvTFTPDaemon> daemon;
    int control = -1;
};

TEST_F(TftpDaemonTest, TimeOutsAndTriesAreCutToWhatADeviceNeeds) {
    struct {
        int timeout, retries;
        std::string answer;
    } cases[] = {
        {300, 3, "ok\t1"},
        {5000, 3, "ok\t1"},
        {6000, 3, "ok\t1\t(HvTFTP) Time-out cut to 60000 ms and tries to 2: a device needs no more."},
        {100, 1000, "ok\t1\t(HvTFTP) Time-out cut to 1000 ms and tries to 150: a device needs no more."},
        {360000, 1000, "ok\t1\t(HvTFTP) Time-out cut to 60000 ms and tries to 2: a device needs no more."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.timeout) + " x " + std::to_string(k.retries));
        EXPECT_EQ(Announce(1, k.timeout, k.retries), k.answer);
    }
}

// A device that asked for the file and then says nothing: the block goes out as often as the
// cut tries allow, and the session ends by the service's clock.
TEST_F(TftpDaemonTest, ASilentDeviceIsDroppedByTheServicesClock) {
    ASSERT_EQ(Announce(1, 360000, 1000).rfind("ok\t1\t", 0), 0u);
    TftpRawClient device;
    device.Request(daemon->Server().ListeningPort(), RRQ, "fw.bin");
    auto first = device.Receive();
    ASSERT_TRUE(first && first->Opcode() == DATA);
    int blocks = 1;
    for (int minute = 0; minute < 3 && !daemon->Server().Sessions().empty(); ++minute) {
        now += std::chrono::seconds(60);
        daemon->Server().Tick();
        auto d = device.Receive(std::chrono::milliseconds(500));
        blocks += d && d->Opcode() == DATA;
    }
    while (auto d = device.Receive(std::chrono::milliseconds(100)))
        blocks += d->Opcode() == DATA;
    EXPECT_EQ(blocks, 2);
    EXPECT_TRUE(daemon->Server().Sessions().empty());
    bool timedOut = false;
    for (std::string m = Next(); m != "(nothing)"; m = Next(std::chrono::milliseconds(200)))
        timedOut |= m.rfind("report\t1\t0\t-1113\t", 0) == 0;
    EXPECT_TRUE(timedOut);
}

// The service is shared by every user and talks to every device: systemd's own rating of its
// unit keeps it well confined (at most 2.0, "OK"; 3.5 before hardening).
TEST(TftpServiceUnit, IsConfinedAsSystemdRatesIt) {
    tarvo::test::TempDir dir;
    std::string unit = tarvo::test::ReadFile(tarvo::test::SourceDir() + "/packaging/systemd/tarvo-tftpd.service.in");
    unit = std::regex_replace(unit, std::regex("@BINDIR@"), "/usr/bin");
    WriteFile(dir.File("tarvo-tftpd.service"), unit);
    tarvo::test::ChildProcess analyze(
        {"/usr/bin/systemd-analyze", "security", "--offline=yes", "--no-pager", dir.File("tarvo-tftpd.service")});
    ASSERT_EQ(analyze.Wait(std::chrono::seconds(60)), 0) << analyze.Output();
    std::smatch level;
    const std::string out = analyze.Output();
    ASSERT_TRUE(std::regex_search(out, level, std::regex("Overall exposure level for tarvo-tftpd.service: ([0-9.]+)")))
        << out;
    EXPECT_LE(std::stod(level[1]), 2.0) << out;
}

}  // namespace
