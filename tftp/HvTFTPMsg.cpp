// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPMsg.h"

#include <array>
#include <cerrno>

namespace {

// Entry 3 - s for a status s of 0..3, entry -1097 - e for an error e of -1101..-1114.
constexpr std::array<const char*, 18> kTexts = {
    "(HvTFTP) Success to transfer file.",
    "(HvTFTP) File is transferring...",
    "(HvTFTP) A TFTP session is connected...",
    "(HvTFTP) A TFTP session is disconnected...",
    "(HvTFTP) Undefined error:",
    "(HvTFTP) File not found!",
    "(HvTFTP) Access violation!",
    "(HvTFTP) Disk full!",
    "(HvTFTP) Bad operation!",
    "(HvTFTP) Unknown port!",
    "(HvTFTP) File already exist!",
    "(HvTFTP) No such user!",
    "(HvTFTP) Fail to open socket!Please check if the network is ready.",
    "(HvTFTP) Fail to send or receive socket packet!",
    "(HvTFTP) Socket is not ready!",
    "(HvTFTP) Bad packet!",
    "(HvTFTP) Timeout!",
    "(HvTFTP) Transfer has been canceled.",
};

}  // namespace

const char* HvTFTPMsg::TextFor(int code) {
    // Status codes count down into the table: 3 (success) is entry 0 and 0 (disconnected) is entry
    // 3.
    if (code >= 0 && code <= 3) return kTexts[3 - code];
    // Errors count up from entry 4: -1101 is entry 4 and -1114 entry 17, the last one.
    if (code <= -1101 && code >= -1114) return kTexts[-1097 - code];
    return kTexts[4];
}

int HvTFTPMsg::CodeForTftpError(int tftpError) {
    // TFTP code e in 0..7 becomes -1101 - e: code 1 (not found) gives -1102, and code 7 gives
    // -1108.
    return tftpError >= 0 && tftpError <= 7 ? -1101 - tftpError : Undefined;
}

std::string HvTFTPMsg::SocketFailureText(int err, int port) {
    const std::string prefix = "(HvTFTP) Fail to open socket!";
    // Port 0 means an ephemeral port, which has no number worth naming.
    const std::string which = port > 0 ? "UDP port " + std::to_string(port) : "a UDP port";
    switch (err) {
    case EADDRINUSE:
        return prefix + which + " is in use by another program.";
    case EACCES:
        return prefix + "No permission to listen on " + which + ".";
    case EAFNOSUPPORT:
        return prefix + "Only IPv4 addresses can be listened on.";
    case EADDRNOTAVAIL:
        return prefix + "The address to listen on is not one of this computer's.";
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ENOBUFS:
        return prefix + "Too many open files, or too little memory.";
    default:
        // Any other errno falls back to the table's usual -1109 text.
        return TextFor(SocketFailed);
    }
}
