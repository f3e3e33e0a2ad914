// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvIpConfigReport.h"

#include <QFile>
#include <QSaveFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <array>

namespace {
// Labels as Windows prints them; the Chinese ones as code page 936 bytes.
const QByteArray kGatewayLabels[] = {
    QByteArrayLiteral("Default Gateway"),
    QByteArrayLiteral("\xC4\xAC\xC8\xCF\xCD\xF8\xB9\xD8"),  // 默认网关
};
// Parse takes a line carrying one of these labels for an address line. The gateway labels are
// tested first, so a line holding both kinds counts as a gateway.
const QByteArray kAddressLabels[] = {
    QByteArrayLiteral("IP Address"),
    QByteArrayLiteral("IPv4 Address"),
    QByteArrayLiteral("IPv6 Address"),
    QByteArrayLiteral("IPv4 \xB5\xD8\xD6\xB7"),  // IPv4 地址
    QByteArrayLiteral("IPv6 \xB5\xD8\xD6\xB7"),  // IPv6 地址
};

// A plain substring test: a label may appear anywhere in the line, not only at its start.
bool ContainsAny(const QByteArray& line, const auto& labels) {
    for (const QByteArray& label : labels)
        if (line.contains(label)) return true;
    return false;
}

QString Dotted(const in_addr& a) {
    std::array<char, INET_ADDRSTRLEN> buf{};
    // buf is sized for the longest dotted IPv4 text, so inet_ntop always fits its result.
    return QString::fromLatin1(::inet_ntop(AF_INET, &a, buf.data(), buf.size()));
}

QByteArray Line(const char* label, const QString& value) {
    // Windows pads the label with dots on odd columns up to the colon at column 38.
    QByteArray line = QByteArrayLiteral("   ") + label;
    // Each even length gets a space and each odd length a dot, up to 37 bytes; ": " then puts the
    // colon at column 38. E.g. "   IPv4 Address" (15 bytes) continues with a dot. A label already
    // past 37 bytes gets no padding.
    while (line.size() < 37)
        line += line.size() % 2 ? '.' : ' ';
    // toLatin1 turns characters outside Latin-1 into '?'.
    return line + ": " + value.toLatin1() + "\r\n";
}
}  // namespace

QList<QPair<QString, QString>> HvIpConfigReport::DefaultRoutes(const QByteArray& procNetRoute) {
    QList<QPair<QString, QString>> routes;
    const QList<QByteArray> lines = procNetRoute.split('\n');
    // Each row holds the interface, destination, gateway and flags, then the mask in the eighth
    // field, all in hex.
    for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line holds the column names
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 8) continue;
        bool okDest = false, okGw = false, okFlags = false, okMask = false;
        const uint dest = f[1].toUInt(&okDest, 16);
        const uint gw = f[2].toUInt(&okGw, 16);
        const uint flags = f[3].toUInt(&okFlags, 16);
        const uint mask = f[7].toUInt(&okMask, 16);
        constexpr uint kUp = 0x1, kGateway = 0x2;
        // Only rows with destination 0, mask 0 and both the up and gateway flags are default
        // routes. Any row with a field that fails to parse as hex is skipped.
        if (!okDest || !okGw || !okFlags || !okMask || dest != 0 || mask != 0 ||
            (flags & (kUp | kGateway)) != (kUp | kGateway))
            continue;
        in_addr a{};
        a.s_addr = gw;  // the kernel prints the address in its own (network) byte order
        routes.append({QString::fromLatin1(f[0]), Dotted(a)});
    }
    return routes;
}

std::vector<HvIpConfigReport::Adapter> HvIpConfigReport::SystemAdapters() {
    std::vector<Adapter> adapters;
    // Returns the adapter with that name, appending an empty one first when there is none. The
    // reference is used at once, before a later push_back could move the vector.
    auto adapterFor = [&adapters](const QString& name) -> Adapter& {
        for (Adapter& a : adapters)
            if (a.Name == name) return a;
        adapters.push_back(Adapter{name, {}, {}, {}});
        return adapters.back();
    };
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* i = list; i; i = i->ifa_next) {
            // Only up IPv4 entries are kept. An interface with several addresses gathers them, in
            // order, in one adapter, so Addresses and Masks stay index-aligned.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
            Adapter& a = adapterFor(QString::fromLocal8Bit(i->ifa_name));
            a.Addresses.append(Dotted(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr));
            a.Masks.append(i->ifa_netmask ? Dotted(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr)
                                          : QStringLiteral("0.0.0.0"));
        }
        ::freeifaddrs(list);
    }
    QFile route(QStringLiteral("/proc/net/route"));
    if (route.open(QIODevice::ReadOnly)) {
        // Gateways go only to adapters that have an up IPv4 address, without duplicates. Routes
        // for other interfaces are dropped.
        for (const auto& [name, gateway] : DefaultRoutes(route.readAll()))
            for (Adapter& a : adapters)
                if (a.Name == name && !a.Gateways.contains(gateway)) a.Gateways.append(gateway);
    }
    return adapters;
}

QByteArray HvIpConfigReport::Format(const std::vector<Adapter>& adapters) {
    QByteArray out = "\r\nIP Configuration\r\n\r\n";
    for (const Adapter& a : adapters) {
        out += "Adapter " + a.Name.toLatin1() + ":\r\n\r\n";
        for (qsizetype i = 0; i < a.Addresses.size(); ++i) {
            out += Line("IPv4 Address", a.Addresses[i] + QStringLiteral("(Preferred)"));
            // A missing mask prints an empty value.
            out += Line("Subnet Mask", i < a.Masks.size() ? a.Masks[i] : QString());
        }
        for (const QString& g : a.Gateways)
            out += Line("Default Gateway", g);
        out += "\r\n";
    }
    return out;
}

bool HvIpConfigReport::WriteSystemReport(const QString& path) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
    // leaves any old report in place.
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(Format(SystemAdapters()));
    return file.commit();
}

void HvIpConfigReport::Parse(const QByteArray& report, QStringList& addresses, QStringList& gateways) {
    for (QByteArray line : report.split('\n')) {
        // Chopping the carriage return lets both CRLF and LF reports parse the same way.
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype colon = line.indexOf(':');
        // The value is everything after the first colon. A line without a colon gives an empty
        // value.
        const QByteArray after = colon < 0 ? QByteArray() : line.mid(colon + 1);
        if (ContainsAny(line, kGatewayLabels)) {
            const QString gateway = QString::fromLatin1(after);
            if (!gateways.contains(gateway)) gateways.append(gateway);
        } else if (ContainsAny(line, kAddressLabels)) {
            // Newer systems append "(Preferred)" and the like; IPv6 values are too long to keep.
            const QByteArray trimmed = after.trimmed();
            const qsizetype paren = trimmed.indexOf('(');
            const QString value = QString::fromLatin1(paren >= 0 && paren < 16 ? trimmed.left(paren) : after);
            // Values of 16 characters or more are dropped, which removes IPv6 addresses.
            // Duplicates are skipped.
            if (value.size() < 16 && !addresses.contains(value)) addresses.append(value);
        }
    }
}
