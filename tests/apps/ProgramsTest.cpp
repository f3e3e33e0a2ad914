// The programs as a newcomer meets them: --help and --version.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tarvo::test;
using namespace std::chrono_literals;

namespace {

struct ProgramRun {
    int exitCode;
    std::string out;
    std::string err;
};

ProgramRun Program(const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(), BinDir() + "/" + name);
    ChildProcess p(args, {}, ChildProcess::Streams::Separate);
    const int code = p.Wait(30s);
    return {code, p.Output(), p.Errors()};
}

TEST(ProgramsTest, HelpAndVersionGoToStandardOutputUsageErrorsToStandardError) {
    for (const std::string name : {"tarvo-module", "tarvo-snmp", "tarvo-sim", "tarvo-tftpd"}) {
        SCOPED_TRACE(name);
        const ProgramRun help = Program(name, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
        const ProgramRun version = Program(name, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out.rfind(name + " " + TARVO_VERSION, 0), 0u) << version.out;
        EXPECT_EQ(version.err, "");
        // The module takes whatever the station passes and has no usage error of its own.
        if (name == "tarvo-module") {
            EXPECT_NE(help.out.find("/v1 SNMPv2c"), std::string::npos) << help.out;
            continue;
        }
        const ProgramRun wrong = Program(name, {"--no-such-option", "x"});
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_EQ(wrong.out, "");
        EXPECT_NE(wrong.err, "");
    }
}

}  // namespace
