// SPDX-License-Identifier: GPL-3.0-or-later
// Tools \ Time and Date against the simulated device: NTP and manual saves as the device
// receives them, the daylight-saving rules, and the dates that must never be sent.
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TFM_Time.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <utility>

using namespace tarvo::test;

namespace {

const std::string kT = "1.3.6.1.4.1.171.10.37.35.4.8.";
const QRegularExpression kClockText(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));

class TimeTest : public PageTest {
protected:
    void OpenPage() {
        page = Open<TFM_Time>();
        status = Find<HvStatusBar>(page, "StatusBar");
    }
    QComboBox* Combo(const char* name) { return Find<QComboBox>(page, name); }
    QCheckBox* Box(const char* name) { return Find<QCheckBox>(page, name); }
    void Click(const char* name) { Find<QAbstractButton>(page, name)->click(); }
    void Save() {
        Click("Btn_Apply");
        ASSERT_TRUE(BindingsSettle());
    }
    void SetManual(const char* year, const char* month, const char* day, const char* hour, const char* minute,
                   const char* second) {
        const std::pair<const char*, const char*> values[] = {{"CB_Year", year},     {"CB_Month", month},
                                                              {"CB_Day", day},       {"CB_Hour", hour},
                                                              {"CB_Minute", minute}, {"CB_Second", second}};
        for (const auto& [name, text] : values) {
            Combo(name)->setCurrentIndex(Combo(name)->findText(text));
            ASSERT_GE(Combo(name)->currentIndex(), 0) << name << " " << text;
        }
    }
    QString Status() const { return status->SimpleText(); }

    TFM_Time* page = nullptr;
    HvStatusBar* status = nullptr;
};

TEST_F(TimeTest, OpensWithTheDevicesClockAndThePcsYear) {
    ASSERT_EQ(sim.Control("set " + kT + "1.0|64|0.0.0.0"), "ok");
    OpenPage();
    EXPECT_TRUE(kClockText.match(Find<QLabel>(page, "LB_CurrentTime")->text()).hasMatch())
        << Find<QLabel>(page, "LB_CurrentTime")->text().toStdString();
    EXPECT_EQ(Find<QLineEdit>(page, "Ed_ServerIp")->text(), "");  // 0.0.0.0 shows as empty
    EXPECT_EQ(Combo("CB_TimeZone")->count(), 75);
    EXPECT_EQ(Combo("CB_TimeZone")->currentText(), "(GMT-03:00) Brasilia");
    QComboBox* year = Combo("CB_Year");
    EXPECT_EQ(year->currentText(), QString::number(QDate::currentDate().year()));
    EXPECT_GE(year->findText("2037"), 0);
    EXPECT_EQ(year->itemText(0), "2002");
    // NTP is off on the shipped device: the manual group is in use.
    EXPECT_FALSE(Box("CheckBox_NTP")->isChecked());
    EXPECT_FALSE(Find<QLineEdit>(page, "Ed_ServerIp")->isEnabled());
    EXPECT_TRUE(Combo("CB_Year")->isEnabled());
    EXPECT_FALSE(Combo("CB_InDays")->isEnabled());

    Combo("CB_ServerName")->setCurrentIndex(1);
    Box("CheckBox_NTP")->click();
    Click("Btn_Convert");
    EXPECT_EQ(Find<QLineEdit>(page, "Ed_ServerIp")->text(), TFM_Time::kDefaultNtpAddress);
    Combo("CB_ServerName")->setCurrentIndex(0);
    Click("Btn_Convert");
    EXPECT_EQ(Find<QLineEdit>(page, "Ed_ServerIp")->text(), "");

    // "Use this computer's time" takes the clock off NTP and offers the PC's time.
    Click("Btn_UsePcTime");
    EXPECT_FALSE(Box("CheckBox_NTP")->isChecked());
    EXPECT_TRUE(Combo("CB_Year")->isEnabled());
    EXPECT_TRUE(kClockText.match(Find<QLineEdit>(page, "Ed_DateTime")->text()).hasMatch());
    EXPECT_EQ(Find<QLineEdit>(page, "Ed_DateTime")->text().mid(6, 4), QString::number(QDate::currentDate().year()));
}

