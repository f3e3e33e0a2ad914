// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SNMP DateAndTime value (11 bytes on the wire, year big-endian) and its text form
// "y-m-d,h:m:s.d" with ",+h:m" / ",-h:m" when an offset from UTC is present.
// Also the day count (days since 1899-12-30 with fraction) used by bcdatetime and NOW.
#include <cstdint>
#include <string>
#include <string_view>

struct HvDateTime {
    HvDateTime();  // the PC's current local date and time, DeciSeconds 0, offset +0:0
    explicit HvDateTime(std::string_view text);
    static HvDateTime FromWire(std::string_view bytes);  // 8 or 11 bytes; fewer gives all zero

    std::string ToText() const;
    std::string ToWire() const;  // 11 bytes

    std::uint16_t Year = 0;
    std::uint8_t Month = 0;
    std::uint8_t Day = 0;
    std::uint8_t Hour = 0;
    std::uint8_t Minutes = 0;
    std::uint8_t Seconds = 0;
    std::uint8_t DeciSeconds = 0;
    char Direction = '+';
    std::uint8_t HoursFromUTC = 0;
    std::uint8_t MinutesFromUTC = 0;

private:
    struct Zero {};
    explicit HvDateTime(Zero) {}
};

// Current local date and time as a day count.
double HvNowDayCount();
// "yyyy/mm/dd hh:nn:ss AM" with a 12-hour clock and the locale's am/pm marker.
std::string HvDayCountText(double days);
// Reads a date-and-time text (the form above, ISO 8601 or the locale's short form) into a
// day count; raises HvException (-518) when the text is no date and time.
double HvReadDayCount(std::string_view text);
