// SPDX-License-Identifier: GPL-3.0-or-later
// A module's side of the file transfers, without the window: announces files the way a page
// does (through HvTFTPTransfers, so through the TFTP service when there is one) and prints
// one line per event for the test that runs it, often as another user:
//   way shared|user|own      how the port was reached
//   announced NAME           / failed CODE TEXT
//   report NAME CODE BYTES ADDRESS   connections, results and errors
//   done                     every announced transfer has ended (with --until-done)
#include "HvException.h"
#include "HvTFTPTransfers.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string peer;
    int timeout = 300, retries = 3;
    bool untilDone = false;
    std::vector<std::pair<int, std::string>> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--until-done") {
            untilDone = true;
            continue;
        }
        if (arg == "--peer")
            peer = value;
        else if (arg == "--port")
            HvTFTPTransfers::Configuration().Port = std::atoi(value.c_str());
        else if (arg == "--timeout")
            timeout = std::atoi(value.c_str());
        else if (arg == "--get")
            files.emplace_back(HvTFTPMsg::ReadRequest, value);
        else if (arg == "--put")
            files.emplace_back(HvTFTPMsg::WriteRequest, value);
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
        ++i;
    }
    auto say = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    HvTFTPTransfers transfers(nullptr, timeout, retries);
    std::set<std::string> waiting;
    transfers.OnProgress = [&](const HvTFTPMsg& m) {
        if (m.Code == HvTFTPMsg::Transferring || m.Code == HvTFTPMsg::Disconnected) return;
        say("report " + m.FileName + " " + std::to_string(m.Code) + " " + std::to_string(m.TotalBytes) + " " +
            m.RemoteAddress);
        if (m.Code == HvTFTPMsg::Success || m.Code < 0) waiting.erase(m.FileName);
        if (untilDone && waiting.empty()) {
            say("done");
            app.quit();
        }
    };
    for (const auto& [mode, path] : files) {
        std::size_t slash = path.rfind('/');
        std::string name = path.substr(slash + 1);
        try {
            transfers.Expect(path.substr(0, slash), name, mode, peer);
            waiting.insert(name);
            say("announced " + name);
        } catch (const HvException& e) {
            say("failed " + std::to_string(e.Code()) + " " + e.Text());
        }
    }
    const char* ways[] = {"none", "shared", "user", "own"};
    say(std::string("way ") + ways[static_cast<int>(transfers.Using())]);
    if (untilDone && waiting.empty()) return 0;
    return app.exec();
}
