// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-sim: a simulated Tarvo access point for trying, training and testing the module.
#include "SimAgent.h"
#include "SimControl.h"
#include "SimDevice.h"
#include "SimFleet.h"
#include "SimLog.h"
#include "SimOptions.h"

#include <curl/curl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

// The SIGINT/SIGTERM handler sets this and agent.Run receives it. The sig_atomic_t type keeps the
// write from the handler well defined.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

// Reads the whole file in binary mode. On failure `out` keeps its previous content.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::stringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

// Resolves the running executable through /proc, so this works on Linux only. If the link cannot
// be read, it falls back to the current directory.
std::string ProgramDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// The model beside the program (the build tree), else the package's in share/ beside bin/.
std::string ShippedModel() {
    const std::string beside = ProgramDir() + "/tarvo-model.txt";
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside;
    return ProgramDir() + "/../share/tarvo-sim/tarvo-model.txt";
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    bool help = false;
    // Fleet expansion runs only when help was not asked for. A failure in parsing or expansion
    // prints the message and the usage, then exits with 2.
    if (!options.Parse(argc, argv, error, help) ||
        (options.fleet && !help && !SimFleet::ExpandListen(options, error))) {
        std::fprintf(stderr, "tarvo-sim: %s\n%s", error.c_str(), SimOptions::Usage().c_str());
        return 2;
    }
    if (help) {
        std::fputs(SimOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tarvo-sim %s\n", TARVO_VERSION);
        return 0;
    }

    std::string modelPath = options.modelFile.empty() ? ShippedModel() : options.modelFile;
    std::string text;
    SimVariables model;
    // The model and each overlay go through the same parser into one map. An overlay line with an
    // existing OID replaces the model's value, new OIDs are added, and overlays apply in
    // command-line order.
    if (!ReadFile(modelPath, text) || !SimModelFile::Parse(text, model, error)) {
        std::fprintf(stderr, "tarvo-sim: cannot load model %s: %s\n", modelPath.c_str(),
                     text.empty() ? "cannot read the file" : error.c_str());
        return 1;
    }
    for (const std::string& path : options.loadFiles) {
        if (!ReadFile(path, text) || !SimModelFile::Parse(text, model, error)) {
            std::fprintf(stderr, "tarvo-sim: cannot load %s: %s\n", path.c_str(),
                         text.empty() ? "cannot read the file" : error.c_str());
            return 1;
        }
        SimLog("loaded " + path);
    }

    bool temporary = options.stateDir.empty();
    std::string workDir = options.stateDir;
    if (temporary) {
        // mkdtemp replaces XXXXXX in place and creates the directory with mode 0700, so the buffer
        // then holds the real path.
        char tmpl[] = "/tmp/tarvo-sim.XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("tarvo-sim: cannot create a working directory");
            return 1;
        }
        workDir = tmpl;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(workDir + "/persist", ec);
        if (ec) {
            std::fprintf(stderr, "tarvo-sim: cannot use state directory %s: %s\n", workDir.c_str(),
                         ec.message().c_str());
            return 1;
        }
        // Limits the state directory to its owner. The result of this call is not checked.
        std::filesystem::permissions(workDir, std::filesystem::perms::owner_all, ec);
    }
    // Also creates persist inside the temporary directory. This overload throws on failure instead
    // of reporting through an error code.
    std::filesystem::create_directories(workDir + "/persist");

    // curl's global state is set up before any TFTP client exists. It is torn down only after the
    // inner block has destroyed the devices, the agent and the control channel.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = 0;
    {
        // A fleet answers with its own devices; the first one is also the control channel's default.
        std::unique_ptr<SimFleet> fleet = options.fleet ? std::make_unique<SimFleet>(model, options) : nullptr;
        // Without a fleet, the model is moved into the single device. That device keeps state
        // under workDir only when --state was given.
        std::unique_ptr<SimDevice> single =
            fleet ? nullptr
                  : std::make_unique<SimDevice>(std::move(model), options.timings,
                                                SimTftp(options.tftpPort, options.tftpTimeoutMs),
                                                temporary ? std::string() : workDir);
        // The agent and the control channel take this device as their default. With a fleet, they
        // are also handed the fleet just below.
        SimDevice& device = fleet ? fleet->Device(0) : *single;
        SimAgent agent(device, options);
        SimControl control(device, agent);
        if (fleet) {
            agent.SetFleet(fleet.get());
            control.SetFleet(fleet.get());
        }
        // An explicit --control path wins. Otherwise only a persistent state directory gets a
        // control socket, and an empty path disables the channel.
        std::string controlPath =
            options.controlPath.empty() && !temporary ? workDir + "/control" : options.controlPath;

        // sa_flags stays zero, so SA_RESTART is not set and blocking calls return EINTR when a
        // signal arrives. SIGPIPE is ignored so that writing to a closed socket fails with EPIPE
        // instead of ending the process.
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        std::signal(SIGPIPE, SIG_IGN);

        if (!agent.Start(workDir, error) || (!controlPath.empty() && !control.Listen(controlPath, error))) {
            std::fprintf(stderr, "tarvo-sim: %s\n", error.c_str());
            rc = 1;
        } else {
            SimLog("ready");
            agent.Run(stopRequested, controlPath.empty() ? nullptr : &control);
            SimLog("shutting down");
        }
        // Shutdown runs whether or not the start succeeded.
        agent.Shutdown();
    }
    curl_global_cleanup();
    // The temporary directory is removed with everything in it. A --state directory is kept.
    if (temporary) {
        std::error_code ec;
        std::filesystem::remove_all(workDir, ec);
    }
    return rc;
}
