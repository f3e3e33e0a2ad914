#pragma once
// Tools \ Time and Date: the device's clock, time zone and daylight saving, taken from an NTP
// server or set by hand.
#include "HvPage.h"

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

private:
    void FormCreate();
    void FillFromPcClock();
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
};
