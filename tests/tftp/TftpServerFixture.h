// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A server on a free loopback port with a scratch root, recording every report.
#include "HvTFTPServer.h"
#include "TestSupport.h"
#include "TftpRawClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct TftpHarness {
    TftpHarness() {
        server.SetBindAddress("127.0.0.1");
        // Short deadlines, so that sessions a test leaves behind end quickly when the server
        // stops; tests of the deadlines set their own.
        server.SetTiming(20, 3);
        server.SetProgressHandler(
            [this](QObject*, const HvTFTPMsg& m, std::uint8_t& cancel) {
                reports.push_back(m);
                if (onReport) onReport(m, cancel);
            },
            nullptr);
        server.Start(root.Path(), 0);
        port = server.ListeningPort();
    }

    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& m : reports)
            codes.push_back(m.Code);
        return codes;
    }

    bool WaitForCode(int code) {
        return tarvo::test::WaitUntil([&] {
            for (const auto& m : reports)
                if (m.Code == code) return true;
            return false;
        });
    }

    // Waits until every session has ended and been removed.
    bool WaitIdle() {
        return tarvo::test::WaitUntil([&] { return server.Sessions().empty(); });
    }

    tarvo::test::TempDir root;
    std::vector<HvTFTPMsg> reports;
    std::function<void(const HvTFTPMsg&, std::uint8_t&)> onReport;
    // Last, so it stops (and reports) while what its handler uses still exists.
    HvTFTPServer server;
    std::uint16_t port = 0;
};

class TftpServerTest : public ::testing::Test, public TftpHarness {};
