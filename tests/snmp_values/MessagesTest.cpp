// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "HvException.h"
#include "HvMessages.h"
#include "TestSupport.h"

namespace {

// Message tables are process-wide and some tests load files into them, so each test's texts are
// reset afterwards.
class Messages : public testing::Test {
protected:
    void TearDown() override { ResetMessageTables(); }
};

// Status ranges map to codes: SNMP errors 1 to 19 give -100 minus the status (2 gives -102), -1402
// to -1418 give -201 to -217, 1401 to 1414 give -301 to -314, -1 to -23 give -401 to -423. The
// success statuses 0, 1400 and -1401 give 0, and anything else gives -528.
TEST_F(Messages, TranslateStatus) {
    struct Case {
        int status;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "(HvSNMP++) Ok!"},
        {1400, 0, "(HvSNMP++) Ok!"},
        {-1401, 0, "(HvSNMP++) Ok!"},
        {1, -101, "(SNMP) Response PDU Too Big!"},
        {2, -102, "(SNMP) Variable does not exist!"},
        {19, -119, "(SNMP) Cannot download the overdue firmware!"},
        {20, -528, "(HvSNMP++) Unknown error code!"},
        {-1402, -201, "(SNMPv3) Unsupported Security Model!"},
        {-1418, -217, "(SNMPv3) Report sent!"},
        {-1419, -528, "(HvSNMP++) Unknown error code!"},
        {1401, -301, "(SNMPv3USM) error!"},
        {1404, -304, "(SNMPv3USM) Unknown SecurityName!"},
        {1413, -313, "(SNMPv3USM) Unsupported PrivProtocol!"},
        {1414, -314, "(SNMPv3USM) Address error!"},
        {-1, -401, "(SNMPClass) Operation failed!"},
        {-5, -405, "(SNMPClass) SNMP request timed out!"},
        {-20, -420, "(SNMP Class) Transport is not supported!"},
        {-23, -423, "(SNMPClass) Blocked Mode Shutdown!"},
        {-24, -528, "(HvSNMP++) Unknown error code!"},
        {77, -528, "(HvSNMP++) Unknown error code!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        std::string message;
        EXPECT_EQ(TranslateStatus(c.status, &message), c.code);
        EXPECT_EQ(message, c.text);
        EXPECT_EQ(MessageText(c.code), c.text);
    }
}

// Codes pick a table by range; asking past a table's end gives an empty text, and the seven table
// sizes are pinned so a text added or removed shows here.
TEST_F(Messages, CodesOfEveryTable) {
    EXPECT_EQ(MessageText(-511), "(HvSNMP++) Bad SNMP syntax!");
    EXPECT_EQ(MessageText(-500), "(HvSNMP++) Ok!");
    EXPECT_EQ(MessageText(-1), "(HvCommon) Bad logic operand!");
    EXPECT_EQ(MessageText(-18), "(HvCommon) Fail to read option data from file([FILENAME])!");
    EXPECT_EQ(MessageText(-9999), "(HvSNMP++) Unknown error code!");
    EXPECT_EQ(MessageText(HvMessageTable::Common, 0), "(HvCommon) Ok!");
    EXPECT_EQ(MessageText(HvMessageTable::RequestLog, 1), "Set: [ERROR] Request:[VARLIST]. Receive at [TIME].");
    EXPECT_EQ(MessageText(HvMessageTable::RequestLog, 2), "");
    const int sizes[] = {19, 17, 14, 23, 33, 2, 21};
    for (int t = 0; t < 7; ++t)
        EXPECT_EQ(MessageTableSize(static_cast<HvMessageTable>(t)), sizes[t]);
}

// Placeholders are replaced in one pass: "[MAX]" becomes the literal "[MIN]", which is not
// replaced again.
TEST_F(Messages, PlaceholdersAndRaising) {
    EXPECT_EQ(MessageText(-8, {{"[MIN]", "1"}, {"[MAX]", "[MIN]"}}),
              "(HvCommon) Please enter a number between 1 and [MIN]!");
    EXPECT_EQ(MessageText(-10, {{"[DELIMITER]", ","}, {"[COUNT]", "4"}}),
              "(HvCommon) Please enter a delimited number string with delimiter ','.\n"
              "Here,the count of the number is equal to 4!");
    try {
        HvRaise(-509);
    } catch (const HvException& e) {
        EXPECT_EQ(e.Code(), -509);
        EXPECT_EQ(e.Text(), "(HvSNMP++) Invalid IP Address or DNS name!");
        EXPECT_STREQ(e.what(), "(HvSNMP++) Invalid IP Address or DNS name!");
    }
}

// Carriage returns are stripped and blank or whitespace-only lines skipped, while other lines keep
// their spaces. A line of 1028 characters comes back as 1023 plus 5, the last line needs no
// newline, and a missing file gives no lines.
TEST_F(Messages, ReadLines) {
    const std::string longLine(1023 + 5, 'x');
    const std::vector<std::string> lines =
        ReadLinesFromText("first\r\n\n   \n  second with spaces  \n" + longLine + "\nlast");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], "  second with spaces  ");
    EXPECT_EQ(lines[2], std::string(1023, 'x'));
    EXPECT_EQ(lines[3], "xxxxx");
    EXPECT_EQ(lines[4], "last");
    EXPECT_TRUE(ReadLines("/nonexistent/snmp.err").empty());
}

