// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvDateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

#include <QDateTime>
#include <QLocale>

#include "HvException.h"

namespace {

// Day 0 of the day count. Day 1 is 1899-12-31, and 1900-01-01 is day 2, because daysTo counts 2
// days from here.
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// Beyond year 9999 either way a day count is no date anyone means.
constexpr double kMaxDays = 3000000.0;

// Adds whole days from kDayZero to the elapsed part of the day. For example, 1899-12-31 at 18:00
// gives 1 + 64800000 / 86400000 = 1.75. Dates before kDayZero give a negative whole part.
double DayCount(const QDate& date, const QTime& time) {
    return static_cast<double>(kDayZero.daysTo(date)) + time.msecsSinceStartOfDay() / kMsPerDay;
}

// Falls back to "AM" when the system locale has no marker. This keeps written and read text on one
// non-empty marker, so HvReadDayCount can match what HvDayCountText wrote.
QString AmText() {
    QString t = QLocale::system().amText();
    return t.isEmpty() ? QStringLiteral("AM") : t;
}

// Same fallback as AmText, with "PM".
QString PmText() {
    QString t = QLocale::system().pmText();
    return t.isEmpty() ? QStringLiteral("PM") : t;
}

}  // namespace

// localtime_r is the POSIX reentrant form of localtime. DeciSeconds, Direction and the offset keep
// their member initialisers.
HvDateTime::HvDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Year = static_cast<std::uint16_t>(local.tm_year + 1900);
    Month = static_cast<std::uint8_t>(local.tm_mon + 1);
    Day = static_cast<std::uint8_t>(local.tm_mday);
    Hour = static_cast<std::uint8_t>(local.tm_hour);
    Minutes = static_cast<std::uint8_t>(local.tm_min);
    Seconds = static_cast<std::uint8_t>(local.tm_sec);
}

