// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of tarvo-sim with net-snmp's command-line tools and a real TFTP server.
#include "SimFiles.h"
#include "SimModelFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tarvo::test;
using namespace std::chrono_literals;

namespace {

const std::string E = "1.3.6.1.4.1.171.10.37.35.";
const std::string SysName = "1.3.6.1.2.1.1.5.0";

struct Result {
    int status;
    std::string output;
};

Result RunTool(std::vector<std::string> argv) {
    argv[0] = "/usr/bin/" + argv[0];
    ChildProcess p(argv);
    int status = p.Wait(60s);
    return {status, p.Output()};
}

// Variable lines of a tool's numeric output.
size_t Lines(const std::string& s) {
    size_t n = 0;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        n += l.rfind(".1.3.", 0) == 0 && l.find("No more variables") == std::string::npos;
    return n;
}

class Sim {
public:
    explicit Sim(std::vector<std::string> extra = {}, const std::string& stateDir = {})
        : control_(dir_.File("control")) {
        // A port found free can be taken by another process before the simulator binds it;
        // the simulator then ends, and another port is tried.
        bool up = false;
        for (int attempt = 0; attempt < 3 && !up; ++attempt) {
            port_ = FreeUdpPort();
            std::vector<std::string> argv = {std::string(SIM_BIN_DIR) + "/tarvo-sim",
                                             "--listen",
                                             Address(),
                                             "--control",
                                             control_,
                                             "--apply-quiet",
                                             "300",
                                             "--discard-quiet",
                                             "300",
                                             "--reboot-quiet",
                                             "300",
                                             "--scan-time",
                                             "0",
                                             "--install-time",
                                             "0"};
            if (!stateDir.empty()) {
                argv.push_back("--state");
                argv.push_back(stateDir);
            }
            argv.insert(argv.end(), extra.begin(), extra.end());
            process_ = std::make_unique<ChildProcess>(argv);
            // Up once the control channel takes connections: its file exists a moment earlier.
            up = WaitUntil([&] { return !process_->Running() || Control("") != "error cannot connect"; }, 10s) &&
                 process_->Running();
        }
        EXPECT_TRUE(up) << "exit " << process_->Wait(0ms) << ": " << process_->Output();
    }

    std::string Address() const { return "udp:127.0.0.1:" + std::to_string(port_); }
    ChildProcess& Process() { return *process_; }
    // A raw, non-blocking control connection; -1 when the sim's backlog is full.
    int ConnectControl() const {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", control_.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    Result Snmp(const std::string& tool, std::vector<std::string> args, const std::string& community = "wrcommu",
                const std::string& version = "2c") {
        std::vector<std::string> argv = {tool, "-v", version, "-c", community, "-t", "3", "-r", "0", "-On", Address()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunTool(argv);
    }
    std::string Value(const std::string& oid) {
        Result r = RunTool({"snmpget", "-v", "2c", "-c", "rdcomm", "-t", "3", "-r", "0", "-Oqv", Address(), oid});
        std::string v = r.output;
        while (!v.empty() && (v.back() == '\n' || v.back() == ' '))
            v.pop_back();
        return v;
    }
    // A value in the model's text form, as the device holds it.
    std::string Held(const std::string& oid) {
        std::string reply = Control("get " + oid);
        size_t tag = reply.find('|');
        size_t access = tag == std::string::npos ? tag : reply.find('|', reply.find('|', tag + 1) + 1);
        return tag == std::string::npos ? reply : reply.substr(tag + 1, access - tag - 1);
    }
    bool Set(std::vector<std::string> args) { return Snmp("snmpset", std::move(args)).status == 0; }

    // One control command; returns the whole reply.
    std::string Control(const std::string& command) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", control_.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return "error cannot connect";
        }
        timeval deadline{30, 0};  // a sim that stopped serving fails the test instead of hanging it
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &deadline, sizeof deadline);
        std::string line = command + "\n", reply;
        send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        char buf[65536];
        for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;)
            reply.append(buf, size_t(n));
        close(fd);
        if (!reply.empty() && reply.back() == '\n') reply.pop_back();
        return reply;
    }
    bool WaitAnswering() {
        return WaitUntil([&] { return Control("quiet") == "ok 0"; }, 10s) &&
               Value(SysName).find("Timeout") == std::string::npos;
    }

private:
    TempDir dir_;
    int port_ = 0;
    std::string control_;
    std::unique_ptr<ChildProcess> process_;
};

SimVariables ShippedModel() {
    SimVariables vars;
    std::string error;
    EXPECT_TRUE(SimModelFile::Parse(ReadFile(std::string(SIM_SOURCE_DIR) + "/sim/tarvo-model.txt"), vars, error))
        << error;
    return vars;
}

}  // namespace

TEST(SimAgent, EveryModelVariableAnswersWithItsSyntaxOverV1V2cAndV3) {
    SimVariables model = ShippedModel();
    Sim sim({"--user", "md5des:MD5:md5-secret:DES:des-secret", "--user", "shaaes:SHA:sha-secret:AES:aes-secret",
             "--user", "sha256:SHA-256:sha256-secret:AES-256:aes256-secret", "--user",
             "sha512:SHA-512:sha512-secret:AES-192:aes192-secret", "--user",
             "reeder:SHA-384:sha384-secret:AES-256-C:aes256c-secret", "--context", "ap1"});
    for (const char* version : {"1", "2c"}) {
        Result walk = sim.Snmp("snmpwalk", {"-Oq", "1.3"}, "rdcomm", version);
        ASSERT_EQ(walk.status, 0) << walk.output;
        EXPECT_EQ(Lines(walk.output), model.size()) << "SNMPv" << version;
    }
    Result bulk = sim.Snmp("snmpbulkwalk", {"-Cr50", E.substr(0, E.size() - 1)}, "rdcomm");
    std::istringstream in(bulk.output);
    size_t checked = 0;
    const std::map<SimType, std::string> printed = {{SimType::Integer, "INTEGER"},
                                                    {SimType::OctetString, "STRING"},
                                                    {SimType::IpAddress, "IpAddress"},
                                                    {SimType::TimeTicks, "Timeticks"},
                                                    {SimType::ObjectId, "OID"}};
    for (std::string line; std::getline(in, line);) {
        if (line.find("No more variables") != std::string::npos) continue;
        SimOid oid;
        ASSERT_TRUE(SimModelFile::ParseOid(line.substr(0, line.find(' ')), oid)) << line;
        const SimVariable& var = model.at(oid);
        std::string expected = var.value.hex ? "Hex-STRING" : printed.at(var.value.type);
        bool emptyString = expected == "STRING" && line.find("= \"\"") != std::string::npos;
        EXPECT_TRUE(emptyString || line.find("= " + expected + ":") != std::string::npos) << line;
        ++checked;
    }
    EXPECT_GT(checked, 1000u);

    const struct {
        const char *user, *auth, *authPass, *priv, *privPass;
    } users[] = {{"md5des", "MD5", "md5-secret", "DES", "des-secret"},
                 {"shaaes", "SHA", "sha-secret", "AES", "aes-secret"},
                 {"sha256", "SHA-256", "sha256-secret", "AES-256", "aes256-secret"},
                 {"sha512", "SHA-512", "sha512-secret", "AES-192", "aes192-secret"},
                 {"reeder", "SHA-384", "sha384-secret", "AES-256-C", "aes256c-secret"}};
    for (const auto& u : users) {
        Result r = RunTool({"snmpset", "-v3",      "-l",          "authPriv", "-u", u.user,     "-a", u.auth,
                            "-A",      u.authPass, "-x",          u.priv,     "-X", u.privPass, "-t", "3",
                            "-r",      "0",        sim.Address(), SysName,    "s",  u.user});
        EXPECT_EQ(r.status, 0) << u.user << ": " << r.output;
        EXPECT_EQ(sim.Value(SysName), std::string("\"") + u.user + "\"");
    }
    Result wrongKey =
        RunTool({"snmpget", "-v3", "-l", "authPriv",   "-u", "shaaes", "-a", "SHA", "-A",          "not-the-secret",
                 "-x",      "AES", "-X", "aes-secret", "-t", "1",      "-r", "0",   sim.Address(), SysName});
    EXPECT_NE(wrongKey.status, 0);
    Result noPriv = RunTool({"snmpget", "-v3", "-l", "authNoPriv", "-u", "shaaes", "-a", "SHA", "-A", "sha-secret",
                             "-t", "1", "-r", "0", sim.Address(), SysName});
    EXPECT_NE(noPriv.status, 0) << noPriv.output;
    // A configured context answers; an unknown one gets a report, not silence.
    for (const char* context : {"ap1", "elsewhere"}) {
        Result r = RunTool({"snmpget", "-v3",        "-l", "authPriv", "-u",          "shaaes",     "-a", "SHA",
                            "-A",      "sha-secret", "-x", "AES",      "-X",          "aes-secret", "-n", context,
                            "-t",      "1",          "-r", "0",        sim.Address(), SysName});
        bool known = std::string(context) == "ap1";
        EXPECT_EQ(r.status == 0, known) << context << ": " << r.output;
        if (!known) EXPECT_NE(r.output.find("Bad context"), std::string::npos) << r.output;
    }
    EXPECT_EQ(sim.Process().Output().find("secret"), std::string::npos) << "the log shows a passphrase";
}

