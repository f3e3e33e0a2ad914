// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control channel for tests and trainers: a UNIX stream socket taking one command a line.
// Replies start with "ok" or "error"; replies with several lines say how many follow.
// It shares the event loop with the SNMP sockets, so nothing here may wait on a client:
// replies are buffered and sent as the client reads them, a client that stops reading
// stops being read, and the number of clients is capped.
#include <cstddef>
#include <poll.h>
#include <string>
#include <vector>

class SimAgent;
class SimDevice;
class SimFleet;

class SimControl {
public:
    // Clients beyond this many are told so and closed.
    static constexpr size_t MaxClients = 16;
    // Unsent replies up to this size; beyond it the client's further commands wait.
    static constexpr size_t MaxPendingOutput = 1 << 20;
    // Bounds of the commands' numbers.
    static constexpr long MaxQuietMs = 3600000;
    static constexpr long MaxTableRows = 65535;

    SimControl(SimDevice& device, SimAgent& agent);
    ~SimControl();

    // With a fleet, "at ADDRESS COMMAND" reaches one device and "fault" several.
    void SetFleet(SimFleet* fleet) { fleet_ = fleet; }
    bool Listen(const std::string& path, std::string& error);
    // Appends what to wait for; Process takes the same entries back after poll().
    void AddPollFds(std::vector<pollfd>& fds) const;
    void Process(const pollfd* fds, size_t count);

    // One command line in, the full reply out (without the final newline).
    std::string Execute(const std::string& line);

private:
    struct Client {
        int fd;
        std::string input;
        std::string output;
        bool ended = false;  // the client sent all it will send
    };

    void Accept();
    // False when the client is gone or is to be closed.
    bool Read(Client& c);
    void RunCommands(Client& c);
    bool Flush(Client& c);

    SimDevice& device_;
    SimAgent& agent_;
    std::string path_;
    int listenFd_ = -1;
    std::vector<Client> clients_;
    SimFleet* fleet_ = nullptr;
};
