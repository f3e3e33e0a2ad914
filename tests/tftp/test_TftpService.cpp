// SPDX-License-Identifier: GPL-3.0-or-later
// The TFTP service on port 69 of a network of the test's own, used by modules running as
// ordinary users, with real clients (curl, each on its own 127.0.0.x as an access point
// would be) and the raw client for the steps a real one cannot be stopped between.
#include "HvTFTPPacket.h"
#include "TftpRawClient.h"
#include "TftpServiceSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo::test;

namespace {

// A device fetching (get) or storing (put) a file on port 69 from its own address.
int Device(const std::string& address, bool put, const std::string& remote, const std::string& local) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-sS", "--tftp-no-options", "--interface", address,
                                     "--max-time",    "60"};
    if (put)
        argv.insert(argv.end(), {"-T", local});
    else
        argv.insert(argv.end(), {"-o", local});
    argv.push_back("tftp://127.0.0.1/" + remote);
    ChildProcess curl(argv);
    int status = curl.Wait(std::chrono::seconds(90));
    if (status != 0) ADD_FAILURE() << "curl " << (put ? "put " : "get ") << remote << ": " << curl.Output();
    return status;
}

void Own(const std::string& path, uid_t uid) {
    if (::chown(path.c_str(), uid, uid) != 0) ADD_FAILURE() << "chown " << path;
}

}  // namespace

// A user without privilege: the module starts the service on demand, the service binds port
// 69 through its file capability and keeps no privilege, and files go both ways byte for
// byte. An upload that fails leaves the user's file as it was.
TEST_F(TftpServiceTest, OrdinaryUserTransfersOnPort69ThroughTheServiceItStarts) {
    AllowPort();
    std::string home = UserFolder("home", kUser);
    const std::string image = Pattern(100007, 1), oldConfig = "old configuration\n", keep = "kept\n";
    WriteFile(home + "/image.bin", image);
    WriteFile(home + "/config.dcf", oldConfig);
    WriteFile(home + "/keep.dcf", keep);
    for (const char* f : {"/image.bin", "/config.dcf", "/keep.dcf"})
        Own(home + f, kUser);

    auto module = Module(kUser,
                         {"--peer", "127.0.0.1", "--get", home + "/image.bin", "--put", home + "/config.dcf", "--put",
                          home + "/keep.dcf"},
                         OnDemandEnv(kUser));
    ASSERT_TRUE(WaitForLine(*module, "way user")) << module->Output();
    EXPECT_EQ(LinesStartingWith(*module, "announced").size(), 3u) << module->Output();

    Device("127.0.0.1", false, "image.bin", dir.File("got.bin"));
    EXPECT_EQ(ReadFile(dir.File("got.bin")), image);
    const std::string newConfig = Pattern(70000, 2);
    WriteFile(dir.File("send.dcf"), newConfig);
    Device("127.0.0.1", true, "config.dcf", dir.File("send.dcf"));
    EXPECT_TRUE(WaitForLine(*module, "report config.dcf 3 70000 127.0.0.1")) << module->Output();
    EXPECT_EQ(ReadFile(home + "/config.dcf"), newConfig);

    // A block longer than 512 bytes ends the upload: the staged data goes, keep.dcf stays.
    TftpRawClient raw;
    raw.Request(69, HvTFTPPacket::WRQ, "keep.dcf");
    auto ack = raw.Receive();
    ASSERT_TRUE(ack && ack->Opcode() == HvTFTPPacket::ACK);
    raw.Data(ack->FromPort, 1, std::string(512, 'x'));
    ASSERT_TRUE(raw.Receive());
    raw.Data(ack->FromPort, 2, std::string(600, 'y'));
    auto error = raw.Receive();
    ASSERT_TRUE(error && error->Opcode() == HvTFTPPacket::ERROR);
    EXPECT_TRUE(WaitForLine(*module, "report keep.dcf -1105 512 127.0.0.1")) << module->Output();
    EXPECT_EQ(ReadFile(home + "/keep.dcf"), keep);

    // Neither process holds a privilege now: the service dropped what its file gave it.
    pid_t service = ServicePid();
    ASSERT_GT(service, 0);
    for (pid_t pid : {service, module->Pid()}) {
        EXPECT_EQ(Status(pid, "Uid").substr(0, 5), std::to_string(kUser));
        EXPECT_EQ(Status(pid, "CapEff"), "0000000000000000");
        EXPECT_EQ(Status(pid, "CapPrm"), "0000000000000000");
    }
}

