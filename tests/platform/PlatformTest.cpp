// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvIniFile.h"
#include "HvInstanceLock.h"
#include "HvRegistry.h"
#include "HvUserDirs.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <gtest/gtest.h>

using tarvo::test::TempDir;
using tarvo::test::WriteFile;

namespace {
// Turns the std::string paths from TempDir into QString for the Qt and Hv APIs.
QString Q(const std::string& s) { return QString::fromStdString(s); }

TEST(IniFile, LooksUpLikeTheProfileApi) {
    const HvIniFile ini = HvIniFile::FromBytes(
        "; comment\r\n"
        "orphan=ignored\r\n"
        "[Program Information]\r\n"
        "AgentPort = 2161 \r\n"
        "agentport=9\r\n"
        "SecurityName=\"  spaced  \"\r\n"
        "Equation=a=b\r\n"
        "[Other]\r\n"
        "AgentPort=1\r\n");
    // Section and key names compare without regard to case. "AgentPort = 2161 " is trimmed to
    // "2161". The later "agentport=9" names the same key but loses to the first occurrence, and
    // [Other]'s AgentPort is in another section.
    EXPECT_EQ(ini.Value("program information", "AGENTPORT"), "2161");  // first occurrence wins
    // Surrounding quotes are removed and the blanks inside them are kept, while only the first '='
    // splits key from value, as "Equation=a=b" shows.
    EXPECT_EQ(ini.Value("Program Information", "SecurityName"), "  spaced  ");
    EXPECT_EQ(ini.Value("Program Information", "Equation"), "a=b");
    EXPECT_EQ(ini.Value("Program Information", "Missing", "dflt"), "dflt");
    // "orphan" comes before any section header, so no section lookup reaches it; the empty default
    // comes back.
    EXPECT_EQ(ini.Value("Nowhere", "orphan"), "");
    EXPECT_FALSE(HvIniFile("/nonexistent/file.ini").Exists());
}

// Settings and ".cfg" files are read only when they are regular files of sane size, without
// blocking: a FIFO would hang the start-up and a link to /dev/zero would eat the memory.
TEST(IniFile, OnlyRegularFilesOfSaneSizeAreRead) {
    TempDir dir;
    WriteFile(dir.File("good.ini"), "[S]\nk=v\n");
    // The header "[S]\nk=v\n" is 8 bytes, so this file is MaxSize + 8 bytes, just over the limit.
    // The expected message below implies that MaxSize is 1048576.
    WriteFile(dir.File("big.ini"), "[S]\nk=v\n" + std::string(HvIniFile::MaxSize, ';'));
    // ASSERT stops the test if the file system cannot create a FIFO, since every later case
    // depends on the directory being complete.
    ASSERT_EQ(mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
    // The link is followed, so the check sees the /dev/zero character device. That is why the file
    // "exists" yet is refused as not regular.
    QFile::link(QStringLiteral("/dev/zero"), Q(dir.File("zero.ini")));
    QDir().mkdir(Q(dir.File("folder.ini")));
    struct {
        const char* name;
        bool exists;
        QString error;
    } cases[] = {
        {"good.ini", true, ""},
        {"missing.ini", false, ""},
        {"fifo.ini", true, "not a regular file"},
        {"zero.ini", true, "not a regular file"},
        {"folder.ini", true, "not a regular file"},
        {"big.ini", true, "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HvIniFile ini(Q(dir.File(c.name)));
        EXPECT_EQ(ini.Exists(), c.exists);
        EXPECT_EQ(ini.Error(), c.error);
        // Only an existing file without an error yields "v". Every refusal and the missing file
        // read as empty, with no partial content.
        EXPECT_EQ(ini.Value("S", "k"), c.error.isEmpty() && c.exists ? "v" : "");
    }
    // HvRegistry runs the same check and wraps the reason in a full sentence naming the path. A
    // settings file that is simply missing is no error for it.
    EXPECT_EQ(HvRegistry(Q(dir.File("fifo.ini"))).Error(),
              "The settings file \"" + Q(dir.File("fifo.ini")) + "\" cannot be read: not a regular file.");
    EXPECT_EQ(HvRegistry(Q(dir.File("missing.ini"))).Error(), "");
}

// Holds the registry.ini text for one case and the install and configuration directories expected
// from it. The name labels the generated test.
struct RegistryCase {
    const char* name;
    const char* ini;
    const char* install;
    const char* cfg;
};

class Registry : public testing::TestWithParam<RegistryCase> {};

// Each case writes its own registry.ini into a fresh temporary directory, so no case sees
// another's keys.
TEST_P(Registry, DerivesTheDirectories) {
    TempDir dir;
    WriteFile(dir.File("registry.ini"), GetParam().ini);
    const HvRegistry reg(Q(dir.File("registry.ini")));
    EXPECT_EQ(reg.InstallDirectory(), GetParam().install);
    EXPECT_EQ(reg.CfgDirectory(), GetParam().cfg);
}

// Traced: ModuleOnly takes the directory part of the module's path, keeping the trailing slash.
// ExePathIsAPrefix shows a section with a leading backslash still matching, and "../Conf/MBF/"
// appended to Path. Without Path the suffix stands alone and stays relative. A MibFile section,
// matched without regard to case, replaces the derived directory entirely. The lambda names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Registry,
    testing::Values(
        RegistryCase{"Empty", "", "", ""},
        RegistryCase{"ModuleOnly",
                     "[SOFTWARE\\Halvek\\Modules\\HelpPath]\n1.3.6.1.4.1.171.10.37.35=/opt/tarvo/bin/tarvo-module\n",
                     "/opt/tarvo/bin/", ""},
        RegistryCase{"ExePathIsAPrefix", "[\\SOFTWARE\\Halvek\\Pellis5.1\\ExePath]\nPath=/opt/pellis/bin/\n", "",
                     "/opt/pellis/bin/../Conf/MBF/"},
        RegistryCase{"ExePathKeyWithoutValue", "[SOFTWARE\\Halvek\\Pellis5.1\\ExePath]\n", "", "../Conf/MBF/"},
        RegistryCase{"MibFileReplaces",
                     "[SOFTWARE\\Halvek\\Pellis5.1\\ExePath]\nPath=/opt/pellis/bin/\n"
                     "[software\\halvek\\pellis5.1\\mibfile]\npath=/srv/mbf/\n",
                     "", "/srv/mbf/"}),
    [](const auto& info) { return std::string(info.param.name); });

// A default-constructed HvRegistry takes its file from the PathVariable environment variable. The
// variable is unset afterwards so later tests in the process do not read this file.
TEST(Registry, PathComesFromTheEnvironment) {
    TempDir dir;
    WriteFile(dir.File("r.ini"), "[SOFTWARE\\Halvek\\Modules\\HelpPath]\n1.3.6.1.4.1.171.10.37.35=/x/y/tarvo-module\n");
    qputenv(HvRegistry::PathVariable, QByteArray::fromStdString(dir.File("r.ini")));
    EXPECT_EQ(HvRegistry().InstallDirectory(), "/x/y/");
    qunsetenv(HvRegistry::PathVariable);
}

TEST(UserDirs, LogDirectoryIsCreatedWithTheFoldersAboveItPrivate) {
    TempDir dir;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.Path()));
    // An absolute XDG_DATA_HOME is used as it stands, with "/Tarvo" appended.
    EXPECT_EQ(HvUserDirs::LogDirectory(), Q(dir.Path()) + "/Tarvo");
    EXPECT_TRUE(HvUserDirs::MakeDirectory(HvUserDirs::LogDirectory()));
    EXPECT_TRUE(QFileInfo(HvUserDirs::LogDirectory()).isDir());
    // MakeDirectory reports success when the directory already exists, so callers need not check
    // first.
    EXPECT_TRUE(HvUserDirs::MakeDirectory(HvUserDirs::LogDirectory()));  // already there

