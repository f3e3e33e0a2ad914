// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SNMP settings the launch parameters decide, starting from the session's defaults;
// start-up copies them into DefaultDevice, DefaultScope and DefaultSecurity.
#include "HvSNMPDevice.h"
#include "HvSNMPScope.h"
#include "HvSNMPSecurity.h"

struct HvLaunchSettings {
    HvSNMPDevice Device;
    HvSNMPScope Scope;
    HvSNMPSecurity Security;
};