TEST(SimAgent, SetsAreCheckedLikeARealAgentAndAtomic) {
    Sim sim;
    const struct {
        std::vector<std::string> args;
        const char *community, *version, *reason;
    } cases[] = {
        {{SysName, "i", "5"}, "wrcommu", "2c", "wrongType"},
        {{"1.3.6.1.2.1.1.1.0", "s", "x"}, "wrcommu", "2c", "notWritable"},
        {{E + "2.1.3.3.1.1.1.2.1", "i", "7"}, "wrcommu", "2c", "wrongValue"},
        {{E + "2.1.3.3.2.3.2.1.2.1", "x", "0011"}, "wrcommu", "2c", "wrongLength"},
        {{"1.3.6.1.2.1.1.9.0", "s", "x"}, "wrcommu", "2c", "noCreation"},
        {{SysName, "s", "x"}, "rdcomm", "2c", "noAccess"},
        {{SysName, "i", "5"}, "wrcommu", "1", "badValue"},
        {{"1.3.6.1.2.1.1.1.0", "s", "x"}, "wrcommu", "1", "noSuchName"},
        {{E + "4.8.7.0", "s", "13/01/2026 10:00:00"}, "wrcommu", "2c", "wrongValue"},
        {{E + "4.8.7.0", "s", "02/29/2027 10:00:00"}, "wrcommu", "2c", "wrongValue"},
        {{E + "4.8.7.0", "s", "04/31/2030 10:00:00"}, "wrcommu", "2c", "wrongValue"},
    };
    for (const auto& c : cases) {
        Result r = sim.Snmp("snmpset", c.args, c.community, c.version);
        EXPECT_NE(r.status, 0) << c.args[0];
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args[0] << ": " << r.output;
    }
    Result unknown = sim.Snmp("snmpget", {SysName}, "guess");
    EXPECT_NE(unknown.output.find("Timeout"), std::string::npos) << unknown.output;

    // The good first binding is not written when the second one fails.
    Result r = sim.Snmp("snmpset", {SysName, "s", "half", E + "2.1.3.3.1.1.1.2.1", "i", "9"});
    EXPECT_NE(r.output.find("wrongValue"), std::string::npos);
    EXPECT_NE(r.output.find("Failed object: .1.3.6.1.4.1"), std::string::npos) << r.output;
    EXPECT_EQ(sim.Value(SysName), "\"tarvo-ap\"");
    EXPECT_TRUE(sim.Set({SysName, "s", "whole", "1.3.6.1.2.1.1.6.0", "s", "Lab"}));
    EXPECT_EQ(sim.Value(SysName), "\"whole\"");
    EXPECT_EQ(sim.Value("1.3.6.1.2.1.1.6.0"), "\"Lab\"");

    // A set without bindings (a page whose list has nothing writable) succeeds.
    {
        const unsigned char set[] = {0x30, 0x19, 0x02, 0x01, 0x01, 0x04, 0x07, 'w',  'r',  'c',  'o',  'm',  'm', 'u',
                                     0xa3, 0x0b, 0x02, 0x01, 0x05, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x00};
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(std::stoi(sim.Address().substr(sim.Address().rfind(':') + 1))));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval tv{3, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sendto(fd, set, sizeof set, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        unsigned char reply[256];
        ssize_t n = recv(fd, reply, sizeof reply, 0);
        close(fd);
        ASSERT_EQ(n, ssize_t(sizeof set));
        EXPECT_EQ(reply[14], 0xa2);  // a response
        EXPECT_EQ(reply[21], 0x00);  // error-status noError
    }

    // A key-less column written without an instance reaches its one value.
    EXPECT_TRUE(sim.Set({E + "3.10.1.1.1", "i", "1"}));
    EXPECT_EQ(sim.Value(E + "3.10.1.1.1.0"), "1");
}

TEST(SimAgent, ApplyKeepsAndDiscardRevertsAndStateSurvivesRestart) {
    TempDir state;
    std::string engine;
    {
        // Quiet long enough after an apply for a get to time out inside it, however slowly a
        // loaded machine starts the tool.
        Sim sim({"--apply-quiet", "6000"}, state.Path());
        engine = sim.Control("engine");
        ASSERT_TRUE(sim.Set({SysName, "s", "kept"}));
        ASSERT_TRUE(sim.Set(
            {E + "3.15.2.1.0", "a", "192.168.0.7", E + "3.15.2.2.0", "x", "0A0000000007", E + "3.15.2.3.0", "i", "1"}));
        ASSERT_TRUE(sim.Set({E + "4.2.3.0", "i", "1", E + "4.2.4.0", "i", "0", E + "4.2.1.0", "i", "0"}));
        EXPECT_NE(sim.Control("quiet"), "ok 0");
        const std::string duringApply = sim.Value(SysName);
        // Only a get that ended while the device was still quiet shows its silence.
        if (sim.Control("quiet") != "ok 0")
            EXPECT_NE(duringApply.find("Timeout"), std::string::npos) << "answers while activating";
        ASSERT_TRUE(sim.WaitAnswering());
        EXPECT_EQ(sim.Value(E + "5.1.2.1.1.6.1"), "1");
        EXPECT_EQ(sim.Value(E + "4.2.3.0"), "0");

        ASSERT_TRUE(sim.Set({SysName, "s", "dropped"}));
        ASSERT_TRUE(sim.Set(
            {E + "3.15.2.1.0", "a", "192.168.0.9", E + "3.15.2.2.0", "x", "0A0000000009", E + "3.15.2.3.0", "i", "1"}));
        EXPECT_EQ(sim.Value(SysName), "\"dropped\"");
        EXPECT_EQ(sim.Value(E + "3.15.2.4.1.2.3"), "192.168.0.9");
        ASSERT_TRUE(sim.Set({E + "4.2.4.0", "i", "1", E + "4.2.3.0", "i", "0", E + "4.2.1.0", "i", "0"}));
        ASSERT_TRUE(sim.WaitAnswering());
        EXPECT_EQ(sim.Value(SysName), "\"kept\"");
        EXPECT_NE(sim.Value(E + "3.15.2.4.1.2.3").find("No Such Instance"), std::string::npos);

        ASSERT_TRUE(sim.Set({SysName, "s", "unsaved"}));
        sim.Process().Terminate();
    }
    Sim again({}, state.Path());
    EXPECT_EQ(again.Value(SysName), "\"kept\"");
    EXPECT_EQ(again.Value(E + "3.15.2.4.1.2.2"), "192.168.0.7");
    std::string id = engine.substr(3, engine.find(' ', 3) - 3);
    EXPECT_EQ(again.Control("engine").substr(0, 3 + id.size()), "ok " + id);
    EXPECT_GT(std::stoi(again.Control("engine").substr(4 + id.size())), std::stoi(engine.substr(4 + id.size())));

    ASSERT_TRUE(again.Set({E + "3.1.2.2.1.3.1", "a", "192.168.0.120", E + "4.2.3.0", "i", "1"}));
    ASSERT_TRUE(again.WaitAnswering());
    ASSERT_TRUE(again.Set({E + "4.2.2.0", "i", "1"}));
    ASSERT_TRUE(again.WaitAnswering());
    EXPECT_EQ(again.Value(SysName), "\"tarvo-ap\"");
    EXPECT_EQ(again.Value(E + "2.1.1.1.1.2.1"), "192.168.0.50");
    EXPECT_EQ(again.Value(E + "3.1.2.2.1.3.1"), "192.168.0.100");
}

TEST(SimAgent, SettingsThatExcludeEachOtherAreEnforced) {
    const std::string Vlan = E + "3.6.1.1.0", ApMode = E + "2.1.3.3.1.1.1.28.1", Limit = E + "4.10.1.1.0",
                      Redirect = E + "3.14.1.1.0", Nap = E + "2.1.3.3.2.1.1.22.1", Acl = E + "2.1.3.3.2.3.2.1.1.1",
                      Zone = E + "2.1.3.3.7.1.1.1.1", AllValid = E + "3.4.4.9.0", AsRogue = E + "3.4.4.10.0",
                      Auth = E + "2.1.3.3.2.1.1.1.1";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> before;  // set without SNMP
        std::pair<std::string, int> write;
        std::vector<std::pair<std::string, int>> after;
    } cases[] = {
        {"VLAN on leaves WDS and the administrator limit",
         {{ApMode, 2}, {Limit, 3}},
         {Vlan, 1},
         {{ApMode, 1}, {Limit, 0}}},
        {"administrator limit on",
         {{Vlan, 1}, {Redirect, 1}, {Nap, 1}},
         {Limit, 2},
         {{Vlan, 0}, {Redirect, 0}, {Nap, 0}}},
        {"access protection with a limit by VLAN ID", {{Limit, 3}}, {Nap, 1}, {{Limit, 0}}},
        {"access protection with a limit by address", {{Limit, 2}}, {Nap, 1}, {{Limit, 2}}},
        {"ACL mode other than reject", {{Zone, 1}}, {Acl, 1}, {{Zone, 0}}},
        {"rogue policy: all new as valid", {{AsRogue, 1}}, {AllValid, 1}, {{AsRogue, 0}}},
        {"rogue policy: unknown as rogue", {{AllValid, 1}}, {AsRogue, 1}, {{AllValid, 0}}},
        {"leaving WPA2-Enterprise with VLAN and protection", {{Auth, 7}, {Vlan, 1}, {Nap, 1}}, {Auth, 6}, {{Vlan, 0}}},
        {"WPA-Enterprise to WPA2-Enterprise", {{Auth, 5}, {Vlan, 1}, {Nap, 1}}, {Auth, 7}, {{Vlan, 1}}},
        {"leaving Enterprise without protection", {{Auth, 7}, {Vlan, 1}}, {Auth, 6}, {{Vlan, 1}}},
    };
    Sim sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [oid, v] : c.before)
            ASSERT_EQ(sim.Control("set " + oid + "|2|" + std::to_string(v)), "ok");
        ASSERT_TRUE(sim.Set({c.write.first, "i", std::to_string(c.write.second)}));
        for (const auto& [oid, v] : c.after)
            EXPECT_EQ(sim.Held(oid), "2|" + std::to_string(v)) << oid;
        for (const auto& [oid, v] : c.before)  // back to a neutral state for the next case
            sim.Control("set " + oid + "|2|0");
        sim.Control("set " + c.write.first + "|2|0");
    }
}

TEST(SimAgent, PeriodicKeyChangeMakesUpAPassphrase) {
    Sim sim;
    const std::pair<std::string, std::string> ssids[] = {
        {E + "2.1.3.3.2.1.1.29.1", E + "2.1.3.3.2.1.1.33.1"},  // primary SSID
        {E + "3.3.3.1.17.1.3", E + "3.3.3.1.21.1.3"},          // an additional SSID
    };
    for (const auto& [control, phrase] : ssids) {
        SCOPED_TRACE(control);
        EXPECT_EQ(sim.Held(phrase), "4|");
        ASSERT_TRUE(sim.Set({control, "i", "1"}));
        std::string made = sim.Held(phrase);
        EXPECT_EQ(made.size(), 2u + 16u) << made;
        ASSERT_TRUE(sim.Set({control, "i", "1"}));
        EXPECT_NE(sim.Held(phrase), made) << "each key change makes a new passphrase";
        EXPECT_EQ(sim.Process().Output().find(made.substr(2)), std::string::npos) << "the log shows the passphrase";
    }
    // While the key changes periodically, a new schedule or security makes a new key; the
    // same values written again do not.
    const std::string phrase = E + "2.1.3.3.2.1.1.33.1", week = E + "2.1.3.3.2.1.1.30.1";
    std::string made = sim.Held(phrase);
    ASSERT_TRUE(sim.Set({week, "i", "0"}));
    EXPECT_EQ(sim.Held(phrase), made);
    ASSERT_TRUE(sim.Set({week, "i", "3"}));
    EXPECT_NE(sim.Held(phrase), made);
}