// Modules of different users, each for its own access point on its own 127.0.0.x, move files
// of the same names at the same time through the service systemd would start: every device
// gets its own module's file, every upload lands with its own module, and every module hears
// only of its own device.
class TftpServiceConcurrency : public TftpServiceTest, public ::testing::WithParamInterface<int> {};

TEST_P(TftpServiceConcurrency, EveryModuleGetsOnlyItsOwnTransfers) {
    const int n = GetParam();
    SocketActivatedService service(program, dir.File("run"));
    struct Peer {
        uid_t uid;
        std::string address, home, image, log;
        std::unique_ptr<ChildProcess> module;
    };
    std::vector<Peer> peers(n);
    for (int i = 0; i < n; ++i) {
        Peer& p = peers[i];
        p.uid = kUser + 10 + i;
        p.address = "127.0.0." + std::to_string(20 + i);
        p.home = UserFolder("home" + std::to_string(i), p.uid);
        p.image = Pattern(150000 + i * 517, 100 + i);
        p.log = Pattern(40000 + i * 311, 200 + i);
        WriteFile(p.home + "/fw.bin", p.image);
        Own(p.home + "/fw.bin", p.uid);
        p.module = Module(
            p.uid, {"--peer", p.address, "--get", p.home + "/fw.bin", "--put", p.home + "/log.txt", "--until-done"},
            {"TARVO_TFTP_CONTROL=" + service.Control()});
    }
    for (Peer& p : peers)
        ASSERT_TRUE(WaitForLine(*p.module, "way shared")) << p.module->Output() << service.Log();

    std::vector<std::unique_ptr<ChildProcess>> devices;
    for (int i = 0; i < n; ++i) {
        const Peer& p = peers[i];
        WriteFile(dir.File("log" + std::to_string(i)), p.log);
        auto curl = [&](std::vector<std::string> what) {
            std::vector<std::string> argv = {"/usr/bin/curl", "-sS", "--tftp-no-options", "--interface", p.address,
                                             "--max-time",    "60"};
            argv.insert(argv.end(), what.begin(), what.end());
            devices.push_back(std::make_unique<ChildProcess>(argv));
        };
        curl({"-o", dir.File("got" + std::to_string(i)), "tftp://127.0.0.1/fw.bin"});
        curl({"-T", dir.File("log" + std::to_string(i)), "tftp://127.0.0.1/log.txt"});
    }
    for (auto& d : devices)
        EXPECT_EQ(d->Wait(std::chrono::seconds(120)), 0) << d->Output();
    for (int i = 0; i < n; ++i) {
        Peer& p = peers[i];
        SCOPED_TRACE(p.address);
        ASSERT_TRUE(WaitForLine(*p.module, "done")) << p.module->Output();
        EXPECT_EQ(ReadFile(dir.File("got" + std::to_string(i))), p.image);
        EXPECT_EQ(ReadFile(p.home + "/log.txt"), p.log);
        const std::vector<std::string> reports = LinesStartingWith(*p.module, "report");
        // Connected and succeeded, for the download and the upload.
        EXPECT_EQ(reports.size(), 4u) << p.module->Output();
        for (const std::string& r : reports)
            EXPECT_EQ(r.substr(r.rfind(' ') + 1), p.address) << r;
        EXPECT_EQ(std::count(reports.begin(), reports.end(),
                             "report fw.bin 3 " + std::to_string(p.image.size()) + " " + p.address),
                  1);
        EXPECT_EQ(std::count(reports.begin(), reports.end(),
                             "report log.txt 3 " + std::to_string(p.log.size()) + " " + p.address),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, TftpServiceConcurrency, ::testing::Values(2, 10),
                         [](const auto& info) { return std::to_string(info.param) + "AtOnce"; });

// The service a user started on demand serves that user only: another uid cannot reach its
// socket, and one that can (root here) is turned away by the service itself.
TEST_F(TftpServiceTest, AnotherUserIsRefused) {
    AllowPort();
    std::string run = UserFolder("run", kUser);
    std::string id = std::to_string(kUser);
    ChildProcess service({"/usr/bin/setpriv", "--reuid", id, "--regid", id, "--clear-groups", program, "--service",
                          "--control", run + "/control.sock"});
    ASSERT_TRUE(WaitUntil([&] { return service.Output().find("serving UDP port 69") != std::string::npos; }))
        << service.Output();

    ControlClient root(run + "/control.sock");
    ASSERT_EQ(root.Error(), 0);
    EXPECT_EQ(root.Next(), "refused\t-\t(HvTFTP) This TFTP service serves only the user who started it.");
    EXPECT_EQ(root.Next(), "");

    ASSERT_EQ(::setegid(kOtherUser), 0);
    ASSERT_EQ(::seteuid(kOtherUser), 0);
    ControlClient other(run + "/control.sock");
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
    EXPECT_EQ(other.Error(), EACCES);
}

// Hostile messages on the control socket are refused one by one, and the transfer running
// meanwhile goes on to its end untouched.
TEST_F(TftpServiceTest, HostileControlMessagesLeaveRunningTransfersAlone) {
    SocketActivatedService service(program, dir.File("run"));
    std::string home = UserFolder("home", kUser);
    const std::string image = Pattern(300000, 9);
    WriteFile(home + "/big.bin", image);
    Own(home + "/big.bin", kUser);
    auto module = Module(kUser, {"--peer", "127.0.0.30", "--get", home + "/big.bin", "--until-done"},
                         {"TARVO_TFTP_CONTROL=" + service.Control()});
    ASSERT_TRUE(WaitForLine(*module, "way shared")) << module->Output() << service.Log();

    TftpRawClient device("127.0.0.30");
    device.Request(69, HvTFTPPacket::RRQ, "big.bin");
    auto block = device.Receive();
    ASSERT_TRUE(block && block->Opcode() == HvTFTPPacket::DATA);
    std::string got = block->Payload();

    WriteFile(dir.File("mine"), "hostile");
    ::mkfifo(dir.File("fifo").c_str(), 0600);
    int readable = ::open(dir.File("mine").c_str(), O_RDONLY);
    int writeOnly = ::open(dir.File("mine").c_str(), O_WRONLY);
    int appending = ::open(dir.File("mine").c_str(), O_WRONLY | O_APPEND);
    int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    int fifo = ::open(dir.File("fifo").c_str(), O_RDWR | O_NONBLOCK);
    const std::string announce = "announce\t7\tget\t127.0.0.31\t300\t3\t";
    struct Case {
        std::string message;
        std::vector<int> fds;
        std::string refusal;
    };
    const Case cases[] = {
        {std::string(2000, 'a'), {}, "refused\t-\t(HvTFTP) Control message too long."},
        {"hello", {}, "refused\t-\t(HvTFTP) Unknown control message."},
        {"announce\t7\tget\t127.0.0.30\t300\t3\tbig.bin",
         {readable},
         "refused\t7\t(HvTFTP) Another module is already transferring \"big.bin\" with this device."},
        {"announce\t7\tget\t*\t300\t3\tbig.bin",
         {readable},
         "refused\t7\t(HvTFTP) Another module is already transferring \"big.bin\" with this device."},
        {announce + "../etc/passwd", {readable}, "refused\t7\t(HvTFTP) Malformed announcement."},
        {"announce\t0\tget\t127.0.0.31\t300\t3\tx", {readable}, "refused\t0\t(HvTFTP) Malformed announcement."},
        {"announce\t7\tget\t127.0.0.31\tsoon\t3\tx", {readable}, "refused\t7\t(HvTFTP) Malformed announcement."},
        {"announce\t7\tget\t127.0.0.300\t300\t3\tx", {readable}, "refused\t7\t(HvTFTP) Malformed announcement."},
        {announce + "x", {}, "refused\t7\t(HvTFTP) An announcement must carry exactly one open file."},
        {announce + "x",
         {readable, readable},
         "refused\t7\t(HvTFTP) An announcement must carry exactly one open file."},
        {announce + "x", {folder}, "refused\t7\t(HvTFTP) Only a regular file can be transferred."},
        {announce + "x", {fifo}, "refused\t7\t(HvTFTP) Only a regular file can be transferred."},
        {announce + "x", {writeOnly}, "refused\t7\t(HvTFTP) The file handed over cannot be read."},
        {"announce\t7\tput\t127.0.0.31\t300\t3\tx",
         {appending},
         "refused\t7\t(HvTFTP) The file handed over cannot be written from its start."},
        {"withdraw\t1", {}, "refused\t1\t(HvTFTP) Nothing of that number is announced."},
        {"withdraw\t1", {readable}, "refused\t-\t(HvTFTP) Only an announcement carries a file."},
        // Another module's transfer (the module's first announcement) is out of its reach.
        {"cancel\t1", {}, "refused\t1\t(HvTFTP) Nothing of that number is announced."},
        {"cancel\t-1", {}, "refused\t-1\t(HvTFTP) Nothing of that number is announced."},
        {"stored\t1\t0\tok", {}, "refused\t1\t(HvTFTP) No upload of that number waits to be stored."},
    };
    ControlClient hostile(service.Control());
    ASSERT_EQ(hostile.Next().rfind("hello\t1\t69", 0), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 60));
        ASSERT_TRUE(hostile.Send(c.message, c.fds));
        EXPECT_EQ(hostile.Next(), c.refusal);
    }
    for (int fd : {readable, writeOnly, appending, folder, fifo})
        ::close(fd);

    // The device takes the rest of the file, block by block.
    for (int n = 1; block->Payload().size() == HvTFTPPacket::BlockSize; ++n) {
        device.Ack(block->FromPort, n);
        block = device.Receive();
        ASSERT_TRUE(block && block->Opcode() == HvTFTPPacket::DATA && block->Field() == n + 1);
        got += block->Payload();
    }
    device.Ack(block->FromPort, block->Field());
    EXPECT_EQ(got, image);
    EXPECT_TRUE(WaitForLine(*module, "done")) << module->Output();
    EXPECT_EQ(LinesStartingWith(*module, "report big.bin 3"),
              std::vector<std::string>{"report big.bin 3 300000 127.0.0.30"});
}

