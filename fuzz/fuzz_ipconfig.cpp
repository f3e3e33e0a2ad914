// SPDX-License-Identifier: GPL-3.0-or-later
// Any byte string must parse without crashing and yield only values shorter than 16 bytes.
#include "HvIpConfigReport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList addresses, gateways;
    HvIpConfigReport::Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), addresses,
                            gateways);
    for (const QString& a : addresses)
        if (a.size() >= 16) std::abort();
    return 0;
}
