// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimFiles.h"
#include "SimModelFile.h"

#include <gtest/gtest.h>

// Parses one line of each value form, checks a few decoded values, then formats every variable
// back to text and parses that again, so FormatLine and Parse must agree on the value and the
// writability of each form.
TEST(SimModelFile, LinesOfEveryTypeSurviveFormatAndParse) {
    // The lines cover the optional fourth field (ro or rw) and a fifth constraint field; the last
    // two lines have empty values, and the final one ends in CRLF, so the carriage return must not
    // end up in its value.
    const char* text =
        "# comment\n"
        "1.3.6.1.2.1.1.1.0|4|Tarvo AP|ro\n"
        "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.171\n"
        "1.3.6.1.2.1.1.3.0|67|4294967295\n"
        "1.3.6.1.4.1.1.1|2|-5|rw|-10--1,3,7-9\n"
        "1.3.6.1.4.1.1.2|4x|00AD24000001|rw|6\n"
        "1.3.6.1.4.1.1.3|64|192.168.0.50\n"
        "1.3.6.1.4.1.1.4|65|7\n"
        "1.3.6.1.4.1.1.5|66|8\n"
        "1.3.6.1.4.1.1.6|70|18446744073709551615\n"
        "1.3.6.1.4.1.1.7|5|\n"
        "1.3.6.1.4.1.1.8|4|\r\n";
    SimVariables vars;
    std::string error;
    ASSERT_TRUE(SimModelFile::Parse(text, vars, error)) << error;
    // Twelve lines give eleven variables because the leading "#" line is skipped.
    ASSERT_EQ(vars.size(), 11u);
    const SimVariable& ranged = vars.at({1, 3, 6, 1, 4, 1, 1, 1});
    EXPECT_EQ(ranged.value.number, -5);
    // "-10--1,3,7-9" reads as -10 to -1, then 3, then 7 to 9: a minus can both sign a bound and
    // join two bounds. So 8 falls in the last range, 0 lies between the first two and 10 lies past
    // the end.
    EXPECT_TRUE(ranged.Allows(-10) && ranged.Allows(-1) && ranged.Allows(8));
    EXPECT_FALSE(ranged.Allows(0) || ranged.Allows(10));
    // The explicit "ro" field makes this variable read-only.
    EXPECT_FALSE(vars.at({1, 3, 6, 1, 2, 1, 1, 1, 0}).writable);
    // The "4x" tag takes the value as hex, two digits to a byte, so embedded zero bytes survive;
    // the length-6 string constructor is needed to compare them.
    EXPECT_EQ(vars.at({1, 3, 6, 1, 4, 1, 1, 2}).value.bytes, std::string("\x00\xad\x24\x00\x00\x01", 6));
    // The CR before the newline is stripped rather than kept as the value.
    EXPECT_EQ(vars.at({1, 3, 6, 1, 4, 1, 1, 8}).value.bytes, "");

    std::string again;
    // Parse keys the result by OID, so the order of the formatted lines does not matter to the
    // second Parse.
    for (const auto& [oid, var] : vars)
        again += SimModelFile::FormatLine(oid, var) + '\n';
    SimVariables reparsed;
    ASSERT_TRUE(SimModelFile::Parse(again, reparsed, error)) << error;
    ASSERT_EQ(reparsed.size(), vars.size());
    for (const auto& [oid, var] : vars) {
        // FormatOid puts the OID of a mismatch into the failure message.
        EXPECT_EQ(reparsed.at(oid).value, var.value) << SimModelFile::FormatOid(oid);
        EXPECT_EQ(reparsed.at(oid).writable, var.writable);
    }
}

TEST(SimModelFile, RecordedStringsKeepBarsAndAwkwardBytes) {
    SimVariables vars;
    std::string error;
    // "b" and "c" are not access fields, so the extra bars stay part of the value instead of
    // making the line invalid.
    ASSERT_TRUE(SimModelFile::Parse("1.3.6.1.2.1.1.4.0|4|a|b|c\n", vars, error)) << error;
    EXPECT_EQ(vars.begin()->second.value.bytes, "a|b|c");

    SimVariable odd;
    odd.value.type = SimType::OctetString;
    // A leading space, a bar, a newline and a NUL would each break a plain text field, so
    // FormatLine must encode them in a form Parse turns back into the same five bytes.
    odd.value.bytes = std::string(" x|\n\0", 5);
    // No newline is added: Parse must accept a last line without one.
    std::string line = SimModelFile::FormatLine({1, 3, 6, 1}, odd);
    SimVariables back;
    ASSERT_TRUE(SimModelFile::Parse(line, back, error)) << error;
    EXPECT_EQ(back.begin()->second.value.bytes, odd.value.bytes);
}

