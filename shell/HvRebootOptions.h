// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values of the device's restart command, written by the main window and the system
// settings alike.
#include "HvOptionList.h"

extern const HvOptionList kRebootOptions;  // "nothing", "reboot"
