// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One variable of a list: its own copy of the definition plus the current value as text.
// A missing expression or reserved text is held as an empty text.
#include <string>

#include "HvSNMPCodes.h"

class HvOptionList;
struct HvSNMPVarDef;

struct HvSNMPVar {
    HvSNMPVar() = default;
    explicit HvSNMPVar(const HvSNMPVarDef& def);

    std::string Oid;
    std::string Name;
    std::uint32_t Syntax = 0;
    std::uint32_t Access = 0;
    const HvOptionList* OptionList = nullptr;  // shared program-wide data, not owned
    std::string GetExpression;
    std::string SetExpression;
    std::string Reserved;
    std::string Value;        // text form of the value; "(NULL)" none, "(NOTDONE)" column ended
    std::string InstanceOid;  // instance last read or to continue from
};
