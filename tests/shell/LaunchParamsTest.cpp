// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvLaunchParams.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Checks how HvLaunchParams turns launch switches and an optional per-address ".cfg" file into
// HvLaunchSettings, and how it wipes its arguments from the process. Each parameterised case
// writes its file into a fresh TempDir and points the parser at that folder. It then parses and
// compares every field, through Fields, against defaults changed by the case's expect lambda,
// along with the address text the parser reports. Error cases only require that the returned
// message contains the switch or key at fault. The wipe test runs in a forked child, so the
// runner's own g_argc and g_argv stay intact for the rest of the run.
extern int g_argc;
extern char** g_argv;

namespace {
using tarvo::test::TempDir;
using tarvo::test::WriteFile;

// A complete v3 file as a management station writes it; cases append overrides (the first
// occurrence of a key wins, so overrides go in front).
const std::string kV3Cfg =
    "AgentPort=2161\nVersion=3\nContextName=\nContextEngineID=\nSecurityModel=3\nSecurityLevel=0\n"
    "SecurityName=ops\nAuthProtocol=0\nPrivProtocol=0\nAuthPassword=\nPrivPassword=\n";

// Every field in one comparable text, so a mismatch shows which one.
std::string Fields(const HvLaunchSettings& s) {
    // Joins every field as name=value. Numbers go through std::to_string and text is printed as it
    // is, so an empty text field shows as "name=" with nothing after it.
    const auto& d = s.Device;
    const auto& c = s.Scope;
    const auto& x = s.Security;
    return "address=" + d.Address + " port=" + std::to_string(d.Port) + " version=" + std::to_string(x.Version) +
           " read=" + x.ReadCommunity + " write=" + x.WriteCommunity + " context=" + c.ContextName +
           " engine=" + c.ContextEngineID + " model=" + std::to_string(x.SecurityModel) +
           " level=" + std::to_string(x.SecurityLevel) + " name=" + x.SecurityName + " auth=" + x.AuthPassword +
           " priv=" + x.PrivPassword + " authproto=" + std::to_string(x.AuthProtocol) +
           " privproto=" + std::to_string(x.PrivProtocol);
}

// One parse scenario: the switches, an optional file name and body, how the expected settings
// differ from a default-constructed HvLaunchSettings, and the address text. name also becomes the
// gtest instance name, so it may hold only letters, digits and underscores.
struct LaunchCase {
    const char* name;
    QStringList args;
    const char* cfgName;                            // file in the .cfg folder, nullptr = none
    std::string cfgKeys;                            // body of "Program Information"
    std::function<void(HvLaunchSettings&)> expect;  // applied to the defaults
    // The exact text AgentAddressText() must return after the parse.
    const char* address;
};

// Empty fixture; it only carries the LaunchCase parameter into the test body.
class LaunchParams : public testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchParams, FillTheSettings) {
    const LaunchCase& c = GetParam();
    TempDir dir;
    // The section header is prepended here, so cfgKeys holds key lines only. With nullptr no file
    // exists in the folder at all.
    if (c.cfgName) WriteFile(dir.File(c.cfgName), "[Program Information]\n" + c.cfgKeys);
    // Given with a trailing slash, as the folder in which the address-named ".cfg" is looked up.
    HvLaunchParams params(QString::fromStdString(dir.Path() + "/"));
    HvLaunchSettings settings;
    // An empty QString means success. ASSERT stops the case, so a failed parse does not also yield
    // a misleading field comparison.
    ASSERT_EQ(params.Parse(c.args, settings), QString());
    // Starts from defaults and applies only the differences the case names, so each case lists
    // just what it changes.
    HvLaunchSettings expected;
    c.expect(expected);
    // Compared as one string, so a failure prints every field of both sides at once.
    EXPECT_EQ(Fields(settings), Fields(expected));
    EXPECT_EQ(params.AgentAddressText(), c.address);
}