TEST(SimAgent, WirelessSettingsAreCheckedAgainstEachOther) {
    const std::string W = E + "2.1.3.3.", Mode = W + "1.1.1.28.1", Band = W + "1.1.1.34.1", Channel = W + "1.1.1.3.1",
                      Auth = W + "2.1.1.1.1", Cipher = W + "2.1.1.5.1", Mssid = E + "3.3.1.1.1.1",
                      Method2 = W + "2.2.1.2.1.2", Key2 = W + "2.2.1.3.1.2", CloneStatus = W + "6.1.1.1.1",
                      CloneSource = W + "6.1.1.2.1", CloneMac = W + "6.1.1.3.1";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> before;  // set without SNMP
        std::vector<std::string> args;
        const char* reason;  // nullptr: accepted
    } cases[] = {
        {"WDS knows no WPA-Enterprise", {{Mode, 3}}, {Auth, "i", "7"}, "inconsistentValue"},
        {"WDS takes WPA2-PSK", {{Mode, 3}}, {Auth, "i", "6"}, nullptr},
        {"WDS with AP takes WPA2-auto-PSK", {{Mode, 2}}, {Auth, "i", "8"}, nullptr},
        {"a client knows no shared key", {{Mode, 4}}, {Auth, "i", "2"}, "inconsistentValue"},
        {"mode and security in one set", {{Mode, 1}}, {Mode, "i", "3", Auth, "i", "5"}, "inconsistentValue"},
        {"WDS links carry AES only", {{Mode, 3}}, {Cipher, "i", "1"}, "inconsistentValue"},
        {"WDS with AP offers no TKIP", {{Mode, 2}}, {Cipher, "i", "3"}, "inconsistentValue"},
        {"an access point offers TKIP", {{Mode, 1}}, {Cipher, "i", "3"}, nullptr},
        {"no Multi-SSID for a client", {{Mode, 4}}, {Mssid, "i", "1"}, "inconsistentValue"},
        {"HEX key of 26 digits", {{Method2, 2}}, {Key2, "s", "00112233445566778899AABBCC"}, nullptr},
        {"HEX key with a letter past F", {{Method2, 2}}, {Key2, "s", "001122334G"}, "inconsistentValue"},
        {"ASCII key of 6 characters", {{Method2, 1}}, {Key2, "s", "abcdef"}, "inconsistentValue"},
        {"method and key in one set", {{Method2, 1}}, {Method2, "i", "2", Key2, "s", "0011223344"}, nullptr},
        {"a method the held key does not fit", {{Method2, 2}}, {Method2, "i", "1"}, "inconsistentValue"},
        {"channel of the other band", {{Band, 0}}, {Channel, "i", "36"}, "inconsistentValue"},
        {"band and channel together", {{Band, 0}}, {Band, "i", "1", Channel, "i", "149"}, nullptr},
        {"passphrase of 7", {}, {W + "2.1.1.4.1", "s", "1234567"}, "wrongLength"},
        {"passphrase of 63", {}, {W + "2.1.1.4.1", "s", std::string(63, 'p')}, nullptr},
        {"group key interval 299", {}, {W + "2.1.1.6.1", "i", "299"}, "wrongValue"},
        {"re-key interval 169", {}, {W + "2.1.1.32.1", "i", "169"}, "wrongValue"},
        {"re-key start 24:00", {}, {W + "2.1.1.31.1", "s", "24:00"}, "wrongValue"},
        {"re-key start 23:59", {}, {W + "2.1.1.31.1", "s", "23:59"}, nullptr},
        {"RADIUS port 0", {}, {W + "2.1.1.9.1", "i", "0"}, "wrongValue"},
        {"RADIUS secret of 65", {}, {W + "2.1.1.10.1", "s", std::string(65, 's')}, "wrongLength"},
        {"cloned group address", {}, {CloneMac, "x", "010000000001"}, "wrongValue"},
        {"manual clone without an address",
         {{CloneStatus, 1}},
         {CloneSource, "i", "2", CloneMac, "x", "000000000000"},
         "inconsistentValue"},
    };
    Sim sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [oid, v] : c.before)
            ASSERT_EQ(sim.Control("set " + oid + "|2|" + std::to_string(v)), "ok");
        Result r = sim.Snmp("snmpset", c.args);
        if (c.reason)
            EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        else
            EXPECT_EQ(r.status, 0) << r.output;
    }
    // A refused set changes nothing.
    ASSERT_EQ(sim.Control("set " + Mode + "|2|1"), "ok");
    ASSERT_EQ(sim.Control("set " + Auth + "|2|6"), "ok");
    EXPECT_FALSE(sim.Set({Mode, "i", "3", Auth, "i", "5"}));
    EXPECT_EQ(sim.Held(Mode), "2|1");
    EXPECT_EQ(sim.Held(Auth), "2|6");
}

TEST(SimAgent, AModeOrBandChangeKeepsOnlyWhatItCanDo) {
    const std::string W = E + "2.1.3.3.", Mode = W + "1.1.1.28.1", Band = W + "1.1.1.34.1", Channel = W + "1.1.1.3.1",
                      Auto = W + "1.1.1.24.1", Auth = W + "2.1.1.1.1", Cipher = W + "2.1.1.5.1",
                      Mssid = E + "3.3.1.1.1.1", Vlan = E + "3.6.1.1.0", Nap = W + "2.1.1.22.1",
                      CloneStatus = W + "6.1.1.1.1", CloneSource = W + "6.1.1.2.1";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> before;
        std::pair<std::string, int> write;
        std::vector<std::pair<std::string, std::string>> after;  // held values
    } cases[] = {
        {"WDS: Enterprise falls back to open, TKIP to AES, Multi-SSID off",
         {{Mode, 1}, {Auth, 7}, {Cipher, 3}, {Mssid, 1}},
         {Mode, 3},
         {{Auth, "2|1"}, {Cipher, "2|2"}, {Mssid, "2|0"}}},
        {"WDS: a PSK falls back to WPA2-PSK, auto cipher to AES",
         {{Mode, 1}, {Auth, 8}, {Cipher, 1}},
         {Mode, 3},
         {{Auth, "2|6"}, {Cipher, "2|2"}}},
        {"WDS with AP keeps WPA2-auto-PSK and Multi-SSID",
         {{Mode, 1}, {Auth, 8}, {Cipher, 1}, {Mssid, 1}},
         {Mode, 2},
         {{Auth, "2|8"}, {Cipher, "2|1"}, {Mssid, "2|1"}}},
        {"leaving Enterprise by a new mode turns VLAN off",
         {{Mode, 1}, {Auth, 9}, {Vlan, 1}, {Nap, 1}},
         {Mode, 4},
         {{Auth, "2|1"}, {Vlan, "2|0"}}},
        {"a new band without a channel takes its first channel",
         {{Band, 0}, {Channel, 6}},
         {Band, 1},
         {{Channel, "2|36"}}},
        {"automatic channel: the least crowded of 1, 6 and 11",
         {{Band, 0}, {Auto, 0}},
         {Auto, 1},
         {{E + "5.1.2.1.1.8.1", "2|1"}}},
        {"a cloned address found automatically is the first station's",
         {{CloneSource, 1}},
         {CloneStatus, 1},
         {{W + "6.1.1.3.1", "4x|00265E1A2B10"}}},
    };
    Sim sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [oid, v] : c.before)
            ASSERT_EQ(sim.Control("set " + oid + "|2|" + std::to_string(v)), "ok");
        ASSERT_TRUE(sim.Set({c.write.first, "i", std::to_string(c.write.second)}));
        for (const auto& [oid, v] : c.after)
            EXPECT_EQ(sim.Held(oid), v) << oid;
    }
    // The channel in use follows the channel chosen while automatic choice is off.
    ASSERT_TRUE(sim.Set({Auto, "i", "0", Band, "i", "0", Channel, "i", "11"}));
    EXPECT_EQ(sim.Value(E + "5.1.2.1.1.8.1"), "11");
    // The mode reads "changed" until the settings are activated.
    ASSERT_EQ(sim.Control("set " + Mode + "|2|1"), "ok");
    ASSERT_TRUE(sim.Set({E + "4.2.3.0", "i", "1"}));
    ASSERT_TRUE(sim.WaitAnswering());
    EXPECT_EQ(sim.Value(W + "1.1.1.38.1"), "\"Access Point\"");
    ASSERT_TRUE(sim.Set({Mode, "i", "3"}));
    EXPECT_EQ(sim.Value(W + "1.1.1.38.1"), "\"changed\"");
    ASSERT_TRUE(sim.Set({E + "4.2.3.0", "i", "1"}));
    ASSERT_TRUE(sim.WaitAnswering());
    EXPECT_EQ(sim.Value(W + "1.1.1.38.1"), "\"WDS\"");
}

TEST(SimAgent, SecretsNeverReadBackInTheClear) {
    Sim sim;
    const std::string W = E + "2.1.3.3.";
    const std::pair<std::string, std::string> secrets[] = {
        {W + "2.2.1.3.1.1", "wepk1"},               // WEP key 1
        {W + "2.1.1.4.1", "tarvo-wpa2-key"},        // passphrase
        {W + "2.1.1.10.1", "tarvo-radius"},         // RADIUS secret
        {E + "3.3.3.1.11.1.1", "guest-pass-2026"},  // an additional SSID's passphrase
    };
    Result walk = sim.Snmp("snmpwalk", {"-Oq", E.substr(0, E.size() - 1)});
    for (const auto& [oid, clear] : secrets) {
        SCOPED_TRACE(oid);
        EXPECT_EQ(sim.Value(oid), "\"" + std::string(clear.size(), '*') + "\"");
        EXPECT_EQ(sim.Held(oid), "4|" + clear) << "the device keeps the secret itself";
        EXPECT_EQ(walk.output.find("\"" + clear + "\""), std::string::npos);
    }
    // A new key is taken, and reads back masked at its own length.
    ASSERT_TRUE(sim.Set({W + "2.2.1.3.1.1", "s", "secret-key-13"}));
    EXPECT_EQ(sim.Value(W + "2.2.1.3.1.1"), "\"*************\"");
    EXPECT_EQ(sim.Held(W + "2.2.1.3.1.1"), "4|secret-key-13");
}

TEST(SimAgent, SiteSurveysFindTheNeighboursOfTheBandInUse) {
    Sim sim;
    const std::string W = E + "2.1.3.3.";
    struct Table {
        std::string refresh, channelColumn;
    } tables[] = {{W + "1.3.1.1.1.1", W + "1.3.2.1.3"}, {W + "1.4.1.1.1.1", W + "1.4.2.1.2"}};
    auto channels = [&](const std::string& column) {
        std::set<int> found;
        Result r = sim.Snmp("snmpwalk", {"-Oqv", column});
        std::istringstream in(r.output);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) found.insert(std::stoi(line));
        return found;
    };
    for (int band : {0, 1}) {
        ASSERT_TRUE(sim.Set({W + "1.1.1.34.1", "i", std::to_string(band)}));
        for (const Table& t : tables) {
            SCOPED_TRACE(t.refresh + " band " + std::to_string(band));
            ASSERT_TRUE(sim.Set({t.refresh, "i", "1"}));
            EXPECT_EQ(sim.Value(t.refresh), "0") << "the trigger reads idle again";
            std::set<int> found = channels(t.channelColumn);
            EXPECT_GE(found.size(), 3u);
            for (int c : found)
                EXPECT_EQ(c >= 36, band == 1) << "channel " << c;
        }
    }
    EXPECT_GE(Lines(sim.Snmp("snmpwalk", {W + "1.3.2.1.7"}).output), 6u) << "several networks";
}

