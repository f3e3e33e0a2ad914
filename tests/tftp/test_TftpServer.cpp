#include "TftpServerFixture.h"

#include "HvException.h"

#include <QCoreApplication>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using tarvo::test::ReadFile;
using tarvo::test::WriteFile;

namespace {

constexpr int RRQ = 1, WRQ = 2, DATA = 3, ACK = 4, ERROR = 5;

std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 511) & 0xff);
    return s;
}

TEST_F(TftpServerTest, ReadOfExactMultipleEndsWithEmptyBlock) {
    WriteFile(root.File("fw.bin"), Pattern(1024));
    server.Expected().Announce("fw.bin", RRQ);
    TftpRawClient c;
    c.Request(port, RRQ, "fw.bin");
    std::string got;
    std::vector<std::size_t> lengths;
    for (int block = 1; block <= 3; ++block) {
        auto d = c.Receive();
        ASSERT_TRUE(d);
        ASSERT_EQ(d->Opcode(), DATA);
        ASSERT_EQ(d->Field(), block);
        lengths.push_back(d->Payload().size());
        got += d->Payload();
        c.Ack(d->FromPort, block);
    }
    EXPECT_EQ(lengths, (std::vector<std::size_t>{512, 512, 0}));
    EXPECT_EQ(got, Pattern(1024));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 2, 2, 3, 0}));
    EXPECT_EQ(reports[4].TotalBytes, 1024);
    EXPECT_EQ(reports[4].Mode, 1);
    EXPECT_EQ(reports[4].FileName, "fw.bin");
    EXPECT_EQ(reports[4].RemotePort, c.Port());
    EXPECT_EQ(reports[4].SessionNumber, 0);
}

TEST_F(TftpServerTest, WriteOf700BytesAcksEachBlockAndReplacesTheFile) {
    WriteFile(root.File("cfg.dcf"), "old contents");
    server.Expected().Announce("cfg.dcf", WRQ);
    TftpRawClient c;
    c.Request(port, WRQ, "cfg.dcf");
    auto ack0 = c.Receive();
    ASSERT_TRUE(ack0);
    EXPECT_EQ(ack0->Opcode(), ACK);
    EXPECT_EQ(ack0->Field(), 0);
    std::string body = Pattern(700);
    c.Data(ack0->FromPort, 1, body.substr(0, 512));
    auto ack1 = c.Receive();
    ASSERT_TRUE(ack1);
    EXPECT_EQ(ack1->Field(), 1);
    // Until the last block the user's file is untouched.
    EXPECT_EQ(ReadFile(root.File("cfg.dcf")), "old contents");
    c.Data(ack0->FromPort, 2, body.substr(512));
    auto ack2 = c.Receive();
    ASSERT_TRUE(ack2);
    EXPECT_EQ(ack2->Field(), 2);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 2, 3, 0}));
    EXPECT_EQ(reports[3].TotalBytes, 700);
    EXPECT_EQ(reports[3].LastBlockLength, 188);
    EXPECT_EQ(ReadFile(root.File("cfg.dcf")), body);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path()), {}), 1);
}

TEST_F(TftpServerTest, RepeatedRequestFromSamePortIsIgnored) {
    WriteFile(root.File("a"), Pattern(600));
    WriteFile(root.File("b"), Pattern(10));
    server.Expected().SetAllowAll(true);
    TftpRawClient c, probe;
    c.Request(port, RRQ, "a");
    c.Request(port, RRQ, "a");
    // The listening socket handles datagrams in order: once the probe's session exists,
    // the repeated request has been seen.
    probe.Request(port, RRQ, "b");
    ASSERT_TRUE(probe.Receive());
    EXPECT_EQ(server.Sessions().size(), 2u);
    EXPECT_EQ(server.Msg().SessionNumber, 1);
    auto d = c.Receive();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Field(), 1);
    EXPECT_FALSE(c.Receive(std::chrono::milliseconds(50)));
}

