// SPDX-License-Identifier: GPL-3.0-or-later
#include "TftpServerFixture.h"

#include "HvException.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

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

std::vector<std::uint8_t> ErrorPacket(int code, const std::string& text) {
    const std::string b = std::string("\0\5\0", 3) + static_cast<char>(code) + text + '\0';
    return {b.begin(), b.end()};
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

TEST_F(TftpServerTest, MissingFileGetsErrorOneWithItsText) {
    server.Expected().Announce("nothere.bin", RRQ);
    TftpRawClient c;
    c.Request(port, RRQ, "nothere.bin");
    auto d = c.Receive();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Bytes, ErrorPacket(1, "File not found"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Codes(), (std::vector<int>{1, -1102, 0}));
    EXPECT_EQ(reports[1].Text, "(HvTFTP) File not found!");
}

TEST_F(TftpServerTest, SilentClientGetsBlockThreeTimesThenTimeOut) {
    server.SetTiming(5, 3);  // 50 ms
    WriteFile(root.File("fw.bin"), Pattern(100));
    server.Expected().Announce("fw.bin", RRQ);
    EXPECT_FALSE(server.Ticking()) << "an idle server has no timer running";
    TftpRawClient c;
    c.Request(port, RRQ, "fw.bin");
    // Retransmissions and the time-out come from the timer, which the transfer started.
    ASSERT_TRUE(WaitForCode(-1113));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(server.Ticking()) << "the timer stops with the last session";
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

// A cancel ends a running transfer at once: the client hears an ERROR instead of waiting for
// a deadline, the page -1114, and the same request again is refused. An upload leaves the
// user's file as it was. A download whose last block is out completes instead (its client may
// hold the whole file): never both.
TEST(TftpCancel, EndsTheTransferAtOnceAndRefusesARetry) {
    const struct {
        const char* what;
        int mode;
        std::size_t size;  // of the file served
        std::vector<int> codes;
    } cases[] = {
        {"download", RRQ, 2000, {1, 2, -1114, 0}},
        {"upload", WRQ, 0, {1, 2, 2, -1114, 0}},
        {"download at its last block", RRQ, 100, {1, 2, 3, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TftpHarness h;
        h.server.SetTiming(100000, 3);  // no deadline ends anything meanwhile
        const std::string before = k.mode == RRQ ? Pattern(k.size) : "keep me";
        WriteFile(h.root.File("f.bin"), before);
        h.server.Expected().Announce("f.bin", k.mode);
        TftpRawClient c;
        c.Request(h.port, k.mode, "f.bin");
        auto first = c.Receive();
        ASSERT_TRUE(first);
        if (k.mode == WRQ) {
            c.Data(first->FromPort, 1, Pattern(512));
            ASSERT_TRUE(c.Receive());
        }
        EXPECT_TRUE(h.server.Cancel("f.bin", k.mode));
        if (k.size == 100) {
            c.Ack(first->FromPort, 1);
        } else {
            auto error = c.Receive();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->Opcode(), ERROR);
            EXPECT_EQ(error->Field(), 0);
        }
        ASSERT_TRUE(h.WaitIdle());
        EXPECT_EQ(h.Codes(), k.codes);
        EXPECT_FALSE(h.server.Cancel("f.bin", k.mode)) << "nothing runs any more";

        TftpRawClient again;
        again.Request(h.port, k.mode, "f.bin");
        auto refusal = again.Receive();
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Opcode(), ERROR);
        EXPECT_EQ(refusal->Field(), 2);
        ASSERT_TRUE(h.WaitIdle());
        EXPECT_EQ(ReadFile(h.root.File("f.bin")), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.root.Path()), {}), 1);
    }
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

// The transfer ID is address and port: another host, and another port of the client's own
// host, get "unknown transfer ID" and change nothing.
TEST(TftpTransferId, StrangersAreAnsweredAndTheTransferGoesOnWithItsPeer) {
    for (const char* strangerAddress : {"127.0.0.2", "127.0.0.1"}) {
        SCOPED_TRACE(strangerAddress);
        TftpHarness h;
        h.server.SetTiming(100000, 3);
        WriteFile(h.root.File("fw.bin"), Pattern(1000));
        WriteFile(h.root.File("cfg.dcf"), "old");
        h.server.Expected().Announce("fw.bin", RRQ);
        h.server.Expected().Announce("cfg.dcf", WRQ);
        TftpRawClient c, up, stranger(strangerAddress);

        // Download: the stranger's ACK neither moves the transfer on nor takes it over.
        c.Request(h.port, RRQ, "fw.bin");
        auto d1 = c.Receive();
        ASSERT_TRUE(d1);
        stranger.Ack(d1->FromPort, 1);
        auto err = stranger.Receive();
        ASSERT_TRUE(err);
        EXPECT_EQ(err->Bytes, ErrorPacket(5, "Unknown transfer ID"));
        stranger.Error(d1->FromPort, 0);
        EXPECT_FALSE(stranger.Receive(std::chrono::milliseconds(20)));
        EXPECT_FALSE(c.Receive(std::chrono::milliseconds(0)));
        c.Ack(d1->FromPort, 1);
        auto d2 = c.Receive();
        ASSERT_TRUE(d2);
        EXPECT_EQ(d2->Field(), 2);
        EXPECT_EQ(d2->Payload(), Pattern(1000).substr(512));
        EXPECT_FALSE(stranger.Receive(std::chrono::milliseconds(0)));

        // Upload: the stranger's block is not stored, and the client's own is.
        up.Request(h.port, WRQ, "cfg.dcf");
        auto ack0 = up.Receive();
        ASSERT_TRUE(ack0);
        stranger.Data(ack0->FromPort, 1, "forged");
        ASSERT_TRUE(stranger.Receive());
        up.Data(ack0->FromPort, 1, "genuine");
        auto ack1 = up.Receive();
        ASSERT_TRUE(ack1);
        EXPECT_EQ(ack1->Field(), 1);
        ASSERT_TRUE(tarvo::test::WaitUntil([&] { return ReadFile(h.root.File("cfg.dcf")) == "genuine"; }));
        for (_TFTPSession* s : h.server.Sessions())
            s->Cancel = 1;
    }
}

// Nothing is negotiated, so DATA longer than 512 bytes is an illegal operation: ERROR 4, the
// staged upload goes and the user's file stays. 2044 is all a datagram of 4000 bytes leaves
// in the receive buffer.
TEST(TftpUpload, OversizedBlockIsRefusedAndNothingIsStored) {
    for (std::size_t size : {513u, 1400u, 4000u}) {
        SCOPED_TRACE(size);
        TftpHarness h;
        h.server.SetTiming(100000, 3);
        WriteFile(h.root.File("cfg.dcf"), "keep me");
        h.server.Expected().Announce("cfg.dcf", WRQ);
        TftpRawClient c;
        c.Request(h.port, WRQ, "cfg.dcf");
        auto ack0 = c.Receive();
        ASSERT_TRUE(ack0);
        c.Data(ack0->FromPort, 1, Pattern(512));
        ASSERT_TRUE(c.Receive());
        c.Data(ack0->FromPort, 2, Pattern(size));
        auto reply = c.Receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Bytes, ErrorPacket(4, "Data block longer than 512 bytes"));
        ASSERT_TRUE(h.WaitIdle());
        EXPECT_EQ(h.Codes(), (std::vector<int>{1, 2, 2, -1105, 0}));
        EXPECT_EQ(ReadFile(h.root.File("cfg.dcf")), "keep me");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.root.Path()), {}), 1);
    }
}

