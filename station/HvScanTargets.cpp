// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvScanTargets.h"

#include <QFile>
#include <QHostInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

std::optional<quint32> Ipv4(const QString& text) {
    // QHostAddress also takes "10" or "10.1" as addresses; a range wants all four parts.
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (!dotted.match(text).hasMatch()) return std::nullopt;
    QHostAddress a;
    if (!a.setAddress(text) || a.protocol() != QAbstractSocket::IPv4Protocol) return std::nullopt;
    return a.toIPv4Address();
}

}  // namespace

bool HvScanTargets::IsHostName(const QString& text) {
    // The look-ahead caps the whole name at 253 characters. Each label is 1 to 63 letters or
    // digits with hyphens only inside, and one trailing dot is allowed, so "ap-1.example." matches
    // and "-ap" does not.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}"
                       "[A-Za-z0-9])?)*\\.?$"));
    return name.match(text).hasMatch();
}

// IPv4 sorts before IPv6. Within IPv6 the sixteen bytes compare in network order, which is numeric
// order. Equal addresses give false both ways, as std::sort needs.
bool HvScanTargets::LessThan(const QHostAddress& a, const QHostAddress& b) {
    const bool a4 = a.protocol() == QAbstractSocket::IPv4Protocol, b4 = b.protocol() == QAbstractSocket::IPv4Protocol;
    if (a4 != b4) return a4;
    if (a4) return a.toIPv4Address() < b.toIPv4Address();
    const Q_IPV6ADDR x = a.toIPv6Address(), y = b.toIPv6Address();
    return std::lexicographical_compare(x.c, x.c + 16, y.c, y.c + 16);
}

bool HvScanTargets::AddRange(quint32 first, quint32 last, const QString& item, QString& error) {
    if (last < first) {
        error = QStringLiteral("\"%1\": the range ends before it starts").arg(item);
        return false;
    }
    if (quint64(last) - first + 1 > quint64(MaxRange)) {
        error = QStringLiteral("\"%1\": %2 addresses, more than the %3 one range may hold")
                    .arg(item)
                    .arg(quint64(last) - first + 1)
                    .arg(MaxRange);
        return false;
    }
    // The new range is counted whole, including addresses already held, since duplicates are
    // removed only by Normalise afterwards.
    if (addresses_.size() + (last - first + 1) > size_t(MaxTotal)) {
        error = QStringLiteral("\"%1\": more than %2 addresses in all").arg(item).arg(MaxTotal);
        return false;
    }
    for (quint64 a = first; a <= last; ++a)
        addresses_.emplace_back(quint32(a));
    return true;
}

bool HvScanTargets::Add(const QString& rawItem, QString& error) {
    const QString item = rawItem.trimmed();
    bool ok = false;
    if (item.isEmpty()) {
        error = QStringLiteral("an empty address");
        return false;
    }
    // The slash is looked for first, so any item holding one is judged as a network only.
    if (const int slash = item.indexOf(u'/'); slash >= 0) {
        const std::optional<quint32> base = Ipv4(item.left(slash));
        const int bits = item.mid(slash + 1).toInt(&ok);
        // toInt accepts a leading plus sign, so "/+24" is refused by hand.
        if (!base || !ok || bits < 0 || bits > 32 || item.mid(slash + 1).startsWith(u'+')) {
            error = QStringLiteral("\"%1\": not an IPv4 network (A.B.C.D/BITS)").arg(item);
            return false;
        }
        // Example: a /19 is 1 << 13 = 8192 addresses, over MaxRange, while a /20 is exactly 4096.
        if (bits < 20) {
            error = QStringLiteral("\"%1\": a network of %2 addresses; at most a /20 (%3 addresses)")
                        .arg(item)
                        .arg(quint64(1) << (32 - bits))
                        .arg(MaxRange);
            return false;
        }
        // Shifting a 32-bit value by 32 is undefined, so the /0 mask is spelled out. A /24 gives
        // 0xFFFFFF00.
        const quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
        // A network's first and last addresses name the network and its broadcast, no host.
        const quint32 hosts = bits <= 30 ? 1 : 0;
        const bool ok2 = AddRange((*base & mask) + hosts, ((*base & mask) | ~mask) - hosts, item, error);
        // Runs on failure too; AddRange adds nothing when it refuses.
        Normalise();
        return ok2;
    }
    if (const int dash = item.indexOf(u'-'); dash > 0 && Ipv4(item.left(dash))) {
        const std::optional<quint32> first = Ipv4(item.left(dash)), last = Ipv4(item.mid(dash + 1));
        if (!last) {
            error = QStringLiteral("\"%1\": not an address range (A.B.C.D-A.B.C.D)").arg(item);
            return false;
        }
        const bool ok2 = AddRange(*first, *last, item, error);
        Normalise();
        return ok2;
    }
    QHostAddress literal;
    if (literal.setAddress(item)) {
        // setAddress takes short forms such as "10.1". Dotted text without four parts is refused
        // here, while text holding a colon, including IPv6 with an embedded IPv4 part, passes.
        if (item.contains(u'.') && !item.contains(u':') && !Ipv4(item)) {
            error = QStringLiteral("\"%1\": not an address (A.B.C.D)").arg(item);
            return false;
        }
        if (addresses_.size() >= size_t(MaxTotal)) {
            error = QStringLiteral("\"%1\": more than %2 addresses in all").arg(item).arg(MaxTotal);
            return false;
        }
        addresses_.push_back(literal);
        Normalise();
        return true;
    }
    // Text that starts with a digit and holds no letter, such as "10.1.2.3.4", would match the
    // host-name pattern; it is refused instead of being sent to the resolver.
    if (!IsHostName(item) ||
        (item.front().isDigit() && !item.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))) {
        error = QStringLiteral("\"%1\": neither an address, a range nor a host name").arg(item);
        return false;
    }
    // Blocks until the resolver answers.
    const QHostInfo info = QHostInfo::fromName(item);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        error = QStringLiteral("\"%1\": host name not found").arg(item);
        return false;
    }
    // The first address the resolver prefers: a name is one device.
    addresses_.push_back(info.addresses().front());
    Normalise();
    return true;
}

// Items are added one at a time, so those before a failing item stay added when false is returned.
bool HvScanTargets::AddFile(const QString& path, QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("\"%1\": cannot read the file (%2)").arg(path, f.errorString());
        return false;
    }
    int lineNumber = 0;
    while (!f.atEnd()) {
        ++lineNumber;
        // A line longer than the read limit is split over several reads, and each read counts as a
        // line of its own.
        QString line = QString::fromUtf8(f.readLine(4096));
        if (const int hash = line.indexOf(u'#'); hash >= 0) line.truncate(hash);
        // Whitespace and commas both separate items, and empty pieces are dropped.
        for (const QString& item : line.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
            if (!Add(item, error)) {
                error = QStringLiteral("%1 line %2: %3").arg(path).arg(lineNumber).arg(error);
                return false;
            }
        }
    }
    return true;
}

void HvScanTargets::Normalise() {
    std::sort(addresses_.begin(), addresses_.end(), LessThan);
    // std::unique drops only neighbours, so it relies on the sort to put equal addresses together.
    addresses_.erase(std::unique(addresses_.begin(), addresses_.end()), addresses_.end());
}
