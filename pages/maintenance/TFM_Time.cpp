// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Time.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "TFM_Waiting.h"
#include "ui_TFM_Time.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <iterator>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Zone numbers run from 1 to 75 in table order. CB_TimeZoneChange turns a combo position into a
// zone number by adding one. DeviceOffset reads the offset back out of the item's "(GMT±hh:mm)"
// text. Both the order and that prefix are therefore relied on.
const HvOptionPair kZonePairs[] = {
    {1, "(GMT-12:00) International Date Line West"},
    {2, "(GMT-11:00) Midway Island, Samoa"},
    {3, "(GMT-10:00) Hawaii"},
    {4, "(GMT-09:00) Alaska"},
    {5, "(GMT-08:00) Pacific Time (US & Canada); Tijuana"},
    {6, "(GMT-07:00) Arizona"},
    {7, "(GMT-07:00) Chihuahua, La Paz, Mazatlan"},
    {8, "(GMT-07:00) Mountain Time (US & Canada)"},
    {9, "(GMT-06:00) Central America"},
    {10, "(GMT-06:00) Central Time (US & Canada)"},
    {11, "(GMT-06:00) Guadalajara, Mexico City, Monterrey"},
    {12, "(GMT-06:00) Saskatchewan"},
    {13, "(GMT-05:00) Bogota, Lima, Quito"},
    {14, "(GMT-05:00) Eastern Time (US & Canada)"},
    {15, "(GMT-05:00) Indiana (East)"},
    {16, "(GMT-04:00) Atlantic Time (Canada)"},
    {17, "(GMT-04:00) Caracas, La Paz"},
    {18, "(GMT-04:00) Santiago"},
    {19, "(GMT-03:30) Newfoundland"},
    {20, "(GMT-03:00) Brasilia"},
    {21, "(GMT-03:00) Buenos Aires, Georgetown"},
    {22, "(GMT-03:00) Greenland"},
    {23, "(GMT-02:00) Mid-Atlantic"},
    {24, "(GMT-01:00) Azores"},
    {25, "(GMT-01:00) Cape Verde Is."},
    {26, "(GMT) Casablanca, Monrovia"},
    {27, "(GMT) Greenwich Mean Time : Dublin, Edinburgh, Lisbon, London"},
    {28, "(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna"},
    {29, "(GMT+01:00) Belgrade, Bratislava, Budapest, Ljubljana, Prague"},
    {30, "(GMT+01:00) Brussels, Copenhagen, Madrid, Paris"},
    {31, "(GMT+01:00) Sarajevo, Skopje, Warsaw, Zagreb"},
    {32, "(GMT+01:00) West Central Africa"},
    {33, "(GMT+02:00) Athens, Istanbul, Minsk"},
    {34, "(GMT+02:00) Bucharest"},
    {35, "(GMT+02:00) Cairo"},
    {36, "(GMT+02:00) Harare, Pretoria"},
    {37, "(GMT+02:00) Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius"},
    {38, "(GMT+02:00) Jerusalem"},
    {39, "(GMT+03:00) Baghdad"},
    {40, "(GMT+03:00) Kuwait, Riyadh"},
    {41, "(GMT+03:00) Moscow, St. Petersburg, Volgograd"},
    {42, "(GMT+03:00) Nairobi"},
    {43, "(GMT+03:30) Tehran"},
    {44, "(GMT+04:00) Abu Dhabi, Muscat"},
    {45, "(GMT+04:00) Baku, Tbilisi, Yerevan"},
    {46, "(GMT+04:30) Kabul"},
    {47, "(GMT+05:00) Ekaterinburg"},
    {48, "(GMT+05:00) Islamabad, Karachi, Tashkent"},
    {49, "(GMT+05:30) Chennai, Kolkata, Mumbai, New Delhi"},
    {50, "(GMT+05:45) Kathmandu"},
    {51, "(GMT+06:00) Almaty, Novosibirsk"},
    {52, "(GMT+06:00) Astana, Dhaka"},
    {53, "(GMT+06:00) Sri Jayawardenepura"},
    {54, "(GMT+06:30) Rangoon"},
    {55, "(GMT+07:00) Bangkok, Hanoi, Jakarta"},
    {56, "(GMT+07:00) Krasnoyarsk"},
    {57, "(GMT+08:00) Beijing, Chongqing, Hong Kong, Urumqi"},
    {58, "(GMT+08:00) Irkutsk, Ulaan Bataar"},
    {59, "(GMT+08:00) Kuala Lumpur, Singapore"},
    {60, "(GMT+08:00) Perth"},
    {61, "(GMT+08:00) Taipei"},
    {62, "(GMT+09:00) Osaka, Sapporo, Tokyo"},
    {63, "(GMT+09:00) Seoul"},
    {64, "(GMT+09:00) Yakutsk"},
    {65, "(GMT+09:30) Adelaide"},
    {66, "(GMT+09:30) Darwin"},
    {67, "(GMT+10:00) Brisbane"},
    {68, "(GMT+10:00) Canberra, Melbourne, Sydney"},
    {69, "(GMT+10:00) Guam, Port Moresby"},
    {70, "(GMT+10:00) Hobart"},
    {71, "(GMT+10:00) Vladivostok"},
    {72, "(GMT+11:00) Magadan, Solomon Is., New Caledonia"},
    {73, "(GMT+12:00) Auckland, Wellington"},
    {74, "(GMT+12:00) Fiji, Kamchatka, Marshall Is."},
    {75, "(GMT+13:00) Nuku'alofa"},
    {0, nullptr},
};
const HvOptionList kZones(kZonePairs);
// Zones that know daylight saving.
constexpr int kDaylightZones[] = {4,  5,  7,  8,  10, 11, 14, 16, 18, 19, 20, 22, 23, 24, 27, 28, 29, 30,
                                  31, 33, 34, 35, 37, 39, 41, 43, 45, 47, 51, 56, 64, 65, 68, 70, 71, 73};