// Some clients wrap the block number from 65535 to 1 instead of 0; both count. The blocks
// go straight into the session, from the client's own address and port.
TEST(TftpUpload, BlockNumberWrapsToZeroOrOne) {
    for (int wrapTo : {0, 1}) {
        SCOPED_TRACE(wrapTo);
        TftpHarness h;
        h.server.SetTiming(100000, 3);
        h.server.Expected().Announce("big.bin", WRQ);
        TftpRawClient c;
        c.Request(h.port, WRQ, "big.bin");
        ASSERT_TRUE(c.Receive());
        ASSERT_EQ(h.server.Sessions().size(), 1u);
        _TFTPSession* session = h.server.Sessions().front();
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        from.sin_port = htons(c.Port());
        std::vector<std::uint8_t> block(4 + 512, 'x');
        block[0] = 0;
        block[1] = DATA;
        auto feed = [&](int n, std::size_t length) {
            block[2] = static_cast<std::uint8_t>(n >> 8);
            block[3] = static_cast<std::uint8_t>(n);
            session->HandlePacket({block.data(), 4 + length}, from);
        };
        for (int n = 1; n <= 65535; ++n)
            feed(n, 512);
        feed(wrapTo, 512);
        feed(wrapTo + 1, 100);
        ASSERT_EQ(h.reports.back().Code, 3);
        EXPECT_EQ(h.reports.back().TotalBytes, 65536LL * 512 + 100);
        EXPECT_EQ(std::filesystem::file_size(h.root.File("big.bin")), 65536u * 512 + 100);
    }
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

TEST_F(TftpServerTest, StartTwiceOnlyChangesTheRoot) {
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
}

// Each cause of a failed start names itself.
TEST(TftpServerStart, FailuresSayWhatIsWrong) {
    tarvo::test::TempDir root;
    HvTFTPServer first;
    first.SetBindAddress("127.0.0.1");
    first.Start(root.Path(), 0);
    const int busy = first.ListeningPort();
    struct {
        const char* address;
        std::string root;
        int port;
        int code;
        std::string text;
    } cases[] = {
        {"127.0.0.1", root.Path(), busy, -1109,
         "(HvTFTP) Fail to open socket!UDP port " + std::to_string(busy) + " is in use by another program."},
        {"::1", root.Path(), 0, -1109, "(HvTFTP) Fail to open socket!Only IPv4 addresses can be listened on."},
        {"127.0.0.1", root.File("missing"), 0, -1102,
         "(HvTFTP) The folder to serve does not exist: " + root.File("missing")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        HvTFTPServer second;
        second.SetBindAddress(k.address);
        try {
            second.Start(k.root, k.port);
            ADD_FAILURE() << "no exception";
        } catch (const HvException& e) {
            EXPECT_EQ(e.Code(), k.code);
            EXPECT_EQ(e.Text(), k.text);
        }
        EXPECT_FALSE(second.IsListening());
    }
}

// Uploads staged by a server that was killed are removed when a server starts on the
// folder; one that a running server still writes (it holds the lock) is left alone, and so is
// everything below the folder, which is not the server's to clean.
TEST(TftpServerStart, RemovesStaleStagedUploads) {
    tarvo::test::TempDir root;
    std::filesystem::create_directory(root.File("sub"));
    WriteFile(root.File(".tftp-0123abcd.part"), "stale");
    WriteFile(root.File("sub/.tftp-89ABCDEF.part"), "stale too");
    WriteFile(root.File(".tftp-11111111.part"), "in progress");
    WriteFile(root.File("notes.part"), "the user's");
    WriteFile(root.File(".tftp-0123abcd.part.keep"), "the user's");
    int held = open(root.File(".tftp-11111111.part").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    HvTFTPServer server;
    server.SetBindAddress("127.0.0.1");
    server.Start(root.Path(), 0);
    close(held);
    std::set<std::string> left;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
        left.insert(std::filesystem::relative(e.path(), root.Path()).string());
    EXPECT_EQ(left, (std::set<std::string>{"sub", "sub/.tftp-89ABCDEF.part", ".tftp-11111111.part", "notes.part",
                                           ".tftp-0123abcd.part.keep"}));
}

// Sessions are capped overall and per address, and a request over a cap hears why. A
// transfer announced by name still finds room when other requests fill the overall cap.
TEST(TftpServerLimits, RequestsOverTheCapsAreRefusedWithTheReason) {
    TftpHarness h;
    h.server.SetTiming(100000, 3);
    h.server.SetLimits(4, 2);
    WriteFile(h.root.File("fw.bin"), Pattern(2000));
    WriteFile(h.root.File("other.bin"), Pattern(2000));
    h.server.Expected().SetAllowAll(true);
    h.server.Expected().Announce("fw.bin", RRQ);
    const std::string perPeer = "Too many transfers from your address at once; try again later";
    const std::string overall = "Too many transfers at once; try again later";
    struct {
        const char* address;
        const char* file;
        std::string refusal;  // empty: served
    } steps[] = {
        {"127.0.0.1", "other.bin", ""},   {"127.0.0.1", "other.bin", ""}, {"127.0.0.1", "other.bin", perPeer},
        {"127.0.0.2", "other.bin", ""},   {"127.0.0.3", "other.bin", ""}, {"127.0.0.4", "other.bin", overall},
        {"127.0.0.4", "fw.bin", ""},  // announced: within the reserve of 4 / 4
        {"127.0.0.5", "fw.bin", overall},
    };
    std::vector<std::unique_ptr<TftpRawClient>> clients;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.address) + " " + step.file);
        clients.push_back(std::make_unique<TftpRawClient>(step.address));
        clients.back()->Request(h.port, RRQ, step.file);
        auto reply = clients.back()->Receive();
        ASSERT_TRUE(reply);
        if (step.refusal.empty()) {
            EXPECT_EQ(reply->Opcode(), DATA);
        } else {
            EXPECT_EQ(reply->Bytes, ErrorPacket(0, step.refusal));
            EXPECT_EQ(reply->FromPort, h.port);
        }
    }
    EXPECT_EQ(h.server.Sessions().size(), 5u);
    for (_TFTPSession* s : h.server.Sessions())
        s->Cancel = 1;
    ASSERT_TRUE(h.WaitIdle());
    // Room again once they have ended.
    TftpRawClient later;
    later.Request(h.port, RRQ, "other.bin");
    auto reply = later.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Opcode(), DATA);
    h.server.Sessions().front()->Cancel = 1;
}