// The final lambda names each instance after LaunchCase::name, so a failure reads as
// Cases/LaunchParams.FillTheSettings/<name>.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchParams,
    testing::Values(LaunchCase{"CommunityAndVersion",
                               {"/I10.0.0.1", "/Rpublic", "/v1"},
                               nullptr,
                               "",
                               [](auto& s) {
                                   // No ".cfg" exists here, and the parse still succeeds; every
                                   // field the switches do not touch keeps its default.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.ReadCommunity = "public";
                                   s.Security.Version = 1;
                               },
                               "10.0.0.1"},
                    LaunchCase{"PortOnlyForVersion3",
                               {"/I10.0.0.1", "/v1", "/t1161"},
                               nullptr,
                               "",
                               [](auto& s) {
                                   // /t1161 is accepted, but the port stays at its default because
                                   // the version is 1, not 3.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.Version = 1;
                               },
                               "10.0.0.1"},
                    LaunchCase{"Version3Switches",
                               {"/I10.0.0.1", "/v3", "/t1161", "/nuser", "/l2"},
                               nullptr,
                               "",
                               [](auto& s) {
                                   // With /v3 given first, /t sets the port and /n the user. /l2
                                   // becomes SecurityLevel 3, so the stored level is one above the
                                   // switch value.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.Version = 3;
                                   s.Device.Port = 1161;
                                   s.Security.SecurityName = "user";
                                   s.Security.SecurityLevel = 3;
                               },
                               "10.0.0.1"},
                    LaunchCase{"AllVersion3Switches",
                               {"/I::1", "/v3", "/nu", "/cctx", "/d8000", "/m3", "/l1", "/A", "/Aauth", "/Ppriv", "/a1",
                                "/p0", "/Wwr"},
                               nullptr,
                               "",
                               [](auto& s) {
                                   // The address here is an IPv6 literal, and /A appears twice:
                                   // first empty, then /Aauth. The later value is the one that
                                   // remains.
                                   s.Device.Address = "::1";
                                   s.Security.Version = 3;
                                   s.Security.SecurityName = "u";
                                   s.Scope.ContextName = "ctx";
                                   s.Scope.ContextEngineID = "8000";
                                   s.Security.SecurityModel = 3;
                                   // The same one-up shift applies to /l1 giving 2, /a1 giving
                                   // AuthProtocol 2 and /p0 giving PrivProtocol 1. /m3 is stored
                                   // unchanged as SecurityModel 3.
                                   s.Security.SecurityLevel = 2;
                                   s.Security.AuthPassword = "auth";
                                   s.Security.PrivPassword = "priv";
                                   s.Security.AuthProtocol = 2;
                                   s.Security.PrivProtocol = 1;
                                   s.Security.WriteCommunity = "wr";
                               },
                               "::1"},
                    LaunchCase{"CfgLevelCountsFromZero",
                               {"/I10.0.0.1", "/Rx"},
                               "10.0.0.1.cfg",
                               "SecurityLevel=1\n" + kV3Cfg,
                               [](auto& s) {
                                   // /Rx follows the address, which makes the parser read
                                   // 10.0.0.1.cfg. The file's SecurityLevel=1 becomes 2, the same
                                   // shift the switch gets, and the port, version, model and user
                                   // come from the file.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.ReadCommunity = "x";
                                   s.Device.Port = 2161;
                                   s.Security.Version = 3;
                                   s.Security.SecurityModel = 3;
                                   s.Security.SecurityName = "ops";
                                   s.Security.SecurityLevel = 2;
                               },
                               "10.0.0.1"},
                    LaunchCase{"CfgZeroKeepsDefaults",
                               {"/I10.0.0.1", "/Rx"},
                               "10.0.0.1.cfg",
                               "Version=1\n" + kV3Cfg,
                               [](auto& s) {
                                   // The file's Version=1 replaces the 3 further down. The file's
                                   // port, model and user still apply, and its zeros for level and
                                   // protocols give the same values as the defaults.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.ReadCommunity = "x";
                                   s.Device.Port = 2161;
                                   s.Security.Version = 1;
                                   s.Security.SecurityModel = 3;
                                   s.Security.SecurityName = "ops";
                               },
                               "10.0.0.1"},
                    LaunchCase{
                        "CfgVersion3EnablesSwitches",
                        {"/I10.0.0.1", "/Rx", "/nops"},
                        "10.0.0.1.cfg",
                        "Version=3\nAgentPort=161\nSecurityModel=3\nSecurityLevel=0\nAuthProtocol=0\nPrivProtocol=0\n",
                        [](auto& s) {
                            // AgentPort=161 gives the same port as the defaults. /nops takes
                            // effect because the file, read once an argument follows the address,
                            // has already set Version 3; the file has no SecurityName of its own.
                            s.Device.Address = "10.0.0.1";
                            s.Security.ReadCommunity = "x";
                            s.Security.Version = 3;
                            s.Security.SecurityModel = 3;
                            s.Security.SecurityName = "ops";
                        },
                        "10.0.0.1"},
                    LaunchCase{"CfgReappliedBeforeLaterArgument",
                               {"/I10.0.0.1", "/v3", "/t1161", "/Rx"},
                               "10.0.0.1.cfg",
                               kV3Cfg,
                               [](auto& s) {
                                   // The file is applied again before /Rx, so its AgentPort 2161
                                   // replaces the /t1161 given earlier.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.ReadCommunity = "x";
                                   s.Device.Port = 2161;
                                   s.Security.Version = 3;
                                   s.Security.SecurityModel = 3;
                                   s.Security.SecurityName = "ops";
                               },
                               "10.0.0.1"},
                    LaunchCase{"LastArgumentWinsOverCfg",
                               {"/I10.0.0.1", "/Rx", "/v3", "/t1161"},
                               "10.0.0.1.cfg",
                               kV3Cfg,
                               [](auto& s) {
                                   // /v3 and /t1161 come after /Rx, where the file was applied, so
                                   // the switch's port 1161 stands.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.ReadCommunity = "x";
                                   s.Device.Port = 1161;
                                   s.Security.Version = 3;
                                   s.Security.SecurityModel = 3;
                                   s.Security.SecurityName = "ops";
                               },
                               "10.0.0.1"},
                    LaunchCase{"CfgEmptyTextKeys",
                               {"/I10.0.0.1", "/cctx", "/Aauth", "/nme", "/Rx"},
                               "10.0.0.1.cfg",
                               kV3Cfg,
                               [](auto& s) {
                                   // ContextName and AuthPassword survive the empty file values; SecurityName is
                                   // the file's again.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.ReadCommunity = "x";
                                   s.Device.Port = 2161;
                                   s.Security.Version = 3;
                                   s.Security.SecurityModel = 3;
                                   s.Scope.ContextName = "ctx";
                                   s.Security.AuthPassword = "auth";
                                   // /nme loses because the file is applied again before the later
                                   // /Rx. Unlike the empty ContextName and AuthPassword, the
                                   // file's non-empty SecurityName does overwrite.
                                   s.Security.SecurityName = "ops";
                               },
                               "10.0.0.1"},
                    LaunchCase{"AddressAloneNeverReadsCfg",
                               {"/I10.0.0.1"},
                               "10.0.0.1.cfg",
                               "AgentPort=abc\n",
                               [](auto& s) { s.Device.Address = "10.0.0.1"; },
                               "10.0.0.1"},
                    LaunchCase{"ArgumentsBeforeAddressReadDotCfg",
                               {"/Rx", "/I10.0.0.1"},
                               ".cfg",
                               "AgentPort=999\n" + kV3Cfg,
                               [](auto& s) {
                                   // /Rx arrives while the address is still empty, so the file
                                   // looked up is plain ".cfg". Its AgentPort=999 line comes
                                   // before kV3Cfg's. No argument follows /I, so 10.0.0.1.cfg is
                                   // not read afterwards.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.ReadCommunity = "x";
                                   s.Device.Port = 999;
                                   s.Security.Version = 3;
                                   s.Security.SecurityModel = 3;
                                   s.Security.SecurityName = "ops";
                               },
                               "10.0.0.1"},
                    LaunchCase{"AddressTakesEverythingAfterI",
                               {"xyz/Ihost-1.example"},
                               nullptr,
                               "",
                               [](auto& s) { s.Device.Address = "host-1.example"; },
                               "host-1.example"},
                    LaunchCase{"EarlierSwitchWinsInsideValue",
                               {"/I10.0.0.1", "/v3", "/nu", "/Apass/Rcomm"},
                               nullptr,
                               "",
                               [](auto& s) {
                                   // "/Apass/Rcomm" is one argument holding two switches. Only /R
                                   // is applied, with everything after it as the value, and
                                   // AuthPassword keeps its default.
                                   s.Device.Address = "10.0.0.1";
                                   s.Security.Version = 3;
                                   s.Security.SecurityName = "u";
                                   s.Security.ReadCommunity = "comm";
                               },
                               "10.0.0.1"},
                    LaunchCase{"SwitchesAreCaseSensitive",
                               {"/I10.0.0.1", "/rlower", "junk"},
                               nullptr,
                               "",
                               [](auto& s) { s.Device.Address = "10.0.0.1"; },
                               "10.0.0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row expects an error containing the given text. Each row gets its own TempDir, so a file
// from one row never reaches the next.
TEST(LaunchParamsErrors, NameTheSwitchOrKey) {
    struct Case {
        QStringList args;
        std::string cfg;  // empty = no file
        // Substring the error must contain. The quotes are part of it, so a bare letter elsewhere
        // in the message does not satisfy the check.
        QString mentions;
    };
    // /l2147483647 fits an int but is still refused, which matters given that levels are stored
    // one above the switch value. Version=2 in the file is refused, and a file with AgentPort but
    // no Version is refused for the missing key. The last row shows that an empty SecurityName in
    // the file overrides an earlier /nadmin once /l2 makes the file apply.
    const Case cases[] = {
        {{"/I10.0.0.1", "/vabc"}, "", "\"/v\""},
        {{"/I10.0.0.1", "/v"}, "", "\"/v\""},
        {{"/I10.0.0.1", "/v3", "/t12x"}, "", "\"/t\""},
        {{"/I10.0.0.1", "/v3", "/l2147483647"}, "", "\"/l\""},
        {{"/I10.0.0.1", "/v3", "/t65536"}, "", "from 0 to 65535"},
        {{"/I10.0.0.1", "/v256"}, "", "\"/v\""},
        {{"/I10.0.0.1", "/v2"}, "", "\"/v\" needs 0 (SNMPv1), 1 (SNMPv2c) or 3 (SNMPv3)"},
        {{"/I10.0.0.1", "/Rx"}, "Version=2\nAgentPort=161\n", "\"Version\""},
        {{"/I10.0.0.1", "/Rx"}, "AgentPort=abc\n" + kV3Cfg, "\"AgentPort\""},
        {{"/I10.0.0.1", "/Rx"}, "AgentPort=161\n", "\"Version\""},
        {{"/I10.0.0.1", "/Rx"}, "PrivProtocol=one\n" + kV3Cfg, "\"PrivProtocol\""},
        // SNMPv3 without a user: the empty switch, the empty key, or neither given.
        {{"/I10.0.0.1", "/v3", "/n"}, "", "SNMPv3 needs a user name, but the launch switch \"/n\" is empty."},
        {{"/I10.0.0.1", "/v3"}, "", "give it with the launch switch \"/n\" or the key \"SecurityName\""},
        {{"/I10.0.0.1", "/nadmin", "/l2"}, "SecurityName=\n" + kV3Cfg, "the key \"SecurityName\" in"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (!c.cfg.empty()) WriteFile(dir.File("10.0.0.1.cfg"), "[Program Information]\n" + c.cfg);
        HvLaunchParams params(QString::fromStdString(dir.Path() + "/"));
        HvLaunchSettings settings;
        const QString error = params.Parse(c.args, settings);
        // On failure, both the message and the joined arguments are printed, so the row can be
        // identified.
        EXPECT_TRUE(error.contains(c.mentions)) << error.toStdString() << " / " << c.args.join(' ').toStdString();
    }
}

// The address is part of the ".cfg" file name; one that could lead elsewhere is refused before
// any file is read (the ".cfg" read before the address argument would otherwise fail on "AgentPort").
TEST(LaunchParamsErrors, AddressThatIsNoHostIsRefused) {
    // Each address holds a slash, a backslash, a parent step or nothing usable. "host..name" shows
    // that ".." is refused anywhere in the text, and "xyz/Rmore" shows that a slash inside the
    // value counts.
    const QStringList addresses = {"../x", "..", "a/b", "a\\b", "..\\x", "host..name", "xyz/Rmore", "/tmp/x", "", " "};
    for (const QString& address : addresses) {
        // Both orders are tried. When /Rx comes first, a plain ".cfg" would be read before the
        // address if the check came late.
        for (const QStringList& args : {QStringList{"/I" + address, "/Rx"}, QStringList{"/Rx", "/I" + address}}) {
            TempDir dir;
            // AgentPort is not a number here, so reading this file would produce an error naming
            // "AgentPort" instead of "/I".
            WriteFile(dir.File(".cfg"), "[Program Information]\nAgentPort=abc\n");
            HvLaunchParams params(QString::fromStdString(dir.Path() + "/"));
            HvLaunchSettings settings;
            const QString error = params.Parse(args, settings);
            EXPECT_TRUE(error.contains("\"/I\"")) << error.toStdString() << " / " << args.join(' ').toStdString();
        }
    }
}

// A ".cfg" file that cannot be read is named with the reason, not ignored or waited on.
TEST(LaunchParamsErrors, UnreadableCfgFileIsNamed) {
    TempDir dir;
    // A named pipe takes the place of the ".cfg". Opening a FIFO for reading blocks until a writer
    // appears, so the parser must refuse it by file type without reading it.
    ASSERT_EQ(mkfifo(dir.File("10.0.0.1.cfg").c_str(), 0600), 0);
    HvLaunchParams params(QString::fromStdString(dir.Path() + "/"));
    HvLaunchSettings settings;
    // The whole message is compared, including the full path and the reason text.
    EXPECT_EQ(params.Parse({"/I10.0.0.1", "/Rx"}, settings),
              QString::fromStdString("The configuration file \"" + dir.File("10.0.0.1.cfg") +
                                     "\" cannot be read: not a regular file."));
}

QByteArray OwnCommandLine() {
    // Linux exposes the process's arguments in this file as NUL-separated strings. An empty array
    // is returned when the file cannot be opened.
    QFile f(QStringLiteral("/proc/self/cmdline"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// In a child, so the test runner keeps its own arguments.
TEST(LaunchParamsWipe, ArgumentsLeaveTheProcessCommandLine) {
    // Skipped rather than failed when the runner received no argument to search for.
    if (g_argc < 2) GTEST_SKIP() << "needs at least one argument, as ctest passes";
    // The first real argument is the text that must disappear once the arguments are wiped.
    const QByteArray secret(g_argv[1]);
    // Checked before the wipe, so its absence afterwards shows the wipe worked rather than that
    // the text was never there.
    ASSERT_TRUE(OwnCommandLine().contains(secret));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Child only: the wipe changes this process's memory, so the parent runner's arguments are
    // untouched.
    if (pid == 0) {
        HvLaunchParams::WipeArguments(g_argc, g_argv);
        const QByteArray after = OwnCommandLine();
        // Besides losing the argument, the command line must still begin with argv[0] and its
        // terminating NUL, so the program name survives the wipe.
        const bool clean = !after.contains(secret) && after.startsWith(QByteArray(g_argv[0]) + '\0');
        // _exit skips atexit handlers and static destructors, so the child does not run gtest's
        // end-of-run work. The exit code alone carries the result.
        _exit(clean ? 0 : 1);
    }
    int status = 0;
    // Waits for that exact child. The status counts only if the child exited normally, which is
    // checked together with code 0.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
}  // namespace
