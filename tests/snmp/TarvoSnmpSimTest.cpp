// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-snmp against the simulated access point: what it refuses to send, what it says about
// the answers, and the context its errors carry.
#include "SimPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tarvo::test;

namespace {

const std::string kSysName = "1.3.6.1.2.1.1.5";
const std::string kSysLocation = "1.3.6.1.2.1.1.6";
// Community-based cases use "wrcommu" for writes and "rdcomm" for reads; the v3 cases use the user
// given to the simulator at its start.
const std::string kBroadcast = "1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.2.1";  // dot11SsidBroadcast, 1
const std::string kGateway = "1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.4.1";        // hDefaultGateway
const std::string kSurveySsid = "1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.3.2.1.7";
// Matches the "admin" user the simulator is started with, except for the privacy password, which
// each case adds with -X.
const std::vector<std::string> kAdmin{"-v", "3", "-u", "admin", "-a", "SHA", "-A", "adminauth1", "-x", "AES"};

// Standard output and standard error are kept apart, so a case can expect values on one and
// diagnostics on the other.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

class TarvoSnmpSimTest : public ::testing::Test {
protected:
    // The state directory belongs to the fixture, so runs within one test share it, while every
    // test gets a new one; extra environment entries come before XDG_STATE_HOME.
    ToolRun Tool(std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.begin(), BinDir() + "/tarvo-snmp");
        env.push_back("XDG_STATE_HOME=" + state.Path());
        ChildProcess p(args, env, ChildProcess::Streams::Separate);
        const int code = p.Wait(std::chrono::seconds(30));
        return {code, p.Output(), p.Errors()};
    }
    std::string Agent() const { return "127.0.0.1:" + std::to_string(sim.Port()); }
    // Joins the arguments with a trailing space so SCOPED_TRACE names the exact command line of a
    // failing case.
    static std::string Trace(const std::vector<std::string>& args) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        return joined;
    }

    // The simulator knows one v3 user (SHA/AES) and serves context "ctx1"; ErrorsCarryTheirContext
    // and DiagnosticsShowTheRequestsAndNoSecret use both.
    SimPeer sim{{"--user", "admin:SHA:adminauth1:AES:adminpriv1", "--context", "ctx1"}};
    TempDir state;
};

// Answers every datagram with bytes that are no SNMP message.
class GarbageAgent {
public:
    // Binds to loopback port 0 so the kernel picks a free port, which getsockname then reads back
    // for Port().
    GarbageAgent() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The 50 ms poll timeout lets the loop see stop_ at least that often, so the destructor's
        // join waits at most about one poll period plus one reply.
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0) continue;
                char buf[2048];
                sockaddr_in from{};
                socklen_t fromLen = sizeof from;
                const ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
                const char garbage[] = "\x30\x05\x02\x01\x01\xff\xff not SNMP";
                // The reply drops the string's terminating NUL and goes only to senders whose
                // datagram had data.
                if (n > 0) sendto(fd_, garbage, sizeof garbage - 1, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
            }
        });
    }
    // The flag is set and the thread joined before the socket closes, so the thread never polls or
    // reads a closed descriptor.
    ~GarbageAgent() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Checks both the error and the device side: a value the tool cannot convert must stop the whole
