// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the switches a management station passes ("/I<address>", "/R<community>" ...) and
// the per-device ".cfg" file into the launch settings.
#include "HvLaunchSettings.h"

#include <QString>
#include <QStringList>

class HvLaunchParams {
public:
    // cfgDirectory is a plain prefix: the ".cfg" file is cfgDirectory + address + ".cfg".
    explicit HvLaunchParams(QString cfgDirectory) : cfgDirectory_(std::move(cfgDirectory)) {}

    // Walks the arguments in order. Returns an empty text on success, otherwise a message
    // naming the numeric switch or ".cfg" key that holds no whole number, or the one that left
    // SNMPv3 without a user name; the settings are then partly applied and must not be used.
    QString Parse(const QStringList& arguments, HvLaunchSettings& settings);

    const QString& AgentAddressText() const { return agentAddressText_; }
    const QString& CfgVersionText() const { return cfgVersionText_; }
    QString CfgFileName() const { return cfgDirectory_ + agentAddressText_ + QStringLiteral(".cfg"); }

    // Overwrites the argument strings in the process's own memory, so that communities and
    // passwords no longer show in ps or /proc/<pid>/cmdline. argv[0] stays.
    static void WipeArguments(int argc, char** argv);

private:
    QString ApplyCfgFile(HvLaunchSettings& settings);
    QString ApplySwitch(const QString& argument, HvLaunchSettings& settings);

    QString cfgDirectory_;
    QString agentAddressText_;
    QString cfgVersionText_;
    QString securityNameFrom_;  // the switch or key that set the SNMPv3 user name last
};
