// SPDX-License-Identifier: GPL-3.0-or-later
// The status pages' own parsing and arithmetic, without a device: the log lines the device
// uploads, the traffic rates from counter reads, the e-mail check and the signal bar.
#include "HvMailCheck.h"
#include "HvSignalBar.h"
#include "HvSystemLog.h"
#include "HvTrafficChart.h"
#include "HvTrafficRate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QString>

namespace {

struct LineCase {
    const char* line;
    const char* time;
    const char* type;
    const char* message;
};

// Each raw line has a time before the first "|", a type in the first "[...]" pair after it, and
// the rest as the message. A "]" before any "[" is skipped, so "a]b[c]d" gives type "c" and
// message "d". Any later "|" or brackets stay in the message.
TEST(SystemLog, LinesSplitAsTheDeviceWritesThem) {
    const LineCase cases[] = {
        {"01/02/2027 10:00:01|[SYSACT]System started", "01/02/2027 10:00:01", "SYSACT", "System started"},
        {" 10:00 |[NOTICE] link up ", "10:00", "NOTICE", " link up "},  // only the time is trimmed
        {"no separators here", "", "", "no separators here"},
        {"free [text] without time", "", "text", " without time"},
        {"10:00|no type", "10:00", "", "no type"},
        {"10:00|[open", "10:00", "", "open"},
        {"10:00|a]b[c]d", "10:00", "c", "d"},
        {"10:00|[T]x|y[z]", "10:00", "T", "x|y[z]"},
    };
    // SCOPED_TRACE puts the raw line on any failure, so a broken case names itself.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const HvLogLine l = ParseLogLine(QString::fromUtf8(c.line));
        EXPECT_EQ(l.time, QString::fromUtf8(c.time));
        EXPECT_EQ(l.type, QString::fromUtf8(c.type));
        EXPECT_EQ(l.message, QString::fromUtf8(c.message));
    }
}

// Traced through the input: the blank lines from "\r\n\r\n\n" give no entries and no count. The
// NUL line and the bell line are the 2 unreadable ones. "plain line" is kept as the 1 line without
// time. So 6 of the lines remain.
TEST(SystemLog, HostileTextIsSkippedOrCutAndCounted) {
    QByteArray text = "t1|[A]first\r\n\r\n\nplain line\n";
    // The explicit length 25 keeps the NUL byte and the newline; built from the literal alone, the
    // array would stop at the NUL.
    text += QByteArray("t2|[B]has a NUL \0 inside\n", 25);
    text += "t3|[C]bell \a\n";
    text += "t4|[D]" + QByteArray(HvLogRead::MaxLineLength * 3, 'x') + "\n";
    text += "t5|[E]Ger\xe4t\n";     // Latin-1
    text += "t6|[F]caf\xc3\xa9\n";  // UTF-8
    text += "t7|[G]no newline at the end";
    const HvLogRead read = ReadLogText(text);
    ASSERT_EQ(read.lines.size(), 6u);
    EXPECT_EQ(read.lines[0].message, "first");
    EXPECT_EQ(read.lines[1].message, "plain line");
    EXPECT_EQ(read.lines[2].type, "D");
    // The cut counts the whole line, so with the 2048 limit named in Notes, the message after the
    // six characters "t4|[D]" keeps 2042.
    EXPECT_EQ(read.lines[2].message.size(), HvLogRead::MaxLineLength - 6);
    // The lone byte 0xE4 is not valid UTF-8 and is read as Latin-1. It comes out as the same ä a
    // UTF-8 file would give.
    EXPECT_EQ(read.lines[3].message, QString::fromUtf8("Ger\xc3\xa4t"));
    EXPECT_EQ(read.lines[4].message, QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(read.lines[5].message, "no newline at the end");
    EXPECT_EQ(read.unreadable, 2);
    EXPECT_EQ(read.withoutTime, 1);
    EXPECT_EQ(read.cut, 1);
    EXPECT_EQ(read.dropped, 0);
    // Each count gets singular or plural wording, and counts of zero (dropped here) are left out
    // of the text.
    EXPECT_EQ(read.Notes(), "2 unreadable lines skipped; 1 line without time; 1 long line cut to 2048 characters");
    EXPECT_TRUE(ReadLogText("a|[b]c\n").Notes().isEmpty());
}

// Characters that would split one entry in two or turn its text around where it is shown
// come out as escapes, the same in every part of the entry.
TEST(SystemLog, LineBreakingAndReorderingCharactersAreShownEscaped) {
    // Each case holds the raw bytes of one line and the message expected after escaping, written
    // as UTF-8 for comparison through toStdString.
    struct Case {
        const char* what;
        QByteArray line;
        const char* message;  // UTF-8
    };
    const Case cases[] = {
        {"line separator", "t|[A]one\xe2\x80\xa8t|[B]forged", "one\\u2028t|[B]forged"},
        {"paragraph separator",
         "t|[A]a\xe2\x80\xa9"
         "b",
         "a\\u2029b"},
        {"right-to-left override", "t|[A]\xe2\x80\xaegol nimda", "\\u202Egol nimda"},
        {"embeddings and pop", "t|[A]\xe2\x80\xaax\xe2\x80\xabx\xe2\x80\xacx\xe2\x80\xad",
         "\\u202Ax\\u202Bx\\u202Cx\\u202D"},
        {"isolates",
         "t|[A]\xe2\x81\xa6"
         "a\xe2\x81\xa7"
         "b\xe2\x81\xa8"
         "c\xe2\x81\xa9",
         "\\u2066a\\u2067b\\u2068c\\u2069"},
        {"marks",
         "t|[A]\xe2\x80\x8e"
         "a\xe2\x80\x8f"
         "b\xd8\x9c",
         "\\u200Ea\\u200Fb\\u061C"},
        {"next line in UTF-8", "t|[A]one\xc2\x85two", "one\\u0085two"},
        {"C1 controls in Latin-1", "t|[A]\x85\x9b[31m\x80", "\\u0085\\u009B[31m\\u0080"},
        {"backslash of the device's own", "t|[A]C:\\u202E", "C:\\\\u202E"},
        {"other text stays", "t|[A]caf\xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x93\xa1",
         "caf\xc3\xa9 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x93\xa1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The newline is appended so each case ends as one complete line; escaped characters never
        // count as unreadable.
        const HvLogRead read = ReadLogText(c.line + "\n");
        ASSERT_EQ(read.lines.size(), 1u);
        EXPECT_EQ(read.lines[0].message.toStdString(), c.message);
        EXPECT_EQ(read.unreadable, 0);
    }
    // In the time and the type as well.
    const HvLogRead read = ReadLogText(
        "10:00\xe2\x80\xa8|[\xe2\x80\xae"
        "A]m\n");
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].time, "10:00\\u2028");
    EXPECT_EQ(read.lines[0].type, "\\u202EA");
    // A cut never leaves half an escape.
    const QByteArray longLine = "t|[A]" + QByteArray(HvLogRead::MaxLineLength - 8, 'x') + "\xe2\x80\xae" + "\n";
    const HvLogRead cut = ReadLogText(longLine);
    ASSERT_EQ(cut.lines.size(), 1u);
    EXPECT_EQ(cut.cut, 1);
    EXPECT_TRUE(cut.lines[0].message.endsWith(u'x'));
}

