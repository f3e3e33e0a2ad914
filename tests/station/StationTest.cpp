// SPDX-License-Identifier: GPL-3.0-or-later
// Discovery against a real simulated fleet on loopback addresses of its own, a hostile
// agent answering discovery in every wrong way, and tarvo-station's command line.
#include "HvDiscovery.h"
#include "HvEngineIdProbe.h"
#include "HvScanCodec.h"
#include "HvScanTargets.h"
#include "FleetPeer.h"
#include "SnmpdAgent.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tarvo::test;
using namespace std::chrono_literals;

namespace {

// Builds an SNMPv3 profile for one user, with the level and the protocol codes fixed, so tests
// vary only the name, the two passwords and the Index.
HvScanProfile User(const std::string& name, const std::string& authPassword, const std::string& privPassword,
                   int index) {
    HvScanProfile p;
    p.Version = 3;
    p.User.Name = name;
    p.User.Level = 3;
    p.User.AuthProtocol = 5;   // SHA-256
    p.User.PrivProtocol = 21;  // AES-256
    p.User.AuthPassword = authPassword;
    p.User.PrivPassword = privPassword;
    p.Index = index;
    return p;
}

// Builds a community profile. version follows these tests' numbering, 0 for SNMPv1 and 1 for
// SNMPv2c, and defaults to SNMPv2c.
HvScanProfile Community(const std::string& community, int index, int version = 1) {
    HvScanProfile p;
    p.Version = version;
    p.Community = community;
    p.Index = index;
    return p;
}

// Expands one range item into its addresses. A refused item records a test failure with the
// parser's message, and Addresses is still returned.
std::vector<QHostAddress> Range(const QString& text) {
    HvScanTargets t;
    QString error;
    EXPECT_TRUE(t.Add(text, error)) << error.toStdString();
    return t.Addresses();
}

// Runs a discovery to its end on the event loop.
std::vector<HvFoundAgent> Discover(HvDiscovery& d, const std::vector<QHostAddress>& addresses,
                                   const std::vector<HvScanProfile>& profiles, HvScanSettings settings) {
    QString error;
    // A refused Start, or a discovery still running after 30 s, fails the test. Found is returned
    // either way, so the caller's checks still run.
    EXPECT_TRUE(d.Start(addresses, profiles, settings, error)) << error.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !d.Running(); }, 30s));
    return d.Found();
}

TEST(StationFleetSimTest, DevicesDifferAndTheControlChannelReachesEachByAddress) {
    // Three devices; every value checked below is derived from the device number k.
    FleetPeer fleet(3);
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    const std::string lamp24 = "1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.6.1",
                      lamp5 = "1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.7.1";
    const std::string client = "1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.2.";
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const std::string at = "at " + fleet.Address(k).toStdString() + " ";
        // The lamp values follow k % 2 and k / 2 % 2: k = 1 gives 1 and 0, k = 2 gives 0 and 1,
        // and k = 3 gives 1 and 1.
        EXPECT_EQ(fleet.Control(at + "get " + lamp24), "ok " + lamp24 + "|2|" + std::to_string(k % 2) + "|ro|0-1\n");
        EXPECT_EQ(fleet.Control(at + "get " + lamp5), "ok " + lamp5 + "|2|" + std::to_string(k / 2 % 2) + "|ro|0-1\n");
        // 1 + K mod 4 associated clients, their addresses differing from one device to the next.
        const int clients = 1 + k % 4;
        // For example, k = 2 gives clients = 3, so client entry 3 answers ok and entry 4 does not
        // exist.
        EXPECT_EQ(fleet.Control(at + "get " + client + std::to_string(clients)).rfind("ok", 0), 0u);
        EXPECT_EQ(fleet.Control(at + "get " + client + std::to_string(clients + 1)), "error no such variable\n");
        // The first client's value carries k as two hex digits, for example 03 for k = 3, so each
        // device's value differs.
        EXPECT_NE(fleet.Control(at + "get " + client + "1")
                      .find("|4x|00265E1A" + QStringLiteral("%1").arg(k, 2, 16, QChar(u'0')).toStdString() + "10|"),
                  std::string::npos);
    }
    // A command for one device changes that one alone.
    EXPECT_EQ(fleet.Control("at " + fleet.Address(2).toStdString() + " set 1.3.6.1.2.1.1.5.0|4|renamed"), "ok\n");
    // The listing gives each device's name in address order, and only device 2 has the new name.
    EXPECT_EQ(fleet.Control("devices"), "ok 3\n" + fleet.Address(1).toStdString() + " tarvo-ap-001\n" +
                                            fleet.Address(2).toStdString() + " renamed\n" +
                                            fleet.Address(3).toStdString() + " tarvo-ap-003\n");
    // Address 9 lies inside the block but beyond the fleet's three devices.
    EXPECT_EQ(fleet.Control("at " + fleet.Address(9).toStdString() + " get 1.3.6.1.2.1.1.5.0"),
              "error no device at " + fleet.Address(9).toStdString() + "\n");
    // slow without its delay is refused with the usage message.
    EXPECT_EQ(fleet.Control("fault " + fleet.Address(1).toStdString() + " slow"),
              "error expected fault WHICH slow MS, MS from 1 to 3600000\n");
    // A dash range selects devices 1 to 2, and the reply counts the devices it touched.
    EXPECT_EQ(
        fleet.Control("fault " + fleet.Address(1).toStdString() + "-" + fleet.Address(2).toStdString() + " refuse"),
        "ok 2\n");
    // "all" selects every device, so the reply counts three.
    EXPECT_EQ(fleet.Control("fault all off"), "ok 3\n");
}

