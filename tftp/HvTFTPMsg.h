// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status record the TFTP server hands to the page that owns it, and the server's
// message table (status 3..0, errors -1101..-1114). The table has no message file.
#include <cstdint>
#include <string>

struct HvTFTPMsg {
    std::int32_t Code = -1111;
    std::string Text = TextFor(-1111);
    std::int32_t Mode = 0;  // 1 read request (we send), 2 write request (we receive)
    std::string TransferMode = "octet";
    std::string RemoteAddress = "0.0.0.0";
    std::string LocalAddress = "127.0.0.1";
    std::int32_t LocalPort = 69;
    std::string Reserved1;
    std::string FileName;
    // 64 bits: block numbers wrap, so an image may well be larger than 2 GiB.
    std::int64_t TotalBytes = 0;
    std::int32_t LastBlockLength = -1;
    std::int32_t RemotePort = 0;
    std::int32_t SessionNumber = -1;
    std::int32_t Reserved2 = 0;
    std::int32_t Timeout = 1000;  // units of 10 ms
    std::int32_t Retransmissions = 0;

    static constexpr int ReadRequest = 1;
    static constexpr int WriteRequest = 2;

    // Status and error codes.
    static constexpr int Success = 3;
    static constexpr int Transferring = 2;
    static constexpr int Connected = 1;
    static constexpr int Disconnected = 0;
    static constexpr int Undefined = -1101;
    static constexpr int FileNotFound = -1102;
    static constexpr int AccessViolation = -1103;
    static constexpr int DiskFull = -1104;
    static constexpr int BadOperation = -1105;
    static constexpr int SocketFailed = -1109;
    static constexpr int SendReceiveFailed = -1110;
    static constexpr int SocketNotReady = -1111;
    static constexpr int TimedOut = -1113;
    static constexpr int Cancelled = -1114;

    // The text of a status or error code; codes outside the table get the
    // "Undefined error" entry.
    static const char* TextFor(int code);
    // The -1109 text for a socket that could not be set up for errno `err` (port 0: an
    // ephemeral one): the usual text unless the cause is known.
    static std::string SocketFailureText(int err, int port);
    // The report for a TFTP error code carried in an ERROR packet (RFC 1350 codes 0..7).
    static int CodeForTftpError(int tftpError);

    void SetCode(int code) {
        Code = code;
        Text = TextFor(code);
    }
};
