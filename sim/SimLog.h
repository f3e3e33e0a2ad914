// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line per thing the simulator does, with a timestamp, on standard error.
// Never given secrets: callers log names and addresses, not passwords or keys.
#include <string>

void SimLog(const std::string& line);