TEST(StationFleetSimTest, AFleetNeedsOneLoopbackAddressToCountFrom) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--fleet", "0", "--listen", "udp:127.0.1.1:1161"}, "--fleet needs a number of devices"},
        {{"--fleet", "1001", "--listen", "udp:127.0.1.1:1161"}, "--fleet needs a number from 1 to 1000"},
        {{"--fleet", "2", "--listen", "udp:192.0.2.1:1161"}, "--fleet needs N loopback addresses from 192.0.2.1"},
        {{"--fleet", "2", "--listen", "udp6:[::1]:1161"}, "--fleet needs one --listen udp:A.B.C.D:PORT"},
        {{"--fleet", "2", "--listen", "udp:127.0.1.1:1161", "--listen", "udp:127.0.2.1:1161"},
         "--fleet needs one --listen udp:A.B.C.D:PORT"},
        {{"--fleet", "2", "--listen", "udp:127.255.255.255:1161"}, "--fleet needs N loopback addresses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {BinDir() + "/tarvo-sim"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildProcess p(args, {}, ChildProcess::Streams::Separate);
        EXPECT_EQ(p.Wait(30s), 2);
        EXPECT_EQ(p.Errors().rfind("tarvo-sim: " + c.message, 0), 0u) << p.Errors();
    }
}

