// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPMsg.h"
#include "HvTFTPPacket.h"

#include <gtest/gtest.h>

namespace {

// Copies every char, embedded zeros included; the literals below carry the s suffix so their zero
// bytes count in the length.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(TftpPacket, ParsesRequestsAndRejectsMalformedOnes) {
    using namespace std::string_literals;
    // Only when ok is true does the loop compare opcode, name and mode; refused cases leave them
    // empty.
    struct Case {
        std::string bytes;
        bool ok;
        int opcode;
        std::string name, mode;
    } cases[] = {
        {"\0\1fw.bin\0octet\0"s, true, 1, "fw.bin", "octet"},
        {"\0\2cfg.dcf\0netascii\0"s, true, 2, "cfg.dcf", "netascii"},
        // Options after the mode are ignored, not refused.
        {"\0\1a\0octet\0tsize\0"
         "0\0blksize\0"
         "1468\0"s,
         true, 1, "a", "octet"},
        {"\0\1\0octet\0"s, true, 1, "", "octet"},  // empty names are refused later
        {"\0\1a\0octet"s, false, 0, "", ""},       // mode without terminator
        {"\0\1abc"s, false, 0, "", ""},            // name without terminator
        {"\0\1\0"s, false, 0, "", ""},             // shorter than 4 bytes
        {"\0\3\0\1data"s, false, 0, "", ""},       // DATA on the listening port
        {"\0\6a\0octet\0"s, false, 0, "", ""},     // unknown opcode
        {"\1\1a\0octet\0"s, false, 0, "", ""},     // opcode 257
    };
    for (const auto& c : cases) {
        auto r = HvTFTPPacket::ParseRequest(Bytes(c.bytes));
        // ASSERT ends the whole test at the first mismatch, so the cases after it do not run.
        ASSERT_EQ(r.has_value(), c.ok) << c.bytes;
        if (!c.ok) continue;
        EXPECT_EQ(r->Opcode, c.opcode);
        EXPECT_EQ(r->FileName, c.name);
        EXPECT_EQ(r->TransferMode, c.mode);
    }
}

TEST(TftpPacket, WritesErrorWithItsText) {
    // Room for the 4-byte header, the longest allowed text and its terminating zero; the 500-byte
    // text below fills it exactly.
    std::uint8_t out[HvTFTPPacket::HeaderSize + HvTFTPPacket::MaxErrorText + 1] = {};
    // 19 bytes: 4 of header, 14 of "File not found" and 1 zero; passing no text picks the code's
    // own text.
    ASSERT_EQ(HvTFTPPacket::WriteError(out, 1), 19u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 19), std::string("\0\5\0\1File not found\0", 19));
    // A long text is cut, and the packet still ends with its zero byte.
    const std::string longText(500, 'x');
    ASSERT_EQ(HvTFTPPacket::WriteError(out, 0, longText), sizeof out);
    EXPECT_EQ(out[sizeof out - 1], 0);
    // Both fields are big-endian: 0x00 0x03 gives opcode 3, and 0xff 0xff gives 65535.
    auto header = std::vector<std::uint8_t>{0, 3, 0xff, 0xff};
    EXPECT_EQ(HvTFTPPacket::Opcode(header), 3);
    EXPECT_EQ(HvTFTPPacket::Field(header), 65535);
}

TEST(TftpMsg, TextsFollowTheTable) {
    struct {
        int code;
        const char* text;
    } cases[] = {
        {3, "(HvTFTP) Success to transfer file."},
        {0, "(HvTFTP) A TFTP session is disconnected..."},
        {-1101, "(HvTFTP) Undefined error:"},
        {-1109, "(HvTFTP) Fail to open socket!Please check if the network is ready."},
        {-1114, "(HvTFTP) Transfer has been canceled."},
        {-1115, "(HvTFTP) Undefined error:"},
        {4, "(HvTFTP) Undefined error:"},
    };
    // Codes outside the table, such as -1115 and 4, fall back to the undefined-error text.
    for (const auto& c : cases)
        EXPECT_STREQ(HvTFTPMsg::TextFor(c.code), c.text) << c.code;
    // Both checked codes fit -1101 minus the TFTP code (1 gives -1102, 7 gives -1108); 99 falls
    // back to -1101.
    EXPECT_EQ(HvTFTPMsg::CodeForTftpError(1), -1102);
    EXPECT_EQ(HvTFTPMsg::CodeForTftpError(7), -1108);
    EXPECT_EQ(HvTFTPMsg::CodeForTftpError(99), -1101);

    // The defaults of a fresh message.
    HvTFTPMsg m;
    EXPECT_EQ(m.Code, -1111);
    EXPECT_EQ(m.TransferMode, "octet");
    EXPECT_EQ(m.SessionNumber, -1);
    EXPECT_EQ(m.Timeout, 1000);
}

}  // namespace
