// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC's own IPv4 addresses and default gateways, learnt from an "ipconfig" report written
// into the log directory, and the gateways that share a /24 network with one of the addresses.
// The lists are never emptied: repeated discoveries only add new entries.
#include <QString>
#include <QStringList>

class HvPcAddresses {
public:
    QStringList PcAddresses;
    QStringList PcGateways;
    QStringList IpConfigList;  // the lines of the last report read

    // Writes "ipconfig.txt" into logDirectory from the system's interfaces and routes, reads
    // it back, and appends to result the gateways on a /24 network of one of the PC's
    // addresses. The report file is removed afterwards.
    void Discover(const QString& logDirectory, QStringList& result);

    // The same from an existing report file (which is removed afterwards); a missing or
    // unreadable file changes nothing.
    void ReadReport(const QString& reportPath, QStringList& result);

    static QString ReportName() { return QStringLiteral("ipconfig.txt"); }
};