TEST(StationTargetsTest, RangesAreCheckedAtTheirLimits) {
    struct Case {
        QString item;
        int addresses;  // -1: refused
    };
    const std::vector<Case> cases = {
        {"192.0.2.0/20", 4094},  // the hosts of the network
        {"192.0.2.0/19", -1},
        {"192.0.2.7/32", 1},
        {"192.0.2.7/31", 2},
        {"192.0.2.9/30", 2},
        {"10.0.0.0-10.0.15.255", 4096},
        {"10.0.0.0-10.0.16.0", -1},
        {"10.0.0.5-10.0.0.5", 1},
        {"10.0.0.5-10.0.0.4", -1},
        {"10.0.0.5-10.0.0", -1},
        {"10.1", -1},
        {"10.0.0.1/", -1},
        {"10.0.0.1/+24", -1},
        {"::1", 1},
        {"-", -1},
        {"exa mple", -1},
        {"a..b", -1},
        {QString(300, u'a'), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        HvScanTargets t;
        QString error;
        const bool ok = t.Add(c.item, error);
        EXPECT_EQ(ok, c.addresses >= 0) << error.toStdString();
        if (ok) {
            EXPECT_EQ(int(t.Addresses().size()), c.addresses);
        } else {
            // A refusal quotes the item. Only the item's first 40 characters are required, so the
            // 300-character name may be cut in the message.
            EXPECT_TRUE(error.contains(c.item.left(40))) << error.toStdString();
        }
    }
    // Overlaps count once; IPv4 comes first, in address order.
    HvScanTargets t;
    QString error;
    TempDir dir;
    WriteFile(dir.File("ranges"), "# the lab\n::1 192.0.2.9\n192.0.2.8-192.0.2.10, 192.0.2.1 # and one more\n");
    ASSERT_TRUE(t.AddFile(QString::fromStdString(dir.File("ranges")), error)) << error.toStdString();
    std::vector<QString> got;
    for (const QHostAddress& a : t.Addresses())
        got.push_back(a.toString());
    EXPECT_EQ(got, (std::vector<QString>{"192.0.2.1", "192.0.2.8", "192.0.2.9", "192.0.2.10", "::1"}));
    WriteFile(dir.File("bad"), "192.0.2.1\n\n192.0.2.0/8\n");
    EXPECT_FALSE(t.AddFile(QString::fromStdString(dir.File("bad")), error));
    EXPECT_TRUE(
        error.endsWith(" line 3: \"192.0.2.0/8\": a network of 16777216 addresses; at most a /20 (4096 addresses)"))
        << error.toStdString();
    // The whole discovery has a limit too.
    HvScanTargets many;
    // Sixteen ranges of 4096 addresses reach 65536, the limit for a whole discovery. A single
    // extra address is then refused, and the message names that limit.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(many.Add(QStringLiteral("10.%1.0.0-10.%1.15.255").arg(i), error)) << error.toStdString();
    EXPECT_FALSE(many.Add("10.99.0.1", error));
    EXPECT_TRUE(error.contains("65536")) << error.toStdString();
}

TEST(StationDiscoveryTest, FindsExactlyTheFleetsAnsweringTarvosWithTheirValues) {
    // Six devices that also know an SNMPv3 user. The faults below make device 2 silent, make
    // device 3 refuse, and make device 6 answer 300 ms late.
    FleetPeer fleet(6, {"--user", "admin:SHA-256:authpass1:AES-256:privpass1"});
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    ASSERT_EQ(fleet.Control("fault " + fleet.Address(2).toStdString() + " silent"), "ok 1\n");
    ASSERT_EQ(fleet.Control("fault " + fleet.Address(3).toStdString() + " refuse"), "ok 1\n");
    ASSERT_EQ(fleet.Control("fault " + fleet.Address(6).toStdString() + " slow 300"), "ok 1\n");

    for (const int version : {0, 1, 3}) {
        SCOPED_TRACE(version == 0 ? "SNMPv1" : version == 1 ? "SNMPv2c" : "SNMPv3");
        HvScanSettings settings;
        settings.Port = fleet.Port();
        settings.TimeoutMs = 1000;
        settings.Retries = 1;
        HvDiscovery d;
        // A /28 around the fleet (hosts .1 to .14); the wrong credentials first, then the right ones.
        const std::vector<HvScanProfile> profiles =
            version == 3 ? std::vector<HvScanProfile>{User("nobody", "authpass1", "privpass1", 1),
                                                      User("admin", "authpass1", "privpass1", 2)}
                         : std::vector<HvScanProfile>{Community("wrong", 1, version), Community("rdcomm", 2, version)};
        // Address(0) with /28 is the network holding the fleet, which has 14 hosts; that is why
        // Done is 14 below.
        const std::vector<HvFoundAgent> found = Discover(d, Range(fleet.Address(0) + "/28"), profiles, settings);
        std::vector<QString> addresses;
        for (const HvFoundAgent& f : found)
            addresses.push_back(f.Address.toString());
        // A device deaf to the community still answers its SNMPv3 user.
        std::vector<QString> expected = {fleet.Address(1), fleet.Address(4), fleet.Address(5), fleet.Address(6)};
        // Device 3 refuses only community requests, so under SNMPv3 it is found and sorts between
        // devices 1 and 4.
        if (version == 3) expected.insert(expected.begin() + 1, fleet.Address(3));
        EXPECT_EQ(addresses, expected);
        for (const HvFoundAgent& f : found) {
            // k is the last octet, for example 5 for the block's .5.
            const int k = f.Address.toString().section(u'.', 3).toInt();
            EXPECT_TRUE(f.Tarvo);
            EXPECT_EQ(f.Profile, 1);
            EXPECT_EQ(f.Name, QStringLiteral("tarvo-ap-%1").arg(k, 3, 10, QChar(u'0')).toUtf8());
            // The firmware ends in 10 + k % 7 written with three digits, so k = 4 gives 2.10.014.
            EXPECT_EQ(f.Firmware, QStringLiteral("2.10.%1").arg(10 + k % 7, 3, 10, QChar(u'0')).toUtf8());
            // The MAC is 00AD24 followed by k in six hex digits, for example 00AD24000005 for k =
            // 5.
            EXPECT_EQ(f.Mac.toHex().toUpper(), QStringLiteral("00AD24%1").arg(k, 6, 16, QChar(u'0')).toUtf8());
            EXPECT_EQ(f.Model(), "AP-3690");
            EXPECT_EQ(f.Lamp24Mode, k % 2);
            EXPECT_EQ(f.Lamp5Mode, k / 2 % 2);
            EXPECT_EQ(f.Location, "Server room 2");
            EXPECT_EQ(f.ObjectId, "1.3.6.1.4.1.171.10.37.35.1");
        }
        EXPECT_EQ(d.Done(), 14);
        // Every target is IPv4, so one socket serves the whole discovery.
        EXPECT_EQ(d.SocketCount(), 1);
    }
}

TEST(StationDiscoveryTest, CancelStopsAtOnceAndKeepsWhatWasFound) {
    FleetPeer fleet(2);
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    HvScanSettings settings;
    settings.Port = fleet.Port();
    settings.TimeoutMs = 60000;  // the silent ones would keep it running for a minute
    HvDiscovery d;
    int finished = 0;
    QObject::connect(&d, &HvDiscovery::Finished, [&] { ++finished; });
    QString error;
    // Only addresses 1 and 2 have devices. The rest never answer, so without Cancel the scan would
    // wait out the 60 s timeout.
    ASSERT_TRUE(d.Start(Range(fleet.Address(1) + "-" + fleet.Address(12)), {Community("rdcomm", 1)}, settings, error));
    ASSERT_TRUE(WaitUntil([&] { return d.Found().size() == 2; }, 20s));
    // Cancel takes effect before it returns: right after the call the discovery has stopped, and
    // Finished has fired exactly once.
    d.Cancel();
    EXPECT_FALSE(d.Running());
    EXPECT_EQ(finished, 1);
    // Done counts only the two addresses that answered; the still-pending silent ones are not
    // counted.
    EXPECT_EQ(d.Done(), 2);
    ASSERT_EQ(d.Found().size(), 2u);
    // Found keeps address order, so its second entry is device 2.
    EXPECT_EQ(d.Found()[1].Name, "tarvo-ap-002");
}

TEST(StationDiscoveryTest, KeepsTheWindowAndTheRate) {
    FleetPeer fleet(4);
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    // Every device answers 400 ms late, well inside the 2000 ms timeout, so no request needs
    // repeating.
    ASSERT_EQ(fleet.Control("fault all slow 400"), "ok 4\n");
    HvScanSettings settings;
    settings.Port = fleet.Port();
    settings.TimeoutMs = 2000;
    settings.Window = 2;
    settings.Rate = 1000;
    HvDiscovery d;
    QElapsedTimer t;
    t.start();
    // Two at a time, each answered 400 ms late: two rounds, never four requests at once.
    EXPECT_EQ(Discover(d, Range(fleet.Address(1) + "-" + fleet.Address(4)), {Community("rdcomm", 1)}, settings).size(),
              4u);
    // With a window of 2, the four late answers take at least two 400 ms rounds.
    EXPECT_GE(t.elapsed(), 800);
    // One packet per device shows that no request was retried.
    EXPECT_EQ(d.PacketsSent(), 4);

    // At 20 packets a second after the first two, 12 silent addresses take half a second to ask.
    fleet.Control("fault all silent");
    settings.Window = 256;
    settings.Rate = 20;
    settings.TimeoutMs = 100;
    settings.Retries = 0;
    t.restart();
    EXPECT_TRUE(
        Discover(d, Range(fleet.Address(1) + "-" + fleet.Address(12)), {Community("rdcomm", 1)}, settings).empty());
    EXPECT_GE(t.elapsed(), 500);
    // The same HvDiscovery was started again and its count starts over. With Retries at 0, each of
    // the 12 addresses gets exactly one packet.
    EXPECT_EQ(d.PacketsSent(), 12);
}

TEST(StationDiscoveryTest, OtherAgentsOnlyWhenAskedOverBothAddressFamilies) {
    SnmpdAgent snmpd(true);  // net-snmp's own agent: no Tarvo, no private MIB
    ASSERT_TRUE(snmpd.Running()) << snmpd.Log();
    for (const int version : {0, 1}) {
        SCOPED_TRACE(version == 0 ? "SNMPv1" : "SNMPv2c");
        HvScanSettings settings;
        settings.Port = snmpd.Port();
        HvDiscovery d;
        // IPv6 is listed first here, yet the results below come back with IPv4 first.
        const std::vector<QHostAddress> both = {QHostAddress::LocalHostIPv6, QHostAddress::LocalHost};
        // Without AllAgents, an agent that is not a Tarvo is not reported, though both addresses
        // still count as done.
        EXPECT_TRUE(Discover(d, both, {Community("pubro", 1, version)}, settings).empty());
        EXPECT_EQ(d.Done(), 2);
        settings.AllAgents = true;
        // SNMPv1 refuses the request naming the private variables; the system group alone is read.
        const std::vector<HvFoundAgent> found = Discover(d, both, {Community("pubro", 1, version)}, settings);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].Address, QHostAddress(QHostAddress::LocalHost));  // IPv4 first
        EXPECT_EQ(found[1].Address, QHostAddress(QHostAddress::LocalHostIPv6));
        for (const HvFoundAgent& f : found) {
            EXPECT_FALSE(f.Tarvo);
            EXPECT_TRUE(f.ObjectId.startsWith("1.3.6.1.4.1.8072.")) << f.ObjectId.toStdString();
            EXPECT_FALSE(f.Description.isEmpty());
            EXPECT_TRUE(f.Mac.isEmpty());
            EXPECT_TRUE(f.Firmware.isEmpty());
        }
        // One socket is used for each address family.
        EXPECT_EQ(d.SocketCount(), 2);
        // SNMPv1 spends two requests per address, the refused one and the system-group read, so
        // two addresses make 4 packets. SNMPv2c needs one each.
        EXPECT_EQ(d.PacketsSent(), version == 0 ? 4 : 2);
    }
}

