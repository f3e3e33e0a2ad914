// The package as a Debian user gets it: cpack builds the .deb from this build; dpkg installs
// it into a scratch root (maintainer scripts run outside a chroot, told the root by
// $DPKG_ROOT), where the programs start and find their message files and the TFTP service
// binds port 69 as an ordinary user; removal takes everything back.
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

class PackageTest : public TftpServiceTest {};

}  // namespace

TEST_F(PackageTest, InstallsIntoAScratchRootSetsUpThePortAndRemovesCleanly) {
    const std::string out = dir.File("out");
    Command(
        {"/usr/bin/cpack", "-G", "DEB", "-B", out, "--config", std::string(TARVO_BUILD_DIR) + "/CPackConfig.cmake"});
    std::string deb;
    for (auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty());
    const std::string info = Command({"/usr/bin/dpkg-deb", "--info", deb});
    EXPECT_NE(info.find("Package: tarvo"), std::string::npos);
    EXPECT_NE(info.find("libcap2-bin"), std::string::npos) << info;
    EXPECT_NE(info.find("libqt6"), std::string::npos) << info;

    const std::string root = dir.File("root");
    fs::create_directories(root + "/var/lib/dpkg/info");
    fs::create_directories(root + "/var/lib/dpkg/updates");
    fs::create_directories(root + "/var/log");
    WriteFile(root + "/var/lib/dpkg/status", "");
    // The scratch root has none of the libraries: dependencies are the host's.
    Command({"/usr/bin/dpkg", "--root=" + root, "--force-script-chrootless", "--force-depends", "--install", deb});

    for (const char* f :
         {"/usr/bin/tarvo-module", "/usr/libexec/tarvo/tarvo-module-bin", "/usr/bin/tarvo-snmp", "/usr/bin/tarvo-tftpd",
          "/usr/share/tarvo/errmsg/snmpclass.err", "/usr/share/tarvo/errmsg/snmp.msg",
          "/usr/share/applications/tarvo-module.desktop", "/usr/share/icons/hicolor/scalable/apps/tarvo-module.svg",
          "/usr/share/man/man1/tarvo-module.1", "/usr/share/man/man8/tarvo-tftpd.8",
          "/usr/lib/systemd/system/tarvo-tftpd.socket", "/usr/lib/systemd/system/tarvo-tftpd.service"})
        EXPECT_TRUE(fs::exists(root + f)) << f;
    EXPECT_NE(ReadFile(root + "/usr/lib/systemd/system/tarvo-tftpd.service")
                  .find("ExecStart=/usr/bin/tarvo-tftpd --service --shared"),
              std::string::npos);
    // What the install set up for the port: the socket unit enabled, the capability set.
    EXPECT_TRUE(fs::is_symlink(root + "/etc/systemd/system/sockets.target.wants/tarvo-tftpd.socket"));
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

    Command({"/usr/bin/dpkg", "--root=" + root, "--force-script-chrootless", "--purge", "tarvo"});
    EXPECT_EQ(FilesBelow(root, root + "/var"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(root + "/etc/systemd/system/sockets.target.wants/tarvo-tftpd.socket"));
}