// A module killed in the middle of an upload takes its announcements with it: the upload is
// cancelled, the device's next request is refused, and another user's module may announce
// the same names for the same device at once.
TEST_F(TftpServiceTest, AModuleThatDiesLeavesNoAnnouncementBehind) {
    SocketActivatedService service(program, dir.File("run"));
    std::string home = UserFolder("home", kUser);
    WriteFile(home + "/down.bin", "down");
    WriteFile(home + "/up.bin", "old");
    Own(home + "/down.bin", kUser);
    Own(home + "/up.bin", kUser);
    const std::vector<std::string> env = {"TARVO_TFTP_CONTROL=" + service.Control()};
    auto module = Module(kUser, {"--peer", "127.0.0.40", "--put", home + "/up.bin", "--get", home + "/down.bin"}, env);
    ASSERT_TRUE(WaitForLine(*module, "way shared")) << module->Output() << service.Log();

    TftpRawClient device("127.0.0.40");
    device.Request(69, HvTFTPPacket::WRQ, "up.bin");
    auto ack = device.Receive();
    ASSERT_TRUE(ack && ack->Opcode() == HvTFTPPacket::ACK);
    device.Data(ack->FromPort, 1, std::string(512, 'u'));
    ASSERT_TRUE(device.Receive());
    ::kill(module->Pid(), SIGKILL);

    auto cancelled = device.Receive();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->Opcode(), HvTFTPPacket::ERROR);
    EXPECT_EQ(cancelled->FromPort, ack->FromPort);
    TftpRawClient again("127.0.0.40");
    again.Request(69, HvTFTPPacket::RRQ, "down.bin");
    auto refused = again.Receive();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Opcode(), HvTFTPPacket::ERROR);
    EXPECT_EQ(refused->Field(), HvTFTPPacket::ErrAccessViolation);
    EXPECT_EQ(ReadFile(home + "/up.bin"), "old");

    std::string otherHome = UserFolder("other", kOtherUser);
    WriteFile(otherHome + "/down.bin", "other");
    Own(otherHome + "/down.bin", kOtherUser);
    auto other = Module(
        kOtherUser, {"--peer", "127.0.0.40", "--put", otherHome + "/up.bin", "--get", otherHome + "/down.bin"}, env);
    ASSERT_TRUE(WaitForLine(*other, "way shared")) << other->Output();
    EXPECT_EQ(LinesStartingWith(*other, "announced"),
              (std::vector<std::string>{"announced up.bin", "announced down.bin"}));
}

