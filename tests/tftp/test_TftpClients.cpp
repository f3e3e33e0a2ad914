// SPDX-License-Identifier: GPL-3.0-or-later
// Real TFTP clients against the server on a loopback port, directly and through a lossy
// relay.
#include "HvTFTPServer.h"
#include "TestSupport.h"
#include "TftpRawClient.h"
#include "TftpRelay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tarvo::test::ChildProcess;
using tarvo::test::ReadFile;
using tarvo::test::TempDir;
using tarvo::test::WriteFile;

namespace {

// The same xorshift steps as the shared Pattern, but the salt is XORed straight into the seed, and
// salt 0 is the default.
std::string Pattern(std::size_t n, unsigned salt = 0) {
    std::string s(n, '\0');
    std::uint32_t x = 2463534242u ^ salt;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

using Argv = std::vector<std::string>;
// get builds an argv that downloads remote to local; put builds one that uploads local under the
// remote name.
struct Client {
    const char* name;
    std::function<Argv(int port, const std::string&remote, const std::string&local)> get, put;
};

// The order matters: tests pick tftp-hpa as kClients[0] and curl as kClients[2]. tftp-hpa's put
// takes the local file first, then the remote name.
const Client kClients[] = {
    {"tftp-hpa",
     [](int port, const std::string& r, const std::string& l) {
         return Argv{"/usr/bin/tftp", "-m", "binary", "127.0.0.1", std::to_string(port), "-c", "get", r, l};
     },
     [](int port, const std::string& r, const std::string& l) {
         return Argv{"/usr/bin/tftp", "-m", "binary", "127.0.0.1", std::to_string(port), "-c", "put", l, r};
     }},
    {"atftp",
     [](int port, const std::string& r, const std::string& l) {
         return Argv{"/usr/bin/atftp", "-g", "-r", r, "-l", l, "127.0.0.1", std::to_string(port)};
     },
     [](int port, const std::string& r, const std::string& l) {
         return Argv{"/usr/bin/atftp", "-p", "-r", r, "-l", l, "127.0.0.1", std::to_string(port)};
     }},
    {"curl",
     [](int port, const std::string& r, const std::string& l) {
         // --tftp-no-options keeps curl to plain transfers without option negotiation, so blocks
         // stay 512 bytes.
         return Argv{"/usr/bin/curl",
                     "-sS",
                     "--tftp-no-options",
                     "-o",
                     l,
                     "tftp://127.0.0.1:" + std::to_string(port) + "/" + r};
     },
     [](int port, const std::string& r, const std::string& l) {
         return Argv{"/usr/bin/curl",
                     "-sS",
                     "--tftp-no-options",
                     "-T",
                     l,
                     "tftp://127.0.0.1:" + std::to_string(port) + "/" + r};
     }},
};

class TftpClientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(root());
        server.SetBindAddress("127.0.0.1");
        server.Expected().SetAllowAll(true);
        server.SetProgressHandler(
            [this](QObject*, const HvTFTPMsg& m, std::uint8_t&) {
                // Only final reports are kept: code 3, which these tests count as success, and
                // negative codes. WaitForResult and the result counts rely on this.
                if (m.Code == 3 || m.Code < 0) results.push_back(m);
            },
            nullptr);
        // Port 0 lets the system choose, and ListeningPort returns the port actually bound.
        server.Start(root(), 0);
        port = server.ListeningPort();
    }

    std::string root() const { return dir.File("root"); }

    // The server's final report for a file: the client may end before the server has
    // handled its last packet.
    bool WaitForResult(const std::string& fileName) {
        return tarvo::test::WaitUntil([&] {
            for (const auto& m : results)
                if (m.FileName == fileName) return true;
            return false;
        });
    }

    // Runs a client to its end while the server keeps serving on this thread.
    int Run(const Argv& argv, std::chrono::seconds limit = std::chrono::seconds(120), bool mustSucceed = true) {
        ChildProcess child(argv);
        // With mustSucceed false, a nonzero status is returned without recording a failure.
        int status = child.Wait(limit);
        if (mustSucceed && status != 0) ADD_FAILURE() << argv[0] << " exited " << status << ": " << child.Output();
        return status;
    }