// The PC's time is written as the device keeps time: read when it is written, not when it
// was copied, and shifted into the device's zone and daylight saving, the difference said.
TEST_F(TimeTest, ThePcsTimeIsWrittenWhenSavedInTheDevicesZone) {
    QDateTime now(QDate(2026, 7, 1), QTime(12, 0, 0), Qt::UTC);
    TFM_Time::PcClock = [&now] { return now; };
    const auto restore = qScopeGuard([] { TFM_Time::PcClock = [] { return QDateTime::currentDateTimeUtc(); }; });
    ASSERT_EQ(sim.Control("set " + kT + "16.0|2|5"), "ok");  // daylight saving adds 1:00
    OpenPage();
    const auto choose = [&](const char* box, const QString& text) {
        Combo(box)->setCurrentIndex(Combo(box)->findText(text));
        ASSERT_GE(Combo(box)->currentIndex(), 0) << box << " " << text.toStdString();
    };
    choose("CB_TimeZone", "(GMT-08:00) Pacific Time (US & Canada); Tijuana");
    if (!Box("CheckBox_Daylight")->isChecked()) Box("CheckBox_Daylight")->click();
    // From the second Sunday of March to the first Sunday of November, at 2 am.
    const std::pair<const char*, const char*> rule[] = {
        {"CB_StartMonth", "Mar"}, {"CB_StartWeek", "2nd"}, {"CB_StartDay", "sun"}, {"CB_StartTime", "2am"},
        {"CB_EndMonth", "Nov"},   {"CB_EndWeek", "1st"},   {"CB_EndDay", "sun"},   {"CB_EndTime", "2am"}};
    for (const auto& [box, text] : rule)
        choose(box, text);

    const struct {
        QDateTime copied;
        int secondsToSave;
        std::string written;
        QString deviceZone;
    } cases[] = {
        {QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0), Qt::UTC), 8, "07/01/2026 05:00:08", "UTC-07:00"},
        {QDateTime(QDate(2026, 1, 15), QTime(3, 30, 0), Qt::UTC), 2, "01/14/2026 19:30:02", "UTC-08:00"},
        // The hour the saving starts: 2 am standard time is 10:00 UTC.
        {QDateTime(QDate(2026, 3, 8), QTime(9, 59, 0), Qt::UTC), 60, "03/08/2026 03:00:00", "UTC-07:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        now = c.copied;
        Click("Btn_UsePcTime");
        now = c.copied.addSecs(c.secondsToSave);  // the user takes a while to press Save
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        Save();
        const std::vector<std::string> log = sim.SetLogLines();
        EXPECT_NE(std::find(log.begin(), log.end(), kT + "7.0|4|" + c.written), log.end())
            << ::testing::PrintToString(log);
        EXPECT_TRUE(Status().startsWith("Setting Success")) << Status().toStdString();
        EXPECT_TRUE(Status().contains("the device at " + c.deviceZone)) << Status().toStdString();
    }

    // A time chosen by hand after the copy is written as chosen.
    Click("Btn_Copy");
    SetManual("2030", "05", "06", "07", "08", "09");
    for (const char* box : {"CB_Year", "CB_Second"})
        emit Combo(box)->activated(Combo(box)->currentIndex());
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Save();
    const std::vector<std::string> log = sim.SetLogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), kT + "7.0|4|05/06/2030 07:08:09"), log.end())
        << ::testing::PrintToString(log);
}

TEST_F(TimeTest, NtpSaveWritesTheServerAndNeverTheClock) {
    OpenPage();
    Box("CheckBox_NTP")->click();
    QLineEdit* server = Find<QLineEdit>(page, "Ed_ServerIp");
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    for (const char* bad : {"", "0.0.0.0", "192.168.0.255", "0.1.2.3", "10.0.0"}) {
        SCOPED_TRACE(bad);
        server->setText(bad);
        dialogs.Clear();
        Click("Btn_Apply");
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].caption, "Waring");
        EXPECT_EQ(dialogs.Boxes()[0].text, "Please input valid IP address");
        EXPECT_EQ(server->text(), "");
        EXPECT_EQ(page->focusWidget(), server);
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    server->setText("10.0.0.5");
    dialogs.Clear();
    Save();
    EXPECT_EQ(Status(), "Setting Success");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 4", kT + "1.0|64|10.0.0.5", kT + "2.0|2|20",
                                                           kT + "3.0|2|0", kT + "5.0|2|1"}));
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(TimeTest, ManualSaveSendsTheClockTextAndRefusesDatesThatDoNotExist) {
    OpenPage();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    struct Case {
        const char* year;
        const char* month;
        const char* day;
    };
    for (const Case& c : {Case{"2026", "02", "31"}, Case{"2027", "02", "29"}, Case{"2030", "04", "31"}}) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.day + "/" + c.year);
        SetManual(c.year, c.month, c.day, "10", "00", "00");
        dialogs.Clear();
        Click("Btn_Apply");
        EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("The date %1/%2/%3 does not exist. Please choose a "
                                                              "valid date.")
                                                   .arg(c.month, c.day, c.year)});
    }
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    // 29 February of a leap year and the last offered year are real dates.
    for (const auto& [args, text] :
         {std::pair{std::array{"2010", "03", "07", "09", "05", "00"}, "03/07/2010 09:05:00"},
          std::pair{std::array{"2028", "02", "29", "23", "00", "00"}, "02/29/2028 23:00:00"},
          std::pair{std::array{"2037", "12", "31", "00", "00", "00"}, "12/31/2037 00:00:00"}}) {
        SCOPED_TRACE(text);
        SetManual(args[0], args[1], args[2], args[3], args[4], args[5]);
        dialogs.Clear();
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        Save();
        EXPECT_EQ(Status(), "Setting Success");
        EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 3", kT + "2.0|2|20", kT + "3.0|2|0", kT + "5.0|2|0",
                                                               "pdu 1", kT + "7.0|4|" + text}));
        EXPECT_TRUE(Find<QLabel>(page, "LB_CurrentTime")->text().startsWith(QString::fromLatin1(text).left(13)))
            << Find<QLabel>(page, "LB_CurrentTime")->text().toStdString();
    }
}