// --- A hostile agent ---------------------------------------------------------------------

std::string Length(size_t n) {
    // BER length: a value below 128 takes one byte. Otherwise the first byte is 0x80 ORed with the
    // count of big-endian bytes that follow, so 300 gives 0x82 0x01 0x2C.
    if (n < 128) return std::string(1, char(n));
    std::string bytes;
    for (; n; n >>= 8)
        bytes.insert(bytes.begin(), char(n & 0xff));
    return std::string(1, char(0x80 | bytes.size())) + bytes;
}
// Tag byte, then the encoded length, then the body.
std::string Tlv(int tag, const std::string& body) { return std::string(1, char(tag)) + Length(body.size()) + body; }
// Minimal two's-complement INTEGER. Bytes are shifted off until the rest is 0 or -1, and a 0x00
// byte is prepended when a positive value's top bit is set. So 128 gives 00 80, -1 gives FF, and 0
// gives 00.
std::string Integer(std::int64_t v) {
    std::string b;
    do {
        b.insert(b.begin(), char(v & 0xff));
        v >>= 8;
    } while (v != 0 && v != -1);
    if ((b[0] & 0x80) && v == 0) b.insert(b.begin(), '\0');
    return Tlv(0x02, b);
}
// Needs at least two arcs. The first two share one byte as arcs[0] * 40 + arcs[1], so 1.3 gives
// 43. Each later arc is written in base 128, high groups first with bit 7 set, so 300 gives 0x82
// 0x2C.
std::string Oid(const std::string& dotted) {
    std::vector<std::uint32_t> arcs;
    for (const QString& a : QString::fromStdString(dotted).split(u'.'))
        arcs.push_back(a.toUInt());
    std::string b(1, char(arcs[0] * 40 + arcs[1]));
    for (size_t i = 2; i < arcs.size(); ++i) {
        std::string part(1, char(arcs[i] & 0x7f));
        for (std::uint32_t v = arcs[i] >> 7; v; v >>= 7)
            part.insert(part.begin(), char(0x80 | (v & 0x7f)));
        b += part;
    }
    return Tlv(0x06, b);
}
using Binding = std::pair<std::string, std::string>;  // OID, encoded value
// Wraps the version, the community and a response PDU into one message. The PDU carries the
// request id, zero error status and index, and the bindings in the given order.
std::string Response(int version, const std::string& community, std::int32_t id, const std::vector<Binding>& vbs) {
    std::string list;
    for (const auto& [oid, value] : vbs)
        list += Tlv(0x30, Oid(oid) + value);
    return Tlv(0x30, Integer(version) + Tlv(0x04, community) +
                         Tlv(0xA2, Integer(id) + Integer(0) + Integer(0) + Tlv(0x30, list)));
}

