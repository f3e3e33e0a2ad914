#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

using namespace SimIds;

void SimDevice::AddStatusFeature() {
    AddCommand("5.4.6.0", &SimDevice::DoLogUpload, 0);
    AddCommand("5.4.10.0", &SimDevice::DoLogClear, 0);
    AddCommand("5.4.11.1.1.12.1", &SimDevice::DoMailPreset, -1);
    AddCommand("5.2.1.1.1.1.16.1", &SimDevice::DoEthernetClear, 0);
    AddCommand("5.2.2.1.1.1.30.1", &SimDevice::DoWlanClear, 0);
    AddCommand("2.1.3.3.4.1.1.1.1", &SimDevice::DoClientRefresh, 0);
    AddCommand("2.1.3.3.5.1.1.1.1", &SimDevice::DoWdsRefresh, 0);
    AddTicker(&SimDevice::GrowCounters);
    AddTable(ClientTable);
    AddTable(WdsTable);
}

// Every second: counters grow, clients stay associated.
void SimDevice::GrowCounters() {
    auto grow = [&](const SimOid& entry, uint32_t first, uint32_t last, uint32_t seed) {
        for (uint32_t c = first; c <= last; ++c) {
            SimValue* v = Value(Cat(Cat(entry, c), 1u));
            if (!v) continue;
            int64_t step = int64_t((c * 7919u + tick_ * 104729u + seed) % 40u) + 5;
            // Byte counters move faster than packet counters; errors and drops slowly.
            bool bytes = c == 2 || c == 5 || c == 20 || c == 24;
            bool rare = (c == 3 || c == 6) || (c >= 21 && c != 23 && c != 24);
            if (bytes)
                step *= 512;
            else if (rare)
                step = (tick_ + c) % 7 == 0 ? 1 : 0;
            v->number = v->number + step > 0x7fffffff ? step : v->number + step;
        }
    };
    grow(EthernetCounters, 1, 6, 1);
    grow(WlanCounters, 19, 29, 2);
    for (const SimOid& index : RowIndexes(ClientTable, 8))
        for (uint32_t col : {8u, 9u})
            if (SimValue* v = Value(Cat(Cat(ClientTable, col), index))) v->number = (v->number + 100) & 0xffffffff;
}

int SimDevice::DoLogUpload(const SimValue& v) {
    if (v.number != 1) return NoError;
    std::string text;
    for (const std::string& line : log_)
        text += line + "\r\n";
    std::string file = Text(LogFile);
    if (file.empty()) file = "LogFile.RD";
    return Transfer(true, Text(LogServer), file, text);
}

int SimDevice::DoLogClear(const SimValue& v) {
    if (v.number == 1) log_.clear();
    return NoError;
}

int SimDevice::DoMailPreset(const SimValue& v) {
    struct Preset {
        int64_t port, authentication, ssl;
    };
    // Internal server, Gmail, Hotmail.
    static const Preset presets[] = {{25, 0, 0}, {465, 1, 1}, {587, 1, 1}};
    if (v.number < 1 || v.number > 3) return NoError;
    const Preset& p = presets[v.number - 1];
    SetInt(Cat(Cat(MailEntry, 10u), 1u), p.port);
    SetInt(Cat(Cat(MailEntry, 6u), 1u), p.authentication);
    SetInt(Cat(Cat(MailEntry, 11u), 1u), p.ssl);
    return NoError;
}

int SimDevice::DoEthernetClear(const SimValue& v) {
    if (v.number == 1)
        for (uint32_t c = 1; c <= 6; ++c)
            SetInt(Cat(Cat(EthernetCounters, c), 1u), 0);
    return NoError;
}

int SimDevice::DoWlanClear(const SimValue& v) {
    if (v.number == 1)
        for (uint32_t c = 19; c <= 29; ++c)
            SetInt(Cat(Cat(WlanCounters, c), 1u), 0);
    return NoError;
}

int SimDevice::DoClientRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    Busy(timings_.scanMs);
    for (const SimOid& index : RowIndexes(ClientTable, 5))
        if (SimValue* rssi = Value(Cat(Cat(ClientTable, 5u), index)))
            rssi->number = -45 - int64_t((tick_ + index.back() * 13) % 30);
    return NoError;
}

int SimDevice::DoWdsRefresh(const SimValue& v) {
    if (v.number == 1) Busy(timings_.scanMs);
    return NoError;
}
