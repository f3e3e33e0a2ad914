// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-snmp as an administrator runs it, against a real snmpd.
#include "HvBootCounter.h"
#include "HvSNMPSession.h"
#include "SnmpdAgent.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct ToolRun {
    int exitCode;
    std::string output;
};

// gtest builds a fresh fixture for each test, so each test gets its own snmpd and its own state
// folder.
class TarvoSnmpCliTest : public ::testing::Test {
protected:
    // Runs the built tool with the scratch folder as XDG_STATE_HOME, waits up to 30 seconds and
    // returns the exit code with the captured output.
    ToolRun Tool(std::vector<std::string> args) {
        args.insert(args.begin(), tarvo::test::BinDir() + "/tarvo-snmp");
        tarvo::test::ChildProcess p(args, {"XDG_STATE_HOME=" + state.Path()});
        const int code = p.Wait(std::chrono::seconds(30));
        return {code, p.Output()};
    }
    std::string Agent() const { return "127.0.0.1:" + std::to_string(agent.Port()); }

    SnmpdAgent agent;
    tarvo::test::TempDir state;
};

// Splits on newlines. A trailing newline adds no empty last line, since std::getline stops at the
// end of input.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each mode writes its own value, so the get cannot pass on what the other mode left. The set goes
// over v2c with the read-write community and the read over v3 with the SHA/AES user. Uptime
// changes, so the second line is checked only for its OID prefix (rfind at 0 tests a start).
TEST_F(TarvoSnmpCliTest, SetThenGetPrintsTheValues) {
    for (const char* mode : {"", "--async"}) {
        SCOPED_TRACE(mode);
        const std::string value = std::string("cli ") + mode;
        std::vector<std::string> set{"-v", "2c", "-c", "privrw", Agent(), "set", "1.3.6.1.2.1.1.6:displaystr=" + value};
        std::vector<std::string> get{"-v",
                                     "3",
                                     "-u",
                                     "shauser",
                                     "-a",
                                     "SHA",
                                     "-A",
                                     "shapassword1",
                                     "-x",
                                     "AES",
                                     "-X",
                                     "aespassword1",
                                     Agent(),
                                     "get",
                                     "1.3.6.1.2.1.1.6:displaystr",
                                     "1.3.6.1.2.1.1.3:timeticks"};
        if (*mode) {
            set.push_back(mode);
            get.push_back(mode);
        }
        const ToolRun s = Tool(set);
        EXPECT_EQ(s.exitCode, 0) << s.output;
        const ToolRun g = Tool(get);
        ASSERT_EQ(g.exitCode, 0) << g.output;
        const auto lines = Lines(g.output);
        ASSERT_EQ(lines.size(), 2u) << g.output;
        EXPECT_EQ(lines[0], "1.3.6.1.2.1.1.6.0\t" + value);
        EXPECT_EQ(lines[1].rfind("1.3.6.1.2.1.1.3.0\t", 0), 0u);
    }
}

// The filter goes right after walk. $0 = 2 keeps only the row whose first column is 2, which must
// be the second unfiltered row. The async walk must print exactly the same text.
TEST_F(TarvoSnmpCliTest, WalkPrintsOneLinePerRowInBothModes) {
    const std::vector<std::string> walk{"-v",   "1",      "-c", "pubro",   Agent(),
                                        "walk", "--keys", "1",  "integer", "1.3.6.1.2.1.1.9.1.3:displaystr"};
    const ToolRun sync = Tool(walk);
    ASSERT_EQ(sync.exitCode, 0) << sync.output;
    const auto rows = Lines(sync.output);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("1\t", 0), 0u) << rows[0];
    std::vector<std::string> async = walk;
    async.push_back("--async");
    const ToolRun a = Tool(async);
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.output, sync.output);

    std::vector<std::string> filtered = walk;
    filtered.insert(filtered.begin() + 6, {"--filter", "$0 = 2"});
    const ToolRun f = Tool(filtered);
    EXPECT_EQ(Lines(f.output), std::vector<std::string>{rows[1]});
}

// A wrong community gets no answer, so -t 0.2 with no retries times out quickly. Each failure
// exits 1 with the framework's code and message, and no secret from the command line may appear in
// the output; an unknown command exits 2.
TEST_F(TarvoSnmpCliTest, FailuresExitWithTheFrameworkCodeAndNoSecrets) {
    const ToolRun timeout = Tool(
        {"-v", "2c", "-c", "NotTheCommunity", "-t", "0.2", "-r", "0", Agent(), "get", "1.3.6.1.2.1.1.5:displaystr"});
    EXPECT_EQ(timeout.exitCode, 1);
    EXPECT_NE(timeout.output.find("-405 (SNMPClass) SNMP request timed out!"), std::string::npos) << timeout.output;
    EXPECT_EQ(timeout.output.find("NotTheCommunity"), std::string::npos);

    const ToolRun auth = Tool({"-v", "3", "-u", "mduser", "-a", "MD5", "-A", "Wr0ngSecret", "-x", "DES", "-X",
                               "Pr1vSecret", Agent(), "get", "1.3.6.1.2.1.1.5:displaystr"});
    EXPECT_EQ(auth.exitCode, 1);
    EXPECT_NE(auth.output.find("-308 (SNMPv3USM) Authentication failure!"), std::string::npos) << auth.output;
    EXPECT_EQ(auth.output.find("Wr0ngSecret"), std::string::npos);
    EXPECT_EQ(auth.output.find("Pr1vSecret"), std::string::npos);

    for (const char* mode : {"", "--async"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args{
            "-c", "pubro", Agent(), "walk", "--filter", "xyz", "1.3.6.1.2.1.1.9.1.3:displaystr"};
        if (*mode) args.push_back(mode);
        const ToolRun badFilter = Tool(args);
        EXPECT_EQ(badFilter.exitCode, 1);
        EXPECT_NE(badFilter.output.find("-1 (HvCommon) Bad logic operand!"), std::string::npos) << badFilter.output;
    }

    const ToolRun usage = Tool({"-A", "Wr0ngSecret", Agent(), "fetch"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.output.find("Wr0ngSecret"), std::string::npos);
}

TEST_F(TarvoSnmpCliTest, ModulesStartingTogetherCountEveryBoot) {
    // Ten sessions opened at the same moment, as when a station starts a module per access
    // point; each start counts, so an agent never sees the boots of this engine go back.
    constexpr int kProcesses = 10;
    // All ten start before any is waited for, so they run at once against one state folder. The
    // counter must then hold exactly ten, so no process's increment was lost.
    std::vector<std::unique_ptr<tarvo::test::ChildProcess>> runs;
    for (int i = 0; i < kProcesses; ++i)
        runs.push_back(std::make_unique<tarvo::test::ChildProcess>(
            std::vector<std::string>{tarvo::test::BinDir() + "/tarvo-snmp", "-c", "pubro", Agent(), "get",
                                     "1.3.6.1.2.1.1.5:displaystr"},
            std::vector<std::string>{"XDG_STATE_HOME=" + state.Path()}));
    for (auto& run : runs)
        ASSERT_EQ(run->Wait(std::chrono::seconds(60)), 0) << run->Output();
    int boots = 0;
    ASSERT_EQ(HvBootCounter::Load(state.Path() + "/tarvo/" + HvBootCounterFileName, HvLocalEngineId, boots),
              HvBootCounter::Found);
    EXPECT_EQ(boots, kProcesses);
}

}  // namespace
