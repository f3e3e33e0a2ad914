// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device's TFTP group: where to fetch from or store to, the transfer command and the
// command that installs (or restarts) afterwards. Shared by every page that moves a file and
// by the waiting dialog's own restart.
#include "HvOptionList.h"
#include "HvSNMPVarDef.h"

extern const HvOptionList kTftpCommandOptions;     // 2 "Get", 3 "Put", 4 "Nothing", 5 "putacl"
extern const HvOptionList kUpgradeCommandOptions;  // 1 "Firmwareupdate" ... 9 "getacl"

// tftpServerIPAddress, tftpRemoteFileName
extern const HvSNMPVarDef kTftpParameterVars[];
enum TftpParameterItem { tftpServerIPAddress, tftpRemoteFileName };
// tftpcommand
extern const HvSNMPVarDef kTftpCommandVars[];
// tftpUpgradeSettingCommand
extern const HvSNMPVarDef kUpgradeCommandVars[];
