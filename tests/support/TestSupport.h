// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the test suites: waiting on conditions with a deadline, free loopback
// ports, child processes that never outlive their test, and scratch folders.
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvo::test {

// Runs predicate until it returns true or the deadline passes; pumps Qt events between
// checks when a QCoreApplication exists, so timers and socket notifiers keep working.
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds deadline = std::chrono::seconds(10));

// A UDP (or TCP) port on 127.0.0.1 that was free a moment ago.
int FreeUdpPort();
int FreeTcpPort();

// A UDP port on 127.0.0.1 held for the object's life and never answered: a device that
// stays silent, which no other process can take over while a test waits on it.
class SilentUdpPort {
public:
    SilentUdpPort();
    ~SilentUdpPort();
    SilentUdpPort(const SilentUdpPort&) = delete;
    SilentUdpPort& operator=(const SilentUdpPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The build's program folder (<build>/bin) and the source tree, from the test environment.
std::string BinDir();
std::string SourceDir();

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A program started with argv (argv[0] is the path) in a process group of its own, its
// output captured in a file. The group is terminated (SIGTERM, then SIGKILL) when the
// object goes away.
class ChildProcess {
public:
    enum class Streams { Joined, Separate };
    // Joined: Output() has standard output and error together; Separate: Output() has
    // standard output and Errors() standard error.
    explicit ChildProcess(std::vector<std::string> argv, std::vector<std::string> extraEnv = {},
                          Streams streams = Streams::Joined);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits for the process to end by itself; returns its exit status, or -1 on time-out.
    int Wait(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    void Terminate();
    std::string Output() const;  // stdout and stderr so far
    std::string Errors() const;  // stderr so far, with Streams::Separate

private:
    pid_t pid_ = -1;
    int status_ = -1;
    bool reaped_ = false;
    std::string logPath_;
    std::string errorPath_;
};

}  // namespace tarvo::test