// Blank lines are skipped, so 19 non-blank lines fill all 19 SNMP status texts, -101 to -119.
TEST_F(Messages, MessageFilesReplaceTextsByPosition) {
    tarvo::test::TempDir dir;
    std::string full;
    for (int i = 1; i <= 19; ++i)
        full += "Fehler " + std::to_string(i) + "\n\n";
    tarvo::test::WriteFile(dir.File("snmp.err"), full);
    EXPECT_TRUE(LoadMessageFile(HvMessageTable::SnmpStatus, dir.File("snmp.err")));
    EXPECT_EQ(MessageText(-101), "Fehler 1");
    EXPECT_EQ(MessageText(-119), "Fehler 19");

    // A shorter file replaces its lines and keeps the built-in texts after them.
    tarvo::test::WriteFile(dir.File("common.err"), "Ok\nBad operand\n");
    // A file of blank lines replaces nothing.
    tarvo::test::WriteFile(dir.File("snmp.msg"), "  \n\n");
    LoadMessageFiles(dir.Path());
    EXPECT_EQ(MessageText(-1), "Bad operand");
    EXPECT_EQ(MessageText(-2), "(HvCommon) Bad format specifier of edit's constraint!");
    EXPECT_EQ(MessageText(HvMessageTable::RequestLog, 0), "Get: [ERROR] Request:[VARLIST]. Receive at [TIME].");
    EXPECT_EQ(MessageText(-101), "Fehler 1");
    // A missing file reports false and leaves the table's texts as they were.
    EXPECT_FALSE(LoadMessageFile(HvMessageTable::Usm, dir.File("missing.err")));
    EXPECT_EQ(MessageText(-304), "(SNMPv3USM) Unknown SecurityName!");
}

// The shipped files must hold exactly one non-blank line per table entry, and loading them must
// leave every text unchanged.
TEST_F(Messages, ShippedFilesHoldTheBuiltInTexts) {
    std::vector<std::string> builtIn;
    for (int t = 0; t < 7; ++t)
        for (int e = 0; e < MessageTableSize(static_cast<HvMessageTable>(t)); ++e)
            builtIn.push_back(MessageText(static_cast<HvMessageTable>(t), e));
    const std::string folder = TARVO_ERRMSG_DIR;
    for (int t = 0; t < 7; ++t) {
        auto table = static_cast<HvMessageTable>(t);
        SCOPED_TRACE(MessageFileName(table));
        EXPECT_EQ(ReadLines(folder + "/" + MessageFileName(table)).size(),
                  static_cast<std::size_t>(MessageTableSize(table)));
    }
    LoadMessageFiles(folder);
    std::size_t i = 0;
    for (int t = 0; t < 7; ++t)
        for (int e = 0; e < MessageTableSize(static_cast<HvMessageTable>(t)); ++e)
            EXPECT_EQ(MessageText(static_cast<HvMessageTable>(t), e), builtIn[i++]);
}

}  // namespace