    TempDir dir;
    std::vector<HvTFTPMsg> results;
    // Members are destroyed in reverse order, so the server stops while results still exists.
    HvTFTPServer server;  // after what its handler uses
    int port = 0;
};

TEST_F(TftpClientsTest, GetAndPutAreByteExactForEveryClientAndSize) {
    // The sizes probe the 512-byte block edge. 511 is one short block. 512 is a full block plus an
    // empty final one. 513 is a full block plus a 1-byte one. 0 is a single empty block.
    const std::size_t sizes[] = {0, 1, 511, 512, 513, 700, 1024};
    for (const auto& client : kClients)
        for (std::size_t size : sizes) {
            SCOPED_TRACE(std::string(client.name) + " " + std::to_string(size));
            std::string tag = std::string(client.name) + "-" + std::to_string(size);
            // The size doubles as the salt, so each size gets distinct content.
            std::string body = Pattern(size, static_cast<unsigned>(size));
            WriteFile(root() + "/get-" + tag, body);
            Run(client.get(port, "get-" + tag, dir.File("got-" + tag)));
            EXPECT_EQ(ReadFile(dir.File("got-" + tag)), body);

            WriteFile(dir.File("send-" + tag), body);
            Run(client.put(port, "put-" + tag, dir.File("send-" + tag)));
            // The uploaded file is read only after the server's final report for it.
            EXPECT_TRUE(WaitForResult("put-" + tag));
            EXPECT_EQ(ReadFile(root() + "/put-" + tag), body);
        }
    // Each client and size gives one get and one put report: 3 × 7 × 2 = 42, all expected to be 3.
    for (const auto& m : results)
        EXPECT_EQ(m.Code, 3) << m.FileName << " " << m.Text;
}

TEST_F(TftpClientsTest, ImageOver32MiBCrossesTheBlockNumberWrap) {
    // 65536 full blocks and a short one: block numbers pass 65535 and start again at 0.
    std::string body = Pattern(65536 * 512 + 300, 7);
    WriteFile(root() + "/big.bin", body);
    // Curl downloads and tftp-hpa re-uploads the downloaded copy, so the second check also fails
    // if the download was wrong.
    Run(kClients[2].get(port, "big.bin", dir.File("big-got.bin")), std::chrono::seconds(300));
    EXPECT_TRUE(ReadFile(dir.File("big-got.bin")) == body);
    Run(kClients[0].put(port, "big-put.bin", dir.File("big-got.bin")), std::chrono::seconds(300));
    EXPECT_TRUE(WaitForResult("big-put.bin"));
    EXPECT_TRUE(ReadFile(root() + "/big-put.bin") == body);
    // One final report per transfer, each carrying the full 33,554,732 bytes.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].TotalBytes, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(results[1].TotalBytes, static_cast<std::int64_t>(body.size()));
}

// tftp-hpa with a one-second retransmission, through a relay that drops and duplicates
// about 5 % of the datagrams each way.
TEST_F(TftpClientsTest, LossyLinkEndsByteExactOrWithACleanFailure) {
    server.SetTiming(150, 4);  // 1.5 s: longer than the client's own retransmission
    // 6221 bytes: twelve full blocks and a 77-byte one.
    const std::string body = Pattern(12 * 512 + 77, 3);
    WriteFile(root() + "/fw.bin", body);
    // Old content lets a half-applied upload be detected.
    WriteFile(root() + "/cfg.dcf", "previous configuration");
    WriteFile(dir.File("upload"), body);
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // Each seed gets a fresh relay, so a failing round replays with the same drops and
        // duplicates.
        TftpRelay relay(static_cast<std::uint16_t>(port), 0.05, 0.05, seed);
        std::string local = dir.File("lossy-" + std::to_string(seed));
        // tftp-hpa reads commands from standard input: binary mode, 1-second retransmit, 60-second
        // overall timeout, one get and one put.
        std::string script = "printf 'mode binary\\nrexmt 1\\ntimeout 60\\nget fw.bin " + local + "\\nput " +
                             dir.File("upload") + " cfg.dcf\\nquit\\n' | /usr/bin/tftp 127.0.0.1 " +
                             std::to_string(relay.Port());
        // Cleared per round so the checks see only this seed's reports.
        results.clear();
        Run({"/bin/sh", "-c", script}, std::chrono::seconds(240));
        // The checks wait until every session is gone, so every final report has arrived.
        ASSERT_TRUE(tarvo::test::WaitUntil([&] { return server.Sessions().empty(); }, std::chrono::seconds(60)));
        ASSERT_FALSE(results.empty());
        for (const auto& m : results) {
            // Any negative code above -1101 fails the test.
            EXPECT_TRUE(m.Code == 3 || m.Code <= -1101) << m.Text;
            if (m.Mode == 1 && m.Code == 3) {
                EXPECT_EQ(ReadFile(local), body);
            }
        }
        // Whatever happened on the wire, the upload's target is either the old file or the
        // complete new one, never a mixture.
        std::string cfg = ReadFile(root() + "/cfg.dcf");
        EXPECT_TRUE(cfg == body || cfg == "previous configuration");
        // This relies on the put being the last reported transfer.
        if (results.back().Mode == 2 && results.back().Code == 3) {
            EXPECT_EQ(cfg, body);
        }
        // Only fw.bin and cfg.dcf may remain, so no staged file is left behind by a failed upload.
        EXPECT_EQ(std::distance(fs::directory_iterator(root()), {}), 2);
        // Stores the drop count for each seed in the test report.
        RecordProperty("dropped" + std::to_string(seed), relay.Dropped);
    }
}