// Tries three forms in turn: with a "+" offset, with a "-" offset, and with no offset. A failed
// sscanf may already have stored some fields, so n is zeroed before each retry. For
// "1-2-3,4:5:6.7,-5:30", the first form matches 7 fields and stops at the literal '+'. The second
// form matches all 9 and sets Direction to '-'. The last form's count is not checked, so fields it
// could not read stay 0.
HvDateTime::HvDateTime(std::string_view text) {
    const std::string s(text);
    int n[9] = {};
    char direction = '+';
    if (std::sscanf(s.c_str(), "%d-%d-%d,%d:%d:%d.%d,+%d:%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7],
                    &n[8]) != 9) {
        std::fill(std::begin(n), std::end(n), 0);
        if (std::sscanf(s.c_str(), "%d-%d-%d,%d:%d:%d.%d,-%d:%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6],
                        &n[7], &n[8]) == 9) {
            direction = '-';
        } else {
            std::fill(std::begin(n), std::end(n), 0);
            std::sscanf(s.c_str(), "%d-%d-%d,%d:%d:%d.%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6]);
        }
    }
    // The parsed ints are narrowed to the field widths as they are.
    Year = static_cast<std::uint16_t>(n[0]);
    Month = static_cast<std::uint8_t>(n[1]);
    Day = static_cast<std::uint8_t>(n[2]);
    Hour = static_cast<std::uint8_t>(n[3]);
    Minutes = static_cast<std::uint8_t>(n[4]);
    Seconds = static_cast<std::uint8_t>(n[5]);
    DeciSeconds = static_cast<std::uint8_t>(n[6]);
    Direction = direction;
    HoursFromUTC = static_cast<std::uint8_t>(n[7]);
    MinutesFromUTC = static_cast<std::uint8_t>(n[8]);
}

// Uses the Zero constructor, not the default one, so nothing reads the clock. Input shorter than 8
// bytes then comes back all zero.
HvDateTime HvDateTime::FromWire(std::string_view bytes) {
    HvDateTime t{Zero{}};
    // DateAndTime is 8 bytes without and 11 with the offset from UTC.
    if (bytes.size() < 8) return t;
    auto b = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // The year is two bytes, high byte first; for example, 0x07 0xD0 gives 2000.
    t.Year = static_cast<std::uint16_t>(b(0) << 8 | b(1));
    t.Month = b(2);
    t.Day = b(3);
    t.Hour = b(4);
    t.Minutes = b(5);
    t.Seconds = b(6);
    t.DeciSeconds = b(7);
    // With 8 to 10 bytes, only the first 8 are read, and Direction stays '+' with a zero offset.
    if (bytes.size() >= 11) {
        t.Direction = static_cast<char>(b(8));
        t.HoursFromUTC = b(9);
        t.MinutesFromUTC = b(10);
    }
    return t;
}

std::string HvDateTime::ToText() const {
    char buf[96];
    // The offset is written only when it is non-zero and Direction is a sign. A "+0:0" offset is
    // left out, and the text constructor's third form reads it back to the same fields.
    if ((HoursFromUTC || MinutesFromUTC) && (Direction == '+' || Direction == '-'))
        std::snprintf(buf, sizeof buf, "%d-%d-%d,%d:%d:%d.%d,%c%d:%d", Year, Month, Day, Hour, Minutes, Seconds,
                      DeciSeconds, Direction, HoursFromUTC, MinutesFromUTC);
    else
        std::snprintf(buf, sizeof buf, "%d-%d-%d,%d:%d:%d.%d", Year, Month, Day, Hour, Minutes, Seconds, DeciSeconds);
    return buf;
}

// Always writes the 11-byte form, even when the offset is zero, so FromWire reads back every
// field.
std::string HvDateTime::ToWire() const {
    std::string w(11, '\0');
    w[0] = static_cast<char>(Year >> 8);
    w[1] = static_cast<char>(Year & 0xFF);
    w[2] = static_cast<char>(Month);
    w[3] = static_cast<char>(Day);
    w[4] = static_cast<char>(Hour);
    w[5] = static_cast<char>(Minutes);
    w[6] = static_cast<char>(Seconds);
    w[7] = static_cast<char>(DeciSeconds);
    w[8] = Direction;
    w[9] = static_cast<char>(HoursFromUTC);
    w[10] = static_cast<char>(MinutesFromUTC);
    return w;
}

double HvNowDayCount() {
    QDateTime now = QDateTime::currentDateTime();
    return DayCount(now.date(), now.time());
}

// Rounds the fraction to the nearest millisecond. A fraction that rounds to a full day carries
// into the next day: 0.9999999999 gives ms 86400000, then whole 1 and ms 0. floor keeps the
// fraction non-negative for negative counts: -0.25 gives whole -1 and fraction 0.75, which is
// 1899-12-29 at 18:00.
std::string HvDayCountText(double days) {
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays) return "(NULL)";
    double whole = std::floor(days);
    auto ms = static_cast<long long>(std::llround((days - whole) * kMsPerDay));
    if (ms >= static_cast<long long>(kMsPerDay)) {
        whole += 1;
        ms -= static_cast<long long>(kMsPerDay);
    }
    QDate date = kDayZero.addDays(static_cast<qint64>(whole));
    QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    // Hours 0 and 12 both show as 12, so midnight is "12 … AM", noon is "12 … PM", and hour 13 is
    // "01 … PM".
    int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    std::string marker = (time.hour() < 12 ? AmText() : PmText()).toStdString();
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d %s", date.year(), date.month(), date.day(), hour12,
                  time.minute(), time.second(), marker.c_str());
    return buf;
}

// First tries the form HvDayCountText writes. Three fields give midnight of that date, and six
// read as a 24-hour clock. With a seventh field, the marker must equal the locale's am or pm text,
// and the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13. Four or five
// fields go on to the Qt parsers.
double HvReadDayCount(std::string_view text) {
    const std::string s(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    char marker[32] = {};
    int n = std::sscanf(s.c_str(), "%d/%d/%d %d:%d:%d %31s", &y, &mo, &d, &h, &mi, &se, marker);
    if (n == 3 || n >= 6) {
        QString m = QString::fromLatin1(marker).trimmed();
        bool pm = n == 7 && m.compare(PmText(), Qt::CaseInsensitive) == 0;
        bool am = n == 7 && m.compare(AmText(), Qt::CaseInsensitive) == 0;
        if ((am || pm) && h >= 1 && h <= 12)
            h = h % 12 + (pm ? 12 : 0);
        else if (n == 7)
            y = 0;  // an unknown marker: not this form
        QDate date(y, mo, d);
        QTime time(h, mi, se);
        if (date.isValid() && time.isValid()) return DayCount(date, time);
    }
    // Fallbacks tried in order: ISO 8601, then the locale's short format, then its long format.
    // The first one that gives a valid QDateTime wins.
    QString q = QString::fromStdString(s).trimmed();
    QDateTime dt = QDateTime::fromString(q, Qt::ISODate);
    if (!dt.isValid()) dt = QLocale::system().toDateTime(q, QLocale::ShortFormat);
    if (!dt.isValid()) dt = QLocale::system().toDateTime(q, QLocale::LongFormat);
    if (!dt.isValid()) throw HvException("'" + s + "' is not a valid date and time", -518);
    return DayCount(dt.date(), dt.time());
}