TEST(SimAgent, MailProviderSwitchShowsPresetsAndKeepsTheInternalServersValues) {
    Sim sim;
    const std::string provider = E + "5.4.11.1.1.12.1", port = E + "5.4.11.1.1.10.1", auth = E + "5.4.11.1.1.6.1",
                      ssl = E + "5.4.11.1.1.11.1";
    ASSERT_TRUE(sim.Set({port, "i", "2525", auth, "i", "1"}));
    // Looking at a provider's presets and switching back loses nothing.
    ASSERT_TRUE(sim.Set({provider, "i", "2"}));
    EXPECT_EQ(sim.Held(port), "2|465");
    EXPECT_EQ(sim.Held(ssl), "2|1");
    ASSERT_TRUE(sim.Set({provider, "i", "3"}));
    EXPECT_EQ(sim.Held(port), "2|587");
    ASSERT_TRUE(sim.Set({provider, "i", "1"}));
    EXPECT_EQ(sim.Held(port), "2|2525");
    EXPECT_EQ(sim.Held(auth), "2|1");
    EXPECT_EQ(sim.Held(ssl), "2|0");
    // Saving a provider together with its values keeps the values written.
    ASSERT_TRUE(sim.Set({provider, "i", "2", port, "i", "2465", auth, "i", "0"}));
    EXPECT_EQ(sim.Held(port), "2|2465");
    EXPECT_EQ(sim.Held(auth), "2|0");
    EXPECT_EQ(sim.Held(ssl), "2|1");
    // The provider is a setting: the configuration carries it.
    ASSERT_TRUE(sim.Set({E + "4.2.3.0", "i", "1"}));
    ASSERT_TRUE(sim.WaitAnswering());
    ASSERT_TRUE(sim.Set({provider, "i", "1"}));
    ASSERT_TRUE(sim.Set({E + "4.2.4.0", "i", "1"}));  // discard
    ASSERT_TRUE(sim.WaitAnswering());
    EXPECT_EQ(sim.Held(provider), "2|2");
    EXPECT_EQ(sim.Held(port), "2|2465");
}

TEST(SimAgent, StatusTablesAndCountersMoveLikeTheDevice) {
    Sim sim;
    // A WDS refresh measures the linked peer again; the unlinked one stays at 0.
    const std::string rssi = E + "2.1.3.3.5.2.1.5.1.";
    ASSERT_EQ(sim.Control("set " + rssi + "1|2|1"), "ok");
    ASSERT_TRUE(sim.Set({E + "2.1.3.3.5.1.1.1.1", "i", "1"}));
    long linked = std::stol(sim.Held(rssi + "1").substr(2));
    EXPECT_GE(linked, 40);
    EXPECT_LE(linked, 100);
    EXPECT_EQ(sim.Held(rssi + "2"), "2|0");
    EXPECT_EQ(sim.Held(E + "2.1.3.3.5.2.1.9.1.2"), "4|off");
    // Counters are 32 bits wide: past 2^31 they read negative, then they wrap to small values.
    const std::string rxPackets = E + "5.2.1.1.1.1.4.1";
    ASSERT_EQ(sim.Control("set " + rxPackets + "|2|2147483640"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return std::stol(sim.Value(rxPackets)) < 0; }, 5s));
    ASSERT_EQ(sim.Control("set " + rxPackets + "|2|-3"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return std::stol(sim.Value(rxPackets)) > 0; }, 5s));
}

TEST(SimAgent, CommandsChangeTheirTables) {
    Sim sim;
    const std::string acl = E + "2.1.3.3.2.3.3.1.2.";
    ASSERT_TRUE(sim.Set({E + "2.1.3.3.2.3.2.1.2.1", "x", "0A0B0C0D0E0F"}));
    EXPECT_EQ(sim.Held(acl + "3"), "4x|0A0B0C0D0E0F");
    ASSERT_TRUE(sim.Set({E + "2.1.3.3.2.3.2.1.3.1", "x", "00265E1A2B10"}));
    EXPECT_EQ(sim.Held(acl + "1"), "4x|000000000000");

    // Remote APs: delete all, then one PDU appends its bindings in order.
    const std::string add = E + "2.1.3.3.1.2.2.1.1.1";
    ASSERT_TRUE(sim.Set({E + "2.1.3.3.1.2.2.1.3.1", "i", "1"}));
    ASSERT_TRUE(sim.Set({add, "x", "0A0000000001", add, "x", "0A0000000002"}));
    EXPECT_EQ(sim.Held(E + "2.1.3.3.1.2.1.1.2.1.1"), "4x|0A0000000001");
    EXPECT_EQ(sim.Held(E + "2.1.3.3.1.2.1.1.2.1.2"), "4x|0A0000000002");
    EXPECT_EQ(sim.Held(E + "2.1.3.3.1.2.1.1.2.1.3"), "4x|000000000000");
    std::string log = sim.Control("setlog");
    EXPECT_NE(log.find("pdu 2\n" + add + "|4x|0A0000000001\n" + add + "|4x|0A0000000002"), std::string::npos) << log;
    // The same remote AP is listed once; a group address is no access point.
    ASSERT_TRUE(sim.Set({add, "x", "0A0000000001"}));
    EXPECT_EQ(sim.Held(E + "2.1.3.3.1.2.1.1.2.1.3"), "4x|000000000000");
    EXPECT_NE(sim.Snmp("snmpset", {add, "x", "010000000003"}).output.find("wrongValue"), std::string::npos);

    // Schedules: add from the scalars, delete by name and SSID index.
    const std::string s = E + "3.10.1.2.";
    ASSERT_TRUE(sim.Set({s + "1.0", "s", "lunch", s + "2.0",  "i", "2",     s + "3.0", "i", "0",
                         s + "4.0", "s", "12:00", s + "5.0",  "s", "13:00", s + "8.0", "i", "1",
                         s + "9.0", "i", "1",     s + "10.0", "i", "0",     s + "7.0", "i", "1"}));
    EXPECT_EQ(sim.Value(E + "3.10.2.1.1.2.3"), "\"lunch\"");
    EXPECT_EQ(sim.Value(E + "3.10.2.1.1.3.3"), "\"Mon\"");
    EXPECT_EQ(sim.Value(E + "3.10.2.1.1.4.3"), "\"12:00-13:00\"");
    EXPECT_EQ(sim.Value(E + "3.10.2.1.1.7.3"), "\"guest\"");
    ASSERT_TRUE(sim.Set({s + "1.0", "s", "night-off", s + "8.0", "i", "0", s + "10.0", "i", "1", s + "7.0", "i", "0"}));
    EXPECT_EQ(sim.Value(E + "3.10.2.1.1.2.1"), "\"weekend\"");
    EXPECT_EQ(sim.Value(E + "3.10.2.1.1.2.2"), "\"lunch\"");
    EXPECT_NE(sim.Value(E + "3.10.2.1.1.2.3").find("No Such Instance"), std::string::npos);

    // ARP protection list: add, refuse duplicates silently, delete by pair.
    ASSERT_TRUE(sim.Set(
        {E + "3.15.2.1.0", "a", "192.168.0.254", E + "3.15.2.2.0", "x", "0000AA00BB01", E + "3.15.2.3.0", "i", "1"}));
    EXPECT_EQ(sim.Value(E + "3.15.2.4.1.2.2"), "192.168.0.254");
    ASSERT_TRUE(sim.Set(
        {E + "3.15.2.1.0", "a", "192.168.0.1", E + "3.15.2.2.0", "x", "001122334455", E + "3.15.2.3.0", "i", "0"}));
    EXPECT_EQ(sim.Value(E + "3.15.2.4.1.2.1"), "192.168.0.254");

    // Deleting rows by index, and an index that does not exist.
    ASSERT_TRUE(sim.Set({E + "3.1.3.3.0", "i", "1"}));
    EXPECT_EQ(sim.Value(E + "3.1.3.2.1.4.1"), "0.0.0.0");
    EXPECT_NE(sim.Snmp("snmpset", {E + "3.1.3.3.0", "i", "99"}).output.find("wrongValue"), std::string::npos);
    ASSERT_TRUE(sim.Set({E + "3.6.1.3.1.22.2", "i", "1"}));
    EXPECT_EQ(sim.Value(E + "3.6.1.3.1.2.2"), "0");
    ASSERT_TRUE(sim.Set({E + "3.6.3.1.0", "i", "1"}));
    EXPECT_EQ(sim.Value(E + "3.6.3.2.1.2.2"), "\"20\"");  // LAN: tagged in VLAN 20 only now
    EXPECT_EQ(sim.Value(E + "3.6.3.2.1.3.2"), "\"1\"");

    // Counters grow and clear; the clock takes the manual form.
    const std::string txPackets = E + "5.2.1.1.1.1.1.1";
    long before = std::stol(sim.Value(txPackets));
    EXPECT_TRUE(WaitUntil([&] { return std::stol(sim.Value(txPackets)) > before; }, 5s));
    ASSERT_TRUE(sim.Set({E + "5.2.1.1.1.1.16.1", "i", "1"}));
    EXPECT_LT(std::stol(sim.Value(txPackets)), before);
    ASSERT_TRUE(sim.Set({E + "4.8.7.0", "s", "02/28/2027 23:59:58"}));
    EXPECT_NE(sim.Value(E + "4.8.7.0").find("02/28/2027 23:59:5"), std::string::npos);
}