// With no way to the port the module says what is wrong and how to put it right, in one line,
// and keeps running; where it may bind the port itself it serves on its own.
TEST_F(TftpServiceTest, WithoutAWayToThePortTheFixIsNamed) {
    std::string home = UserFolder("home", kUser);
    WriteFile(home + "/fw.bin", "image");
    Own(home + "/fw.bin", kUser);
    const std::vector<std::string> args = {"--peer", "127.0.0.1", "--get", home + "/fw.bin"};
    const std::string denied = "failed -1109 (HvTFTP) Fail to open socket!No permission to listen on UDP port 69.";
    {
        SCOPED_TRACE("the service lacks its capability");
        auto module = Module(kUser, args, OnDemandEnv(kUser));
        ASSERT_TRUE(WaitForLine(*module, "way none")) << module->Output();
        EXPECT_EQ(LinesStartingWith(*module, "failed"),
                  std::vector<std::string>{denied + " Allow the TFTP service to: sudo setcap cap_net_bind_service=ep " +
                                           program});
        EXPECT_TRUE(module->Running());
    }
    {
        SCOPED_TRACE("no service program");
        auto module = Module(kUser, args);
        ASSERT_TRUE(WaitForLine(*module, "way none")) << module->Output();
        EXPECT_EQ(LinesStartingWith(*module, "failed"),
                  std::vector<std::string>{denied + " Install the tarvo package, which sets up the TFTP service."});
    }
    {
        SCOPED_TRACE("another program holds the port");
        AllowPort();
        int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(69);
        ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
        auto module = Module(kUser, args, OnDemandEnv(kUser));
        ASSERT_TRUE(WaitForLine(*module, "way none")) << module->Output();
        EXPECT_EQ(LinesStartingWith(*module, "failed"),
                  std::vector<std::string>{"failed -1109 (HvTFTP) Fail to open socket!UDP port 69 is in use by "
                                           "another program. Find it with: sudo ss -ulpn 'sport = :69'"});
        ::close(holder);
    }
    {
        SCOPED_TRACE("ports below 1024 open to every user");
        WriteFile("/proc/sys/net/ipv4/ip_unprivileged_port_start", "0");
        auto module = Module(kUser, args);
        ASSERT_TRUE(WaitForLine(*module, "way own")) << module->Output();
        Device("127.0.0.1", false, "fw.bin", dir.File("got.bin"));
        EXPECT_EQ(ReadFile(dir.File("got.bin")), "image");
    }
}

