// SPDX-License-Identifier: GPL-3.0-or-later
// The packages as a Debian user gets them: cpack builds tarvo and tarvo-sim from this build;
// Debian's own checkers accept them; dpkg installs them into a scratch root (maintainer
// scripts run outside a chroot, told the root by $DPKG_ROOT), where the programs start and
// find their files and the TFTP service binds port 69 as an ordinary user; upgrades keep the
// administrator's choice for the socket unit; removal takes everything back.
#include "HvRegistry.h"
#include "TftpServiceSupport.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarvo::test;

namespace {

// Runs argv to its end and returns its output; a failure is the test's.
std::string Command(const std::vector<std::string>& argv, int expected = 0, std::vector<std::string> env = {}) {
    ChildProcess child(argv, std::move(env));
    int status = child.Wait(std::chrono::seconds(300));
    EXPECT_EQ(status, expected) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << ":\n" << child.Output();
    return child.Output();
}

std::vector<std::string> FilesBelow(const std::string& root, const std::string& skip) {
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory() && e.path().string().rfind(skip, 0) != 0) files.push_back(e.path().string());
    return files;
}

struct Packages {
    std::string tarvo, sim;
};

// Both .deb files of one cpack run into out.
Packages BuildPackages(const std::string& out) {
    Command(
        {"/usr/bin/cpack", "-G", "DEB", "-B", out, "--config", std::string(TARVO_BUILD_DIR) + "/CPackConfig.cmake"});
    Packages p;
    for (auto& e : fs::directory_iterator(out)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("tarvo_") && name.ends_with(".deb")) p.tarvo = e.path().string();
        if (name.starts_with("tarvo-sim_") && name.ends_with(".deb")) p.sim = e.path().string();
    }
    return p;
}

class PackageTest : public TftpServiceTest {
protected:
    std::string root;

    void MakeRoot() {
        root = dir.File("root");
        fs::create_directories(root + "/var/lib/dpkg/info");
        fs::create_directories(root + "/var/lib/dpkg/updates");
        fs::create_directories(root + "/var/log");
        WriteFile(root + "/var/lib/dpkg/status", "");
    }
    // The scratch root has none of the libraries: dependencies are the host's.
    void Dpkg(const std::string& action, const std::string& what) {
        Command({"/usr/bin/dpkg", "--root=" + root, "--force-script-chrootless", "--force-depends", action, what});
    }
    bool SocketEnabled() const {
        return fs::is_symlink(root + "/etc/systemd/system/sockets.target.wants/tarvo-tftpd.socket");
    }
};

class PackageCheckTest : public ::testing::Test {
protected:
    TempDir dir;
};

}  // namespace

TEST_F(PackageCheckTest, DebianCheckersAcceptBothPackages) {
    const Packages p = BuildPackages(dir.File("out"));
    ASSERT_FALSE(p.tarvo.empty());
    ASSERT_FALSE(p.sim.empty());
    const std::string info = Command({"/usr/bin/dpkg-deb", "--info", p.tarvo});
    EXPECT_NE(info.find("Package: tarvo\n"), std::string::npos) << info;
    EXPECT_NE(info.find("libcap2-bin"), std::string::npos) << info;
    EXPECT_NE(info.find("libqt6"), std::string::npos) << info;
    EXPECT_NE(info.find("conffiles"), std::string::npos) << info;
    const std::string simInfo = Command({"/usr/bin/dpkg-deb", "--info", p.sim});
    EXPECT_NE(simInfo.find("Package: tarvo-sim\n"), std::string::npos) << simInfo;
    EXPECT_NE(simInfo.find("libsnmp"), std::string::npos) << simInfo;

    if (fs::exists("/usr/bin/lintian")) {
        // Every error and warning fails the command; the output names them.
        Command({"/usr/bin/lintian", "--fail-on", "error,warning", "--no-tag-display-limit", p.tarvo, p.sim});
    }
    if (fs::exists("/usr/bin/appstreamcli")) {
        const std::string files = dir.File("files");
        Command({"/usr/bin/dpkg-deb", "--extract", p.tarvo, files});
        const std::string metainfo = files + "/usr/share/metainfo/invalid.tarvo.module.metainfo.xml";
        ASSERT_TRUE(fs::exists(metainfo));
        Command({"/usr/bin/appstreamcli", "validate", "--no-net", metainfo});
        // Each screenshot is a file of the repository, named by its path there.
        const std::string text = ReadFile(metainfo);
        int shots = 0;
        for (size_t at = text.find("/packaging/screenshots/"); at != std::string::npos;
             at = text.find("/packaging/screenshots/", at + 1), ++shots) {
            const std::string path = text.substr(at + 1, text.find('<', at) - at - 1);
            EXPECT_TRUE(fs::exists(SourceDir() + "/" + path)) << path;
        }
        EXPECT_GE(shots, 1);
    }
}

