// SPDX-License-Identifier: GPL-3.0-or-later
// cmdline_bench: how long a community given on the command line stays readable in
// /proc/<pid>/cmdline after a start, as another local user could read it.
//
//   cmdline_bench TARVO_MODULE [STARTS]
//     Starts TARVO_MODULE (the launcher the station starts) STARTS times (default 20) with a
//     write community and reads the process's command line in a tight loop from the moment
//     it exists, until its program is the module itself; then the module found beside the
//     launcher (libexec/tarvo/tarvo-module-bin) is started directly the same way, as it was
//     before the launcher, until its command line no longer holds the community. Prints, for
//     both, in how many starts the community was seen at all and the longest and median time
//     from the first to the last read that showed it (goal for the launcher: under 5 ms).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const std::string kSecret = "bench-secret-write-community";

std::string ReadAll(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(fd);
    return text;
}

// Milliseconds from the first to the last read that showed the community (0 when none
// did); the reading ends once the process runs `until` (the module) and no longer shows it.
double Window(const std::string& program, const std::string& until) {
    std::vector<std::string> args = {program, "/I127.0.0.1", "/Rrdcomm", "/W" + kSecret, "/v1"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    const std::string proc = "/proc/" + std::to_string(pid);
    Clock::time_point firstSeen = start, lastSeen = start;
    bool seen = false;
    while (Clock::now() - start < std::chrono::seconds(10)) {
        const std::string cmdline = ReadAll(proc + "/cmdline");
        if (cmdline.find(kSecret) != std::string::npos) {
            lastSeen = Clock::now();
            if (!seen) firstSeen = lastSeen;
            seen = true;
            continue;
        }
        std::error_code error;
        const auto exe = std::filesystem::read_symlink(proc + "/exe", error);
        if (!error && exe == until && !cmdline.empty()) break;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seen ? std::chrono::duration<double, std::milli>(lastSeen - firstSeen).count() : -1.0;
}

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const int seen = int(std::count_if(ms.begin(), ms.end(), [](double v) { return v >= 0; }));
    for (double& v : ms)
        v = std::max(v, 0.0);
    std::printf("%-32s readable for at most %8.3f ms (median %8.3f ms); seen in %d of %zu starts\n", what, ms.back(),
                ms[ms.size() / 2], seen, ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cmdline_bench TARVO_MODULE [STARTS]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string launcher = std::filesystem::canonical(argv[1]).string();
    const std::string module =
        std::filesystem::canonical(std::filesystem::path(launcher).parent_path() / "../libexec/tarvo/tarvo-module-bin")
            .string();
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    std::vector<double> throughLauncher, direct;
    for (int i = 0; i < starts; ++i)
        throughLauncher.push_back(Window(launcher, module));
    for (int i = 0; i < starts; ++i)
        direct.push_back(Window(module, module));
    Report("through the launcher:", throughLauncher);
    Report("the module started directly:", direct);
    return 0;
}
