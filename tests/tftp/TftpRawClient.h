// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A hand-driven TFTP peer for the server under test: it sends exactly the datagrams a test
// asks for and waits for replies while pumping the server's event loop.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TftpDatagram {
    std::vector<std::uint8_t> Bytes;
    std::uint16_t FromPort = 0;

    int Opcode() const;
    int Field() const;  // block number or error code
    std::string Payload() const;
};

class TftpRawClient {
public:
    explicit TftpRawClient(const char* address = "127.0.0.1");
    ~TftpRawClient();
    TftpRawClient(const TftpRawClient&) = delete;
    TftpRawClient& operator=(const TftpRawClient&) = delete;

    void Send(std::uint16_t port, const std::vector<std::uint8_t>& bytes);
    void Request(std::uint16_t port, int opcode, const std::string& name, const std::string& mode = "octet");
    void Ack(std::uint16_t port, int block);
    void Data(std::uint16_t port, int block, const std::string& payload);
    void Error(std::uint16_t port, int code);

    std::optional<TftpDatagram> Receive(std::chrono::milliseconds wait = std::chrono::seconds(5));
    std::uint16_t Port() const;

private:
    int fd_ = -1;
};
