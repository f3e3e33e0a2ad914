// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

using namespace SimIds;

void SimDevice::AddStatusFeature() {
    AddCommand("5.4.6.0", &SimDevice::DoLogUpload, 0);
    AddCommand("5.4.10.0", &SimDevice::DoLogClear, 0);
    AddCommand("5.2.1.1.1.1.16.1", &SimDevice::DoEthernetClear, 0);
    AddCommand("5.2.2.1.1.1.30.1", &SimDevice::DoWlanClear, 0);
    AddCommand("2.1.3.3.4.1.1.1.1", &SimDevice::DoClientRefresh, 0);
    AddCommand("2.1.3.3.5.1.1.1.1", &SimDevice::DoWdsRefresh, 0);
    AddRule(&SimDevice::MailProviderRule);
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
            // A 32-bit counter carried as INTEGER: past 2^31 it reads negative, past 2^32 it wraps.
            v->number = int32_t(uint32_t(v->number) + uint32_t(step));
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

// Choosing another mail provider loads its preset port, authentication and SSL; the
// internal server's own values are kept meanwhile and come back with it. What the same set
// writes stays as written (Save carries the provider with its values).
void SimDevice::MailProviderRule(const SimWrite& w) {
    const SimOid provider = Cat(Cat(MailEntry, 12u), 1u);
    if (!w.Wrote(provider)) return;
    auto was = w.before.find(provider);
    const int64_t from = was == w.before.end() ? 1 : was->second.value.number;
    const int64_t to = Int(provider);
    if (from == to) return;
    const uint32_t columns[] = {10u, 6u, 11u};  // port, authentication, SSL
    if (from == 1) {
        mailInternal_.clear();
        for (uint32_t c : columns) {
            auto v = w.before.find(Cat(Cat(MailEntry, c), 1u));
            if (v != w.before.end()) mailInternal_[c] = v->second.value.number;
        }
    }
    struct Preset {
        int64_t port, authentication, ssl;
    };
    static const Preset gmail{465, 1, 1}, hotmail{587, 1, 1}, internal{25, 0, 0};
    const Preset& p = to == 2 ? gmail : to == 3 ? hotmail : internal;
    const int64_t values[] = {p.port, p.authentication, p.ssl};
    for (size_t i = 0; i < 3; ++i) {
        const SimOid oid = Cat(Cat(MailEntry, columns[i]), 1u);
        if (w.Wrote(oid)) continue;
        auto kept = mailInternal_.find(columns[i]);
        SetInt(oid, to == 1 && kept != mailInternal_.end() ? kept->second : values[i]);
    }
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

// The peer table is measured again on demand: linked peers get a fresh signal in percent.
int SimDevice::DoWdsRefresh(const SimValue& v) {
    if (v.number != 1) return NoError;
    Busy(timings_.scanMs);
    for (const SimOid& index : RowIndexes(WdsTable, 8))
        if (SimValue* rssi = Value(Cat(Cat(WdsTable, 5u), index)))
            rssi->number = Int(Cat(Cat(WdsTable, 8u), index)) == 1 ? 40 + int64_t((tick_ + index.back() * 17) % 45) : 0;
    return NoError;
}
