// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tools \ Time and Date: the device's clock, time zone and daylight saving, taken from an NTP
// server or set by hand.
#include "HvPage.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <vector>

struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class TFM_Waiting;
namespace Ui {
class FM_Time;
}

class TFM_Time : public HvPage {
    Q_OBJECT
public:
    explicit TFM_Time(QWidget* parent = nullptr);
    ~TFM_Time() override;

    // Every variable table the page reads or writes.
    static std::vector<const HvSNMPVarDef*> VarTables();

    // The default NTP server offered beside "Select NTP Server", and its address.
    static const char* const kDefaultNtpServer;
    static const char* const kDefaultNtpAddress;

    // The PC's clock (UTC), read when the PC's time is copied or written; tests set their own.
    static std::function<QDateTime()> PcClock;

    // The device's local time at the UTC moment utc, by the zone and daylight-saving rule the
    // page shows (and writes with it).
    QDateTime DeviceTime(const QDateTime& utc) const;
    // The device's offset from UTC at that moment, in seconds.
    int DeviceOffset(const QDateTime& utc) const;

private:
    void FormCreate();
    // The PC's time now, in the device's zone, into the manual date and time.
    void FillFromPcClock();
    // Says how the PC's zone and the device's differ, or nothing when they agree.
    QString ZoneNote() const;
    QString ManualText() const;
    void CheckBox_NTPClick();
    void CB_TimeZoneChange();
    void CheckBox_DaylightClick();
    void Btn_ConvertClick();
    void Btn_CopyClick();
    void Btn_UsePcTimeClick();
    void Btn_ApplyClick();

    std::unique_ptr<Ui::FM_Time> ui_;
    std::unique_ptr<HvSNMPRequest2Edits> time_;
    std::unique_ptr<HvSNMPRequest2Edits> manual_;
    std::unique_ptr<TFM_Waiting> progress_;
    // The manual time is the PC's: taken again at the moment it is written.
    bool pcClock_ = false;
};
