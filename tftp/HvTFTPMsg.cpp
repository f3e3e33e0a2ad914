#include "HvTFTPMsg.h"

#include <array>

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
    if (code >= 0 && code <= 3) return kTexts[3 - code];
    if (code <= -1101 && code >= -1114) return kTexts[-1097 - code];
    return kTexts[4];
}

int HvTFTPMsg::CodeForTftpError(int tftpError) {
    return tftpError >= 0 && tftpError <= 7 ? -1101 - tftpError : Undefined;
}
