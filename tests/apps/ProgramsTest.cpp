// SPDX-License-Identifier: GPL-3.0-or-later
// The programs as a newcomer meets them: --help and --version, and every console example of
// the README run as written against the simulated access point.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/stat.h>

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

struct Example {
    int line;  // in README.md
    std::string command;
    std::string output;
};

// "$ " starts a command (a line ending in "\" continues it); the lines up to the next
// command are what it prints. Only blocks marked "console" hold runnable examples.
std::vector<Example> ConsoleExamples(const std::string& readme) {
    std::vector<Example> examples;
    std::istringstream in(readme);
    bool inBlock = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!inBlock) {
            inBlock = line == "```console";
            continue;
        }
        if (line == "```") {
            inBlock = false;
        } else if (line.rfind("$ ", 0) == 0) {
            examples.push_back({number, line.substr(2), ""});
            while (!examples.back().command.empty() && examples.back().command.back() == '\\' &&
                   std::getline(in, line)) {
                ++number;
                examples.back().command += "\n" + line;
            }
        } else if (!examples.empty()) {
            examples.back().output += line + "\n";
        }
    }
    return examples;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A copy of the top of the repository as the README's commands expect it (build/ and
// examples/), with the simulator's port 1161 replaced by a free one, and a home of its own.
class ReadmeTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        port_ = std::to_string(FreeUdpPort());
        fs::create_symlink(fs::absolute(BinDir()).parent_path(), dir_.File("build"));
        fs::create_directories(dir_.File("examples"));
        for (const auto& entry : fs::directory_iterator(SourceDir() + "/examples"))
            WriteFile(dir_.File("examples/" + entry.path().filename().string()),
                      Replaced(ReadFile(entry.path().string()), "1161", port_));
        for (const char* sub : {"home", "run"})
            ::mkdir(dir_.File(sub).c_str(), 0700);
        env_ = {"HOME=" + dir_.File("home"), "XDG_RUNTIME_DIR=" + dir_.File("run"),
                "XDG_STATE_HOME=",           "XDG_DATA_HOME=",
                "TARVO_REGISTRY=",           "QT_LOGGING_RULES="};
    }
    std::unique_ptr<ChildProcess> Start(const std::string& command, std::vector<std::string> moreEnv = {}) {
        std::vector<std::string> env = env_;
        for (const std::string& e : moreEnv)
            env.push_back(e);
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "cd '" + dir_.Path() + "' && " + command}, env);
    }

    TempDir dir_;
    std::string port_;
    std::vector<std::string> env_;
};

TEST_F(ReadmeTest, EveryConsoleExampleRunsAsWritten) {
    const std::vector<Example> examples = ConsoleExamples(ReadFile(SourceDir() + "/README.md"));
    std::unique_ptr<ChildProcess> sim;
    int modules = 0, commands = 0;
    for (const Example& e : examples) {
        const std::string command = Replaced(e.command, "1161", port_);
        SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": " + command);
        if (command.find("bin/tarvo-sim ") != std::string::npos) {
            ASSERT_FALSE(sim) << "one simulated access point serves all examples";
            sim = Start(command);
            ASSERT_TRUE(
                WaitUntil([&] { return sim->Output().find("ready") != std::string::npos || !sim->Running(); }, 15s));
            ASSERT_TRUE(sim->Running()) << sim->Output();
        } else if (command.find("bin/tarvo-module ") != std::string::npos) {
            ASSERT_TRUE(sim) << "the module examples follow the simulator's";
            // The module runs until its window closes: it is done once the device answered.
            auto module = Start(command, {"QT_LOGGING_RULES=tarvo.snmp.debug=true"});
            const std::string answered = "answer from 127.0.0.1:" + port_ + ": error-status 0";
            EXPECT_TRUE(WaitUntil(
                [&] { return module->Output().find(answered) != std::string::npos || !module->Running(); }, 30s));
            EXPECT_TRUE(module->Running()) << module->Output();
            EXPECT_EQ(module->Output().find("report from"), std::string::npos) << module->Output();
            ++modules;
        } else {
            auto run = Start(command);
            EXPECT_NE(run->Wait(30s), -1);
            EXPECT_EQ(run->Output(), Replaced(e.output, "1161", port_));
            ++commands;
        }
    }
    EXPECT_TRUE(sim);
    EXPECT_EQ(modules, 2) << "one SNMPv2c and one SNMPv3 start of the module";
    EXPECT_GE(commands, 6);
}

}  // namespace
