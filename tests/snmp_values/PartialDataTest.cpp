// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "HvException.h"
#include "HvValueText.h"

using namespace HvSyntax;

namespace {

// Returns the HvException code, or 0 when nothing is thrown; other exceptions pass through.
int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const HvException& e) {
        return e.Code();
    }
    return 0;
}

// Multi-byte numbers are little-endian, as FE FF FF FF reads -2 as integer and 4294967294 as
// uinteger; each case must also convert back to the same bytes.
TEST(PartialData, BytesToTextAndBack) {
    struct Case {
        std::uint32_t syntax;
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {int16, "\xFF\xFE", "-2"},
        {uint16, "\xFF\xFE", "65534"},
        {bool16, std::string("\x00\x01", 2), "true"},
        {int8, "\xFF", "-1"},
        {uint8, "\xFF", "255"},
        {bool8, std::string("\x00", 1), "false"},
        {integer, "\xFE\xFF\xFF\xFF", "-2"},
        {uinteger, "\xFE\xFF\xFF\xFF", "4294967294"},
        {boolean, std::string("\x01\x00\x00\x00", 4), "true"},
        {timeticks, std::string("\x64\x00\x00\x00", 4), "0:00:01.00"},
        {ipaddress, std::string("\x0A\x00\x00\x01", 4), "10.0.0.1"},
        {counter64, std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8), "4294967297"},
        {double_, std::string("\0\0\0\0\0\0\xF8\x3F", 8), "1.5"},
        {macaddress, std::string("\x00\x11\x22\xAA\xBB\xCC", 6), "001122AABBCC"},
        {datetime, std::string("\x07\xDA\x05\x11\x0D\x04\x09\x00+\x08\x00", 11), "2010-5-17,13:4:9.0,+8:0"},
        {objectid, std::string("\x01\x00\x00\x00\x03\x00\x00\x00", 8), "1.3"},
        {octetstr, "\x0A\xBC", "0ABC"},
        {displaystr, "text", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PartToText(c.bytes, c.syntax), c.text);
        EXPECT_EQ(TextToPart(c.text, c.syntax), c.bytes);
    }
}

// Fixed-width syntaxes take their width from the offset, octetstr and displaystr the rest. An
// offset at the end gives an empty part, and so does empty data even for integer. A part reaching
// past the end gives -519, offset size_t(-1) included, and an unknown syntax -517.
TEST(PartialData, ExtractAtIndexAndBounds) {
    const std::string whole("\x01\x02\x03\x04\x05\x06", 6);
    EXPECT_EQ(ExtractPart(whole, 4, uint16), "\x05\x06");
    EXPECT_EQ(ExtractPart(whole, 2, octetstr), std::string("\x03\x04\x05\x06", 4));
    EXPECT_EQ(ExtractPart(whole, 6, displaystr), "");
    EXPECT_EQ(ExtractPart("", 3, integer), "");
    EXPECT_EQ(CodeOf([&] { ExtractPart(whole, 5, uint16); }), -519);
    EXPECT_EQ(CodeOf([&] { ExtractPart(whole, 3, integer); }), -519);
    EXPECT_EQ(CodeOf([&] { ExtractPart(whole, 7, octetstr); }), -519);
    EXPECT_EQ(CodeOf([&] { ExtractPart(whole, static_cast<std::size_t>(-1), uint8); }), -519);
    EXPECT_EQ(CodeOf([&] { ExtractPart(whole, 0, 99); }), -517);
}

// An empty part is "(NULL)" for numbers but "" for displaystr, while a short fixed-width part
// raises -518 instead of being read.
TEST(PartialData, EmptyAndShortParts) {
    EXPECT_EQ(PartToText("", integer), "(NULL)");
    EXPECT_EQ(PartToText("", displaystr), "");
    EXPECT_EQ(CodeOf([] { PartToText("\x01", int16); }), -518);
    EXPECT_EQ(CodeOf([] { PartToText("1234567", double_); }), -518);
    EXPECT_EQ(CodeOf([] { PartToText("12", objectid); }), -518);
    EXPECT_EQ(CodeOf([] { TextToPart("1", 99); }), -517);
}

}  // namespace