TEST(SystemLog, AHugeFileKeepsItsNewestLines) {
    tarvo::test::TempDir dir;
    QByteArray text;
    const int lines = HvLogRead::MaxLines + 500;
    for (int i = 0; i < lines; ++i)
        text += QByteArray("01/01/2027 00:00:00|[SYSACT]line ") + QByteArray::number(i) + '\n';
    // Padding before the lines makes the file larger than what is read.
    const QByteArray padding(HvLogRead::MaxFileBytes, 'p');
    tarvo::test::WriteFile(dir.File("LogFile.RD"), (padding + "\n" + text).toStdString());
    HvLogRead read;
    ASSERT_TRUE(ReadLogFile(QString::fromStdString(dir.File("LogFile.RD")), read));
    ASSERT_EQ(int(read.lines.size()), HvLogRead::MaxLines);
    EXPECT_EQ(read.lines.back().message, QStringLiteral("line %1").arg(lines - 1));
    EXPECT_EQ(read.lines.front().message, QStringLiteral("line 500"));
    EXPECT_EQ(read.dropped, 500);
    // skippedBytes counts the bytes left unread before the tail, here at least part of the
    // padding.
    EXPECT_GT(read.skippedBytes, 0);
    EXPECT_FALSE(ReadLogFile(QString::fromStdString(dir.File("missing")), read));
}

// One counter read before and one after, the movement seen at the previous read (0 when there is
// none), and the movement Moved must report.
struct MoveCase {
    const char* what;
    qint64 before, after, pace, moved;
};