const HvOptionPair kEnablePairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kEnable(kEnablePairs);
// Months are numbered from 1, like the weeks below, so DeviceOffset adds one to those combos'
// positions before it calls RuleMoment.
const HvOptionPair kMonthPairs[] = {{1, "Jan"},  {2, "Feb"},  {3, "Mar"},  {4, "Apr"}, {5, "May"},
                                    {6, "Jun"},  {7, "Jul"},  {8, "Aug"},  {9, "Sep"}, {10, "Oct"},
                                    {11, "Nov"}, {12, "Dec"}, {0, nullptr}};
const HvOptionList kMonths(kMonthPairs);
const HvOptionPair kWeekPairs[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {5, "5th"}, {0, nullptr}};
const HvOptionList kWeeks(kWeekPairs);
// Days start at 0 for Sunday, which is the numbering RuleMoment expects, so the day combo's
// position is passed on as it is.
const HvOptionPair kDayPairs[] = {{0, "sun"}, {1, "mon"}, {2, "tue"}, {3, "wed"},
                                  {4, "thu"}, {5, "fri"}, {6, "sat"}, {0, nullptr}};
const HvOptionList kDays(kDayPairs);
// The position equals the hour of the day, from 0 for "12am" to 23 for "11pm". DeviceOffset passes
// the position straight to RuleMoment as the hour.
const HvOptionPair kHourPairs[] = {{0, "12am"},  {1, "1am"},   {2, "2am"},   {3, "3am"},   {4, "4am"},
                                   {5, "5am"},   {6, "6am"},   {7, "7am"},   {8, "8am"},   {9, "9am"},
                                   {10, "10am"}, {11, "11am"}, {12, "12pm"}, {13, "1pm"},  {14, "2pm"},
                                   {15, "3pm"},  {16, "4pm"},  {17, "5pm"},  {18, "6pm"},  {19, "7pm"},
                                   {20, "8pm"},  {21, "9pm"},  {22, "10pm"}, {23, "11pm"}, {0, nullptr}};