// The capability the install gives the program lends port 69 and nothing else, and only to
// the service a user's module starts for that user: a plain server would serve a folder to
// every host on the machine's TFTP port, and the shared service gets the port from systemd.
// Both are denied like any user, and so is another port below 1024; root binds as root.
TEST_F(TftpServiceTest, TheProgramsCapabilityLendsPort69OnlyToTheUsersService) {
    AllowPort();
    const std::string home = UserFolder("home", kUser);
    const std::string id = std::to_string(kUser);
    const std::vector<std::string> asUser = {"/usr/bin/setpriv", "--reuid", id, "--regid", id,
                                             "--clear-groups",   program};
    struct {
        std::vector<std::string> args;
        std::string denial;
    } denied[] = {
        {{"--root", home, "--port", "68"}, "No permission to listen on UDP port 68."},
        {{"--root", home}, "No permission to listen on UDP port 69."},
        {{"--service", "--shared", "--control", home + "/shared.sock"}, "No permission to listen on UDP port 69."},
    };
    for (const auto& k : denied) {
        SCOPED_TRACE(k.args[0] + " " + k.args[1]);
        std::vector<std::string> argv = asUser;
        argv.insert(argv.end(), k.args.begin(), k.args.end());
        ChildProcess run(argv);
        EXPECT_EQ(run.Wait(std::chrono::seconds(20)), 1);
        EXPECT_NE(run.Output().find(k.denial), std::string::npos) << run.Output();
    }

    std::vector<std::string> service = asUser;
    service.insert(service.end(), {"--service", "--control", home + "/control.sock"});
    ChildProcess served(service);
    ASSERT_TRUE(WaitUntil([&] { return served.Output().find("serving UDP port 69") != std::string::npos; }))
        << served.Output();
    EXPECT_EQ(Status(served.Pid(), "CapEff"), "0000000000000000");
    EXPECT_EQ(Status(served.Pid(), "CapPrm"), "0000000000000000");
    served.Terminate();

    ChildProcess root({program, "--root", home});
    ASSERT_TRUE(WaitUntil([&] { return root.Output().find("listening on 0.0.0.0:69") != std::string::npos; }))
        << root.Output();
}

