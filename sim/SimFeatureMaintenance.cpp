// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

#include <cstdio>
#include <ctime>

using namespace SimIds;

void SimDevice::AddMaintenanceFeature() {
    AddCommand("4.10.1.3.0", &SimDevice::DoManagerDelete, 0);
    AddCommand("4.8.7.0", &SimDevice::DoSetTime, -1);
    AddCheck(TimeOfDay, &SimDevice::CheckClock);
    AddRule(&SimDevice::MaintenanceRules);
    AddTable(ManagerTable);
}

// An administrator limit excludes VLAN, web redirection and access protection.
void SimDevice::MaintenanceRules(const SimWrite& w) {
    // Any non-zero administrator status switches the three features off in the same write.
    if (w.Wrote(ManagerStatus) && Int(ManagerStatus) != 0) {
        SetInt(VlanStatus, 0);
        SetInt(WebRedirection, 0);
        SetInt(AccessProtection, 0);
    }
}

// The manual clock is "MM/DD/YYYY hh:mm:ss", a date that exists.
int SimDevice::CheckClock(const SimValue& v) const {
    std::tm tm{};
    char extra = 0;
    // The trailing %c catches anything after the seconds. "01/02/2024 10:00:00x" scans seven
    // fields and is refused, and fewer than six fields are refused too.
    int n = std::sscanf(v.bytes.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &tm.tm_mon, &tm.tm_mday, &tm.tm_year, &tm.tm_hour,
                        &tm.tm_min, &tm.tm_sec, &extra);
    if (n != 6 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_year < 1970 ||
        tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
        return WrongValue;
    // A day the month does not have (31 April, 29 February 2027) would roll over into the next.
    std::tm day{};
    // Only the date goes through timegm, because the time fields were range-checked above.
    day.tm_year = tm.tm_year - 1900;
    day.tm_mon = tm.tm_mon - 1;
    day.tm_mday = tm.tm_mday;
    const std::time_t t = timegm(&day);
    std::tm back{};
    gmtime_r(&t, &back);
    return back.tm_mday == tm.tm_mday ? NoError : WrongValue;
}

int SimDevice::DoManagerDelete(const SimValue& v) {
    SimOid index{uint32_t(v.number)};
    // The value is a row index of the manager table, and only a row whose column 3 cell exists can
    // be cleared.
    if (v.number <= 0 || !pending_.count(Cat(Cat(ManagerTable, 3u), index))) return WrongValue;
    ClearRow(ManagerTable, index);
    return NoError;
}

int SimDevice::DoSetTime(const SimValue& v) {
    std::tm tm{};
    std::sscanf(v.bytes.c_str(), "%d/%d/%d %d:%d:%d", &tm.tm_mon, &tm.tm_mday, &tm.tm_year, &tm.tm_hour, &tm.tm_min,
                &tm.tm_sec);
    // tm counts months from 0 and years from 1900, hence the two adjustments before timegm reads
    // the fields as UTC.
    tm.tm_mon -= 1;
    tm.tm_year -= 1900;
    // The clock is kept as this UTC base together with the moment it was set, and both are
    // assigned before ClockText is logged.
    clockBase_ = timegm(&tm);
    clockSetAtMs_ = NowMs();
    SimLog("clock set to " + ClockText());
    return NoError;
}
