// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTftpVars.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Values are the device's; value 1 has no name here. The null-name pair ends each list.
const HvOptionPair kTftpCommandPairs[] = {{2, "Get"}, {3, "Put"}, {4, "Nothing"}, {5, "putacl"}, {0, nullptr}};
const HvOptionPair kUpgradeCommandPairs[] = {
    {1, "Firmwareupdate"},        {2, "configSetting"}, {3, "Configsave"}, {4, "Reboot"}, {6, "Nothing"},
    {7, "certificateFileUpdate"}, {8, "keyFileUpdate"}, {9, "getacl"},     {0, nullptr},
};
}  // namespace

const HvOptionList kTftpCommandOptions(kTftpCommandPairs);
const HvOptionList kUpgradeCommandOptions(kUpgradeCommandPairs);

// Each table ends with an empty definition, and the order here matches TftpParameterItem.
const HvSNMPVarDef kTftpParameterVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.3.2.1", "tftpServerIPAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.4.3.2.2", "tftpRemoteFileName", displaystr, readwrite},
    {},
};
const HvSNMPVarDef kTftpCommandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.3.2.4", "tftpcommand", integer, readwrite, &kTftpCommandOptions},
    {},
};
// A single item: the restart that the waiting dialog sends itself is written through this table.
const HvSNMPVarDef kUpgradeCommandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.3.2.5", "tftpUpgradeSettingCommand", integer, readwrite, &kUpgradeCommandOptions},
    {},
};