const HvOptionList kHours(kHourPairs);
// This page uses only the text of the chosen offset: OffsetIn turns "+1:00" into 3600 seconds and
// "-0:30" into -1800.
const HvOptionPair kOffsetPairs[] = {{0, "-2:00"}, {1, "-1:30"}, {2, "-1:00"}, {3, "-0:30"}, {4, "+0:30"},
                                     {5, "+1:00"}, {6, "+1:30"}, {7, "+2:00"}, {0, nullptr}};
const HvOptionList kOffsets(kOffsetPairs);

// clang-format off
// The time settings, one request.
const HvSNMPVarDef kTimeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.8.1", "sntpServerIpAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.4.8.2", "sntpTimeZoneIndex", integer, readwrite, &kZones},
    {"1.3.6.1.4.1.171.10.37.35.4.8.3", "sntpDayLightSaving", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.4.8.7", "sntpTimeofDay", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.4.8.5", "sntpStatus", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.4.8.8", "sntpDstStartMonth", integer, readwrite, &kMonths},
    {"1.3.6.1.4.1.171.10.37.35.4.8.9", "sntpDstStartWeek", integer, readwrite, &kWeeks},
    {"1.3.6.1.4.1.171.10.37.35.4.8.10", "sntpDstStartDayOfWeek", integer, readwrite, &kDays},
    {"1.3.6.1.4.1.171.10.37.35.4.8.11", "sntpDstStartCurrentTime", integer, readwrite, &kHours},
    {"1.3.6.1.4.1.171.10.37.35.4.8.12", "sntpDstEndMonth", integer, readwrite, &kMonths},
    {"1.3.6.1.4.1.171.10.37.35.4.8.13", "sntpDstEndWeek", integer, readwrite, &kWeeks},
    {"1.3.6.1.4.1.171.10.37.35.4.8.14", "sntpDstEndDayOfWeek", integer, readwrite, &kDays},
    {"1.3.6.1.4.1.171.10.37.35.4.8.15", "sntpDstEndCurrentTime", integer, readwrite, &kHours},
    {"1.3.6.1.4.1.171.10.37.35.4.8.16", "sntpDayLightSavingOffset", integer, readonly, &kOffsets},
    {},
};
// Each name is the row of kTimeVars at the same position and is used with Item() and the Bind
// calls, so a new row needs its name here in the same place. FormCreate and Btn_ApplyClick loop
// from sntpDstStartMonth to sntpDstEndCurrentTime, so those eight rows must stay together and in
// this order.
enum TimeItem { sntpServerIpAddress, sntpTimeZoneIndex, sntpDayLightSaving, sntpTimeofDay, sntpStatus,
                sntpDstStartMonth, sntpDstStartWeek, sntpDstStartDayOfWeek, sntpDstStartCurrentTime,
                sntpDstEndMonth, sntpDstEndWeek, sntpDstEndDayOfWeek, sntpDstEndCurrentTime,
                sntpDayLightSavingOffset };
// The manual clock: the same device object as sntpTimeofDay, written as "MM/DD/YYYY hh:mm:ss".
const HvSNMPVarDef kManualVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.8.7", "setTimeManually", displaystr, readwrite},
    {},
};
// setTimeManually is row 0 of kManualVars.
enum ManualItem { setTimeManually };
// clang-format on

const QString kWaring = QStringLiteral("Waring");
// The year combo starts at kFirstYear. kLastOfferedYear is only the lowest possible end of the
// list: the constructor extends it to the PC's year when that year is later.
constexpr int kFirstYear = 2002;
constexpr int kLastOfferedYear = 2037;
}  // namespace

// Every read of the PC's time on this page goes through this function. Replacing it therefore
// changes what Copy, Use PC Time and Apply put on the page and write.
std::function<QDateTime()> TFM_Time::PcClock = [] { return QDateTime::currentDateTimeUtc(); };