TEST_F(TftpServerTest, MissingFileGetsErrorOneWithEmptyMessage) {
    server.Expected().Announce("nothere.bin", RRQ);
    TftpRawClient c;
    c.Request(port, RRQ, "nothere.bin");
    auto d = c.Receive();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Bytes, (std::vector<std::uint8_t>{0, 5, 0, 1, 0}));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Codes(), (std::vector<int>{1, -1102, 0}));
    EXPECT_EQ(reports[1].Text, "(HvTFTP) File not found!");
}

TEST_F(TftpServerTest, SilentClientGetsBlockThreeTimesThenTimeOut) {
    server.SetTiming(5, 3);  // 50 ms
    WriteFile(root.File("fw.bin"), Pattern(100));
    server.Expected().Announce("fw.bin", RRQ);
    TftpRawClient c;
    c.Request(port, RRQ, "fw.bin");
    ASSERT_TRUE(WaitForCode(-1113));
    ASSERT_TRUE(WaitIdle());
    int copies = 0;
    while (auto d = c.Receive(std::chrono::milliseconds(0))) {
        EXPECT_EQ(d->Field(), 1);
        ++copies;
    }
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 2, 2, -1113, 0}));
    EXPECT_EQ(reports[3].Retransmissions, 3);
}

TEST_F(TftpServerTest, CancelFromHandlerStopsAtNextPacket) {
    WriteFile(root.File("fw.bin"), Pattern(2000));
    server.Expected().Announce("fw.bin", RRQ);
    onReport = [](const HvTFTPMsg& m, std::uint8_t& cancel) {
        if (m.Code == 2 && m.TotalBytes >= 1024) cancel = 1;
    };
    TftpRawClient c;
    c.Request(port, RRQ, "fw.bin");
    auto d1 = c.Receive();
    ASSERT_TRUE(d1);
    c.Ack(d1->FromPort, 1);
    auto d2 = c.Receive();
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->Field(), 2);
    c.Ack(d2->FromPort, 2);
    auto err = c.Receive();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Opcode(), ERROR);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 2, -1114, 0}));
}

// An upload that ends half-way, whatever the reason, leaves the user's file as it was and no
// temporary file behind.
TEST(TftpUpload, UnfinishedUploadKeepsTheOldFile) {
    enum class End { ClientSilent, ClientError, PageCancels };
    struct {
        End end;
        std::vector<int> codes;
    } cases[] = {
        // A receiving session gives up at its first deadline and resends no ACK.
        {End::ClientSilent, {1, 2, 2, -1113, 0}},
        // The client's ERROR ends the session at once, long before any deadline.
        {End::ClientError, {1, 2, 2, -1104, 0}},
        {End::PageCancels, {1, 2, 2, -1114, 0}},
    };
    for (const auto& k : cases) {
        TftpHarness h;
        h.server.SetTiming(k.end == End::ClientSilent ? 5 : 100000, 3);
        WriteFile(h.root.File("cfg.dcf"), "keep me");
        h.server.Expected().Announce("cfg.dcf", WRQ);
        TftpRawClient c;
        c.Request(h.port, WRQ, "cfg.dcf");
        auto ack0 = c.Receive();
        ASSERT_TRUE(ack0);
        c.Data(ack0->FromPort, 1, Pattern(512));
        ASSERT_TRUE(c.Receive());
        if (k.end == End::ClientError) c.Error(ack0->FromPort, 3);
        if (k.end == End::PageCancels) h.server.Sessions().front()->Cancel = 1;
        ASSERT_TRUE(tarvo::test::WaitUntil([&] { return h.server.Sessions().empty(); }));
        EXPECT_EQ(h.Codes(), k.codes);
        if (k.end == End::ClientSilent) {
            EXPECT_FALSE(c.Receive(std::chrono::milliseconds(0)));
        }
        EXPECT_EQ(ReadFile(h.root.File("cfg.dcf")), "keep me");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.root.Path()), {}), 1);
    }
}