// DHCP leases, VLAN port list and PVIDs, and the table sizes the network pages rely on.
TEST(SimAgent, NetworkServicesFollowTheirSettings) {
    Sim sim;
    const std::string pool = E + "3.1.2.2.1.", lease = E + "3.1.4.2.1.", vlan = E + "3.6.1.3.1.",
                      pvid = E + "3.6.2.2.1.", ports = E + "3.6.3.2.1.";

    // Leases only from the pool, as long as the lease time, and none with the server off.
    ASSERT_TRUE(sim.Set({pool + "3.1", "a", "192.168.0.200", pool + "4.1", "a", "192.168.0.201", pool + "11.1", "i",
                         "3600", E + "3.1.4.1.0", "i", "1"}));
    EXPECT_EQ(sim.Value(lease + "4.1"), "192.168.0.200");
    EXPECT_EQ(sim.Value(lease + "4.2"), "192.168.0.201");
    EXPECT_NE(sim.Value(lease + "4.3").find("No Such Instance"), std::string::npos);
    EXPECT_EQ(sim.Held(lease + "5.1"), "67|360000");
    EXPECT_EQ(sim.Held(lease + "5.2"), "67|260000");
    ASSERT_TRUE(sim.Set({E + "3.1.3.1.0", "i", "0", E + "3.1.4.3.0", "i", "1"}));
    EXPECT_NE(sim.Value(E + "3.1.4.4.1.4.1").find("No Such Instance"), std::string::npos);
    ASSERT_TRUE(sim.Set({E + "3.1.1.0", "i", "0", E + "3.1.4.1.0", "i", "1"}));
    EXPECT_NE(sim.Value(lease + "4.1").find("No Such Instance"), std::string::npos);

    // Values the device refuses.
    for (const auto& [oid, value, reason] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{pool + "11.1", "59", "wrongValue"},
                                                                        {pool + "11.1", "31536001", "wrongValue"},
                                                                        {vlan + "2.4", "0", "wrongValue"},
                                                                        {vlan + "2.4", "4095", "wrongValue"},
                                                                        {pvid + "2.1", "4095", "wrongValue"}}) {
        Result r = sim.Snmp("snmpset", {oid, "i", value});
        EXPECT_NE(r.output.find(reason), std::string::npos) << oid << " " << value << ": " << r.output;
    }
    EXPECT_NE(sim.Snmp("snmpset", {vlan + "3.4", "s", std::string(33, 'v')}).output.find("wrongLength"),
              std::string::npos);

    // The port list's last four ports are the WDS links.
    ASSERT_TRUE(sim.Set({vlan + "14.3", "i", "1", E + "3.6.3.1.0", "i", "1"}));
    EXPECT_EQ(sim.Value(ports + "4.7"), "\"W-1\"");
    EXPECT_EQ(sim.Value(ports + "2.7"), "\"20\"");
    EXPECT_EQ(sim.Value(ports + "3.7"), "\"1\"");

    // Automatic PVIDs follow the first VLAN a port is untagged in, also after a delete.
    ASSERT_TRUE(sim.Set({vlan + "7.1", "i", "0", E + "3.6.2.1.0", "i", "1"}));
    EXPECT_EQ(sim.Value(pvid + "5.1"), "10");  // S-1: untagged in VLAN 10
    EXPECT_EQ(sim.Value(pvid + "2.1"), "1");   // Mgmt
    ASSERT_TRUE(sim.Set({vlan + "22.2", "i", "1"}));
    EXPECT_EQ(sim.Value(pvid + "5.1"), "1");

    // A set-only fault leaves reads alone.
    ASSERT_EQ(sim.Control("error " + vlan + "3.4 13 set"), "ok");
    EXPECT_EQ(sim.Value(vlan + "3.4"), "\"\"");
    EXPECT_NE(sim.Snmp("snmpset", {vlan + "3.4", "s", "x"}).output.find("resourceUnavailable"), std::string::npos);

    // The rule table holds 64 rules.
    EXPECT_EQ(sim.Value(E + "3.7.2.5.1.3.64"), "\"\"");
    EXPECT_NE(sim.Value(E + "3.7.2.5.1.3.65").find("No Such Instance"), std::string::npos);
}

