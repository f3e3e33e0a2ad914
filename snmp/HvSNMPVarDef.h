// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One constant variable-definition record. A table is an array of them ending with a
// record whose Oid is null ({}). Pages fill only Oid, Name, Syntax, Access, OptionList.
#include "HvSNMPCodes.h"

class HvOptionList;

struct HvSNMPVarDef {
    const char* Oid = nullptr;
    const char* Name = nullptr;
    std::uint32_t Syntax = 0;
    std::uint32_t Access = 0;
    const HvOptionList* OptionList = nullptr;
    const char* GetExpression = nullptr;
    const char* SetExpression = nullptr;
    const char* Reserved = nullptr;  // copied with the item, never read
    const char* InitialValue = nullptr;
    const char* InitialInstance = nullptr;
};
