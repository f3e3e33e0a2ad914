// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Traffic rates from successive reads of a port's counters. The device carries its 32-bit
// counters as INTEGER, so past 2^31 they read negative; past 2^32 they wrap, and a clear (or
// a restart of the device) sets them back to small values. Neither may show as a negative
// or huge rate: a drop is taken as a wrap only when the movement it implies fits the pace
// seen before, otherwise as counting from zero again.
#include <QString>

#include <array>
#include <optional>

namespace HvTraffic {
enum Counter { TxPackets, TxBytes, RxPackets, RxBytes, CounterCount };

// The unsigned counter in the text of an INTEGER (or of the unsigned value); nothing for a
// text that is not a 32-bit number (a failed read shows "(NULL)").
std::optional<qint64> CounterValue(const QString& text);
// How far a counter moved from before to after, given the movement expected for the interval
// (0 when unknown).
qint64 Moved(qint64 before, qint64 after, qint64 pace);
}  // namespace HvTraffic

class HvTrafficRate {
public:
    using Texts = std::array<QString, HvTraffic::CounterCount>;
    using Rates = std::array<double, HvTraffic::CounterCount>;  // per second

    // One read at ms (a steady clock); the rates since the previous good read, or nothing
    // for the first one and for a read whose texts are not all numbers (then the previous
    // read stays the base).
    std::optional<Rates> Add(qint64 ms, const Texts& texts);
    // The device was told to clear at ms: it counts from zero from then on.
    void ClearedAt(qint64 ms);

private:
    std::optional<qint64> baseMs_;
    std::array<qint64, HvTraffic::CounterCount> base_{};
    std::array<double, HvTraffic::CounterCount> perMs_{};  // the pace of the last interval
};
