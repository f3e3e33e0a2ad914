// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Joining a folder and a file name.
#include <string>

// An empty folder gives the name; a folder already ending in a separator ('/' or '\') is
// not given a second one; otherwise folder + '/' + name.
std::string JoinPath(const std::string& folder, const std::string& name);
