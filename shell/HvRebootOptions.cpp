// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvRebootOptions.h"

namespace {
// The pair with a null name ends the table.
const HvOptionPair kRebootPairs[] = {{0, "nothing"}, {1, "reboot"}, {0, nullptr}};
}  // namespace

const HvOptionList kRebootOptions(kRebootPairs);
