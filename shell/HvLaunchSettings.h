#pragma once
// The SNMP settings the launch parameters decide, with the defaults the session starts from.
#include <QString>

struct HvLaunchSettings {
    QString Address = QStringLiteral("127.0.0.1");
    int Port = 161;
    int Version = 0;  // 0 = SNMPv1, 1 = SNMPv2c, 3 = SNMPv3
    QString ReadCommunity = QStringLiteral("rdcomm");
    QString WriteCommunity = QStringLiteral("wrcommu");
    QString ContextName;
    QString ContextEngineID;
    int SecurityModel = 1;
    int SecurityLevel = 1;
    QString SecurityName;
    int AuthProtocol = 1;
    int PrivProtocol = 1;
    QString AuthPassword;
    QString PrivPassword;

    bool operator==(const HvLaunchSettings&) const = default;
};