const char* const TFM_Time::kDefaultNtpServer = "time.google.com";
const char* const TFM_Time::kDefaultNtpAddress = "216.239.35.0";

TFM_Time::TFM_Time(QWidget* parent)
    : HvPage(parent, "FM_Time", QStringLiteral("Tools \\ Time and Date")), ui_(std::make_unique<Ui::FM_Time>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    // The PC's own year is always on offer, however far it is past the form's last year.
    const int thisYear = QDate::currentDate().year();
    ui_->CB_Year->clear();
    for (int year = kFirstYear; year <= std::max(kLastOfferedYear, thisYear); ++year)
        ui_->CB_Year->addItem(QString::number(year));
    ui_->CB_ServerName->clear();
    // Position 0 is a prompt and position 1 the default server. Btn_ConvertClick turns these two
    // positions into clearing the address or entering kDefaultNtpAddress.
    ui_->CB_ServerName->addItems({QStringLiteral("Select NTP Server"), QString::fromLatin1(kDefaultNtpServer)});
    OnClick(ui_->CheckBox_NTP, &TFM_Time::CheckBox_NTPClick);
    OnClick(ui_->CheckBox_Daylight, &TFM_Time::CheckBox_DaylightClick);
    OnClick(ui_->Btn_Convert, &TFM_Time::Btn_ConvertClick);
    OnClick(ui_->Btn_Copy, &TFM_Time::Btn_CopyClick);
    OnClick(ui_->Btn_UsePcTime, &TFM_Time::Btn_UsePcTimeClick);
    OnClick(ui_->Btn_Apply, &TFM_Time::Btn_ApplyClick);
    connect(ui_->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // FormCreate reads the device before the rules below run, so the enabled states follow the
    // values just read.
    Guard([this] { FormCreate(); });
    // The box goes back to the prompt after the read, so Convert clears the address until a server
    // is picked.
    ui_->CB_ServerName->setCurrentIndex(0);
    if (ui_->Ed_ServerIp->text() == "0.0.0.0") ui_->Ed_ServerIp->clear();
    // Daylight first, then NTP, then the zone. CB_TimeZoneChange can uncheck and disable the
    // daylight box for a zone without daylight saving, and it reruns CheckBox_DaylightClick
    // itself.
    CheckBox_DaylightClick();
    CheckBox_NTPClick();
    CB_TimeZoneChange();
    // This is connected only after the first explicit call, so the zone loaded by FormCreate does
    // not reach the handler twice. From here on, every change of the index reruns the zone rule.
    connect(ui_->CB_TimeZone, &QComboBox::currentIndexChanged, this,
            [this] { Guard([this] { CB_TimeZoneChange(); }); });
    // A time chosen by hand is written as chosen.
    for (QComboBox* box : {ui_->CB_Year, ui_->CB_Month, ui_->CB_Day, ui_->CB_Hour, ui_->CB_Minute, ui_->CB_Second})
        connect(box, &QComboBox::activated, this, [this] { pcClock_ = false; });
}

TFM_Time::~TFM_Time() = default;

std::vector<const HvSNMPVarDef*> TFM_Time::VarTables() { return {kTimeVars, kManualVars}; }

void TFM_Time::FormCreate() {
    time_ = NewRequest(kTimeVars, SVT_SV, true);
    time_->BindFormat(sntpServerIpAddress, QStringLiteral("%s"), ui_->Ed_ServerIp);
    time_->BindComboBox(sntpTimeZoneIndex, ui_->CB_TimeZone);
    time_->BindControl(sntpDayLightSaving, ui_->CheckBox_Daylight);
    time_->BindControl(sntpTimeofDay, ui_->LB_CurrentTime);
    time_->BindControl(sntpStatus, ui_->CheckBox_NTP);
    QComboBox* const dst[] = {ui_->CB_StartMonth, ui_->CB_StartWeek, ui_->CB_StartDay, ui_->CB_StartTime,
                              ui_->CB_EndMonth,   ui_->CB_EndWeek,   ui_->CB_EndDay,   ui_->CB_EndTime};
    // dst lists the combos in the enum's order, from start month to end hour, so item -
    // sntpDstStartMonth picks the matching combo.
    for (int item = sntpDstStartMonth; item <= sntpDstEndCurrentTime; ++item)
        time_->BindComboBox(item, dst[item - sntpDstStartMonth]);
    time_->BindComboBox(sntpDayLightSavingOffset, ui_->CB_InDays);
    time_->SetStatusControl(StatusBar);
    // The progress note opened here is closed by the scope guard in Btn_ApplyClick once the writes
    // are over.
    time_->OnBeforeSet = [this] {
        progress_ = TFM_Waiting::ShowProgress(this, QStringLiteral("Please wait..."),
                                              QStringLiteral("The settings are saving now."));
    };
    time_->Get();
    manual_ = NewRequest(kManualVars, SVT_SV, true);
    manual_->BindFormat(setTimeManually, QStringLiteral("%s"), ui_->Ed_DateTime);
    manual_->Get();
    // This runs after both reads because DeviceTime converts with the zone and daylight rule that
    // the reads have just put on the page.
    FillFromPcClock();
}

namespace {

// "+hh:mm" or "-hh:mm" (as in "(GMT-08:00) ..." or "+1:00") in seconds; 0 when there is none.
int OffsetIn(const QString& text) {
    // Examples: "(GMT-08:00) Pacific Time" gives -28800, "+1:00" gives 3600, and "(GMT)
    // Casablanca, Monrovia" has no match and gives 0. Only the first match in the text counts.
    static const QRegularExpression offset(QStringLiteral("([+-])(\\d{1,2}):(\\d\\d)"));
    const QRegularExpressionMatch m = offset.match(text);
    if (!m.hasMatch()) return 0;
    const int seconds = m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60;
    return m.captured(1) == u"-" ? -seconds : seconds;
}

// The week-th (5: last) weekday (0 Sunday) of month in year, at hour.
QDateTime RuleMoment(int year, int month, int week, int weekday, int hour) {
    const QDate first(year, month, 1);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so % 7 puts Sunday at 0, matching weekday.
    // Example: if the 1st is a Friday (5) and Sunday (0) is asked for, the step is (0 - 5 + 7) % 7
    // = 2, which lands on the 3rd; week 2 adds 7 days and gives the 10th.
    QDate day = first.addDays((weekday - first.dayOfWeek() % 7 + 7) % 7).addDays(7 * (week - 1));
    // Week 5 means the last such day. If the first match is the 6th, adding 28 days leaves a
    // 31-day month, and one step back gives the 27th.
    while (day.month() != month)
        day = day.addDays(-7);
    // The moment is tagged UTC only so that it compares by wall-clock values with the re-tagged
    // local time in DeviceOffset; no zone conversion takes place.
    return QDateTime(day, QTime(hour, 0), Qt::UTC);
}

// Examples: -28800 gives "UTC-08:00" and 19800 gives "UTC+05:30".
QString UtcOffsetText(int seconds) {
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(seconds < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

int TFM_Time::DeviceOffset(const QDateTime& utc) const {
    const int zone = OffsetIn(ui_->CB_TimeZone->currentText());
    // The page may be disabled by its progress note while it writes.
    if (!ui_->CheckBox_Daylight->isEnabledTo(this) || !ui_->CheckBox_Daylight->isChecked()) return zone;
    // The rule's moments are the device's local standard time.
    const QDateTime standard = utc.addSecs(zone);
    // The rule is evaluated in the device's standard-time year, so near the turn of the year it is
    // the device's year, not the UTC year, that picks the moments.
    const int year = standard.date().year();
    const QDateTime start =
        RuleMoment(year, ui_->CB_StartMonth->currentIndex() + 1, ui_->CB_StartWeek->currentIndex() + 1,
                   ui_->CB_StartDay->currentIndex(), ui_->CB_StartTime->currentIndex());
    const QDateTime end = RuleMoment(year, ui_->CB_EndMonth->currentIndex() + 1, ui_->CB_EndWeek->currentIndex() + 1,
                                     ui_->CB_EndDay->currentIndex(), ui_->CB_EndTime->currentIndex());
    // The time is re-tagged UTC with the same date and time so that it compares as wall-clock
    // values with RuleMoment's results.
    const QDateTime local(standard.date(), standard.time(), Qt::UTC);
    // South of the equator the saving runs over the new year.
    const bool saving = start < end ? local >= start && local < end : local >= start || local < end;
    // Example of the wrap: a start in October and an end in April make start later than end, so a
    // moment in January counts as saving because it lies before the end. While saving, the text of
    // CB_InDays is added: zone -18000 with "+1:00" gives -14400.
    return saving ? zone + OffsetIn(ui_->CB_InDays->currentText()) : zone;
}

QDateTime TFM_Time::DeviceTime(const QDateTime& utc) const {
    // toUTC comes first, so an argument in local time is still treated as the moment it stands
    // for.
    const QDateTime shifted = utc.toUTC().addSecs(DeviceOffset(utc.toUTC()));
    // The result is tagged UTC so that its date and time read as the device's wall clock, without
    // Qt converting them to the PC's zone.
    return QDateTime(shifted.date(), shifted.time(), Qt::UTC);
}

QString TFM_Time::ZoneNote() const {
    const QDateTime utc = PcClock();
    const int device = DeviceOffset(utc);
    // This is the PC's offset at the same moment, with its own daylight saving included.
    const int pc = utc.toLocalTime().offsetFromUtc();
    if (device == pc) return {};
    // Example: device -28800 and PC 3600 are 32400 s apart, which is 540 minutes, shown as "9 h"
    // and "behind". Device 19800 against PC 0 gives "5 h 30 min" and "ahead of".
    const int minutes = std::abs(device - pc) / 60;
    const QString amount = minutes % 60 == 0 ? QStringLiteral("%1 h").arg(minutes / 60)
                                             : QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("This PC is at %1, the device at %2: its clock is set %3 %4 this PC's.")
        .arg(UtcOffsetText(pc), UtcOffsetText(device), amount,
             device < pc ? QStringLiteral("behind") : QStringLiteral("ahead of"));
}

void TFM_Time::FillFromPcClock() {
    // The PC's UTC moment is shifted by the page's zone and daylight rule, so the boxes show the
    // device's wall clock, not the PC's.
    const QDateTime now = DeviceTime(PcClock());
    // findText returns -1 for a text that is not in the box, and setCurrentIndex(-1) leaves the
    // box with no item chosen. The constructor puts the PC's year into the year box.
    const auto select = [](QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); };
    select(ui_->CB_Month, now.toString(QStringLiteral("MM")));
    select(ui_->CB_Day, now.toString(QStringLiteral("dd")));
    select(ui_->CB_Year, now.toString(QStringLiteral("yyyy")));
    select(ui_->CB_Hour, now.toString(QStringLiteral("HH")));
    select(ui_->CB_Minute, now.toString(QStringLiteral("mm")));
    select(ui_->CB_Second, now.toString(QStringLiteral("ss")));
}

QString TFM_Time::ManualText() const {
    // The six combo texts are joined in the kManualVars form, so each box must hold an item or
    // that part comes out empty.
    return ui_->CB_Month->currentText() + u'/' + ui_->CB_Day->currentText() + u'/' + ui_->CB_Year->currentText() +
           u' ' + ui_->CB_Hour->currentText() + u':' + ui_->CB_Minute->currentText() + u':' +
           ui_->CB_Second->currentText();
}

void TFM_Time::CheckBox_NTPClick() {
    // NTP and the manual setting exclude each other: one group of controls is enabled exactly when
    // the other is disabled.
    const bool ntp = ui_->CheckBox_NTP->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->Ed_ServerIp, ui_->Btn_Convert, ui_->CB_ServerName})
        w->setEnabled(ntp);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->GB_Manual, ui_->CB_Year, ui_->CB_Month, ui_->CB_Day,
                                                      ui_->CB_Hour, ui_->CB_Minute, ui_->CB_Second, ui_->Btn_Copy})
        w->setEnabled(!ntp);
}