// A v2c answer to `request` as a Tarvo would give it, with `name` as its name.
std::string TarvoAnswer(const HvScanMessage& request, const std::string& name, std::int32_t id,
                        const std::string& objectId = Oid("1.3.6.1.4.1.171.10.37.35.1")) {
    // Answers are paired with the request's variables by position, and bindings beyond the end of
    // either list are dropped.
    const std::vector<std::string> values = {objectId,
                                             Tlv(0x04, name),
                                             Tlv(0x04, "Tarvo AP-3690"),
                                             Tlv(0x04, "Lab"),
                                             Tlv(0x43, std::string("\x01\x00", 2)),
                                             Tlv(0x04, "2.10.099"),
                                             Tlv(0x04, std::string("\x00\xAD\x24\x00\x00\x63", 6)),
                                             Integer(1),
                                             Integer(0)};
    std::vector<Binding> vbs;
    for (size_t i = 0; i < request.Values.size() && i < values.size(); ++i)
        vbs.emplace_back(request.Values[i].Oid, values[i]);
    // Version 1 in the message encoding is SNMPv2c.
    return Response(1, request.Community, id, vbs);
}

// Two sockets that answer in the hostile agent's place; each differs from the address and port
// asked in exactly one of the two.
struct Spoofers {
    QUdpSocket otherAddress;  // the port asked, on another address
    QUdpSocket otherPort;     // the address asked, another port
};