namespace {

// A control connection made as another local user: the service tells users apart by the
// socket's peer credentials, taken when it connects.
std::unique_ptr<ControlClient> ConnectAs(uid_t uid, const std::string& path) {
    EXPECT_EQ(::setegid(uid), 0);
    EXPECT_EQ(::seteuid(uid), 0);
    auto client = std::make_unique<ControlClient>(path);
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(0), 0);
    EXPECT_EQ(client->Error(), 0);
    EXPECT_EQ(client->Next().rfind("hello\t1\t69", 0), 0u);
    return client;
}

}  // namespace

// One user against another on the shared service: an announcement binds a name to one device
// of the user who made it. No ordinary user announces for any device, the same name for the
// victim's device is refused without naming who holds it or for which device, and the same
// name for another device is the other user's own: each device gets its own user's file.
TEST_F(TftpServiceTest, AnnouncementsBindANameToOneDeviceOfOneUser) {
    SocketActivatedService service(program, dir.File("run"));
    const std::string victimHome = UserFolder("victim", kUser);
    WriteFile(victimHome + "/fw.bin", "the victim's image");
    Own(victimHome + "/fw.bin", kUser);
    WriteFile(dir.File("attack.bin"), "the attacker's image");
    ::chmod(dir.File("attack.bin").c_str(), 0644);

    auto attacker = ConnectAs(kOtherUser, service.Control());
    const int file = ::open(dir.File("attack.bin").c_str(), O_RDONLY | O_CLOEXEC);
    const std::string wildcard = "(HvTFTP) An announcement must name its device's address.";
    // Before the victim's module announces anything, as an attacker would.
    ASSERT_TRUE(attacker->Send("announce\t1\tget\t*\t300\t3\tfw.bin", {file}));
    EXPECT_EQ(attacker->Next(), "refused\t1\t" + wildcard);
    ASSERT_TRUE(attacker->Send("announce\t2\tput\t*\t300\t3\tlog.txt", {file}));
    EXPECT_EQ(attacker->Next(), "refused\t2\t" + wildcard);

    auto victim = Module(kUser, {"--peer", "127.0.0.50", "--get", victimHome + "/fw.bin"},
                         {"TARVO_TFTP_CONTROL=" + service.Control()});
    ASSERT_TRUE(WaitForLine(*victim, "way shared")) << victim->Output() << service.Log();
    EXPECT_EQ(LinesStartingWith(*victim, "announced"), std::vector<std::string>{"announced fw.bin"});

    ASSERT_TRUE(attacker->Send("announce\t3\tget\t127.0.0.50\t300\t3\tfw.bin", {file}));
    EXPECT_EQ(attacker->Next(),
              "refused\t3\t(HvTFTP) Another module is already transferring \"fw.bin\" with this device.");
    ASSERT_TRUE(attacker->Send("announce\t4\tget\t127.0.0.51\t300\t3\tfw.bin", {file}));
    EXPECT_EQ(attacker->Next(), "ok\t4");
    ::close(file);

    Device("127.0.0.50", false, "fw.bin", dir.File("victim-got"));
    Device("127.0.0.51", false, "fw.bin", dir.File("attacker-got"));
    EXPECT_EQ(ReadFile(dir.File("victim-got")), "the victim's image");
    EXPECT_EQ(ReadFile(dir.File("attacker-got")), "the attacker's image");
    // A device nobody announced the name for is refused.
    TftpRawClient stranger("127.0.0.52");
    stranger.Request(69, HvTFTPPacket::RRQ, "fw.bin");
    auto refused = stranger.Receive();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Opcode(), HvTFTPPacket::ERROR);
}

