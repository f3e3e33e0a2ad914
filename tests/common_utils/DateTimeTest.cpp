// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ctime>

#include "HvDateTime.h"

namespace {

TEST(DateTime, TextForms) {
    struct Case {
        const char* text;
        const char* printed;
    };
    // A zero offset, or a missing or unknown-signed zone, is printed without a zone; a date alone
    // gets midnight; junk or empty text prints all zeros.
    const Case cases[] = {
        {"2010-5-17,13:4:9.0,+8:0", "2010-5-17,13:4:9.0,+8:0"},
        {"2010-5-17,13:4:9.5,-3:30", "2010-5-17,13:4:9.5,-3:30"},
        {"2010-5-17,13:4:9.0,+0:0", "2010-5-17,13:4:9.0"},
        {"2010-5-17,13:4:9.0", "2010-5-17,13:4:9.0"},
        {"2010-5-17", "2010-5-17,0:0:0.0"},
        {"2010-5-17,13:4:9.0,*8:0", "2010-5-17,13:4:9.0"},
        {"junk", "0-0-0,0:0:0.0"},
        {"", "0-0-0,0:0:0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HvDateTime(c.text).ToText(), c.printed);
    }
}

TEST(DateTime, WireBytesCarryTheYearBigEndian) {
    HvDateTime t("2010-5-17,13:4:9.0,+8:0");
    EXPECT_EQ(t.Year, 2010);
    EXPECT_EQ(t.Direction, '+');
    EXPECT_EQ(t.HoursFromUTC, 8);
    // ToWire gives 11 bytes ending with the zone, its sign as the character +.
    const std::string wire = t.ToWire();
    EXPECT_EQ(wire, std::string("\x07\xDA\x05\x11\x0D\x04\x09\x00+\x08\x00", 11));
    EXPECT_EQ(HvDateTime::FromWire(wire).ToText(), t.ToText());
    // Only the first 8 bytes decode without a zone; 3 bytes decode to all zeros.
    EXPECT_EQ(HvDateTime::FromWire(wire.substr(0, 8)).ToText(), "2010-5-17,13:4:9.0");
    EXPECT_EQ(HvDateTime::FromWire("abc").ToText(), "0-0-0,0:0:0.0");
}

TEST(DateTime, DefaultIsTheLocalTimeNow) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A default value takes the local year and month now, with zero deciseconds and a +0:0 zone.
    HvDateTime t;
    EXPECT_EQ(t.Year, local.tm_year + 1900);
    EXPECT_EQ(t.Month, local.tm_mon + 1);
    EXPECT_EQ(t.DeciSeconds, 0);
    EXPECT_EQ(t.Direction, '+');
    EXPECT_EQ(t.HoursFromUTC, 0);
    EXPECT_EQ(t.MinutesFromUTC, 0);
}

TEST(DayCount, TextAndReading) {
    // Day 0 is 1899/12/30 midnight and 2.75 is two days and 18 hours on; 1e300 prints (NULL).
    EXPECT_EQ(HvDayCountText(0), "1899/12/30 12:00:00 AM");
    EXPECT_EQ(HvDayCountText(2.75), "1900/01/01 06:00:00 PM");
    EXPECT_EQ(HvDayCountText(1e300), "(NULL)");
    EXPECT_DOUBLE_EQ(HvReadDayCount("1900/01/01 06:00:00 PM"), 2.75);
    // Reading also takes lower-case am, the ISO form with T, and a date alone as midnight.
    EXPECT_DOUBLE_EQ(HvReadDayCount("1900/01/01 12:00:00 am"), 2.0);
    EXPECT_DOUBLE_EQ(HvReadDayCount("1900-01-01T18:00:00"), 2.75);
    EXPECT_DOUBLE_EQ(HvReadDayCount("1900/01/01"), 2.0);
}

}  // namespace
