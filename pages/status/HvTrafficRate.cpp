// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTrafficRate.h"

namespace {
constexpr qint64 kRange = qint64(1) << 32;
// A wrap may move the counter up to this many times the pace seen before.
constexpr qint64 kWrapSlack = 10;
}  // namespace

// Accepts -2^31 up to 2^32 - 1, and negative INTEGER readings map back by adding 2^32, so "-1"
// gives 4294967295. Text that is not a number, such as "(NULL)", gives nothing.
std::optional<qint64> HvTraffic::CounterValue(const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < -(kRange / 2) || v >= kRange) return std::nullopt;
    return v < 0 ? v + kRange : v;
}

// A rise is simply the difference. A drop from 4294967000 to 200 implies 496 through a wrap, which
// is taken only if it is within ten times the previous pace; otherwise the counter restarted and
// moved by after.
qint64 HvTraffic::Moved(qint64 before, qint64 after, qint64 pace) {
    if (after >= before) return after - before;
    const qint64 wrapped = after + kRange - before;
    return pace > 0 && wrapped <= pace * kWrapSlack ? wrapped : after;
}

// All four texts are checked before the base moves. The pace passed to Moved is the last rate
// times this interval.
std::optional<HvTrafficRate::Rates> HvTrafficRate::Add(qint64 ms, const Texts& texts) {
    std::array<qint64, HvTraffic::CounterCount> now{};
    for (int i = 0; i < HvTraffic::CounterCount; ++i) {
        const auto v = HvTraffic::CounterValue(texts[i]);
        if (!v) return std::nullopt;
        now[i] = *v;
    }
    const std::optional<qint64> from = baseMs_;
    const auto before = base_;
    baseMs_ = ms;
    base_ = now;
    if (!from || ms <= *from) return std::nullopt;
    const qint64 interval = ms - *from;
    Rates rates{};
    for (int i = 0; i < HvTraffic::CounterCount; ++i) {
        const qint64 pace = qint64(perMs_[i] * double(interval));
        const qint64 moved = HvTraffic::Moved(before[i], now[i], pace);
        perMs_[i] = double(moved) / double(interval);
        rates[i] = perMs_[i] * 1000.0;
    }
    return rates;
}

void HvTrafficRate::ClearedAt(qint64 ms) {
    baseMs_ = ms;
    base_.fill(0);
}