TEST_F(TimeTest, DaylightSavingFollowsTheZoneAndNeedsDifferentEnds) {
    OpenPage();
    const char* dst[] = {"CB_StartMonth", "CB_StartWeek", "CB_StartDay", "CB_StartTime",
                         "CB_EndMonth",   "CB_EndWeek",   "CB_EndDay",   "CB_EndTime"};
    ASSERT_TRUE(Box("CheckBox_Daylight")->isEnabled());  // Brasilia knows daylight saving
    for (const char* name : dst)
        EXPECT_FALSE(Combo(name)->isEnabled()) << name;
    Box("CheckBox_Daylight")->click();
    for (const char* name : dst)
        EXPECT_TRUE(Combo(name)->isEnabled()) << name;

    const char* same[] = {"Mar", "2nd", "sun", "2am", "Mar", "2nd", "sun", "2am"};
    for (int i = 0; i < 8; ++i)
        Combo(dst[i])->setCurrentIndex(Combo(dst[i])->findText(same[i]));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Click("Btn_Apply");
    EXPECT_EQ(dialogs.Texts(), QStringList{"DST Start can not be the same with DST End."});
    EXPECT_EQ(dialogs.Boxes().value(0).caption, "Waring");
    EXPECT_EQ(sim.SetLogLines(), std::vector<std::string>{});

    Combo("CB_EndTime")->setCurrentIndex(Combo("CB_EndTime")->findText("3am"));
    dialogs.Clear();
    Save();
    EXPECT_EQ(Status(), "Setting Success");
    std::vector<std::string> log = sim.SetLogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "pdu 11");
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 12),
              (std::vector<std::string>{kT + "2.0|2|20", kT + "3.0|2|1", kT + "5.0|2|0", kT + "8.0|2|3", kT + "9.0|2|2",
                                        kT + "10.0|2|0", kT + "11.0|2|2", kT + "12.0|2|3", kT + "13.0|2|2",
                                        kT + "14.0|2|0", kT + "15.0|2|3"}));

    // Hawaii has no daylight saving: the box goes off and the flag is written as 0.
    Combo("CB_TimeZone")->setCurrentIndex(2);
    EXPECT_FALSE(Box("CheckBox_Daylight")->isChecked());
    EXPECT_FALSE(Box("CheckBox_Daylight")->isEnabled());
    for (const char* name : dst)
        EXPECT_FALSE(Combo(name)->isEnabled()) << name;
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    Save();
    log = sim.SetLogLines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
              (std::vector<std::string>{"pdu 3", kT + "2.0|2|3", kT + "3.0|2|0", kT + "5.0|2|0"}));
}

// A silent or refusing device ends in "Setting Error", with the page usable again.
TEST_F(TimeTest, FailedSavesAreReported) {
    OpenPage();
    SetManual("2026", "06", "01", "12", "00", "00");
    ASSERT_EQ(sim.Control("error " + kT + "2.0 17"), "ok");  // notWritable
    Save();
    EXPECT_EQ(Status(), "Setting Error");
    EXPECT_FALSE(dialogs.Boxes().isEmpty());
    EXPECT_TRUE(page->isEnabled());
    ASSERT_EQ(sim.Control("clearfaults"), "ok");
    dialogs.Clear();
    {
        const FastTimeouts fast;
        ASSERT_EQ(sim.Control("drop 1"), "ok");
        Save();
        ASSERT_EQ(sim.Control("drop 0"), "ok");
    }
    EXPECT_EQ(Status(), "Setting Error");
    EXPECT_TRUE(page->isEnabled());
}

}  // namespace