TEST_F(TftpServerTest, RepeatedDataIsAcknowledgedAgainAndWrittenOnce) {
    server.Expected().Announce("up.bin", WRQ);
    TftpRawClient c;
    c.Request(port, WRQ, "up.bin");
    auto ack0 = c.Receive();
    ASSERT_TRUE(ack0);
    std::string body = Pattern(600);
    c.Data(ack0->FromPort, 1, body.substr(0, 512));
    ASSERT_EQ(c.Receive()->Field(), 1);
    c.Data(ack0->FromPort, 1, body.substr(0, 512));  // as if ACK 1 had been lost
    auto again = c.Receive();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Opcode(), ACK);
    EXPECT_EQ(again->Field(), 1);
    c.Data(ack0->FromPort, 2, body.substr(512));
    ASSERT_EQ(c.Receive()->Field(), 2);
    c.Data(ack0->FromPort, 2, body.substr(512));  // final ACK lost: still answered
    auto last = c.Receive();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Field(), 2);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ReadFile(root.File("up.bin")), body);
    EXPECT_EQ(reports[reports.size() - 2].TotalBytes, 600);
}

TEST_F(TftpServerTest, DuplicateAckDoesNotSendTheNextBlockTwice) {
    WriteFile(root.File("fw.bin"), Pattern(1500));
    server.Expected().Announce("fw.bin", RRQ);
    TftpRawClient c;
    c.Request(port, RRQ, "fw.bin");
    auto d1 = c.Receive();
    ASSERT_TRUE(d1);
    c.Ack(d1->FromPort, 1);
    c.Ack(d1->FromPort, 1);
    c.Ack(d1->FromPort, 0);
    auto d2 = c.Receive();
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->Field(), 2);
    EXPECT_FALSE(c.Receive(std::chrono::milliseconds(50)));
    c.Ack(d1->FromPort, 2);
    auto d3 = c.Receive();
    ASSERT_TRUE(d3);
    EXPECT_EQ(d3->Field(), 3);
    EXPECT_EQ(d3->Payload().size(), 1500u - 1024u);
}

TEST_F(TftpServerTest, StrangerGetsUnknownTransferIdAndSessionGoesOn) {
    WriteFile(root.File("fw.bin"), Pattern(1000));
    server.Expected().Announce("fw.bin", RRQ);
    TftpRawClient c;
    TftpRawClient stranger("127.0.0.2");
    c.Request(port, RRQ, "fw.bin");
    auto d1 = c.Receive();
    ASSERT_TRUE(d1);
    stranger.Ack(d1->FromPort, 1);
    auto err = stranger.Receive();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Bytes, (std::vector<std::uint8_t>{0, 5, 0, 5, 0}));
    stranger.Error(d1->FromPort, 0);
    EXPECT_FALSE(stranger.Receive(std::chrono::milliseconds(20)));
    EXPECT_FALSE(c.Receive(std::chrono::milliseconds(0)));
    c.Ack(d1->FromPort, 1);
    auto d2 = c.Receive();
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->Field(), 2);
}

TEST_F(TftpServerTest, OnlyAnnouncedTransfersAreServed) {
    WriteFile(root.File("fw.bin"), Pattern(10));
    WriteFile(root.File("other.bin"), Pattern(10));
    server.Expected().Announce("fw.bin", RRQ);
    struct {
        int opcode;
        const char* name;
        int reply;
    } cases[] = {
        {RRQ, "fw.bin", DATA},
        {RRQ, "other.bin", ERROR},
        {WRQ, "fw.bin", ERROR},  // announced for reading only
        {RRQ, "FW.BIN", ERROR},
    };
    for (const auto& k : cases) {
        TftpRawClient c;
        c.Request(port, k.opcode, k.name);
        auto d = c.Receive();
        ASSERT_TRUE(d) << k.name;
        EXPECT_EQ(d->Opcode(), k.reply) << k.name;
        if (k.reply == ERROR) {
            EXPECT_EQ(d->Field(), 2) << k.name;
        }
    }
    EXPECT_EQ(ReadFile(root.File("fw.bin")), Pattern(10));
    server.Expected().Withdraw("fw.bin", RRQ);
    TftpRawClient late;
    late.Request(port, RRQ, "fw.bin");
    EXPECT_EQ(late.Receive()->Opcode(), ERROR);
}