TEST(SimModelFile, BadLinesAreRefusedWithTheirNumberAndChangeNothing) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"1.3.6.1.2.1.1.5.0|4", "expected OID|TAG|VALUE"},
        {"1.3.x.1|4|v", "bad OID"},
        {"1|4|v", "bad OID"},
        {"1.3.6.1|99|v", "unknown type tag"},
        {"1.3.6.1|2|12a", "bad integer"},
        {"1.3.6.1|2|2147483648", "bad integer"},
        {"1.3.6.1|65|-1", "bad unsigned 32-bit number"},
        {"1.3.6.1|64|10.0.0", "bad IP address"},
        {"1.3.6.1|64|10.0.0.256", "bad IP address"},
        {"1.3.6.1|4x|0A0", "bad hex string"},
        {"1.3.6.1|2x|10", "hex form only for octet strings"},
        {"1.3.6.1|6|1.3.b", "bad object identifier"},
        {"1.3.6.1|2|1|rw|5-1", "bad constraint"},
    };
    for (const auto& c : cases) {
        // Each case starts from a map holding one variable that is absent from the text; the size
        // check then shows that a failed Parse neither clears the map nor adds the valid first
        // line.
        SimVariables vars{{{1, 3, 6, 1, 9}, SimVariable{}}};
        std::string error;
        std::string text = std::string("1.3.6.1.2|2|1\n") + c.line + "\n";
        EXPECT_FALSE(SimModelFile::Parse(text, vars, error)) << c.line;
        EXPECT_EQ(error, std::string("line 2: ") + c.reason) << c.line;
        EXPECT_EQ(vars.size(), 1u) << c.line;
    }
}

TEST(SimFiles, ImagesCarryKindVersionAndExactSize) {
    // The payload contains a NUL, so the size in the header, not a terminator, must mark where it
    // ends.
    std::string image = SimFiles::MakeImage(SimImage::Kind::Firmware, "2.11.3", std::string("ab\0c", 4));
    SimImage parsed;
    std::string error;
    ASSERT_TRUE(SimFiles::ParseImage(image, parsed, error)) << error;
    EXPECT_EQ(parsed.kind, SimImage::Kind::Firmware);
    EXPECT_EQ(parsed.version, "2.11.3");
    EXPECT_EQ(parsed.payload, std::string("ab\0c", 4));

    // Refused: empty text, a header size of 3 with only 2 bytes after it, a size of 1 with 2 bytes
    // after it (surplus bytes count too), an unknown kind, a non-numeric version and a wrong
    // leading word.
    for (const char* bad : {"", "TARVO-IMAGE firmware 1.0 3\nab", "TARVO-IMAGE firmware 1.0 1\nab",
                            "TARVO-IMAGE kernel 1.0 0\n", "TARVO-IMAGE firmware 1.x 0\n", "IMAGE firmware 1.0 0\n"})
        EXPECT_FALSE(SimFiles::ParseImage(bad, parsed, error)) << bad;
}

TEST(SimFiles, VersionsCompareNumerically) {
    const struct {
        const char *a, *b;
        int expected;
    } cases[] = {{"2.10.015", "2.9.99", 1}, {"2.10", "2.10.0", 0}, {"1.0.0", "1.0.1", -1}, {"10", "9.9", 1}};
    for (const auto& c : cases) {
        // 99 is none of the expected results, so a call that returns true without writing result
        // still fails the check.
        int result = 99;
        ASSERT_TRUE(SimFiles::CompareVersions(c.a, c.b, result));
        EXPECT_EQ(result, c.expected) << c.a << " vs " << c.b;
    }
    int result = 0;
    // An empty part or an empty string makes the call fail instead of giving an order.
    EXPECT_FALSE(SimFiles::CompareVersions("1..2", "1", result));
    EXPECT_FALSE(SimFiles::CompareVersions("", "1", result));
}

TEST(SimFiles, AclListsRoundTripAndRejectJunk) {
    std::vector<std::string> macs;
    std::string error;
    // Comment lines, blank lines, CRLF endings and trailing "# ..." remarks are skipped; colons
    // are dropped and letters upper-cased, so both spellings become twelve uppercase hex digits.
    ASSERT_TRUE(SimFiles::ParseAcl("# list\n00:26:5e:1a:2b:10\r\n\n00265E1A2B11 # desk\n", macs, error)) << error;
    EXPECT_EQ(macs, (std::vector<std::string>{"00265E1A2B10", "00265E1A2B11"}));
    std::vector<std::string> again;
    // Whatever FormatAcl writes must parse back to the same list.
    ASSERT_TRUE(SimFiles::ParseAcl(SimFiles::FormatAcl(macs), again, error));
    EXPECT_EQ(again, macs);

    // The second line is two hex digits short, and the error carries its line number.
    EXPECT_FALSE(SimFiles::ParseAcl("00265E1A2B10\n00265E1A2B\n", macs, error));
    EXPECT_EQ(error, "line 2: not a MAC address");
    // Twelve characters are not enough; each one must be a hex digit.
    EXPECT_FALSE(SimFiles::ParseAcl("00265E1A2BZZ\n", macs, error));
}
