// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvPcAddresses.h"

#include "HvInputChecks.h"
#include "HvIpConfigReport.h"

#include <QFile>

void HvPcAddresses::Discover(const QString& logDirectory, QStringList& result) {
    // Qt accepts '/' as a separator on every platform.
    const QString path = logDirectory + u'/' + ReportName();
    HvIpConfigReport::WriteSystemReport(path);
    ReadReport(path, result);
}

void HvPcAddresses::ReadReport(const QString& reportPath, QStringList& result) {
    // Only the raw line list is replaced on each read; the address and gateway lists receive
    // whatever Parse adds.
    IpConfigList.clear();
    QFile file(reportPath);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray report = file.readAll();
    file.close();
    for (const QByteArray& line : report.split('\n'))
        IpConfigList.append(QString::fromLatin1(line.endsWith('\r') ? line.chopped(1) : line));
    HvIpConfigReport::Parse(report, PcAddresses, PcGateways);

    static const QString kClassC = QStringLiteral("255.255.255.0");
    for (const QString& gateway : PcGateways)
        for (const QString& address : PcAddresses)
            if (HvInputChecks::NetworkOf(gateway, kClassC) == HvInputChecks::NetworkOf(address, kClassC) &&
                !result.contains(gateway))
                result.append(gateway);
    // Reached only after a successful read; the early returns leave the file in place.
    QFile::remove(reportPath);
}