// set before any PDU is sent.
TEST_F(TarvoSnmpSimTest, BadSetValuesNeverReachTheDevice) {
    ASSERT_TRUE(sim.Up());
    // Clearing the simulator's set log first makes the final "ok 0" count only the sets made by
    // this test.
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    struct Case {
        std::string item;
        std::string shown;  // what the message quotes
    };
    // "shown" is the OID followed by the syntax name as the tool spells it in its message (for
    // example "uinteger" and "guage"), then the rejected text in quotes.
    const Case cases[] = {
        {kBroadcast + ":integer=abc", kBroadcast + " (integer): \"abc\""},
        {kBroadcast + ":integer=7x", kBroadcast + " (integer): \"7x\""},
        {kBroadcast + ":integer=1e3", kBroadcast + " (integer): \"1e3\""},
        {kBroadcast + ":integer=99999999999", kBroadcast + " (integer): \"99999999999\""},
        {kBroadcast + ":integer=", kBroadcast + " (integer): \"\""},
        {kBroadcast + ":unsigned32=-1", kBroadcast + " (uinteger): \"-1\""},
        {kBroadcast + ":gauge=4294967296", kBroadcast + " (guage): \"4294967296\""},
        {kBroadcast + ":timeticks=1:2", kBroadcast + " (timeticks): \"1:2\""},
        {kBroadcast + ":boolean=yes", kBroadcast + " (boolean): \"yes\""},
        {kGateway + ":ipaddress=192.0.2", kGateway + " (ipaddress): \"192.0.2\""},
        {kSysName + ":macaddress=XYZ", kSysName + " (macaddress): \"XYZ\""},
        {kSysName + ":octetstr=zz", kSysName + " (octetstr): \"zz\""},
        {kSysName + ":objectid=1.3.x", kSysName + " (objectid): \"1.3.x\""},
        {kSysName + ":double=1,5", kSysName + " (double): \"1,5\""},
        {kSysName + ":datetime=2023-2-30,10:0:0.0", kSysName + " (datetime): \"2023-2-30,10:0:0.0\""},
        {kSysName + ":displaystr=(NULL)", kSysName + " (displaystr): \"(NULL)\""},
    };
    for (const Case& c : cases) {
        // A good item beside the bad one: the set is refused whole.
        for (const char* mode : {"", "--async"}) {
            std::vector<std::string> args{"-c", "wrcommu", Agent(), "set", kSysLocation + ":displaystr=moved", c.item};
            if (*mode) args.push_back(mode);
            SCOPED_TRACE(Trace(args));
            const ToolRun r = Tool(args);
            // Exit code 2 is what the cases expect for a refused value.
            EXPECT_EQ(r.exitCode, 2) << r.err;
            EXPECT_NE(r.err.find("bad value for " + c.shown + " is not "), std::string::npos) << r.err;
            // No partial output: the good first item is not reported either.
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(sim.SetLog(), "ok 0") << "a refused value reached the device";

    // Values that read go out as meant, separators and short forms included.
    const ToolRun good = Tool({"-c", "wrcommu", Agent(), "set", "--row", kSysLocation + ".0:displaystr=Rack 7",
                               kBroadcast + ":integer=0", kGateway + ":ipaddress=192.168.0.254"});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    // One PDU holding three bindings, each logged as OID|tag|value with the BER tags 4 (OCTET
    // STRING), 2 (INTEGER) and 64 (IpAddress). With --row the OIDs go out as written, which is why
    // kSysLocation carries its ".0" here and the others none.
    EXPECT_EQ(sim.SetLog(), "ok 4\npdu 3\n" + kSysLocation + ".0|4|Rack 7\n" + kBroadcast + "|2|0\n" + kGateway +
                                "|64|192.168.0.254");
}

// Exit codes seen in these cases: 0 when all is well, 3 when an object or row is missing, 4 when
// the agent's type differs from the asked syntax; an affected value prints as "(NULL)".
TEST_F(TarvoSnmpSimTest, AnswersSayWhatIsMissingOrOfAnotherType) {
    ASSERT_TRUE(sim.Up());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;  // a line of standard error; empty: nothing there
    };
    // The v1 case fails the whole request, so it prints nothing on standard output and names the
    // failing object; the last walk prints all five rows as "(NULL)" and reports the first
    // mismatch.
    const Case cases[] = {
        {{"get", kSysName + ":displaystr"}, 0, kSysName + ".0\ttarvo-ap\n", ""},
        {{"get", kSysName + ":displaystr", "1.3.6.1.2.1.1.99:displaystr"},
         3,
         kSysName + ".0\ttarvo-ap\n1.3.6.1.2.1.1.99.0\t(NULL)\n",
         "tarvo-snmp: 1.3.6.1.2.1.1.99.0: no such"},
        {{"get", kSysName + ":integer"},
         4,
         kSysName + ".0\t(NULL)\n",
         "tarvo-snmp: " + kSysName + ".0: the agent sent OCTET STRING, not integer\n"},
        {{"get", kSysName + ":gauge32"}, 4, kSysName + ".0\t(NULL)\n", "the agent sent OCTET STRING, not guage"},
        {{"-v", "1", "@", "get", kSysName + ":displaystr", "1.3.6.1.2.1.1.99:displaystr"},
         3,
         "",
         "(failed object: 1.3.6.1.2.1.1.99.0)"},
        {{"walk", "--keys", "1", "integer", kSurveySsid + ":displaystr"},
         0,
         "1\toffice\n2\tguest\n3\tlobby\n4\tcorp-secure\n5\tlegacy\n",
         ""},
        {{"walk", "1.3.6.1.2.1.2.2.1.2:displaystr"}, 3, "", "no rows under 1.3.6.1.2.1.2.2.1.2"},
        {{"walk", "--keys", "1", "integer", kSurveySsid + ":integer"},
         4,
         "1\t(NULL)\n2\t(NULL)\n3\t(NULL)\n4\t(NULL)\n5\t(NULL)\n",
         "tarvo-snmp: " + kSurveySsid + ".1: the agent sent OCTET STRING, not integer\n"},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"", "--async"}) {
            // The agent goes where "@" stands, or before the command.
            std::vector<std::string> args{"-c", "rdcomm"};
            // Without an "@" placeholder the agent address goes right after the community, before
            // the command.
            if (std::find(c.args.begin(), c.args.end(), "@") == c.args.end()) args.push_back(Agent());
            for (const std::string& a : c.args)
                args.push_back(a == "@" ? Agent() : a);
            if (*mode) args.push_back(mode);
            SCOPED_TRACE(Trace(args));
            const ToolRun r = Tool(args);
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
            EXPECT_EQ(r.out, c.out);
            // An empty expected line means standard error must be empty, not merely free of some
            // text.
            if (c.err.empty())
                EXPECT_EQ(r.err, "");
            else
                EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
    }
}