namespace {

// Every transfer command against the PC's TFTP server serving `root` on `tftpPort`.
void ExerciseTransfers(const TempDir& root, int tftpPort) {
    Sim sim({"--tftp-port", std::to_string(tftpPort), "--tftp-timeout", "5000"});
    auto transfer = [&](const std::string& file, int command, int upgrade) {
        EXPECT_TRUE(sim.Set({E + "4.3.2.1.0", "a", "127.0.0.1", E + "4.3.2.2.0", "s", file}));
        Result r = sim.Snmp("snmpset", {E + "4.3.2.4.0", "i", std::to_string(command)});
        if (r.status != 0 || upgrade == 0) return r;
        return sim.Snmp("snmpset", {E + "4.3.2.5.0", "i", std::to_string(upgrade)});
    };

    WriteFile(root.File("old.bin"), SimFiles::MakeImage(SimImage::Kind::Firmware, "1.0.0", "payload"));
    Result refused = transfer("old.bin", 2, 1);
    EXPECT_NE(refused.output.find("Unknown Error"), std::string::npos) << refused.output;  // error-status 19
    EXPECT_EQ(sim.Value(E + "5.1.1.0"), "\"2.10.015\"");
    WriteFile(root.File("new.bin"), SimFiles::MakeImage(SimImage::Kind::Firmware, "2.11.000", std::string(3000, 'x')));
    EXPECT_EQ(transfer("new.bin", 2, 1).status, 0);
    EXPECT_EQ(sim.Value(E + "5.1.1.0"), "\"2.11.000\"");
    EXPECT_NE(transfer("missing.bin", 2, 0).output.find("genError"), std::string::npos);

    // Language pack, certificate and key; a key is not a certificate.
    WriteFile(root.File("lang.bin"), SimFiles::MakeImage(SimImage::Kind::Language, "1.0", "de"));
    EXPECT_EQ(transfer("lang.bin", 2, 1).status, 0);
    WriteFile(root.File("cert.pem"), "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    WriteFile(root.File("key.pem"), "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n");
    EXPECT_EQ(transfer("cert.pem", 2, 7).status, 0);
    EXPECT_EQ(transfer("key.pem", 2, 8).status, 0);
    EXPECT_NE(transfer("key.pem", 2, 7).output.find("genError"), std::string::npos);

    // Configuration: save, change, restore the saved file.
    ASSERT_TRUE(sim.Set({SysName, "s", "saved-name", E + "4.2.3.0", "i", "1"}));
    ASSERT_TRUE(sim.WaitAnswering());
    ASSERT_EQ(transfer("config.dcf", 3, 2).status, 0);
    std::string saved = ReadFile(root.File("config.dcf"));
    EXPECT_NE(saved.find(SysName + "|4|saved-name|rw"), std::string::npos);
    ASSERT_TRUE(sim.Set({SysName, "s", "other"}));
    ASSERT_EQ(transfer("config.dcf", 2, 3).status, 0);
    EXPECT_EQ(sim.Value(SysName), "\"saved-name\"");
    WriteFile(root.File("bad.dcf"), "1.3.6.1.2.1.1.1.0|4|read-only\n");
    EXPECT_NE(transfer("bad.dcf", 2, 3).status, 0);

    // ACL out and in.
    ASSERT_EQ(transfer("out.acl", 5, 9).status, 0);
    EXPECT_EQ(ReadFile(root.File("out.acl")), SimFiles::FormatAcl({"00265E1A2B10", "00265E1A2B11"}));
    WriteFile(root.File("in.acl"), "AA:BB:CC:00:00:01\n");
    ASSERT_EQ(transfer("in.acl", 2, 9).status, 0);
    EXPECT_EQ(sim.Held(E + "2.1.3.3.2.3.3.1.2.1"), "4x|AABBCC000001");
    EXPECT_EQ(sim.Held(E + "2.1.3.3.2.3.3.1.2.2"), "4x|000000000000");

    // The log, in the "time|[type]message" form.
    ASSERT_TRUE(sim.Set({E + "5.4.4.0", "a", "127.0.0.1", E + "5.4.5.0", "s", "LogFile.RD", E + "5.4.6.0", "i", "0"}));
    ASSERT_TRUE(sim.Set({E + "5.4.6.0", "i", "1"}));
    std::string logText = ReadFile(root.File("LogFile.RD"));
    EXPECT_NE(logText.find("|[SYSACT]Firmware upgraded to 2.11.000"), std::string::npos) << logText;
}

}  // namespace

TEST(SimAgent, TransfersMoveFilesByteForByteWithTftpdHpa) {
    if (geteuid() != 0) GTEST_SKIP() << "tftpd-hpa serves files only when started as root";
    TempDir root;
    int tftpPort = FreeUdpPort();
    ChildProcess tftpd({"/usr/sbin/in.tftpd", "-L", "-s", root.Path(), "-c", "-u", "root", "-a",
                        "127.0.0.1:" + std::to_string(tftpPort)});
    ExerciseTransfers(root, tftpPort);
}

TEST(SimAgent, TransfersMoveFilesByteForByteWithTheModulesServer) {
    std::string server = std::string(SIM_BIN_DIR) + "/tarvo-tftpd";
    if (access(server.c_str(), X_OK) != 0) GTEST_SKIP() << "tarvo-tftpd is not built";
    TempDir root;
    int tftpPort = FreeUdpPort();
    ChildProcess tftpd({server, "--root", root.Path(), "--port", std::to_string(tftpPort), "--address", "127.0.0.1"});
    ASSERT_TRUE(
        WaitUntil([&] { return tftpd.Output().find("listening on") != std::string::npos || !tftpd.Running(); }, 10s));
    ASSERT_TRUE(tftpd.Running()) << tftpd.Output();
    ExerciseTransfers(root, tftpPort);
}

// The MAC ACL: add and delete, and the ".acl" file both ways, a refused file leaving the list
// as it was.
TEST(SimAgent, MacAclListFollowsItsCommandsAndFiles) {
    std::string server = std::string(SIM_BIN_DIR) + "/tarvo-tftpd";
    if (access(server.c_str(), X_OK) != 0) GTEST_SKIP() << "tarvo-tftpd is not built";
    TempDir root;
    int tftpPort = FreeUdpPort();
    ChildProcess tftpd({server, "--root", root.Path(), "--port", std::to_string(tftpPort), "--address", "127.0.0.1"});
    ASSERT_TRUE(
        WaitUntil([&] { return tftpd.Output().find("listening on") != std::string::npos || !tftpd.Running(); }, 10s));
    ASSERT_TRUE(tftpd.Running()) << tftpd.Output();
    Sim sim({"--tftp-port", std::to_string(tftpPort), "--tftp-timeout", "5000"});
    const std::string add = E + "2.1.3.3.2.3.2.1.2.1", del = E + "2.1.3.3.2.3.2.1.3.1", slot = E + "2.1.3.3.2.3.3.1.2.";
    auto list = [&] {
        std::vector<std::string> macs;
        for (int i = 1; i <= 32; ++i)
            if (std::string held = sim.Held(slot + std::to_string(i)); held != "4x|000000000000")
                macs.push_back(held.substr(3));
        return macs;
    };
    auto error = [&](const std::string& oid, const std::string& mac) {
        return sim.Snmp("snmpset", {oid, "x", mac}).output;
    };

    // Shipped: two stations listed.
    ASSERT_EQ(list(), (std::vector<std::string>{"00265E1A2B10", "00265E1A2B11"}));
    ASSERT_TRUE(sim.Set({add, "x", "0A0B0C0D0E0F"}));
    ASSERT_TRUE(sim.Set({add, "x", "0a0b0c0d0e0f"}));  // listed once
    ASSERT_TRUE(sim.Set({del, "x", "00265E1A2B10"}));
    EXPECT_EQ(list(), (std::vector<std::string>{"00265E1A2B11", "0A0B0C0D0E0F"}));
    EXPECT_NE(error(add, "000000000000").find("wrongValue"), std::string::npos);
    EXPECT_NE(error(add, "0100005E0001").find("wrongValue"), std::string::npos);

    auto transfer = [&](const std::string& file, int command) {
        EXPECT_TRUE(sim.Set({E + "4.3.2.1.0", "a", "127.0.0.1", E + "4.3.2.2.0", "s", file}));
        return sim.Snmp("snmpset", {E + "4.3.2.4.0", "i", std::to_string(command)}).status;
    };
    auto getacl = [&] { return sim.Snmp("snmpset", {E + "4.3.2.5.0", "i", "9"}).status; };

    // Stored as the documented text, byte for byte; "getacl" after it changes nothing.
    ASSERT_EQ(transfer("out.acl", 5), 0);
    EXPECT_EQ(ReadFile(root.File("out.acl")), "# Tarvo wireless MAC access-control list\n00265E1A2B11\n0A0B0C0D0E0F\n");
    ASSERT_EQ(getacl(), 0);
    EXPECT_EQ(list(), (std::vector<std::string>{"00265E1A2B11", "0A0B0C0D0E0F"}));

    std::string many;  // one more than the 32 slots
    for (int i = 0; i < 33; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "0A00000000%02X\n", i);
        many += line;
    }
    struct FileCase {
        const char* name;
        std::string text;
        std::vector<std::string> after;  // empty: refused, the list as before
    };
    const std::vector<std::string> before = {"00265E1A2B11", "0A0B0C0D0E0F"};
    const FileCase cases[] = {
        {"short.acl", "00265E1A2B1\n", {}},
        {"word.acl", "00265E1A2B10\nstation\n", {}},
        {"group.acl", "0100005E0001\n", {}},
        {"zero.acl", "000000000000\n", {}},
        {"many.acl", many, {}},
        {"mixed.acl",
         "# mine\r\n00:26:5e:1a:2b:20\r\n\n 00-26-5E-1A-2B-21 # desk\n00265e1a2b20\n",
         {"00265E1A2B20", "00265E1A2B21"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(root.File(c.name), c.text);
        ASSERT_EQ(transfer(c.name, 2), 0);
        EXPECT_EQ(getacl() == 0, !c.after.empty());
        EXPECT_EQ(list(), c.after.empty() ? before : c.after);
    }
    // An empty file empties the list; after a failed "Get" the file fetched before is not loaded again.
    WriteFile(root.File("empty.acl"), "");
    ASSERT_EQ(transfer("empty.acl", 2), 0);
    ASSERT_EQ(getacl(), 0);
    EXPECT_EQ(list(), std::vector<std::string>{});
    WriteFile(root.File("one.acl"), "0A0000000001\n");
    ASSERT_EQ(transfer("one.acl", 2), 0);
    ASSERT_EQ(getacl(), 0);
    EXPECT_NE(transfer("missing.acl", 2), 0);
    ASSERT_TRUE(sim.Set({del, "x", "0A0000000001"}));
    EXPECT_NE(getacl(), 0);
    EXPECT_EQ(list(), std::vector<std::string>{});

    // A full list takes no more.
    ASSERT_EQ(sim.Control("rows " + E + "2.1.3.3.2.3.3.1 1"), "ok");
    ASSERT_TRUE(sim.Set({add, "x", "0A0000000001"}));
    EXPECT_NE(error(add, "0A0000000002").find("resourceUnavailable"), std::string::npos);
}

TEST(SimAgent, OtherRequestsAreAnsweredWhileASetWaitsForTheDevice) {
    // A TFTP server that never answers: the transfer runs into its time limit.
    int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    Sim sim({"--scan-time", "1500", "--tftp-port", std::to_string(ntohs(addr.sin_port)), "--tftp-timeout", "1500"});
    ASSERT_TRUE(sim.Set({E + "4.3.2.1.0", "a", "127.0.0.1", E + "4.3.2.2.0", "s", "fw.bin"}));
    sim.Control("setlog clear");

    struct Case {
        const char* what;
        std::vector<std::string> set;
        bool succeeds;
    } cases[] = {
        {"client refresh", {E + "2.1.3.3.4.1.1.1.1", "i", "1"}, true},
        {"transfer from a silent server", {SysName, "s", "kept-out", E + "4.3.2.4.0", "i", "2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {"/usr/bin/snmpset", "-v", "2c", "-c", "wrcommu", "-t", "10", "-r", "0", "-On",
                                         sim.Address()};
        argv.insert(argv.end(), c.set.begin(), c.set.end());
        ChildProcess set(argv);
        ASSERT_TRUE(WaitUntil([&] { return sim.Control("setlog").rfind("ok 0", 0) != 0; }, 5s));
        EXPECT_EQ(sim.Value(E + "5.1.1.0"), "\"2.10.015\"");  // answered while the set waits
        EXPECT_TRUE(set.Running()) << "the set was answered before the device was done";
        int status = set.Wait(10s);
        EXPECT_EQ(status == 0, c.succeeds) << set.Output();
        if (!c.succeeds) {
            EXPECT_NE(set.Output().find("genError"), std::string::npos) << set.Output();
            EXPECT_EQ(sim.Value(SysName), "\"tarvo-ap\"");  // the whole set was undone
        }
        sim.Control("setlog clear");
    }
    close(silent);
}

TEST(SimAgent, InjectedFaultsShowOnTheWire) {
    Sim sim;
    EXPECT_EQ(sim.Control("error " + SysName + " 5"), "ok");
    EXPECT_NE(sim.Snmp("snmpget", {SysName}).output.find("genError"), std::string::npos);
    EXPECT_EQ(sim.Control("clearfaults"), "ok");

    const std::string clients = E + "2.1.3.3.4.2.1";
    EXPECT_EQ(sim.Control("rows " + clients + " 1000"), "ok");
    EXPECT_EQ(Lines(sim.Snmp("snmpbulkwalk", {clients + ".2"}, "rdcomm").output), 1000u);
    // A table indexed by two numbers keeps its index's shape.
    const std::string remote = E + "2.1.3.3.1.2.1.1";
    EXPECT_EQ(sim.Control("rows " + remote + " 2"), "ok");
    EXPECT_EQ(sim.Held(remote + ".2.1.2"), "4x|00AD25000032");
    EXPECT_EQ(Lines(sim.Snmp("snmpwalk", {remote}, "rdcomm").output), 2u);

    EXPECT_EQ(sim.Control("endless " + clients), "ok");
    Result next = sim.Snmp("snmpgetnext", {clients + ".2.1000"}, "rdcomm");
    EXPECT_NE(next.output.find(clients + ".2.1001 ="), std::string::npos) << next.output;
    EXPECT_EQ(sim.Control("endless off"), "ok");

    EXPECT_EQ(sim.Control("stuck " + clients), "ok");
    Result stuck = sim.Snmp("snmpwalk", {clients}, "rdcomm");
    EXPECT_NE(stuck.output.find("OID not increasing"), std::string::npos) << stuck.output;
    EXPECT_EQ(sim.Control("stuck off"), "ok");

    const std::string acl = E + "2.1.3.3.2.3.3.1";
    EXPECT_EQ(sim.Control("v1end " + acl), "ok");
    Result v1 = sim.Snmp("snmpgetnext", {acl + ".2.32"}, "rdcomm", "1");
    EXPECT_NE(v1.output.find("noSuchName"), std::string::npos) << v1.output;
    Result v2 = sim.Snmp("snmpgetnext", {acl + ".2.32"}, "rdcomm", "2c");
    EXPECT_EQ(v2.status, 0) << v2.output;

    EXPECT_EQ(sim.Control("drop 2"), "ok");
    int answered = 0;
    for (int i = 0; i < 4; ++i)
        answered += sim.Snmp("snmpget", {SysName}).status == 0;
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(sim.Control("drop 0"), "ok");

    // A reply delay holds each request on its own: requests sent together come back together,
    // well inside a time-out that serial delays would overrun; one shorter than the delay expires.
    EXPECT_EQ(sim.Control("delay 1000"), "ok");
    EXPECT_NE(sim.Snmp("snmpget", {"-t", "0.3", SysName}).output.find("Timeout"), std::string::npos);
    std::vector<std::unique_ptr<ChildProcess>> gets;
    for (int i = 0; i < 4; ++i)
        gets.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/snmpget", "-v", "2c", "-c", "rdcomm", "-t", "2.5", "-r", "0", sim.Address(), SysName}));
    for (auto& get : gets)
        EXPECT_EQ(get->Wait(10s), 0) << get->Output();
    EXPECT_EQ(sim.Control("delay 0"), "ok");

    std::string before = sim.Control("engine");
    EXPECT_EQ(sim.Control("engineid 8000000001020304"), "ok");
    EXPECT_EQ(sim.Control("engine"), "ok 8000000001020304 1");
    EXPECT_EQ(sim.Control("reboot 200"), "ok");
    EXPECT_EQ(sim.Control("engine"), "ok 8000000001020304 2");
    EXPECT_TRUE(sim.WaitAnswering());
    EXPECT_EQ(sim.Control("set " + SysName + "|4|poked"), "ok");
    EXPECT_EQ(sim.Control("get " + SysName), "ok " + SysName + "|4|poked|rw");
    // Settings made active at once for a test: a new mode is no longer "changed".
    const std::string mode = E + "2.1.3.3.1.1.1.28.1", modeStatus = E + "2.1.3.3.1.1.1.38.1";
    EXPECT_EQ(sim.Control("set " + mode + "|2|3"), "ok");
    EXPECT_EQ(sim.Value(modeStatus), "\"changed\"");
    EXPECT_EQ(sim.Control("activate"), "ok");
    EXPECT_EQ(sim.Value(modeStatus), "\"WDS\"");
    EXPECT_EQ(sim.Control("bogus").substr(0, 5), "error");
}

// The control channel shares the loop with SNMP: a client that never reads its replies, and a
// flood of connections past the descriptors an fd_set holds, must leave SNMP answering.
TEST(SimAgent, ControlClientsCannotStopTheAgent) {
    // Room in this process for the flood; the sim inherits the limit, as a shell's would.
    rlimit original{};
    getrlimit(RLIMIT_NOFILE, &original);
    rlimit raised = original;
    raised.rlim_cur = std::min<rlim_t>(std::max<rlim_t>(original.rlim_cur, 4096), original.rlim_max);
    setrlimit(RLIMIT_NOFILE, &raised);
    {
        Sim sim;
        int mute = sim.ConnectControl();
        ASSERT_GE(mute, 0);
        const std::string commands = [] {
            std::string c;
            for (int i = 0; i < 1000; ++i)
                c += "engine\n";
            return c;
        }();
        // Commands until the socket takes no more: the replies pile up on the sim's side.
        size_t sent = 0;
        for (ssize_t n; sent < (64u << 20) && (n = send(mute, commands.data(), commands.size(), MSG_NOSIGNAL)) > 0;)
            sent += size_t(n);
        EXPECT_NE(sim.Value(SysName).find("tarvo-ap"), std::string::npos) << "SNMP answers";
        EXPECT_EQ(sim.Control("quiet"), "ok 0");

        const int flood = int(std::min<rlim_t>(1100, raised.rlim_cur - 100));
        std::vector<int> held;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (int fd; int(held.size()) < flood && (fd = sim.ConnectControl()) >= 0;)
                    held.push_back(fd);
                return int(held.size()) == flood || !sim.Process().Running();
            },
            60s));
        EXPECT_TRUE(sim.Process().Running()) << sim.Process().Output();
        EXPECT_NE(sim.Value(SysName).find("tarvo-ap"), std::string::npos) << "SNMP answers";
        // One more is told so, before it has sent anything.
        int extra = -1;
        std::string told;
        EXPECT_TRUE(WaitUntil(
            [&] {
                if (extra < 0) extra = sim.ConnectControl();
                char buf[256];
                for (ssize_t n; extra >= 0 && (n = recv(extra, buf, sizeof buf, 0)) > 0;)
                    told.append(buf, size_t(n));
                return told.find('\n') != std::string::npos;
            },
            10s));
        EXPECT_EQ(told, "error too many control clients\n");
        close(extra);
        for (int fd : held)
            close(fd);
        close(mute);
        EXPECT_TRUE(WaitUntil([&] { return sim.Control("quiet") == "ok 0"; }, 10s)) << "slots are given back";
    }
    setrlimit(RLIMIT_NOFILE, &original);
}

