// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of this group, in menu order, for the main window and the tests.
#include "HvPageInfo.h"

#include <vector>

const std::vector<HvPageInfo>& NetworkPages();