// One user cannot hold every session of the service: however many devices (any 127.x
// address will do) it announces for, from as many modules, and leaves unanswered, its
// sessions are capped, and another user's device is still served. Before the cap, 80 such
// requests took every session there was.
TEST_F(TftpServiceTest, OneUserCannotHoldEverySession) {
    SocketActivatedService service(program, dir.File("run"));
    WriteFile(dir.File("bait.bin"), std::string(2000, 'b'));
    ::chmod(dir.File("bait.bin").c_str(), 0644);
    constexpr int kModules = 2, kDevicesEach = 40, kDevices = kModules * kDevicesEach;
    std::vector<std::unique_ptr<ControlClient>> attackers;
    const int file = ::open(dir.File("bait.bin").c_str(), O_RDONLY | O_CLOEXEC);
    for (int m = 0; m < kModules; ++m) {
        attackers.push_back(ConnectAs(kOtherUser, service.Control()));
        for (int i = 0; i < kDevicesEach; ++i) {
            const std::string id = std::to_string(i + 1);
            const std::string device = "127.0." + std::to_string(m + 1) + "." + std::to_string(i + 1);
            ASSERT_TRUE(
                attackers.back()->Send("announce\t" + id + "\tget\t" + device + "\t360000\t1000\tbait.bin", {file}));
            EXPECT_EQ(attackers.back()->Next(),
                      "ok\t" + id + "\t(HvTFTP) Time-out cut to 60000 ms and tries to 2: a device needs no more.");
        }
    }
    ::close(file);
    std::vector<std::unique_ptr<TftpRawClient>> devices;
    int served = 0;
    std::vector<std::string> refusals;
    for (int i = 0; i < kDevices; ++i) {
        const std::string device =
            "127.0." + std::to_string(i / kDevicesEach + 1) + "." + std::to_string(i % kDevicesEach + 1);
        devices.push_back(std::make_unique<TftpRawClient>(device.c_str()));
        devices.back()->Request(69, HvTFTPPacket::RRQ, "bait.bin");
        auto reply = devices.back()->Receive();
        ASSERT_TRUE(reply);
        if (reply->Opcode() == HvTFTPPacket::DATA)
            ++served;
        else
            refusals.push_back(reply->Payload().substr(0, reply->Payload().size() - 1));
    }
    EXPECT_EQ(served, 32);
    EXPECT_EQ(refusals, std::vector<std::string>(kDevices - 32,
                                                 "Too many transfers announced by this user at once; "
                                                 "try again later"));

    const std::string home = UserFolder("home", kUser);
    WriteFile(home + "/fw.bin", "image");
    Own(home + "/fw.bin", kUser);
    auto module =
        Module(kUser, {"--peer", "127.0.0.60", "--get", home + "/fw.bin"}, {"TARVO_TFTP_CONTROL=" + service.Control()});
    ASSERT_TRUE(WaitForLine(*module, "way shared")) << module->Output() << service.Log();
    Device("127.0.0.60", false, "fw.bin", dir.File("got.bin"));
    EXPECT_EQ(ReadFile(dir.File("got.bin")), "image");
}