// Engine boots are stored when the agent starts, so a kill neither repeats a count nor,
// on a fresh state, brings a new engine ID.
TEST(SimAgent, EngineBootsGrowAcrossKills) {
    TempDir state;
    std::vector<std::string> engines;
    for (int run = 0; run < 3; ++run) {
        Sim sim({}, state.Path());
        engines.push_back(sim.Control("engine"));
        kill(sim.Process().Pid(), SIGKILL);
        sim.Process().Wait();
    }
    const std::string id = engines[0].substr(0, engines[0].rfind(' '));
    ASSERT_EQ(id.rfind("ok ", 0), 0u) << engines[0];
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(engines[size_t(run)], id + " " + std::to_string(run + 1));
}

TEST(SimAgent, ControlCommandsAreBounded) {
    Sim sim;
    const std::string clients = E + "2.1.3.3.4.2.1";
    const struct {
        std::string command, reply;
    } cases[] = {
        {"reboot 99999999999", "error expected reboot [MS], MS from 0 to 3600000"},
        {"reboot 3600001", "error expected reboot [MS], MS from 0 to 3600000"},
        {"delay 4294967296", "error expected delay MS, MS from 0 to 3600000"},
        {"drop 99999999999", "error expected drop N, N from 0 to 2147483647"},
        {"rows " + clients + " 2000000", "error expected rows ENTRY N, N from 0 to 65535"},
        {"rows " + clients + " 65535", "ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim.Control(c.command), c.reply) << c.command;
    EXPECT_EQ(sim.Control("quiet"), "ok 0");
    EXPECT_NE(sim.Value(SysName).find("tarvo-ap"), std::string::npos);
}

// Text without a size range in the model is a DisplayString: 255 bytes at most, by SNMP or
// from a saved configuration.
TEST(SimAgent, TextValuesKeepToTheirSize) {
    TempDir state;
    const std::string location = "1.3.6.1.2.1.1.6.0";
    WriteFile(state.File("config.txt"), SysName + "|4|" + std::string(256, 'x') + "\n");
    WriteFile(state.File("ranged.txt"), location + "|4|Lab|rw|0-400\n");
    Sim sim({"--load", state.File("ranged.txt")}, state.Path());
    EXPECT_NE(sim.Process().Output().find("saved configuration ignored: " + SysName), std::string::npos)
        << sim.Process().Output();
    const struct {
        std::string oid, value;
        bool taken;
    } cases[] = {
        {SysName, std::string(255, 'n'), true},    {SysName, std::string(256, 'n'), false},
        {SysName, std::string(60000, 'n'), false}, {"1.3.6.1.2.1.1.4.0", std::string(300, 'c'), false},
        {location, std::string(400, 'l'), true},  // a range in the model holds instead
        {location, std::string(401, 'l'), false},
    };
    for (const auto& c : cases) {
        Result r = sim.Snmp("snmpset", {c.oid, "s", c.value});
        EXPECT_EQ(r.status == 0, c.taken) << c.oid << " " << c.value.size() << ": " << r.output;
        if (!c.taken) {
            EXPECT_NE(r.output.find("wrongLength"), std::string::npos) << r.output;
        }
    }
    EXPECT_EQ(sim.Value(SysName), "\"" + std::string(255, 'n') + "\"");
}

TEST(SimAgent, RecordedWalksLoadOverTheModel) {
    TempDir dir;
    WriteFile(dir.File("walk.snmprec"),
              "1.3.6.1.2.1.1.1.0|4|Field unit, firmware 2.10.009\n"
              "1.3.6.1.2.1.2.1.0|2|3\n"
              "1.3.6.1.2.1.2.2.1.6.1|4x|00ad24000001\n");
    Sim sim({"--load", dir.File("walk.snmprec")});
    EXPECT_EQ(sim.Value("1.3.6.1.2.1.1.1.0"), "\"Field unit, firmware 2.10.009\"");
    EXPECT_EQ(sim.Value("1.3.6.1.2.1.2.1.0"), "3");
    EXPECT_TRUE(sim.Set({"1.3.6.1.2.1.2.1.0", "i", "4"}));
    EXPECT_NE(sim.Snmp("snmpset", {"1.3.6.1.2.1.2.1.0", "s", "x"}).output.find("wrongType"), std::string::npos);

    WriteFile(dir.File("broken.snmprec"), "1.3.6.1.2.1.1.1.0|4|fine\n1.3.6.1.2.1.1.2.0|64|not-an-address\n");
    ChildProcess bad({std::string(SIM_BIN_DIR) + "/tarvo-sim", "--load", dir.File("broken.snmprec")});
    EXPECT_EQ(bad.Wait(5s), 1);
    EXPECT_NE(bad.Output().find("line 2: bad IP address"), std::string::npos) << bad.Output();
}

TEST(SimAgent, HelpAndBadOptions) {
    ChildProcess p({std::string(SIM_BIN_DIR) + "/tarvo-sim", "--help"});
    EXPECT_EQ(p.Wait(5s), 0);
    EXPECT_NE(p.Output().find("--listen SPEC"), std::string::npos);
    ChildProcess bad({std::string(SIM_BIN_DIR) + "/tarvo-sim", "--user", "x:SHA:short"});
    EXPECT_EQ(bad.Wait(5s), 2);
    EXPECT_NE(bad.Output().find("shorter than 8"), std::string::npos);
}

TEST(SimAgent, SecurityServicesFollowTheirSettings) {
    Sim sim;
    auto refused = [&](std::vector<std::string> args, const std::string& reason) {
        Result r = sim.Snmp("snmpset", std::move(args));
        return r.status != 0 && r.output.find(reason) != std::string::npos;
    };

    // Rogue APs: the policy for new ones reaches only those heard for the first time; a down
    // AP keeps its last-seen time.
    const std::string rogue = E + "3.4.4.4.1.";
    ASSERT_TRUE(sim.Set({E + "3.4.4.9.0", "i", "1"}));
    ASSERT_TRUE(sim.Set({E + "3.4.4.1.0", "i", "1"}));
    EXPECT_EQ(sim.Held(rogue + "11.3"), "2|2");
    EXPECT_EQ(sim.Held(rogue + "11.4"), "2|2");
    EXPECT_EQ(sim.Held(rogue + "11.5"), "2|4");  // classified before
    EXPECT_EQ(sim.Held(rogue + "10.3"), "4|12/12/2026 08:52");
    EXPECT_NE(sim.Held(rogue + "10.1"), "4|12/12/2026 08:50");
    ASSERT_TRUE(sim.Set({E + "3.4.4.8.0", "i", "3"}));
    ASSERT_TRUE(sim.Set({E + "3.4.4.1.0", "i", "1"}));
    EXPECT_EQ(sim.Held(rogue + "11.3"), "2|1") << "put back to new by hand";
    EXPECT_TRUE(refused({E + "3.4.4.7.0", "i", "99"}, "wrongValue"));

    // Schedule: a timed rule needs two different valid times; the "Wireless" column says
    // whether a rule has its SSID on at the device's time.
    const std::string s = E + "3.10.1.2.", list = E + "3.10.2.1.1.";
    for (const auto& [start, end] : {std::pair{"25:00", "26:00"}, {"8:00", "09:00"}, {"10:00", "10:00"}})
        EXPECT_TRUE(refused({s + "1.0", "s", "bad", s + "3.0", "i", "0", s + "4.0", "s", start, s + "5.0", "s", end,
                             s + "7.0", "i", "1"},
                            "wrongValue"))
            << start;
    EXPECT_NE(sim.Value(list + "2.3").find("No Such Instance"), std::string::npos);
    ASSERT_TRUE(sim.Set({E + "4.8.7.0", "s", "12/14/2026 23:00:00"}));  // a Monday
    ASSERT_TRUE(sim.Set({E + "3.10.1.1.1.0", "i", "1"}));
    EXPECT_EQ(sim.Held(list + "5.1"), "2|1");  // night-off, Mon-Fri 22:00-06:00 overnight
    EXPECT_EQ(sim.Held(list + "5.2"), "2|0");  // weekend
    ASSERT_TRUE(sim.Set({list + "8.1", "i", "0"}));
    EXPECT_EQ(sim.Held(list + "5.1"), "2|0") << "a disabled rule keeps nothing on";
    ASSERT_TRUE(sim.Set({s + "1.0", "s", "late",  s + "2.0",  "i", "2",     s + "3.0", "i", "0",
                         s + "4.0", "s", "22:30", s + "5.0",  "s", "23:30", s + "8.0", "i", "2",
                         s + "9.0", "i", "1",     s + "10.0", "i", "0",     s + "7.0", "i", "1"}));
    EXPECT_EQ(sim.Held(list + "7.3"), "4|voice");  // SSID 2 is the third Multi-SSID row
    EXPECT_EQ(sim.Held(list + "5.3"), "2|1");

    // AP array: the members follow the settings, a scan lists the arrays in reach.
    const std::string members = E + "3.11.2.1.1.", scan = E + "3.11.1.2.1.3.1.1.";
    EXPECT_EQ(sim.Held(members + "3.1"), "2|0");
    ASSERT_TRUE(sim.Set({E + "3.11.1.1.1.0", "i", "1"}));
    EXPECT_EQ(sim.Held(members + "3.1"), "2|1");
    EXPECT_EQ(sim.Held(members + "4.1"), "64|192.168.0.50");
    EXPECT_EQ(sim.Held(members + "6.1"), "4|Server room 2");
    EXPECT_EQ(sim.Held(members + "4.2"), "64|192.168.0.51");
    EXPECT_EQ(sim.Held(members + "3.3"), "2|0");
    ASSERT_TRUE(sim.Set({E + "3.11.1.2.1.1.0", "i", "1"}));
    EXPECT_EQ(sim.Held(scan + "2.1"), "4|lab-array");
    EXPECT_EQ(sim.Held(scan + "8.1"), "2|3");
    EXPECT_EQ(sim.Held(scan + "2.2"), "4|tarvo-array");
    EXPECT_EQ(sim.Held(scan + "3.2"), "64|192.168.0.50");
    EXPECT_EQ(sim.Held(scan + "7.2"), "2|1");
    EXPECT_EQ(sim.Held(scan + "8.2"), "2|2");
    ASSERT_TRUE(sim.Set({E + "3.11.1.1.1.0", "i", "0"}));
    EXPECT_EQ(sim.Held(members + "3.1"), "2|0");
    EXPECT_TRUE(refused({E + "3.11.1.1.3.0", "s", ""}, "wrongLength"));
    EXPECT_EQ(sim.Value(E + "3.11.1.1.4.0"), "\"************\"") << "the array password reads masked";

    // ARP protection: gateways only, one MAC an address, at most eight.
    auto arp = [&](const std::string& ip, const std::string& mac) {
        return std::vector<std::string>{E + "3.15.2.1.0", "a", ip, E + "3.15.2.2.0", "x", mac,
                                        E + "3.15.2.3.0", "i", "1"};
    };
    EXPECT_TRUE(refused(arp("192.168.0.1", "001122334466"), "wrongValue")) << "a second MAC for an address";
    EXPECT_TRUE(refused(arp("192.168.0.2", "011122334455"), "wrongValue")) << "a group MAC";
    EXPECT_TRUE(refused(arp("0.0.0.0", "001122334455"), "wrongValue"));
    EXPECT_TRUE(sim.Set(arp("192.168.0.1", "001122334455"))) << "the same pair again changes nothing";
    for (int i = 2; i <= 8; ++i)
        ASSERT_TRUE(sim.Set(arp("192.168.0." + std::to_string(i), "0011223344" + std::to_string(10 + i))));
    EXPECT_TRUE(refused(arp("192.168.0.9", "001122334499"), "resourceUnavailable"));
    EXPECT_EQ(sim.Held(E + "3.15.2.4.1.2.8"), "64|192.168.0.8");
    EXPECT_NE(sim.Value(E + "3.15.2.4.1.2.9").find("No Such Instance"), std::string::npos);
}

TEST(SimAgent, LanAddressingAndAdvancedRadioSettingsKeepToWhatTheDeviceRuns) {
    const std::string L = E + "2.1.1.1.1.", Source = L + "1.1", Address = L + "2.1", Mask = L + "3.1",
                      Gateway = L + "4.1", R = E + "2.1.3.3.1.1.1.", Band = R + "34.1";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> before;  // control-channel values
        std::vector<std::string> args;
        const char* reason;  // nullptr: accepted
    } cases[] = {
        {"a host of its subnet", {}, {Address, "a", "192.168.0.60", Gateway, "a", "0.0.0.0"}, nullptr},
        {"the network address", {}, {Address, "a", "192.168.0.0"}, "inconsistentValue"},
        {"the broadcast address", {}, {Address, "a", "192.168.0.255"}, "inconsistentValue"},
        {"a mask with a hole", {}, {Mask, "a", "255.0.255.0"}, "inconsistentValue"},
        {"a gateway of another subnet", {}, {Gateway, "a", "192.168.1.1"}, "inconsistentValue"},
        {"a new subnet with its gateway",
         {},
         {Address, "a", "10.1.2.3", Mask, "a", "255.0.0.0", Gateway, "a", "10.0.0.1"},
         nullptr},
        {"any address under DHCP", {}, {Source, "i", "2", Address, "a", "0.0.0.0"}, nullptr},
        {"back to static with that address", {}, {Source, "i", "1"}, "inconsistentValue"},
        {"beacon interval 24", {}, {R + "17.1", "i", "24"}, "wrongValue"},
        {"beacon interval 500", {}, {R + "17.1", "i", "500"}, nullptr},
        {"DTIM 16", {}, {R + "18.1", "i", "16"}, "wrongValue"},
        {"user limit 65", {}, {E + "3.2.1.1.2.1", "i", "65"}, "wrongValue"},
        {"ACK time-out 63 on 2.4 GHz", {{Band, "2|0"}}, {R + "31.1", "i", "63"}, "wrongValue"},
        {"ACK time-out 64 on 2.4 GHz", {{Band, "2|0"}}, {R + "31.1", "i", "64"}, nullptr},
        {"ACK time-out 50 on 5 GHz", {{Band, "2|1"}}, {R + "31.1", "i", "50"}, nullptr},
        {"ACK time-out 201 on 5 GHz", {{Band, "2|1"}}, {R + "31.1", "i", "201"}, "wrongValue"},
        {"data rate 5.5 on 2.4 GHz", {{Band, "2|0"}}, {R + "11.1", "s", "5.5"}, nullptr},
        {"data rate 5.5 on 5 GHz", {{Band, "2|1"}}, {R + "11.1", "s", "5.5"}, "wrongValue"},
        {"the best data rate", {{Band, "2|1"}}, {R + "11.1", "s", "Best(up to 54)"}, nullptr},
        {"a multicast rate of the list", {}, {R + "45.1", "s", "5.5"}, nullptr},
        {"a multicast rate of the other band", {}, {R + "44.1", "s", "5.5"}, "wrongValue"},
    };
    Sim sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [oid, v] : c.before)
            ASSERT_EQ(sim.Control("set " + oid + "|" + v), "ok");
        Result r = sim.Snmp("snmpset", c.args);
        if (c.reason)
            EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        else
            EXPECT_EQ(r.status, 0) << r.output;
    }

    // A new static address is held at once but taken into use only when activated; a device
    // on DHCP then takes its server's lease.
    const std::string Apply = E + "4.2.3.0";
    ASSERT_TRUE(sim.Set(
        {Source, "i", "1", Address, "a", "192.168.0.60", Mask, "a", "255.255.255.0", Gateway, "a", "192.168.0.1"}));
    EXPECT_EQ(sim.Value(Address), "192.168.0.60");
    EXPECT_EQ(sim.Control("log").find("LAN address"), std::string::npos);
    ASSERT_TRUE(sim.Set({Apply, "i", "1"}));
    ASSERT_TRUE(sim.WaitAnswering());
    EXPECT_NE(sim.Control("log").find("LAN address 192.168.0.60 in use (static)"), std::string::npos);
    ASSERT_TRUE(sim.Set({Source, "i", "2"}));
    EXPECT_EQ(sim.Value(Address), "192.168.0.60");
    ASSERT_TRUE(sim.Set({Apply, "i", "1"}));
    ASSERT_TRUE(sim.WaitAnswering());
    EXPECT_EQ(sim.Value(Address), "192.168.0.120");
    EXPECT_NE(sim.Control("log").find("LAN address 192.168.0.120 in use (DHCP)"), std::string::npos);
}

