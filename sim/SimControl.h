#pragma once
// Control channel for tests and trainers: a UNIX stream socket taking one command a line.
// Replies start with "ok" or "error"; replies with several lines say how many follow.
#include <string>
#include <sys/select.h>
#include <vector>

class SimAgent;
class SimDevice;

class SimControl {
public:
    SimControl(SimDevice& device, SimAgent& agent);
    ~SimControl();

    bool Listen(const std::string& path, std::string& error);
    void AddFds(fd_set& fds, int& maxfd) const;
    void Process(const fd_set& fds);

    // One command line in, the full reply out (without the final newline).
    std::string Execute(const std::string& line);

private:
    struct Client {
        int fd;
        std::string input;
    };

    SimDevice& device_;
    SimAgent& agent_;
    std::string path_;
    int listenFd_ = -1;
    std::vector<Client> clients_;
};