void TFM_Time::CB_TimeZoneChange() {
    // The position plus one is the zone number. Position 3 is zone 4, which is listed in
    // kDaylightZones; position 0 is zone 1, which is not.
    const int zone = ui_->CB_TimeZone->currentIndex() + 1;
    const bool daylight =
        std::find(std::begin(kDaylightZones), std::end(kDaylightZones), zone) != std::end(kDaylightZones);
    ui_->CheckBox_Daylight->setEnabled(daylight);
    // An unchecked box also makes Btn_ApplyClick mark the rule rows invalid, so they are not
    // written.
    if (!daylight) ui_->CheckBox_Daylight->setChecked(false);
    CheckBox_DaylightClick();
}

void TFM_Time::CheckBox_DaylightClick() {
    // The box must be both checked and enabled, so a zone without daylight saving turns the rule
    // combos off.
    const bool on = ui_->CheckBox_Daylight->isChecked() && ui_->CheckBox_Daylight->isEnabled();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->CB_StartMonth, ui_->CB_EndMonth, ui_->CB_StartWeek, ui_->CB_EndWeek,
                                         ui_->CB_StartDay, ui_->CB_EndDay, ui_->CB_StartTime, ui_->CB_EndTime})
        w->setEnabled(on);
    // The offset is readonly in kTimeVars, so its combo stays disabled whatever the daylight
    // state.
    ui_->CB_InDays->setEnabled(false);
}