TEST(SimAgent, MultiSsidRowsAreCheckedAndThePrimaryRowIsTheRadiosOwn) {
    const std::string M = E + "3.3.3.1.", R = E + "3.3.4.1.";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> before;  // model lines set without SNMP
        std::vector<std::string> args;
        const char* reason;  // nullptr: accepted
    } cases[] = {
        {"passphrase of 7", {}, {M + "11.1.2", "s", "1234567"}, "wrongLength"},
        {"passphrase of 63", {}, {M + "11.1.2", "s", std::string(63, 'p')}, nullptr},
        {"group key interval 299", {}, {M + "15.1.2", "i", "299"}, "wrongValue"},
        {"group key interval 9999999", {}, {M + "15.1.2", "i", "9999999"}, nullptr},
        {"re-key interval 169", {}, {M + "20.1.3", "i", "169"}, "wrongValue"},
        {"re-key start 24:00", {}, {M + "19.1.3", "s", "24:00"}, "wrongValue"},
        {"re-key start 07:30", {}, {M + "19.1.3", "s", "07:30"}, nullptr},
        {"RADIUS port 65536", {}, {R + "3.2.1", "i", "65536"}, "wrongValue"},
        {"RADIUS secret of 65", {}, {R + "4.2.1", "s", std::string(65, 's')}, "wrongLength"},
        {"RADIUS secret of 64", {}, {R + "4.2.1", "s", std::string(64, 's')}, nullptr},
        {"802.1x key interval 299", {}, {R + "6.2.1", "i", "299"}, "wrongValue"},
        {"HEX key of 25 digits",
         {{M + "12.1.2", "2|2"}},
         {M + "8.1.2", "s", std::string(25, 'a')},
         "inconsistentValue"},
        {"HEX key of 26 digits", {{M + "12.1.2", "2|2"}}, {M + "8.1.2", "s", std::string(26, 'a')}, nullptr},
        {"key type the held key does not fit", {}, {M + "12.1.2", "i", "1"}, "inconsistentValue"},
        {"an SSID enabled without a name", {{M + "3.1.4", "4|"}}, {M + "2.1.4", "i", "1"}, "inconsistentValue"},
        {"name and state in one set", {{M + "3.1.4", "4|"}}, {M + "3.1.4", "s", "lab", M + "2.1.4", "i", "1"}, nullptr},
        {"the primary SSID's name", {}, {M + "3.1.1", "s", "other"}, "notWritable"},
        {"the primary SSID's priority", {}, {M + "16.1.1", "i", "5"}, nullptr},
    };
    Sim sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [oid, line] : c.before)
            ASSERT_EQ(sim.Control("set " + oid + "|" + line), "ok");
        Result r = sim.Snmp("snmpset", c.args);
        if (c.reason)
            EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        else
            EXPECT_EQ(r.status, 0) << r.output;
    }
    // The primary row shows what the radio's own settings hold.
    const std::string W = E + "2.1.3.3.";
    ASSERT_TRUE(sim.Set({W + "1.1.1.1.1", "s", "main-net", W + "2.1.1.1.1", "i", "1", W + "2.1.1.2.1", "i", "0"}));
    EXPECT_EQ(sim.Held(M + "3.1.1"), "4|main-net");
    EXPECT_EQ(sim.Held(M + "5.1.1"), "2|1");
    EXPECT_EQ(sim.Held(M + "6.1.1"), "2|0");
    // Switches and rows going on and off are logged by name.
    ASSERT_TRUE(sim.Set({M + "2.1.2", "i", "0"}));
    ASSERT_TRUE(sim.Set({E + "3.3.1.1.1.1", "i", "0"}));
    std::string log = sim.Control("log");
    EXPECT_NE(log.find("SSID 1 \"guest\" disabled"), std::string::npos) << log;
    EXPECT_NE(log.find("Multi-SSID disabled"), std::string::npos) << log;
}