TEST_F(PackageTest, InstallsIntoAScratchRootSetsUpThePortAndRemovesCleanly) {
    const Packages p = BuildPackages(dir.File("out"));
    ASSERT_FALSE(p.tarvo.empty());
    ASSERT_FALSE(p.sim.empty());
    MakeRoot();
    Dpkg("--install", p.tarvo);

    for (const char* f :
         {"/usr/bin/tarvo-module", "/usr/libexec/tarvo/tarvo-module-bin", "/usr/bin/tarvo-snmp", "/usr/bin/tarvo-tftpd",
          "/usr/bin/tarvo-station", "/usr/share/tarvo/errmsg/snmpclass.err", "/usr/share/tarvo/errmsg/snmp.msg",
          "/usr/share/applications/tarvo-module.desktop", "/usr/share/icons/hicolor/scalable/apps/tarvo-module.svg",
          "/usr/share/man/man1/tarvo-module.1.gz", "/usr/share/man/man1/tarvo-snmp.1.gz",
          "/usr/share/man/man1/tarvo-station.1.gz", "/usr/share/man/man8/tarvo-tftpd.8.gz",
          "/usr/share/doc/tarvo/copyright", "/usr/share/doc/tarvo/changelog.gz",
          "/usr/share/doc/tarvo/examples/127.0.0.1.cfg", "/usr/lib/systemd/system/tarvo-tftpd.socket",
          "/usr/lib/systemd/system/tarvo-tftpd.service"})
        EXPECT_TRUE(fs::exists(root + f)) << f;
    EXPECT_FALSE(fs::exists(root + "/usr/bin/tarvo-sim"));
    EXPECT_NE(ReadFile(root + "/usr/lib/systemd/system/tarvo-tftpd.service")
                  .find("ExecStart=/usr/bin/tarvo-tftpd --service --shared"),
              std::string::npos);
    // The installed settings file sends the module to the per-device folder the package made.
    const HvRegistry registry(QString::fromStdString(root + "/etc/tarvo/registry.ini"));
    EXPECT_EQ(registry.Error(), QString());
    EXPECT_EQ(registry.CfgDirectory(), QStringLiteral("/etc/tarvo/devices/"));
    EXPECT_TRUE(fs::is_directory(root + "/etc/tarvo/devices"));
    // What the install set up for the port: the socket unit enabled, the capability set.
    EXPECT_TRUE(SocketEnabled());
    EXPECT_NE(Command({"/usr/sbin/getcap", root + "/usr/bin/tarvo-tftpd"}).find("cap_net_bind_service=ep"),
              std::string::npos);

    // The launcher hands the switch to the module beside it in the package.
    EXPECT_NE(Command({root + "/usr/bin/tarvo-module", "--version"}).find("tarvo-module 0.1.0"), std::string::npos);
    // The installed tarvo-snmp reads the installed message files: a text changed there shows.
    const std::string messages = root + "/usr/share/tarvo/errmsg/snmpclass.err";
    std::string text = ReadFile(messages);
    text.replace(text.find("SNMP request timed out!"), 23, "timed out, as installed!");
    WriteFile(messages, text);
    EXPECT_NE(Command({root + "/usr/bin/tarvo-snmp", "-c", "public", "-t", "1", "-r", "0",
                       "127.0.0.1:" + std::to_string(FreeUdpPort()), "get", "1.3.6.1.2.1.1.5:displaystr"},
                      1)
                  .find("(SNMPClass) timed out, as installed!"),
              std::string::npos);

    // The installed service, run as an ordinary user, binds port 69 with what the install set.
    program = root + "/usr/bin/tarvo-tftpd";
    std::string home = UserFolder("home", kUser);
    WriteFile(home + "/fw.bin", "installed");
    auto module = Module(kUser, {"--peer", "127.0.0.1", "--get", home + "/fw.bin"}, OnDemandEnv(kUser));
    ASSERT_TRUE(WaitForLine(*module, "way user")) << module->Output();
    EXPECT_EQ(Status(ServicePid(), "CapEff"), "0000000000000000");
    module.reset();
    StopService();

    // The simulated access point installs beside it, finds its model and answers.
    Dpkg("--install", p.sim);
    EXPECT_TRUE(fs::exists(root + "/usr/share/man/man1/tarvo-sim.1.gz"));
    EXPECT_TRUE(fs::exists(root + "/usr/share/doc/tarvo-sim/copyright"));
    {
        const std::string port = std::to_string(FreeUdpPort());
        ChildProcess sim({root + "/usr/bin/tarvo-sim", "--listen", "udp:127.0.0.1:" + port});
        ASSERT_TRUE(WaitUntil([&] { return sim.Output().find("tarvo-sim: ready") != std::string::npos; },
                              std::chrono::seconds(30)))
            << sim.Output();
        EXPECT_NE(Command({root + "/usr/bin/tarvo-snmp", "-c", "rdcomm", "127.0.0.1:" + port, "get",
                           "1.3.6.1.2.1.1.5:displaystr"})
                      .find("tarvo-ap"),
                  std::string::npos);
    }
    Dpkg("--purge", "tarvo-sim");

    // An upgrade leaves the socket enabled; removal disables it and keeps the settings file;
    // installing again enables it again.
    Dpkg("--install", p.tarvo);
    EXPECT_TRUE(SocketEnabled());
    Dpkg("--remove", "tarvo");
    EXPECT_FALSE(SocketEnabled());
    EXPECT_FALSE(fs::exists(root + "/usr/bin/tarvo-module"));
    EXPECT_TRUE(fs::exists(root + "/etc/tarvo/registry.ini"));
    Dpkg("--install", p.tarvo);
    EXPECT_TRUE(SocketEnabled());
    // Disabled by the administrator, it stays disabled through an upgrade.
    fs::remove(root + "/etc/systemd/system/sockets.target.wants/tarvo-tftpd.socket");
    Dpkg("--install", p.tarvo);
    EXPECT_FALSE(SocketEnabled());

    Dpkg("--purge", "tarvo");
    EXPECT_EQ(FilesBelow(root, root + "/var"), std::vector<std::string>{});
}
