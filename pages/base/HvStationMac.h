// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One station's MAC address as 12 hex digits: what the access list takes from a file or from
// the device's client table, and how a client table shows a value the device sent that is
// none (3 bytes, 300 bytes, a group or the zero address).
#include <QChar>
#include <QString>
#include <QStringView>

namespace HvStationMac {

// Exactly 6 bytes, not all zero, not a group address.
inline bool IsStation(QStringView mac) {
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9'   ? u - u'0'
               : u >= u'a' && u <= u'f' ? u - u'a' + 10
               : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                        : -1;
    };
    if (mac.size() != 12) return false;
    for (QChar c : mac)
        if (hex(c) < 0) return false;
    return mac != u"000000000000" && (hex(mac[1]) & 1) == 0;
}

// As a client table shows it: unchanged, or marked; a long value cut to what identifies it.
inline QString Shown(const QString& mac) {
    if (IsStation(mac)) return mac;
    return QStringLiteral("%1 (invalid)").arg(mac.size() > 12 ? mac.left(12) + QChar(0x2026) : mac);
}

}  // namespace HvStationMac
