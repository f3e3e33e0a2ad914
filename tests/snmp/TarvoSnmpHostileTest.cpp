// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-snmp against an agent that sends what it likes: values that would forge rows,
// columns or terminal escapes, and a walk that goes backwards.
#include "ScriptedAgent.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One run of the tool: its exit code and the captured output.
struct ToolRun {
    int exitCode;
    std::string output;
};

// Each run gets its own temporary XDG_STATE_HOME, so nothing the tool keeps between runs leaks
// from one case into the next; the binary is placed before the caller's arguments, and the run may
// take up to 30 seconds.
ToolRun Tool(std::vector<std::string> args) {
    tarvo::test::TempDir state;
    args.insert(args.begin(), tarvo::test::BinDir() + "/tarvo-snmp");
    tarvo::test::ChildProcess p(args, {"XDG_STATE_HOME=" + state.Path()});
    const int code = p.Wait(std::chrono::seconds(30));
    return {code, p.Output()};
}

// Table column the scripted agents serve; walks start here and the rows are its .1, .2, ...
// instances.
const char* kColumn = "1.3.6.1.4.1.171.10.37.35.9.1.2";

TEST(TarvoSnmpHostile, ValuesCannotForgeLinesColumnsOrEscapes) {
    // Covers each kind of byte the printer must neutralise: tab, newline and CR that could fake
    // columns or rows, an ESC sequence, a real backslash followed by "x07" that must not pass for
    // an escape, a BEL, valid UTF-8, a lone 0xFF and the two-byte UTF-8 form of a C1 control.
    const std::string hostile = std::string("a\tb\nforged\trow\r\x1b[2J\\x07\x07 caf\xc3\xa9 \xff\xc2\x9b end");
    // Expected form: tab, newline and CR print as \t, \n and \r, other control and invalid bytes
    // as \x with two uppercase hex digits, a backslash doubles, and valid UTF-8 such as "é" stays
    // as it is, so every output line has exactly one tab.
    const std::string printed = "a\\tb\\nforged\\trow\\r\\x1B[2J\\\\x07\\x07 caf\xc3\xa9 \\xFF\\xC2\\x9B end";
    ScriptedAgent agent([&](const ScriptedRequest& q) {
        ScriptedReply reply;
        const std::string& asked = q.Oids.at(0);
        // 0xA1 is the SNMP GetNext tag. A GetNext of the column itself gets row .1, a GetNext of
        // anything else ends the walk with endOfMibView, and a Get echoes the asked OID. Either
        // way the value is the hostile text, so the walk prints exactly one row.
        if (q.Command == 0xA1 && asked != kColumn)
            reply.Bindings.push_back(ScriptedBinding::EndOfMib(asked));
        else
            reply.Bindings.push_back(
                ScriptedBinding::Text(q.Command == 0xA1 ? std::string(kColumn) + ".1" : asked, hostile));
        return reply;
    });
    const std::string address = "127.0.0.1:" + std::to_string(agent.Port());
    // Every case runs twice: once synchronous and once with --async appended; the two paths must
    // print the same.
    for (const char* mode : {"", "--async"}) {
        SCOPED_TRACE(mode);
        // The get names a scalar without its instance, so the expected output shows it with ".0"
        // appended.
        std::vector<std::string> get{"-c", "public", address, "get", "1.3.6.1.2.1.1.5:displaystr"};
        // "--keys 1 integer" decodes the instance after the column as one integer key, so row .1
        // prints as "1" before the tab.
        std::vector<std::string> walk{"-c",     "public", address,   "walk",
                                      "--keys", "1",      "integer", std::string(kColumn) + ":displaystr"};
        if (*mode) {
            get.push_back(mode);
            walk.push_back(mode);
        }
        const ToolRun g = Tool(get);
        EXPECT_EQ(g.exitCode, 0) << g.output;
        EXPECT_EQ(g.output, "1.3.6.1.2.1.1.5.0\t" + printed + "\n");
        const ToolRun w = Tool(walk);
        EXPECT_EQ(w.exitCode, 0) << w.output;
        EXPECT_EQ(w.output, "1\t" + printed + "\n");
    }
}

TEST(TarvoSnmpHostile, WalkThatGoesBackFailsWithItsMessage) {
    // Rows 1 and 2, then row 1 again.
    ScriptedAgent agent([](const ScriptedRequest& q) {
        const std::string& asked = q.Oids.at(0);
        // Asking for the column gives .1, asking for .1 gives .2, and anything else gives .1
        // again, so the third GetNext answer lies before the second and the OIDs stop increasing.
        const std::string next = asked == kColumn ? ".1" : asked == std::string(kColumn) + ".1" ? ".2" : ".1";
        ScriptedReply reply;
        reply.Bindings.push_back(ScriptedBinding::Integer(kColumn + next, 7));
        return reply;
    });
    const std::string address = "127.0.0.1:" + std::to_string(agent.Port());
    for (const char* mode : {"", "--async"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> walk{"-c", "public", address, "walk", std::string(kColumn) + ":integer"};
        if (*mode) walk.push_back(mode);
        const ToolRun w = Tool(walk);
        EXPECT_EQ(w.exitCode, 1);
        // Rows already received stay printed before the walk fails.
        EXPECT_NE(w.output.find("7\n7\n"), std::string::npos) << w.output;
        EXPECT_NE(w.output.find("tarvo-snmp: -531 (HvSNMP++) OID not increasing: " + std::string(kColumn) +
                                ".1 came after " + kColumn + ".2!"),
                  std::string::npos)
            << w.output;
        // Same agent with --max-rows 1: the walk must stop after the first row with its own error,
        // before the OIDs go backwards.
        std::vector<std::string> capped{
            "-c", "public", address, "walk", "--max-rows", "1", std::string(kColumn) + ":integer"};
        if (*mode) capped.push_back(mode);
        const ToolRun c = Tool(capped);
        EXPECT_EQ(c.exitCode, 1);
        EXPECT_NE(c.output.find("-532 (HvSNMP++) The table has more than 1 rows; the walk stopped there!"),
                  std::string::npos)
            << c.output;
    }
}

}  // namespace