// A server out of file descriptors says so, to the client and to the page, instead of
// answering "file not found".
TEST(TftpServerLimits, DescriptorExhaustionIsReportedAsSuch) {
    TftpHarness h;
    WriteFile(h.root.File("fw.bin"), Pattern(100));
    h.server.Expected().SetAllowAll(true);
    TftpRawClient c;
    // Sanitizer builds check a session's type on its first use with descriptors of their
    // own; a first request does that before the limit leaves room for one descriptor only.
    c.Request(h.port, RRQ, "missing.bin");
    ASSERT_TRUE(c.Receive());
    ASSERT_TRUE(h.WaitIdle());
    h.reports.clear();
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    // Room for exactly one more descriptor: the session's socket takes it, and the file
    // cannot be opened.
    int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit tight{static_cast<rlim_t>(lowest + 1), saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    c.Request(h.port, RRQ, "fw.bin");
    auto reply = c.Receive();
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Bytes, ErrorPacket(0, "Server out of file descriptors or memory"));
    ASSERT_TRUE(h.WaitIdle());
    ASSERT_EQ(h.Codes(), (std::vector<int>{1, -1101, 0}));
    EXPECT_EQ(h.reports[1].Text, "(HvTFTP) Undefined error: Server out of file descriptors or memory");
}