TEST_F(TarvoSnmpSimTest, ErrorsCarryTheirContext) {
    ASSERT_TRUE(sim.Up());
    // Lives for the whole test so its port is open when the last case sends to it.
    GarbageAgent garbage;
    const std::string peer = Agent();
    // Prepends the admin v3 credentials without the privacy password, so each case chooses -X
    // itself.
    auto v3 = [](std::vector<std::string> more) {
        std::vector<std::string> args = kAdmin;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    // Expected retry counts follow -r: "-r 1" gives "2 tries" and "-r 0" gives "1 try"; the
    // timeout is echoed from -t.
    const Case cases[] = {
        // An unknown community is not answered.
        {{"-c", "nobody", "-t", "0.2", "-r", "1", peer, "get", kSysName + ":displaystr"},
         1,
         "tarvo-snmp: -405 (SNMPClass) SNMP request timed out! (no answer from " + peer + ": 2 tries of 0.2 s)\n"},
        // The agent's error index names the second item.
        {{"-c", "wrcommu", peer, "set", kSysLocation + ":displaystr=x", "1.3.6.1.2.1.1.1:displaystr=y"},
         1,
         "Not Writable! (failed object: 1.3.6.1.2.1.1.1.0)\n"},
        {{"-c", "rdcomm", peer, "set", kSysLocation + ":displaystr=x"},
         1,
         "No Access! (failed object: " + kSysLocation + ".0)\n"},
        {{"-v", "3", "-u", "admin", "-a", "SHA", peer, "get", kSysName + ":displaystr"},
         2,
         "tarvo-snmp: SNMPv3 authNoPriv needs the authentication password: -A PASSWORD or TARVO_SNMP_AUTH_PASSWORD\n"},
        // The discovery must be answered in time for the silence after it to tell.
        {v3({"-X", "wrongpriv1", "-t", "1", peer, "get", kSysName + ":displaystr"}), 1,
         "tarvo-snmp: -306 (SNMPv3USM) Decryption error! (" + peer +
             " answers, but not to the encrypted request: check the privacy password -X and protocol -x)\n"},
        {v3({"-X", "adminpriv1", "-n", "nope", peer, "get", kSysName + ":displaystr"}), 1,
         "tarvo-snmp: -216 (SNMPv3) Unknown Context! (context \"nope\" at " + peer + ")\n"},
        {{"-c", "rdcomm", "-t", "1", "-r", "0", "127.0.0.1:" + std::to_string(garbage.Port()), "get",
          kSysName + ":displaystr"},
         1,
         "tarvo-snmp: bad reply from 127.0.0.1:" + std::to_string(garbage.Port()) +
             ": what came back is no SNMP message this program can read (1 try of 1 s)\n"},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"", "--async"}) {
            std::vector<std::string> args = c.args;
            if (*mode) args.push_back(mode);
            SCOPED_TRACE(Trace(args));
            const ToolRun r = Tool(args);
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
            // Where the expected line has no "timed out", standard error must have none either;
            // where it has one, it must sit at the same offset, which holds when that line opens
            // standard error.
            EXPECT_EQ(r.err.find("timed out"), c.err.find("timed out")) << r.err;
            // No message may mention a passphrase, whatever case fails.
            EXPECT_EQ(r.err.find("passphrase"), std::string::npos) << r.err;
        }
    }
    // A context the agent serves is answered.
    const ToolRun context = Tool(v3({"-X", "adminpriv1", "-n", "ctx1", peer, "get", kSysName + ":displaystr"}));
    EXPECT_EQ(context.exitCode, 0) << context.err;
}