// Each case answers the single request in a different wrong way. Only the cases that send a valid
// reply with the right id from the asked socket may find the device.
TEST(StationDiscoveryTest, HostileAnswersNeitherFindNorWidenNorCrash) {
    struct Case {
        const char* what;
        // Answers the request that reached the hostile agent through `own` (the address and
        // port asked) or a spoofer.
        std::function<void(const HvScanMessage&, QUdpSocket& own, Spoofers&, const QNetworkDatagram&)> answer;
        bool found;
        std::string name;  // what the found device is called
    };
    // Over 64 KiB of text, ending in an escape sequence, a newline and a tab.
    const std::string huge = std::string(65000, 'A') + "\x1b[2J\n\t";
    const std::vector<Case> cases = {
        {"answer from another address",
         [](const HvScanMessage& m, QUdpSocket&, Spoofers& spoof, const QNetworkDatagram& d) {
             const std::string a = TarvoAnswer(m, "spoof", m.RequestId);
             spoof.otherAddress.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
         },
         false, ""},
        {"answer from another port",
         [](const HvScanMessage& m, QUdpSocket&, Spoofers& spoof, const QNetworkDatagram& d) {
             const std::string a = TarvoAnswer(m, "spoof", m.RequestId);
             spoof.otherPort.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
         },
         false, ""},
        {"answer to a request never sent",
         [](const HvScanMessage& m, QUdpSocket& own, Spoofers&, const QNetworkDatagram& d) {
             // The request id is off by 7, so the answer matches nothing that was sent.
             const std::string a = TarvoAnswer(m, "unasked", m.RequestId + 7);
             own.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
         },
         false, ""},
        {"sysObjectID of the wrong type",
         [](const HvScanMessage& m, QUdpSocket& own, Spoofers&, const QNetworkDatagram& d) {
             // sysObjectID arrives as an octet string instead of an OID.
             const std::string a = TarvoAnswer(m, "typed", m.RequestId, Tlv(0x04, "1.3.6.1.4.1.171.10.37.35.1"));
             own.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
         },
         false, ""},
        {"other variables than asked",
         [](const HvScanMessage& m, QUdpSocket& own, Spoofers&, const QNetworkDatagram& d) {
             const std::string a = Response(1, m.Community, m.RequestId,
                                            {{"1.3.6.1.2.1.1.2.0", Oid(HvDiscovery::TarvoRoot.toStdString())}});
             own.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
         },
         false, ""},
        {"garbage, then a duplicate answer",
         [](const HvScanMessage& m, QUdpSocket& own, Spoofers&, const QNetworkDatagram& d) {
             // The unparseable datagram must be skipped and the first valid answer kept. The
             // second answer to the same id is not taken, so the name stays "first".
             own.writeDatagram("\x30\x82\xff\xff garbage", d.senderAddress(), quint16(d.senderPort()));
             for (const char* name : {"first", "second"}) {
                 const std::string a = TarvoAnswer(m, name, m.RequestId);
                 own.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
             }
         },
         true, "first"},
        {"a 64 KiB name with control characters",
         [&huge](const HvScanMessage& m, QUdpSocket& own, Spoofers&, const QNetworkDatagram& d) {
             const std::string a = TarvoAnswer(m, huge, m.RequestId);
             own.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
         },
         true, std::string(HvDiscovery::MaxText, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quint32 r = QRandomGenerator::global()->bounded(1u << 16);
        // The loopback block is picked the same way as in FleetPeer, so parallel runs do not share
        // addresses.
        const QString block = QStringLiteral("127.%1.%2.").arg(100 + r % 150).arg(r >> 8);
        QUdpSocket own;
        Spoofers spoof;
        ASSERT_TRUE(own.bind(QHostAddress(block + "1"), 0));
        // otherAddress takes the same port on .2, and otherPort takes .1 on a new port.
        ASSERT_TRUE(spoof.otherAddress.bind(QHostAddress(block + "2"), own.localPort()));
        ASSERT_TRUE(spoof.otherPort.bind(QHostAddress(block + "1"), 0));
        int requests = 0;
        QObject::connect(&own, &QUdpSocket::readyRead, [&] {
            while (own.hasPendingDatagrams()) {
                const QNetworkDatagram d = own.receiveDatagram();
                HvScanMessage m;
                // Every request the discovery sends must parse as a scan message.
                ASSERT_TRUE(HvScanCodec::Parse(std::string_view(d.data().constData(), size_t(d.data().size())), m));
                ++requests;
                c.answer(m, own, spoof, d);
            }
        });
        HvScanSettings settings;
        settings.Port = own.localPort();
        settings.TimeoutMs = 300;
        settings.Retries = 0;
        HvDiscovery d;
        // Only the hostile agent's address is asked; the other one answers unasked.
        const std::vector<HvFoundAgent> found =
            Discover(d, {QHostAddress(block + "1")}, {Community("public", 1)}, settings);
        // With Retries at 0 and one address, exactly one request is sent, even when the answers
        // are rejected.
        EXPECT_EQ(requests, 1);
        ASSERT_EQ(found.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(found[0].Address, QHostAddress(block + "1"));
            EXPECT_EQ(found[0].Name.toStdString(), c.name);
        }
    }
}

// An SNMPv3 report as an agent answers an engine probe, with `engineId`.
std::string ProbeReport(std::int32_t messageId, const std::string& engineId) {
    // The header holds the message id, a maximum size, a one-byte flags field of 0 and security
    // model 3. The security parameters wrap the engine id, boots 1 and time 100, with empty user,
    // authentication and privacy fields. The scoped PDU repeats the engine id and carries a report
    // PDU with one counter binding.
    const std::string header =
        Tlv(0x30, Integer(messageId) + Integer(65507) + Tlv(0x04, std::string(1, '\0')) + Integer(3));
    const std::string usm = Tlv(0x04, Tlv(0x30, Tlv(0x04, engineId) + Integer(1) + Integer(100) + Tlv(0x04, "") +
                                                    Tlv(0x04, "") + Tlv(0x04, "")));
    const std::string vb = Tlv(0x30, Oid("1.3.6.1.6.3.15.1.1.4.0") + Tlv(0x41, std::string(1, '\x01')));
    const std::string pdu = Tlv(0xA8, Integer(messageId) + Integer(0) + Integer(0) + Tlv(0x30, vb));
    return Tlv(0x30, Integer(3) + header + usm + Tlv(0x30, Tlv(0x04, engineId) + Tlv(0x04, "") + pdu));
}

TEST(StationDiscoveryTest, HostileSnmpv3AnswersFindNothing) {
    // What the hostile agent does with each request: the first is the engine probe.
    enum class Play { ReportFromElsewhere, ReportToAnotherMessage, ReportThenGarbage };
    for (const Play play : {Play::ReportFromElsewhere, Play::ReportToAnotherMessage, Play::ReportThenGarbage}) {
        SCOPED_TRACE(int(play));
        const quint32 r = QRandomGenerator::global()->bounded(1u << 16);
        const QString block = QStringLiteral("127.%1.%2.").arg(100 + r % 150).arg(r >> 8);
        QUdpSocket own;
        Spoofers spoof;
        ASSERT_TRUE(own.bind(QHostAddress(block + "1"), 0));
        ASSERT_TRUE(spoof.otherAddress.bind(QHostAddress(block + "2"), own.localPort()));
        std::vector<std::string> requests;
        QObject::connect(&own, &QUdpSocket::readyRead, [&] {
            while (own.hasPendingDatagrams()) {
                const QNetworkDatagram d = own.receiveDatagram();
                HvEngineIdProbe::Report probe;
                ASSERT_TRUE(
                    HvEngineIdProbe::Parse(std::string_view(d.data().constData(), size_t(d.data().size())), probe));
                requests.push_back(d.data().toStdString());
                const std::string engine("\x80\x00\x1f\x88\x80hostile", 12);
                std::string answer = ProbeReport(probe.MessageId, engine);
                QUdpSocket* from = &own;
                // ReportFromElsewhere answers from .2 on the same port, so the report comes from
                // an address that was not asked.
                if (play == Play::ReportFromElsewhere) from = &spoof.otherAddress;
                // ReportToAnotherMessage answers with a message id one higher than the probe's.
                if (play == Play::ReportToAnotherMessage) answer = ProbeReport(probe.MessageId + 1, engine);
                // ReportThenGarbage answers the probe correctly, so the discovery sends a second
                // request. That request gets half a report followed by 500 bytes of 0xFF.
                if (play == Play::ReportThenGarbage && requests.size() > 1)
                    answer = answer.substr(0, answer.size() / 2) + std::string(500, '\xff');
                from->writeDatagram(answer.data(), qint64(answer.size()), d.senderAddress(), quint16(d.senderPort()));
            }
        });
        HvScanSettings settings;
        settings.Port = own.localPort();
        settings.TimeoutMs = 300;
        settings.Retries = 0;
        HvDiscovery d;
        EXPECT_TRUE(
            Discover(d, {QHostAddress(block + "1")}, {User("admin", "authpass1", "privpass1", 1)}, settings).empty());
        // Only an engine that answered from the address asked is read.
        EXPECT_EQ(requests.size(), play == Play::ReportThenGarbage ? 2u : 1u);
        // Each play leaves at least one received datagram ignored.
        EXPECT_GE(d.Ignored(), 1);
    }
}

// --- The command line ----------------------------------------------------------------------

struct StationRun {
    int exitCode;
    std::string out, err;
};

// Runs tarvo-station with args after the binary path and with env added, keeping stdout and stderr
// apart. It waits up to 30 s for the exit code.
StationRun Station(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), BinDir() + "/tarvo-station");
    ChildProcess p(args, env, ChildProcess::Streams::Separate);
    const int code = p.Wait(30s);
    return {code, p.Output(), p.Errors()};
}

