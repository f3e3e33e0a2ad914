// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC's IPv4 configuration as an "ipconfig"-style report ("label . . . : value" lines),
// and the reader that takes addresses and default gateways out of such a report. The
// reader also accepts reports written by Windows itself, in English or in Simplified
// Chinese (code page 936 labels).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class HvIpConfigReport {
public:
    struct Adapter {
        QString Name;
        QStringList Addresses;  // dotted IPv4
        QStringList Masks;      // one per address
        QStringList Gateways;   // default gateways through this adapter
    };

    // The running system's IPv4 interfaces (getifaddrs) and default routes (/proc/net/route).
    static std::vector<Adapter> SystemAdapters();
    // Default gateways per interface name from the text of /proc/net/route.
    static QList<QPair<QString, QString>> DefaultRoutes(const QByteArray& procNetRoute);

    static QByteArray Format(const std::vector<Adapter>& adapters);
    // Writes Format(SystemAdapters()) to path; false when the file cannot be written.
    static bool WriteSystemReport(const QString& path);

    // Appends, in report order and without duplicates, the values of the address lines to
    // addresses and of the gateway lines to gateways. Values are the report's bytes one to
    // one (Latin-1), so lengths are byte counts.
    static void Parse(const QByteArray& report, QStringList& addresses, QStringList& gateways);
};