TEST_F(TftpClientsTest, StandaloneServerServesItsRoot) {
    int standalonePort = tarvo::test::FreeUdpPort();
    WriteFile(root() + "/hello.txt", "hello");
    ChildProcess daemon({tarvo::test::BinDir() + "/tarvo-tftpd", "--root", root(), "--port",
                         std::to_string(standalonePort), "--address", "127.0.0.1"});
    ASSERT_TRUE(tarvo::test::WaitUntil([&] { return daemon.Output().find("listening") != std::string::npos; }))
        << daemon.Output();
    Run(kClients[0].get(standalonePort, "hello.txt", dir.File("hello-got")));
    EXPECT_EQ(ReadFile(dir.File("hello-got")), "hello");
    // The escape must fail, so no success is required, and the daemon's output must show the
    // refusal.
    Run(kClients[0].get(standalonePort, "../hello.txt", dir.File("escape")), std::chrono::seconds(30), false);
    EXPECT_NE(daemon.Output().find("Access violation!"), std::string::npos);
}

// A server killed in the middle of an upload leaves the staged file; the next start on the
// folder removes it, and the user's file was never touched.
TEST_F(TftpClientsTest, StandaloneServerRemovesUploadsAKilledOneLeft) {
    WriteFile(root() + "/cfg.dcf", "previous configuration");
    // Counts staged uploads in the root by their .part extension.
    auto staged = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(root()))
            n += e.path().extension() == ".part";
        return n;
    };
    auto start = [&] {
        auto daemon = std::make_unique<ChildProcess>(
            Argv{tarvo::test::BinDir() + "/tarvo-tftpd", "--root", root(), "--port", "0", "--address", "127.0.0.1"});
        EXPECT_TRUE(tarvo::test::WaitUntil([&] { return daemon->Output().find("listening") != std::string::npos; }))
            << daemon->Output();
        return daemon;
    };
    auto daemon = start();
    const std::string out = daemon->Output();
    const auto daemonPort = static_cast<std::uint16_t>(std::stoi(out.substr(out.find("127.0.0.1:") + 10)));
    TftpRawClient c;
    c.Request(daemonPort, 2, "cfg.dcf");
    auto ack0 = c.Receive();
    ASSERT_TRUE(ack0);
    // A full 512-byte block means the upload is not finished yet. Waiting for its ACK makes sure
    // the block was handled before counting the staged file.
    c.Data(ack0->FromPort, 1, Pattern(512));
    ASSERT_TRUE(c.Receive());
    ASSERT_EQ(staged(), 1);
    // SIGKILL gives the daemon no chance to clean up, and Wait reaps it.
    kill(daemon->Pid(), SIGKILL);
    daemon->Wait();
    // A new daemon on the same root must remove the leftover .part file on start.
    daemon = start();
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(ReadFile(root() + "/cfg.dcf"), "previous configuration");
}

}  // namespace