TEST(StationCommandTest, ScanPrintsTheTarvosInAddressOrderAndKeepsThemWithoutSecrets) {
    FleetPeer fleet(3);
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    ASSERT_EQ(fleet.Control("fault " + fleet.Address(2).toStdString() + " silent"), "ok 1\n");
    TempDir home;
    // XDG_DATA_HOME sends the saved fleet file into a temporary directory, and the community comes
    // only from the environment.
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + home.Path(), "TARVO_SNMP_COMMUNITY=rdcomm"};
    const std::string port = std::to_string(fleet.Port());
    // Address(0)/30 covers hosts .1 and .2, and .3 is named on its own. Device 2 is silent, so two
    // lines are expected, and --add keeps what was found for the list command.
    const StationRun scan = Station({"scan", fleet.Address(3).toStdString(), fleet.Address(0).toStdString() + "/30",
                                     "--port", port, "-t", "1", "--add"},
                                    env);
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    const std::string a1 = fleet.Address(1).toStdString(), a3 = fleet.Address(3).toStdString();
    const std::string uptime = "0d 00:0";  // the fleet started minutes ago at most
    // The first line must be device 1 even though device 3 was named first, because output is in
    // address order.
    ASSERT_EQ(scan.out.substr(0, scan.out.find('\n') + 1)
                  .rfind(a1 + "\ttarvo-ap-001\tAP-3690\t2.10.011\t00AD24000001\t" + uptime, 0),
              0u)
        << scan.out;
    EXPECT_NE(scan.out.find("\n" + a3 + "\ttarvo-ap-003\tAP-3690\t2.10.013\t00AD24000003\t" + uptime),
              std::string::npos)
        << scan.out;
    EXPECT_EQ(std::count(scan.out.begin(), scan.out.end(), '\n'), 2);

    const StationRun list = Station({"list"}, env);
    EXPECT_EQ(list.exitCode, 0);
    // The saved fleet names each profile by kind and number, and the file itself never contains
    // the community.
    EXPECT_EQ(list.out, a1 + "\ttarvo-ap-001\tv2c community #1\n" + a3 + "\ttarvo-ap-003\tv2c community #1\n");
    EXPECT_EQ(ReadFile(home.File("tarvo-station/fleet")).find("rdcomm"), std::string::npos);

    // Only a silent address is asked: finding nothing gives exit code 3 and an empty stdout.
    const StationRun nothing =
        Station({"scan", fleet.Address(2).toStdString(), "--port", port, "-t", "0.2", "-c", "rdcomm"});
    EXPECT_EQ(nothing.exitCode, 3);
    EXPECT_EQ(nothing.out, "");
}