    // A new account: neither ~/.local nor ~/.local/share exist yet.
    qunsetenv("XDG_DATA_HOME");
    // HOME is saved so the real value can be restored; the later DataHome check relies on it.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(dir.File("home")));
    ::mkdir(dir.File("home").c_str(), 0755);
    EXPECT_TRUE(HvUserDirs::MakeDirectory(HvUserDirs::LogDirectory()));
    for (const char* made : {"home/.local", "home/.local/share", "home/.local/share/Tarvo"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.File(made).c_str(), &st), 0) << made;
        // Masking with 0777 drops the file-type bits so only the permission bits are compared.
        // Each missing level is created private, not just the last one.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("home").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);  // what was there stays as it was
    qputenv("HOME", home);

    // A path through a file cannot be made.
    WriteFile(dir.File("file"), "x");
    // A path running through a regular file cannot be created, so this fails rather than reporting
    // success.
    EXPECT_FALSE(HvUserDirs::MakeDirectory(Q(dir.File("file/Tarvo"))));

    qputenv("XDG_DATA_HOME", "relative/ignored");
    // Under the XDG Base Directory rules a relative XDG_DATA_HOME is not valid. DataHome falls
    // back to HOME's .local/share, here the restored real HOME.
    EXPECT_EQ(HvUserDirs::DataHome(), QDir::homePath() + "/.local/share");
    qunsetenv("XDG_DATA_HOME");
}