TEST(TrafficRate, CountersMovingDownNeverGiveANegativeOrHugeRate) {
    const qint64 top = (qint64(1) << 32) - 1;
    // Traced: from top - 5 to 10 is 5 to the top, 1 to reach 0 and 10 more, giving 16. That is
    // within the pace of 100, so it counts as a wrap. From top - 5000 it would be 5011, beyond the
    // pace, so the counter is taken as restarted and moves only by its new value, 10. From 3 << 30
    // the wrap distance is over a billion, so it is a restart too.
    const MoveCase cases[] = {
        {"growth", 100, 150, 0, 50},
        {"no change", 7, 7, 0, 0},
        {"wrap at the pace seen before", top - 5, 10, 100, 16},
        {"wrap faster than the pace seen: a restart", top - 5000, 10, 100, 10},
        {"wrap without a pace: a restart", top - 5, 10, 0, 10},
        {"clear on the device", 5000, 20, 100, 20},
        {"clear from the upper half", qint64(3) << 30, 20, 1000, 20},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HvTraffic::Moved(c.before, c.after, c.pace), c.moved);
    }
}

// The device sends the counter as a signed 32-bit integer. Negative texts map up by 2^32: "-1"
// becomes 2^32 - 1 and "-2147483648" becomes 2^31. Anything outside -2^31 to 2^32 - 1, or not a
// whole number, gives no value.
TEST(TrafficRate, TextsOfAnInteger32CarryTheUnsignedCounter) {
    EXPECT_EQ(HvTraffic::CounterValue("123"), 123);
    EXPECT_EQ(HvTraffic::CounterValue("-1"), (qint64(1) << 32) - 1);
    EXPECT_EQ(HvTraffic::CounterValue("-2147483648"), qint64(1) << 31);
    EXPECT_EQ(HvTraffic::CounterValue("4294967295"), (qint64(1) << 32) - 1);
    for (const char* bad : {"(NULL)", "", "4294967296", "-2147483649", "12x"})
        EXPECT_FALSE(HvTraffic::CounterValue(bad).has_value()) << bad;
}

TEST(TrafficRate, RatesFollowTheReadsThroughAWrapAndAClear) {
    HvTrafficRate rate;
    auto texts = [](qint64 tx, qint64 rx) {
        return HvTrafficRate::Texts{QString::number(tx), QString::number(tx * 100), QString::number(rx),
                                    QString::number(rx * 100)};
    };
    EXPECT_FALSE(rate.Add(0, texts(1000, 2000)).has_value());  // the first read only sets the start
    // Traced: 200 packets over 2000 ms gives 100 packets/s, and received bytes move from 200000 to
    // 210000, giving 5000 bytes/s.
    auto r = rate.Add(2000, texts(1200, 2100));
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ((*r)[HvTraffic::TxPackets], 100);
    EXPECT_DOUBLE_EQ((*r)[HvTraffic::RxBytes], 5000);
    EXPECT_FALSE(rate.Add(3000, {"(NULL)", "(NULL)", "(NULL)", "(NULL)"}).has_value());  // a failed read
    // The failed read left the start at the 2000 ms read, so 1200 to 1400 over 2 s gives 100
    // again.
    r = rate.Add(4000, texts(1400, 2300));
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ((*r)[HvTraffic::TxPackets], 100);
    // A counter past 2^31 reads negative; its wrap at the same pace stays smooth.
    rate = HvTrafficRate();
    // "-300" and "-100" are 2^32 - 300 and 2^32 - 100, so this second read sets a pace of 200 per
    // read. The next read's 99 to the top, 1 and 100 make 200 as well, over 2 s: 100.
    rate.Add(0, {"-300", "0", "0", "0"});
    rate.Add(2000, {"-100", "0", "0", "0"});
    r = rate.Add(4000, {"100", "0", "0", "0"});
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ((*r)[HvTraffic::TxPackets], 100);
    // The page's clear: the device counts from zero at that moment.
    rate.ClearedAt(5000);
    r = rate.Add(7000, {"40", "0", "0", "0"});
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ((*r)[HvTraffic::TxPackets], 20);
}

TEST(MailCheck, SenderAndRecipientAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"admin@example.net", true},
        {"first.last@mail.example.co.uk", true},
        {"a_b-c@x-y.z", true},
        {"admin@example", false},           // no "." in the domain
        {"admin@.net", false},              // empty first domain label
        {"ad..min@example.net", false},     // ".." in the local part
        {"-admin@example.net", false},      // local part starting with "-"
        {"admin@example.net-", false},      // last label ending in "-"
        {"admin@example.net.-bad-", true},  // only the first two labels are examined
        {"@example.net", false},
        {"admin", false},
        {"ad min@example.net", false},
        {"admin@exa@mple.net", false},
        {"admin@example.", true},  // an empty last label passes the label rule
        {"", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(IsValidMailAddress(QString::fromUtf8(address)), valid) << address;
}

