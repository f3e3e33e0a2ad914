#pragma once
// The device's side of a TFTP transfer: a plain RFC 1350 client (no option negotiation),
// as the access point's own firmware would be.
#include <string>

class SimTftp {
public:
    SimTftp(int port, int timeoutMs);
    // Reads `file` from server:port into `data`. Returns false with a reason on failure.
    bool Get(const std::string &server, const std::string &file, std::string &data, std::string &error) const;
    bool Put(const std::string &server, const std::string &file, const std::string &data, std::string &error) const;

    static constexpr size_t MaxFileSize = 64u << 20;

private:
    std::string Url(const std::string &server, const std::string &file) const;
    int port_;
    int timeoutMs_;
};