// Stop lets a transfer with blocks still to go end first, here by its deadline. A download
// whose last block is out is not waited for: only its final ACK is missing, which a silent
// peer never sends, and waiting for it held Stop for the whole time-out.
TEST_F(TftpServerTest, StopWaitsForRunningSessionsThenDestroysThem) {
    struct {
        std::size_t size;
        int timeout;
        std::vector<int> codes;
    } cases[] = {
        {1000, 5, {1, 2, 2, -1113, 0}},
        {100, 300, {1, 2, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.size);
        TftpHarness h;
        h.server.SetTiming(k.timeout, 2);
        WriteFile(h.root.File("fw.bin"), Pattern(k.size));
        h.server.Expected().Announce("fw.bin", RRQ);
        TftpRawClient c;
        c.Request(h.port, RRQ, "fw.bin");
        ASSERT_TRUE(c.Receive());
        h.server.Stop();
        EXPECT_FALSE(h.server.IsListening());
        EXPECT_TRUE(h.server.Sessions().empty());
        EXPECT_EQ(h.Codes(), k.codes);
    }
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
            EXPECT_EQ(reply->Bytes, ErrorPacket(3, "Disk full or allocation exceeded"));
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
        // The download's only block is out: stopping does not wait for its final ACK, and
        // the released session reports nothing more.
        EXPECT_EQ(codes.back(), closeOn);
    }
}

}  // namespace
