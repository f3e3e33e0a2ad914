// SPDX-License-Identifier: GPL-3.0-or-later
// The MAC list's text: what the device's ".acl" form and the page's plain text accept, and
// that what is written reads back the same.
#include "HvAclFile.h"
#include "HvStationMac.h"

#include <gtest/gtest.h>

namespace {

TEST(AclFile, ReadsStationAddressesAndRefusesTheRest) {
    struct Case {
        const char* name;
        QByteArray text;
        QStringList macs;
        int badLine;
    };
    // The NUL case passes an explicit length of 14, because a QByteArray built from a plain
    // literal would stop at the NUL and never see it.
    const Case cases[] = {
        {"empty", "", {}, 0},
        {"device form", "# list\n00265E1A2B10\n00265E1A2B11\n", {"00265E1A2B10", "00265E1A2B11"}, 0},
        {"separators, case, CRLF, comments",
         "00:26:5e:1a:2b:10\r\n\n\t00-26-5E-1A-2B-11 # desk\r\n",
         {"00265E1A2B10", "00265E1A2B11"},
         0},
        {"twice", "00265E1A2B10\n00265e1a2b10\n", {"00265E1A2B10"}, 0},
        {"no final newline", "00265E1A2B10", {"00265E1A2B10"}, 0},
        {"11 digits", "00265E1A2B10\n00265E1A2B1\n", {}, 2},
        {"13 digits", "00265E1A2B100\n", {}, 1},
        {"group address", "00265E1A2B10\n# x\n03265E1A2B10\n", {}, 3},
        {"all zero", "000000000000\n", {}, 1},
        {"not hex", "00265E1A2B1G\n", {}, 1},
        {"NUL byte", QByteArray("00265E1A2B10\0\n", 14), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HvAclRead read = HvAclFile::Read(c.text);
        EXPECT_EQ(read.macs, c.macs);
        EXPECT_EQ(read.badLine, c.badLine);
        // Ok() must agree with badLine: in these cases it is true exactly when badLine is 0.
        EXPECT_EQ(read.Ok(), c.badLine == 0);
    }
    // Size boundary: MaxBytes + 1 bytes of '#' set tooLarge, while exactly MaxBytes bytes of the
    // same comment-only text read as Ok, so the limit includes MaxBytes itself.
    const HvAclRead big = HvAclFile::Read(QByteArray(HvAclFile::MaxBytes + 1, '#'));
    EXPECT_TRUE(big.tooLarge);
    EXPECT_TRUE(HvAclFile::Read(QByteArray(HvAclFile::MaxBytes, '#')).Ok());
}

// The same check as the file's, for the texts the device's client table can hold, and how a
// client table shows them.
TEST(AclFile, StationAddressIsSixBytesOfOneStation) {
    for (const char* station : {"00265E1A2B10", "00265e1a2b10", "FE0000000001"})
        EXPECT_TRUE(HvStationMac::IsStation(QString::fromLatin1(station))) << station;
    // Refused: too short, too long, 11 digits, all zero, group and broadcast addresses, "(NULL)",
    // empty, a non-hex letter, and an Arabic-Indic digit that is a digit but not hex.
    for (const QString& other : {QString("001122"), QString(600, 'A'), QString("00265E1A2B1"), QString("000000000000"),
                                 QString("01005E000001"), QString("FFFFFFFFFFFF"), QString("(NULL)"), QString(),
                                 QString("00265E1A2B1G"), QString::fromUtf8("00265E1A2B1\u0661")})
        EXPECT_FALSE(HvStationMac::IsStation(other)) << other.toStdString();
    EXPECT_EQ(HvStationMac::Shown("00265E1A2B10"), "00265E1A2B10");
    EXPECT_EQ(HvStationMac::Shown("001122"), "001122 (invalid)");
    // An over-long text keeps its first 12 characters, then gets an ellipsis and the "(invalid)"
    // mark. A valid address is shown unchanged.
    EXPECT_EQ(HvStationMac::Shown(QString(600, 'A')), QString(12, 'A') + QChar(0x2026) + " (invalid)");
}

TEST(AclFile, WrittenListsReadBackUnchanged) {
    const QStringList macs = {"00265E1A2B10", "0A0B0C0D0E0F"};
    // Write puts one address per line with a final newline and no header, and reading that back
    // yields the same list in the same order.
    EXPECT_EQ(HvAclFile::Write(macs), "00265E1A2B10\n0A0B0C0D0E0F\n");
    EXPECT_EQ(HvAclFile::Read(HvAclFile::Write(macs)).macs, macs);
}

}  // namespace
