// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every page the main window's menu opens, from all groups: one list for the program and
// the tests.
#include "HvPageInfo.h"

#include <vector>

struct HvSNMPVarDef;

const std::vector<HvPageInfo>& ModulePages();
// Tables the module writes outside any page (the waiting dialog's restart, file transfers).
std::vector<const HvSNMPVarDef*> SharedVarTables();
// Tells the main window which page each menu item opens.
void RegisterModulePages();