TEST_F(TarvoSnmpSimTest, DiagnosticsShowTheRequestsAndNoSecret) {
    ASSERT_TRUE(sim.Up());
    // Turns on the debug output of every tarvo logging category, which goes to standard error.
    const std::vector<std::string> rules{"QT_LOGGING_RULES=tarvo.*.debug=true"};
    const ToolRun v3 = Tool({"-v", "3", "-u", "admin", "-a", "SHA", "-A", "adminauth1", "-x", "AES", "-X", "adminpriv1",
                             Agent(), "get", kSysName + ":displaystr"},
                            rules);
    ASSERT_EQ(v3.exitCode, 0) << v3.err;
    EXPECT_NE(v3.err.find("get of 1 variable(s) sent to " + Agent() + " (v3 user \"admin\" authPriv)"),
              std::string::npos)
        << v3.err;
    EXPECT_NE(v3.err.find("answer from " + Agent()), std::string::npos) << v3.err;

    const ToolRun v2 = Tool({"-c", "wrcommu", Agent(), "set", kSysLocation + ":displaystr=SecretPlace"}, rules);
    ASSERT_EQ(v2.exitCode, 0) << v2.err;
    EXPECT_NE(v2.err.find("set of 1 variable(s) sent to " + Agent() + " (v2c)"), std::string::npos) << v2.err;
    // Neither run's diagnostics may contain a password, the community or the value being set.
    for (const char* secret : {"adminauth1", "adminpriv1", "wrcommu", "SecretPlace"}) {
        EXPECT_EQ(v3.err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(v2.err.find(secret), std::string::npos) << secret;
    }
    // An agent that does not answer: the request waiting on it is named while it waits.
    const ToolRun silent = Tool({"-c", "nobody", "-t", "0.2", Agent(), "get", kSysName + ":displaystr"}, rules);
    EXPECT_EQ(silent.exitCode, 1);
    for (const std::string line :
         {"get of 1 variable(s) sent to " + Agent() + " (v2c); waiting 0.20 s a try, 2 tries",
          "no answer yet from " + Agent() + ", sending again", "no answer from " + Agent() + " after 2 tries"})
        EXPECT_NE(silent.err.find(line), std::string::npos) << silent.err;
    // The rejected community is not echoed while waiting.
    EXPECT_EQ(silent.err.find("nobody"), std::string::npos) << silent.err;

    // Off by default.
    EXPECT_EQ(Tool({"-c", "rdcomm", Agent(), "get", kSysName + ":displaystr"}).err, "");
}

}  // namespace
