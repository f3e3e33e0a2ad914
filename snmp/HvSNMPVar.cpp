// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSNMPVar.h"

#include "HvSNMPVarDef.h"

namespace {
// A null definition text becomes an empty text, so unset expressions and initial values need no
// null checks later.
std::string Copy(const char* text) { return text ? std::string(text) : std::string(); }
}  // namespace

// The variable owns copies of every text; only OptionList stays a pointer into the shared data.
HvSNMPVar::HvSNMPVar(const HvSNMPVarDef& def)
    : Oid(Copy(def.Oid)),
      Name(Copy(def.Name)),
      Syntax(def.Syntax),
      Access(def.Access),
      OptionList(def.OptionList),
      GetExpression(Copy(def.GetExpression)),
      SetExpression(Copy(def.SetExpression)),
      Reserved(Copy(def.Reserved)),
      Value(Copy(def.InitialValue)),
      InstanceOid(Copy(def.InitialInstance)) {}