// Locks are per name within one run directory. The same name is refused to a second holder even in
// the same process, while a different name coexists. The lock file lives in the given directory.
TEST(InstanceLock, SecondHolderOfTheSameNameIsRefused) {
    TempDir dir;
    const QString run = Q(dir.Path());
    {
        HvInstanceLock first("Tarvo : 10.0.0.1", run);
        ASSERT_TRUE(first.Acquire());
        HvInstanceLock second("Tarvo : 10.0.0.1", run);
        EXPECT_FALSE(second.Acquire());
        HvInstanceLock other("Tarvo : 10.0.0.2", run);
        EXPECT_TRUE(other.Acquire());
        EXPECT_TRUE(QFileInfo(first.FilePath()).dir() == QDir(run));
    }
    HvInstanceLock again("Tarvo : 10.0.0.1", run);  // released with its holder
    // Leaving the block destroys "first", which releases its lock. A new holder then succeeds with
    // an empty Error.
    EXPECT_TRUE(again.Acquire());
    EXPECT_TRUE(again.Error().isEmpty());
}

// Only a lock held by another process reads as "another module"; every other failure says why.
TEST(InstanceLock, FailuresOtherThanAHolderSayWhy) {
    TempDir dir;
    tarvo::test::WriteFile(dir.File("file"), "");
    {
        HvInstanceLock first("Tarvo : 10.0.0.1", Q(dir.Path()));
        ASSERT_TRUE(first.Acquire());
        HvInstanceLock second("Tarvo : 10.0.0.1", Q(dir.Path()));
        EXPECT_FALSE(second.Acquire());
        // A refusal caused only by an existing holder leaves Error empty. Callers can thus tell
        // "another module" apart from the failures below, which all set a message.
        EXPECT_EQ(second.Error(), QString());
    }
    // Covers a missing directory, a path through a regular file, and names too long for a file
    // name. The last case counts encoded bytes, not characters.
    const struct {
        QString name, directory, says;
    } cases[] = {
        {"Tarvo : x", Q(dir.File("no/such/dir")), "No such file or directory"},
        {"Tarvo : x", Q(dir.File("file")), "Not a directory"},
        {"Tarvo : " + QString(300, 'a'), Q(dir.Path()), "is too long"},
        {"Tarvo : " + QString(100, u'\u00e9'), Q(dir.Path()), "is too long"},  // 100 characters, 600 bytes encoded
    };
    for (const auto& c : cases) {
        HvInstanceLock lock(c.name, c.directory);
        EXPECT_FALSE(lock.Acquire());
        EXPECT_TRUE(lock.Error().contains(c.says)) << lock.Error().toStdString();
        // Each message must contain the system's reason yet stay under 300 characters, so a long
        // name cannot swamp it.
        EXPECT_LT(lock.Error().size(), 300) << "the name is shortened in the message";
    }
}

TEST(InstanceLock, FileNamesAreSafeAndDistinct) {
    // An embedded path must not leave the run directory, so the result may contain no '/'.
    const QString a = HvInstanceLock::SafeFileName("Tarvo : ../../etc/passwd");
    EXPECT_FALSE(a.contains('/'));
    // The encoding must keep these two names apart, so a '/' cannot simply collapse into '_'.
    EXPECT_NE(HvInstanceLock::SafeFileName("Tarvo : a/b"), HvInstanceLock::SafeFileName("Tarvo : a_b"));
    // Percent-encoding keeps letters, digits and dots and writes the blank as %20 and ':' as %3A.
    EXPECT_EQ(HvInstanceLock::SafeFileName("Tarvo : 10.0.0.1"), "Tarvo%20%3A%2010.0.0.1");
}
}  // namespace
