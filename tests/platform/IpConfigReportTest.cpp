// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvIpConfigReport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Reads a file from the directory named by the PLATFORM_FIXTURES string literal, which the build
// must define. A failed open is recorded as a test failure, and readAll on the unopened file then
// gives an empty array, so Parse sees an empty report instead of the test crashing.
QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(PLATFORM_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Holds one fixture file and the address and gateway lists that Parse must produce from it, in
// report order. Leading blanks in the expected strings belong to the values.
struct ReportCase {
    const char* fixture;
    QStringList addresses;
    QStringList gateways;
};

class WindowsReports : public testing::TestWithParam<ReportCase> {};

// Values keep the text after the colon untrimmed unless a parenthesised suffix was cut off;
// link-local IPv6 lines and label-less continuation lines add nothing.
TEST_P(WindowsReports, YieldAddressesAndGatewaysInReportOrder) {
    const ReportCase& c = GetParam();
    QStringList addresses, gateways;
    HvIpConfigReport::Parse(Fixture(c.fixture), addresses, gateways);
    EXPECT_EQ(addresses, c.addresses);
    EXPECT_EQ(gateways, c.gateways);

    // The lists are never emptied; a second run over the same report adds nothing.
    HvIpConfigReport::Parse(Fixture(c.fixture), addresses, gateways);
    EXPECT_EQ(addresses, c.addresses);
    EXPECT_EQ(gateways, c.gateways);
}

// The English and Simplified Chinese reports use different labels, so Parse has to recognise both.
// Each expected blank follows the rule stated above the test, so it changes only if that rule
// changes.
INSTANTIATE_TEST_SUITE_P(Fixtures, WindowsReports,
                         testing::Values(ReportCase{"ipconfig-en.txt",
                                                    {"192.168.1.10", "10.20.0.5", " 172.16.4.20"},
                                                    {" 192.168.1.1", " 10.20.255.254"}},
                                         ReportCase{"ipconfig-zh-cn.txt",
                                                    {"192.168.0.20", "10.30.1.7"},
                                                    {" 192.168.0.50", " 10.30.1.254"}}));

TEST(IpConfigReport, AddressValueRules) {
    QStringList addresses, gateways;
    HvIpConfigReport::Parse(
        "   IPv4 Address. . . : 192.168.1.10(Tentative)\r\n"
        "   IPv6 Address. . . : 2001:db8:1:2::abcd\r\n"  // 16 characters and more
        "   IPv6 Address. . . : 2001:db8::1\r\n"         // short enough to be kept
        "   IP Address. . . . : 10.0.0.1 (ignored)\r\n"  // '(' within the first 16
        "   IP Address. . . . :\r\n",
        addresses, gateways);
    EXPECT_EQ(addresses, (QStringList{"192.168.1.10", " 2001:db8::1", "10.0.0.1 ", ""}));
    EXPECT_TRUE(gateways.isEmpty());
}

TEST(IpConfigReport, OwnReportReadsBackThroughTheParser) {
    std::vector<HvIpConfigReport::Adapter> adapters{
        {"eth0", {"192.168.1.10", "192.168.7.3"}, {"255.255.255.0", "255.255.255.0"}, {"192.168.1.1"}},
        {"lo", {"127.0.0.1"}, {"255.0.0.0"}, {}},
    };
    const QByteArray report = HvIpConfigReport::Format(adapters);
    EXPECT_TRUE(report.contains("   IPv4 Address. . . . . . . . . . . : 192.168.1.10(Preferred)\r\n"))
        << report.constData();
    EXPECT_TRUE(report.contains("   Default Gateway . . . . . . . . . : 192.168.1.1\r\n")) << report.constData();
    QStringList addresses, gateways;
    HvIpConfigReport::Parse(report, addresses, gateways);
    EXPECT_EQ(addresses, (QStringList{"192.168.1.10", "192.168.7.3", "127.0.0.1"}));
    EXPECT_EQ(gateways, QStringList{" 192.168.1.1"});
}

// The kernel route table keeps addresses as little-endian hex, so 0101A8C0 reads as 192.168.1.1.
// Only rows with destination 00000000 and the gateway flag bit (0x2) set count. The row with
// destination 0001A8C0 is not a default route. The leading blank in " FE00000A" is tolerated, and
// a line with too few fields is skipped.
TEST(IpConfigReport, DefaultRoutesFromKernelTable) {
    const QByteArray table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
        "wlan0\t00000000\t0100000A\t0001\t0\t0\t600\t00000000\t0\t0\t0\n"  // not flagged as a gateway route
        "wlan0\t00000000\t FE00000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "garbage line\n";
    const auto routes = HvIpConfigReport::DefaultRoutes(table);
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[0], (QPair<QString, QString>{"eth0", "192.168.1.1"}));
    EXPECT_EQ(routes[1], (QPair<QString, QString>{"wlan0", "10.0.0.254"}));
}

TEST(IpConfigReport, SystemReportListsLoopback) {
    QStringList addresses, gateways;
    HvIpConfigReport::Parse(HvIpConfigReport::Format(HvIpConfigReport::SystemAdapters()), addresses, gateways);
    // This depends on the machine running the tests, whose own adapters must include loopback.
    EXPECT_TRUE(addresses.contains("127.0.0.1")) << addresses.join(',').toStdString();
}
}  // namespace
