// SPDX-License-Identifier: GPL-3.0-or-later
// Discovery of a /24 on loopback: station_bench <tarvo-sim> <tarvo-station> [rounds]
// 50 simulated access points answer, the other 204 hosts of the network stay silent. Each
// run is timed from start to exit; a discovery must end within time-out x tries + 0.5 s.
// onesixtyone (SNMPv1, sysDescr only) scans the same hosts at the same rate (-w 2: 500
// packets a second) in the same run, when it is installed.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Binds port 0 on loopback, reads back the port the kernel chose and closes the socket before
// returning it.
int FreePort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// Forks and runs args[0] through a PATH search, with stdout truncated into output and stderr sent
// to /dev/null. It returns the child's pid without waiting; if exec fails, the child exits with
// 127.
pid_t Start(const std::vector<std::string>& args, const std::string& output) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

struct Result {
    double seconds;
    int status;
    int lines;
};

// Runs the program to completion and measures wall time from fork to exit. status is the exit
// code, or -1 if the child did not exit normally, for example when killed by a signal. lines
// counts output lines containing the searched device string.
Result Time(const std::vector<std::string>& args, const std::string& output) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Start(args, output);
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream f(output);
    int lines = 0;
    for (std::string l; std::getline(f, l);)
        lines += l.find("AP-3690") != std::string::npos ? 1 : 0;
    return {s, WIFEXITED(status) ? WEXITSTATUS(status) : -1, lines};
}

// Asks the shell's command -v, which succeeds only when the program is found.
bool Installed(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: station_bench <tarvo-sim> <tarvo-station> [rounds]\n");
        return 2;
    }
    // A rounds argument below 1, including a non-number, becomes 1; the default is 3.
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    std::mt19937 random(std::random_device{}());
    // Picks a random 127.X.Y. prefix with X in 100..249 and Y in 0..255, so each run scans a fresh
    // /24. For example, draws of 37 and 300 give 127.137.44. (300 % 256 = 44).
    const std::string block =
        "127." + std::to_string(100 + random() % 150) + "." + std::to_string(random() % 256) + ".";
    const std::string port = std::to_string(FreePort());
    char dir[] = "/tmp/station-bench.XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string out = std::string(dir) + "/out", hosts = std::string(dir) + "/hosts";
    {
        std::ofstream h(hosts);
        // Host file for the comparison scanner, listing .1 through .254 of the block.
        for (int i = 1; i <= 254; ++i)
            h << block << i << "\n";
    }
    // Starts the simulator with a fleet of 50, listening at .1 of the block; its output goes to a
    // file in the temp directory.
    const pid_t sim =
        Start({argv[1], "--fleet", "50", "--listen", "udp:" + block + "1:" + port}, dir + std::string("/sim"));
    // Up once its last device answers.
    bool up = false;
    // Polls up to 100 times with one 0.2 s try and no retry, until a scan of .50 exits with 0.
    // Each attempt overwrites out.
    for (int i = 0; i < 100 && !up; ++i)
        up =
            Time({argv[2], "scan", block + "50", "--port", port, "-c", "rdcomm", "-t", "0.2", "-r", "0"}, out).status ==
            0;
    if (!up) {
        std::fprintf(stderr, "station_bench: the simulated fleet did not answer\n");
        kill(sim, SIGTERM);
        return 1;
    }
    std::printf("%s0/24 on loopback, port %s: 50 simulated access points, 204 silent hosts, 500 packets/s\n",
                block.c_str(), port.c_str());
    std::printf("%-44s %9s %9s %6s %9s\n", "run", "best s", "worst s", "found", "limit s");
    struct Row {
        std::string name;
        std::vector<std::string> args;
        double limit;  // 0: none
    };
    // The limits follow time-out × tries + 0.5 s: with -t 1 -r 1, 1 × 2 + 0.5 = 2.5; with -r 0, 1
    // × 1 + 0.5 = 1.5.
    std::vector<Row> rows = {
        {"tarvo-station v2c -t 1 -r 1",
         {argv[2], "scan", block + "0/24", "--port", port, "--rate", "500", "-t", "1", "-r", "1", "-c", "rdcomm"},
         2.5},
        {"tarvo-station v2c -t 1 -r 0",
         {argv[2], "scan", block + "0/24", "--port", port, "--rate", "500", "-t", "1", "-r", "0", "-c", "rdcomm"},
         1.5},
        {"tarvo-station v1 -t 1 -r 0",
         {argv[2], "scan", block + "0/24", "--port", port, "--rate", "500", "-t", "1", "-r", "0", "-v", "1", "-c",
          "rdcomm"},
         1.5},
    };
    const bool other = Installed("onesixtyone");
    // A limit of 0 means only the found count is checked for this row.
    if (other)
        rows.push_back(
            {"onesixtyone -w 2 (SNMPv1, sysDescr)", {"onesixtyone", "-p", port, "-w", "2", "-i", hosts, "rdcomm"}, 0});
    std::vector<double> best(rows.size(), 1e9);
    int failures = 0;
    // Interleaved rounds: every program meets the same machine load.
    std::vector<std::vector<Result>> results(rows.size());
    // Every run writes the same out file. Time reads it before the next run truncates it.
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < rows.size(); ++i)
            results[i].push_back(Time(rows[i].args, out));
    for (size_t i = 0; i < rows.size(); ++i) {
        double lo = 1e9, hi = 0;
        int found = 0;
        for (const Result& res : results[i]) {
            lo = std::min(lo, res.seconds);
            hi = std::max(hi, res.seconds);
            // found is the best count over all rounds. A row fails if its worst time exceeds the
            // limit or if no round found all 50.
            found = std::max(found, res.lines);
        }
        best[i] = lo;
        const bool within = rows[i].limit == 0 || hi <= rows[i].limit;
        failures += within && found == 50 ? 0 : 1;
        // The limit is printed as its first four characters; for example, std::to_string(2.5) is
        // "2.500000", shown as "2.50".
        std::printf("%-44s %9.3f %9.3f %6d %9s%s\n", rows[i].name.c_str(), lo, hi, found,
                    rows[i].limit ? std::to_string(rows[i].limit).substr(0, 4).c_str() : "-",
                    within ? "" : "  OVER THE LIMIT");
    }
    // best[2] is the v1 row, and the comparison scanner is the last row, which exists only when it
    // is installed.
    if (other)
        std::printf("ratio tarvo-station v1 -r 0 / onesixtyone (best runs): %.2f\n", best[2] / best[rows.size() - 1]);
    else
        std::printf("onesixtyone is not installed: no comparison\n");
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    std::system(("rm -rf " + std::string(dir)).c_str());
    // The exit status is 1 if any row missed its limit or its count of 50.
    return failures ? 1 : 0;
}
