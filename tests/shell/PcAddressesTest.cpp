// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvPcAddresses.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
using tarvo::test::TempDir;

TEST(PcAddresses, GatewaysOnTheSameClassCNetwork) {
    TempDir dir;
    const std::string report = dir.File("ipconfig.txt");
    QFile::copy(QStringLiteral(PLATFORM_FIXTURES "/ipconfig-en.txt"), QString::fromStdString(report));
    HvPcAddresses pc;
    QStringList result{" 192.168.1.1"};  // already there: not added twice
    pc.ReadReport(QString::fromStdString(report), result);
    // The expected lists hold entries exactly as they were parsed, so these are exact string
    // comparisons. Note the leading blank on the third address and on each gateway.
    EXPECT_EQ(pc.PcAddresses, (QStringList{"192.168.1.10", "10.20.0.5", " 172.16.4.20"}));
    EXPECT_EQ(pc.PcGateways, (QStringList{" 192.168.1.1", " 10.20.255.254"}));
    EXPECT_EQ(result, QStringList{" 192.168.1.1"});
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(report)));  // removed after reading
    EXPECT_FALSE(pc.IpConfigList.isEmpty());

    // A later run without a report keeps what was learnt.
    pc.ReadReport(QString::fromStdString(report), result);
    // The first read deleted the report, so this second run finds no file. The three addresses
    // stay, but IpConfigList is emptied.
    EXPECT_EQ(pc.PcAddresses.size(), 3);
    EXPECT_TRUE(pc.IpConfigList.isEmpty());
}

// The "(Preferred)" suffix is cut from the address. The gateway goes into result with a leading
// blank, the same form as in the fixture test.
TEST(PcAddresses, ParenthesisedSuffixAndLeadingBlankOfTheGateway) {
    TempDir dir;
    tarvo::test::WriteFile(dir.File("r.txt"),
                           "   IPv4 Address. . . . . . . . . . . : 192.168.1.10(Preferred)\r\n"
                           "   Default Gateway . . . . . . . . . : 192.168.1.1\r\n");
    HvPcAddresses pc;
    QStringList result;
    pc.ReadReport(QString::fromStdString(dir.File("r.txt")), result);
    EXPECT_EQ(pc.PcAddresses, QStringList{"192.168.1.10"});
    EXPECT_EQ(result, QStringList{" 192.168.1.1"});
}

// Discover is given only a directory. The test expects loopback among the addresses, and expects
// no ipconfig.txt to be left behind in that directory.
TEST(PcAddresses, DiscoveryOfThisPcFindsLoopbackAndCleansUp) {
    TempDir dir;
    HvPcAddresses pc;
    QStringList result;
    pc.Discover(QString::fromStdString(dir.Path()), result);
    EXPECT_TRUE(pc.PcAddresses.contains("127.0.0.1"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("ipconfig.txt"))));
}
}  // namespace