void TFM_Time::Btn_ConvertClick() {
    // Any other position leaves the address as typed.
    switch (ui_->CB_ServerName->currentIndex()) {
    case 0:
        ui_->Ed_ServerIp->clear();
        break;
    case 1:
        ui_->Ed_ServerIp->setText(QString::fromLatin1(kDefaultNtpAddress));
        break;
    default:
        break;
    }
}

void TFM_Time::Btn_CopyClick() {
    // The boxes are filled first because ManualText reads them.
    FillFromPcClock();
    ui_->Ed_DateTime->setText(ManualText());
    // From now until a box is chosen by hand, Btn_ApplyClick reads the PC's clock again just
    // before it writes.
    pcClock_ = true;
    const QString note = ZoneNote();
    if (!note.isEmpty()) StatusBar->SetSimpleText(note);
}

// Takes the clock off NTP and offers the PC's time for the next save.
void TFM_Time::Btn_UsePcTimeClick() {
    // The NTP handler is called directly so that the enabled states follow at once.
    ui_->CheckBox_NTP->setChecked(false);
    CheckBox_NTPClick();
    Btn_CopyClick();
}

void TFM_Time::Btn_ApplyClick() {
    // Both requests come from FormCreate; if either is missing, nothing is written.
    if (!time_ || !manual_) return;
    HvSNMPVarList& vars = time_->Request.VarList;
    HvSNMPVar& manualTime = manual_->Request.VarList.Item(setTimeManually);
    const bool ntp = ui_->CheckBox_NTP->isChecked();
    if (ntp) {
        const QString server = ui_->Ed_ServerIp->text();
        if (server.isEmpty() || server == "0.0.0.0" || !HvInputChecks::IsValidHostIp(server)) {
            HvDialogs::Message(this, kWaring, QStringLiteral("Please input valid IP address"));
            ui_->Ed_ServerIp->clear();
            HvSaveChecks::Focus(ui_->Ed_ServerIp);
            return;
        }
        // In NTP mode, invalid keeps the manual time out of the write while the server address is
        // written. Manual mode below does the reverse.
        manualTime.Access = invalid;
        vars.Item(sntpServerIpAddress).Access = readwrite;
    } else {
        // A day the month does not have would set the device's clock to some other date.
        const QDate date(ui_->CB_Year->currentText().toInt(), ui_->CB_Month->currentText().toInt(),
                         ui_->CB_Day->currentText().toInt());
        // For example, day 30 of month 02 in any year, or day 29 in a year that is not a leap
        // year, gives an invalid QDate and stops here.
        if (!date.isValid()) {
            HvDialogs::Message(
                this, QStringLiteral("Warning"),
                QStringLiteral("The date %1/%2/%3 does not exist. Please choose a valid date.")
                    .arg(ui_->CB_Month->currentText(), ui_->CB_Day->currentText(), ui_->CB_Year->currentText()));
            HvSaveChecks::Focus(ui_->CB_Day);
            return;
        }
        // Ed_DateTime is the edit bound to the manual time, so it is refreshed from the boxes
        // before the write.
        ui_->Ed_DateTime->setText(ManualText());
        manualTime.Access = readwrite;
        vars.Item(sntpServerIpAddress).Access = readonly;
    }
    vars.Item(sntpStatus).Access = readwrite;
    vars.Item(sntpTimeZoneIndex).Access = readwrite;
    vars.Item(sntpDayLightSaving).Access = readwrite;
    // The read-only time of day is never written from this request.
    vars.Item(sntpTimeofDay).Access = readonly;
    // This is the same test as in CheckBox_DaylightClick: a disabled box counts as off even when
    // it is checked.
    const bool daylight = ui_->CheckBox_Daylight->isEnabled() && ui_->CheckBox_Daylight->isChecked();
    for (int item = sntpDstStartMonth; item <= sntpDstEndCurrentTime; ++item)
        vars.Item(item).Access = daylight ? readwrite : invalid;
    // A start equal to the end in all four parts is refused before anything is sent.
    if (daylight && ui_->CB_StartMonth->currentIndex() == ui_->CB_EndMonth->currentIndex() &&
        ui_->CB_StartWeek->currentIndex() == ui_->CB_EndWeek->currentIndex() &&
        ui_->CB_StartDay->currentIndex() == ui_->CB_EndDay->currentIndex() &&
        ui_->CB_StartTime->currentIndex() == ui_->CB_EndTime->currentIndex()) {
        HvDialogs::Message(this, kWaring, QStringLiteral("DST Start can not be the same with DST End."));
        return;
    }
    vars.Item(sntpDayLightSavingOffset).Access = readonly;

    // Each step is written as call && ok, so the call still runs after an earlier failure and ok
    // ends false if any step failed.
    bool ok = true;
    {
        // The guard runs on leaving the block, also when a write throws, so the note opened by
        // OnBeforeSet is closed before the reads below.
        const auto closeProgress = qScopeGuard([this] { progress_.reset(); });
        // Zone and rule are written first, so the device holds them when the manual time follows.
        ok = time_->Set() && ok;
        if (!ntp && pcClock_) {
            // The zone just written decides; the clock is read as late as possible.
            FillFromPcClock();
            ui_->Ed_DateTime->setText(ManualText());
        }
        // In NTP mode the manual time is not written.
        if (!ntp) ok = manual_->Set() && ok;
    }
    // A refused write is an error even when the reads after it succeed.
    ok = time_->Get() && ok;
    ok = manual_->Get() && ok;
    if (ui_->Ed_ServerIp->text() == "0.0.0.0") ui_->Ed_ServerIp->clear();
    QString result = ok ? QStringLiteral("Setting Success") : QStringLiteral("Setting Error");
    // The zone note is added only when the PC's time was written.
    if (!ntp && pcClock_ && !ZoneNote().isEmpty()) result += u' ' + ZoneNote();
    StatusBar->SetSimpleText(result);
    // The server box goes back to the prompt, as it does after opening.
    ui_->CB_ServerName->setCurrentIndex(0);
}