// Numbers from 0 up are percents, with or without "%", capped at 100. Negative numbers are dBm,
// scaled from -100 (0%) to -50 (100%), so -75 gives 50 and values past either end are clamped.
TEST(SignalBar, PercentAndDbm) {
    const std::pair<const char*, int> cases[] = {{"57", 57},   {"57%", 57}, {"0", 0},    {"130", 100},
                                                 {"-50", 100}, {"-75", 50}, {"-100", 0}, {"-120", 0}};
    for (const auto& [text, percent] : cases)
        EXPECT_EQ(HvSignalBar::Percent(text), percent) << text;
    EXPECT_FALSE(HvSignalBar::Percent("").has_value());
    EXPECT_FALSE(HvSignalBar::Percent("(NULL)").has_value());
}

}  // namespace

// Axes from zero to a round top in round whole steps, bytes in the largest unit that keeps
// whole numbers: never a label like "0 0 1 1 1" that reads as other values.
TEST(TrafficChart, AxesTakeRoundStepsInAFittingUnit) {
    // Each step rounds up to 1, 2 or 5 times a power of ten, with 1 as the least: 0.3 gives 1 and
    // 180 gives 200.
    EXPECT_EQ(HvTrafficChart::RoundStep(0.3), 1);
    EXPECT_EQ(HvTrafficChart::RoundStep(1.5), 2);
    EXPECT_EQ(HvTrafficChart::RoundStep(3), 5);
    EXPECT_EQ(HvTrafficChart::RoundStep(5), 5);
    EXPECT_EQ(HvTrafficChart::RoundStep(7), 10);
    EXPECT_EQ(HvTrafficChart::RoundStep(180), 200);
    struct Case {
        double max;
        bool bytes;
        const char* title;
        double step;
        double top;
    };
    // Traced: 44 packets/s takes steps of 10 up to 50. 12000 bytes/s is 12 kB/s, with steps of 5
    // up to 15.
    const Case cases[] = {
        {0, false, "pkt/s", 1, 1},         {1.2, false, "pkt/s", 1, 2},  {44, false, "pkt/s", 10, 50},
        {1234, false, "pkt/s", 500, 1500}, {0, true, "B/s", 1, 1},       {3000, true, "B/s", 1000, 3000},
        {4999, true, "B/s", 1000, 5000},   {12000, true, "kB/s", 5, 15}, {60236165, true, "MB/s", 20, 80},
        {7.5e9, true, "GB/s", 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        const HvAxisScale scale = c.bytes ? HvTrafficChart::ByteScale(c.max) : HvTrafficChart::PacketScale(c.max);
        EXPECT_EQ(scale.title, c.title);
        EXPECT_EQ(scale.step, c.step);
        EXPECT_EQ(scale.Top(), c.top);
        // Converted back by its unit, the top must still cover the largest rate, so no point is
        // drawn above the axis.
        EXPECT_GE(scale.Top() * scale.unit, c.max);
    }
}

// Empty, the chart says what it waits for; the first rate takes the note away and the bytes
// show in the axis's unit. On a dark palette the chart is dark too.
TEST(TrafficChart, WaitsForTwoSamplesThenShowsRatesInTheAxisUnit) {
    HvTrafficChart chart;
    // The widget is sized and shown because isVisible on the note is only true inside a shown
    // parent.
    chart.resize(600, 300);
    chart.show();
    auto* note = chart.findChild<QLabel*>("WaitingNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Waiting for the first two samples");
    // The values follow the order TxPackets, TxBytes, RxPackets, RxBytes. The largest byte rate,
    // 48000, picks kB/s with a top of 50, and the stored points are in that unit, so 48000 reads
    // back as 48.
    chart.AddPoint(2000, {10, 24000, 12, 36000});
    chart.AddPoint(4000, {20, 48000, 14, 12000});
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(chart.ByteAxis()->titleText(), "kB/s");
    EXPECT_EQ(chart.ByteAxis()->max(), 50);
    EXPECT_EQ(chart.Series(HvTraffic::TxBytes)->at(1).y(), 48);
    EXPECT_EQ(chart.PacketAxis()->titleText(), "pkt/s");
    EXPECT_EQ(chart.PacketAxis()->max(), 20);
    EXPECT_EQ(chart.Series(HvTraffic::RxPackets)->at(0).y(), 12);
    // The points sit at 2000 and 4000 ms, which the time axis shows as seconds 2 and 4, a tick
    // each 2.
    EXPECT_EQ(chart.TimeAxis()->tickInterval(), 2);

    const QChart* view = chart.Chart();
    EXPECT_EQ(view->theme(), QChart::ChartThemeLight);
    // Only the Window color is set; the chart's theme follows from it, dark for this dark grey.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    chart.setPalette(dark);
    EXPECT_EQ(view->theme(), QChart::ChartThemeDark);
}
