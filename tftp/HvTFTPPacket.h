// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFTP datagrams (RFC 1350, big-endian 16-bit fields): reading requests and session
// packets, and writing DATA, ACK and ERROR packets into a caller's buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct HvTFTPRequest {
    int Opcode = 0;  // 1 RRQ, 2 WRQ
    std::string FileName;
    std::string TransferMode;
};

class HvTFTPPacket {
public:
    static constexpr int RRQ = 1;
    static constexpr int WRQ = 2;
    static constexpr int DATA = 3;
    static constexpr int ACK = 4;
    static constexpr int ERROR = 5;

    static constexpr std::size_t BlockSize = 512;
    static constexpr std::size_t HeaderSize = 4;
    static constexpr std::size_t BufferSize = 2048;
    // Longest message text an ERROR packet carries; callers' buffers hold HeaderSize + this + 1.
    static constexpr std::size_t MaxErrorText = 127;

    // RFC 1350 error codes sent in ERROR packets.
    static constexpr int ErrNotDefined = 0;
    static constexpr int ErrFileNotFound = 1;
    static constexpr int ErrAccessViolation = 2;
    static constexpr int ErrDiskFull = 3;
    static constexpr int ErrIllegalOperation = 4;
    static constexpr int ErrUnknownTransferId = 5;
    static constexpr int ErrFileExists = 6;
    static constexpr int ErrNoSuchUser = 7;

    // A read or write request: opcode, file name and mode text, each text ended by a zero
    // byte. Anything else (other opcodes, datagrams under 4 bytes, a missing terminator)
    // gives nothing. Option extensions after the mode are ignored.
    static std::optional<HvTFTPRequest> ParseRequest(std::span<const std::uint8_t> datagram);

    // Opcode and the second 16-bit field (block number, or error code) of a session packet;
    // both 0 for a datagram shorter than 4 bytes.
    static int Opcode(std::span<const std::uint8_t> datagram);
    static std::uint16_t Field(std::span<const std::uint8_t> datagram);
    static std::span<const std::uint8_t> Payload(std::span<const std::uint8_t> datagram);

    // Writers return the packet length. `out` must hold HeaderSize + payload bytes.
    static std::size_t WriteHeader(std::uint8_t* out, int opcode, std::uint16_t field);
    // An ERROR packet whose message is `text`, or the usual RFC 1350 text of the code when
    // `text` is empty; cut to MaxErrorText bytes.
    static std::size_t WriteError(std::uint8_t* out, int tftpError, std::string_view text = {});
    static const char* ErrorText(int tftpError);
};