TEST_F(TftpServerTest, StartTwiceOnlyChangesTheRootAndBusyPortRaises) {
    tarvo::test::TempDir other;
    WriteFile(other.File("x"), "from other");
    server.Start(other.Path(), 0);
    EXPECT_EQ(server.ListeningPort(), port);
    EXPECT_EQ(server.RootFolder(), other.Path() + "/");
    server.Expected().SetAllowAll(true);
    TftpRawClient c;
    c.Request(port, RRQ, "x");
    auto d = c.Receive();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Payload(), "from other");

    HvTFTPServer second;
    second.SetBindAddress("127.0.0.1");
    try {
        second.Start(root.Path(), port);
        FAIL() << "no exception";
    } catch (const HvException& e) {
        EXPECT_EQ(e.Code(), -1109);
        EXPECT_EQ(e.Text(), "(HvTFTP) Fail to open socket!Please check if the network is ready.");
    }
    EXPECT_FALSE(second.IsListening());
}

TEST_F(TftpServerTest, StopWaitsForRunningSessionsThenDestroysThem) {
    server.SetTiming(5, 2);
    WriteFile(root.File("fw.bin"), Pattern(100));
    server.Expected().Announce("fw.bin", RRQ);
    TftpRawClient c;
    c.Request(port, RRQ, "fw.bin");
    ASSERT_TRUE(c.Receive());
    server.Stop();
    EXPECT_FALSE(server.IsListening());
    EXPECT_TRUE(server.Sessions().empty());
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 2, -1113, 0}));
}

}  // namespace

namespace {

// Files this process writes may not grow past `bytes` while it lives; writes beyond fail
// with EFBIG as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(TftpServerTest, UploadThatCannotBeStoredIsReportedAsDiskFull) {
    WriteFile(root.File("cfg.dcf"), "keep me");
    server.Expected().Announce("cfg.dcf", WRQ);
    FileSizeLimit limit(1000);
    TftpRawClient c;
    c.Request(port, WRQ, "cfg.dcf");
    auto ack0 = c.Receive();
    ASSERT_TRUE(ack0);
    std::string body = Pattern(1500);
    for (int block = 1; block <= 3; ++block) {
        c.Data(ack0->FromPort, block, body.substr((block - 1) * 512, 512));
        auto reply = c.Receive();
        ASSERT_TRUE(reply);
        if (block < 3) {
            EXPECT_EQ(reply->Opcode(), ACK);
        } else {
            EXPECT_EQ(reply->Bytes, (std::vector<std::uint8_t>{0, 5, 0, 3, 0}));
        }
    }
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 2, 2, -1104, 0}));
    EXPECT_EQ(ReadFile(root.File("cfg.dcf")), "keep me");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path()), {}), 1);
}

}  // namespace

namespace {

// A page may close, and destroy its server, from inside any report.
TEST(TftpServerLifetime, HandlerMayDestroyTheServer) {
    for (int closeOn : {1, 2, 3, -1113, -1102}) {
        SCOPED_TRACE(closeOn);
        tarvo::test::TempDir root;
        WriteFile(root.File("fw.bin"), Pattern(100));
        auto server = std::make_unique<HvTFTPServer>();
        server->SetBindAddress("127.0.0.1");
        server->SetTiming(2, 1);
        server->Expected().SetAllowAll(true);
        std::vector<int> codes;
        server->SetProgressHandler(
            [&](QObject*, const HvTFTPMsg& m, std::uint8_t&) {
                codes.push_back(m.Code);
                if (m.Code == closeOn) server.reset();
            },
            nullptr);
        server->Start(root.Path(), 0);
        TftpRawClient c;
        c.Request(server->ListeningPort(), RRQ, closeOn == -1102 ? "missing" : "fw.bin");
        if (closeOn == 3) {
            auto d = c.Receive();
            ASSERT_TRUE(d);
            c.Ack(d->FromPort, 1);
        }
        ASSERT_TRUE(tarvo::test::WaitUntil([&] { return !server; }));
        // Released sessions go once the event loop has run; they report nothing more.
        std::size_t seen = codes.size();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(codes.size(), seen);
        // Stopping lets a running transfer end first: here by its deadline.
        EXPECT_EQ(codes.back(), closeOn == 2 ? -1113 : closeOn);
    }
}

}  // namespace
