// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvInputChecks.h"

#include "HvDialogs.h"

#include <QStringList>

#include <array>
#include <cstdint>

namespace {
// Decimal digits only; anything else (including the empty text) is not a number.
int DecimalOr(QStringView part, int fallback) {
    if (part.isEmpty() || part.size() > 9) return fallback;
    int value = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9') return fallback;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The common first step of the address and mask checks: refuses texts that cannot be a
// dotted quad, then reads the four numbers (-1 for a part that is no number).
bool DottedQuad(const QString& text, std::array<int, 4>& n) {
    if (text.startsWith(u'.')) return false;
    const qsizetype firstDot = text.indexOf(u'.');
    if (firstDot == text.size() - 1 || firstDot < 0 || text.contains(u' ') || text.count(u'.') != 3) return false;
    const QStringList parts = text.split(u'.');
    for (int i = 0; i < 4; ++i)
        n[i] = DecimalOr(parts[i], -1);
    return true;
}

bool InRange(int v, int low, int high) { return v >= low && v <= high; }

// Standard dotted-decimal parsing; an unparsable text reads as all ones, like inet_addr.
std::uint32_t HostOrder(const QString& text) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) return 0xFFFFFFFFu;
    std::uint32_t value = 0;
    for (const QString& p : parts) {
        const int n = DecimalOr(p, -1);
        if (!InRange(n, 0, 255)) return 0xFFFFFFFFu;
        value = value << 8 | static_cast<std::uint32_t>(n);
    }
    return value;
}
}  // namespace

bool HvInputChecks::HasNoBlankEdge(const QString& text) {
    return !text.isEmpty() && !text.startsWith(u' ') && !text.endsWith(u' ');
}

bool HvInputChecks::IsValidHostIp(const QString& text) {
    std::array<int, 4> n{};
    return DottedQuad(text, n) && InRange(n[0], 1, 223) && InRange(n[1], 0, 255) && InRange(n[2], 0, 255) &&
           InRange(n[3], 1, 254);
}

bool HvInputChecks::IsValidIp(const QString& text) {
    std::array<int, 4> n{};
    return DottedQuad(text, n) && InRange(n[0], 1, 223) && InRange(n[1], 0, 255) && InRange(n[2], 0, 255) &&
           InRange(n[3], 0, 255);
}

bool HvInputChecks::IsValidSubnetMask(const QString& text) {
    std::array<int, 4> n{};
    if (!DottedQuad(text, n) || !InRange(n[0], 1, 255)) return false;
    std::uint32_t mask = 0;
    for (int v : n) {
        if (!InRange(v, 0, 255) || v == 1) return false;
        mask = mask << 8 | static_cast<std::uint32_t>(v);
    }
    const std::uint32_t hostBits = ~mask;
    const bool contiguous = (hostBits & (hostBits + 1)) == 0;  // ones, then only zeros
    return contiguous && (mask & 0x40000000u) != 0 && mask != 0xFFFFFFFFu;
}

QString HvInputChecks::NetworkOf(const QString& address, const QString& mask) {
    const QStringList a = address.split(u'.');
    const QStringList m = mask.split(u'.');
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        // Leading blanks are allowed in a part, as in gateway texts taken from an ipconfig report.
        const int x = i < a.size() ? DecimalOr(QStringView(a[i]).trimmed(), 0) : 0;
        const int y = i < m.size() ? DecimalOr(QStringView(m[i]).trimmed(), 0) : 0;
        out.append(QString::number(x & y));
    }
    return out.join(u'.');
}

bool HvInputChecks::IsUsableHostInSubnet(const QString& address, const QString& mask) {
    const std::uint32_t a = HostOrder(address);
    const std::uint32_t m = HostOrder(mask);
    const std::uint32_t n = HostOrder(NetworkOf(address, mask));
    return (n & ~m) == 0 && n != m && n != 0 && n == (a & m) && (a | m) != m && (a | m) != 0xFFFFFFFFu;
}

bool HvInputChecks::IsAsciiText(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

bool HvInputChecks::IsValidUnicastMac(const QString& text, QWidget* parent) {
    static const QString kGroupDigits = QStringLiteral("13579BDF");
    const bool refused = text.isEmpty() || text == QStringLiteral("000000000000") ||
                         (text.size() >= 2 && kGroupDigits.contains(text.at(1).toUpper()));
    if (refused) HvDialogs::Message(parent, QStringLiteral("Warning"), QStringLiteral("Invalid MAC Address."));
    return !refused;
}