TEST(StationCommandTest, HelpAndVersionGoToStandardOutput) {
    const StationRun help = Station({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: tarvo-station ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const StationRun version = Station({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // TARVO_VERSION is a string literal joined into the expected text.
    EXPECT_EQ(version.out, "tarvo-station " TARVO_VERSION "\n");
}

TEST(StationCommandTest, AHostileNameIsCutAndEscapedOnItsOwnLine) {
    const quint32 r = QRandomGenerator::global()->bounded(1u << 16);
    // A random loopback address, so parallel runs do not collide.
    const QString address = QStringLiteral("127.%1.%2.1").arg(100 + r % 150).arg(r >> 8);
    QUdpSocket agent;
    ASSERT_TRUE(agent.bind(QHostAddress(address), 0));
    QObject::connect(&agent, &QUdpSocket::readyRead, [&] {
        while (agent.hasPendingDatagrams()) {
            const QNetworkDatagram d = agent.receiveDatagram();
            HvScanMessage m;
            if (!HvScanCodec::Parse(std::string_view(d.data().constData(), size_t(d.data().size())), m)) continue;
            // The name holds a tab, a newline and an escape sequence before 65000 x's.
            const std::string a = TarvoAnswer(m, "evil\tname\n\x1b[2J" + std::string(65000, 'x'), m.RequestId);
            agent.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
        }
    });
    ChildProcess p({BinDir() + "/tarvo-station", "scan", address.toStdString(), "--port",
                    std::to_string(agent.localPort()), "-c", "public"},
                   {}, ChildProcess::Streams::Separate);
    // The agent answers from this process's event loop while the scan runs.
    ASSERT_TRUE(WaitUntil([&] { return !p.Running(); }, 30s));
    // The process has already ended, so Wait here only collects the exit code.
    EXPECT_EQ(p.Wait(), 0) << p.Errors();
    const std::string out = p.Output();
    // This is the escaped form of the name's first 14 raw characters. The cut to MaxText counts
    // raw characters, leaving MaxText - 14 x's after them.
    const std::string name = "evil\\tname\\n\\x1B[2J";
    EXPECT_EQ(
        out.rfind(address.toStdString() + "\t" + name + std::string(HvDiscovery::MaxText - 14, 'x') + "\tAP-3690\t", 0),
        0u)
        << out.substr(0, 200);
    // One line and exactly five tabs show that the name's own tab and newline were escaped, not
    // printed.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\t'), 5);
}

TEST(StationCommandTest, CtrlCEndsAScanWithWhatItFound) {
    const quint32 r = QRandomGenerator::global()->bounded(1u << 16);
    const QString block = QStringLiteral("127.%1.%2.").arg(100 + r % 150).arg(r >> 8);
    QUdpSocket agent;  // a Tarvo at .1; .2 to .30 stay silent
    ASSERT_TRUE(agent.bind(QHostAddress(block + "1"), 0));
    bool answered = false;
    QObject::connect(&agent, &QUdpSocket::readyRead, [&] {
        while (agent.hasPendingDatagrams()) {
            const QNetworkDatagram d = agent.receiveDatagram();
            HvScanMessage m;
            if (!HvScanCodec::Parse(std::string_view(d.data().constData(), size_t(d.data().size())), m)) continue;
            const std::string a = TarvoAnswer(m, "early", m.RequestId);
            agent.writeDatagram(a.data(), qint64(a.size()), d.senderAddress(), quint16(d.senderPort()));
            answered = true;
        }
    });
    // With -t 60 the silent addresses stay pending, so only the signal can end the scan soon.
    ChildProcess p({BinDir() + "/tarvo-station", "scan", (block + "1-" + block + "30").toStdString(), "--port",
                    std::to_string(agent.localPort()), "-t", "60", "-c", "public"},
                   {}, ChildProcess::Streams::Separate);
    ASSERT_TRUE(WaitUntil([&] { return answered; }, 30s));
    // The answer waits in the scan's socket (loopback delivers at once); the scan takes it.
    kill(p.Pid(), SIGINT);
    // SIGINT still ends with exit 0, printing the device found before the signal.
    EXPECT_EQ(p.Wait(30s), 0) << p.Errors();
    // The firmware and MAC are the ones TarvoAnswer sends.
    EXPECT_EQ(p.Output().rfind(block.toStdString() + "1\tearly\tAP-3690\t2.10.099\t00AD24000063\t", 0), 0u)
        << p.Output();
}

// Without a command, only --port is accepted. An out-of-range port, a missing value and any other
// option each exit 2, naming the offending text.
TEST(StationCommandTest, TheWindowTakesOnlyThePort) {
    for (const auto& [args, named] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--port", "70000"}, "\"70000\""},
             {{"--port"}, "--port needs a value"},
             {{"--port", "1161", "--rate", "5"}, "\"--rate\""}}) {
        SCOPED_TRACE(named);
        const StationRun r = Station(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    }
}

TEST(StationCommandTest, BadInputIsRefusedByNameAndNothingIsSent) {
    QUdpSocket agent;  // would see any request sent to 127.0.0.1
    ASSERT_TRUE(agent.bind(QHostAddress::LocalHost, 0));
    // Every scan below targets this socket's port, so any request sent would show up here.
    const std::string port = std::to_string(agent.localPort());
    struct Case {
        std::vector<std::string> args;
        std::string named;  // the text the message must name
    };
    const std::vector<Case> cases = {
        {{"127.0.0.1", "10.0.0.0/19"}, "\"10.0.0.0/19\""},
        {{"127.0.0.1", "10.0.0.0-10.0.16.0"}, "\"10.0.0.0-10.0.16.0\""},
        {{"127.0.0.1", "10.0.0.9-10.0.0.1"}, "\"10.0.0.9-10.0.0.1\""},
        {{"127.0.0.1", "10.0.0.256"}, "\"10.0.0.256\""},
        {{"127.0.0.1", "10.0.0.0/33"}, "\"10.0.0.0/33\""},
        {{"127.0.0.1", "bad_name!"}, "\"bad_name!\""},
        {{"127.0.0.1", "-c", "rdcomm", "--port", "70000"}, "\"70000\""},
        {{"127.0.0.1", "-c", "rdcomm", "--rate", "0"}, "\"0\""},
        {{"127.0.0.1", "-c", "rdcomm", "-t", "soon"}, "\"soon\""},
        {{"127.0.0.1", "-c", "rdcomm", "-v", "4"}, "\"4\""},
        {{"127.0.0.1", "-v", "3", "-u", "admin", "-l", "authPriv", "-A", "authpass1"}, "no privacy password"},
        {{"127.0.0.1", "-v", "3", "-u", "admin", "-l", "authNoPriv"}, "no authentication password"},
        {{"127.0.0.1", "-v", "3", "-u", "admin", "-A", "short"}, "shorter than 8"},
        {{"127.0.0.1", "-v", "3", "-u", "admin", "-a", "SHA-1024", "-A", "authpass1"}, "\"SHA-1024\""},
        {{"127.0.0.1", "-A", "authpass1"}, "-u USER before it"},
        {{"127.0.0.1", "--file", "/nonexistent/ranges"}, "\"/nonexistent/ranges\""},
        {{"127.0.0.1"}, "no community"},  // a profile without its secret
        {{"-c", "rdcomm"}, "at least one range"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"scan", "--port", port};
        // Gives each case a community unless it sets -c itself or checks the missing-community
        // message; the SNMPv3 cases get one too.
        if (std::find(c.args.begin(), c.args.end(), "-c") == c.args.end() && c.named != "no community")
            args.insert(args.end(), {"-c", "rdcomm"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.named);
        const StationRun r = Station(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // Secrets are never repeated.
        EXPECT_EQ(r.err.find("rdcomm"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("authpass1"), std::string::npos) << r.err;
    }
    // Nothing may reach the agent, because every refusal happens before anything is sent.
    EXPECT_FALSE(agent.hasPendingDatagrams());
}

}  // namespace

int main(int argc, char** argv) {
    // The QCoreApplication must exist before any test runs, so that Qt sockets and event
    // processing work.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
