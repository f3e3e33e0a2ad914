// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Per-user directories standing in for the Windows "APPDATA" folder and the session's
// object namespace.
#include <QString>

namespace HvUserDirs {

// $XDG_DATA_HOME, or ~/.local/share when unset or not absolute.
QString DataHome();

// $XDG_STATE_HOME, or ~/.local/state when unset or not absolute.
QString StateHome();

// DataHome() followed by "/Tarvo".
QString LogDirectory();

// Creates the directory and every missing folder above it (a new account has no
// ~/.local/share yet), each private to the user (mode 0700); folders that exist are left as
// they are. True when the directory exists afterwards.
bool MakeDirectory(const QString& dir);

// $XDG_RUNTIME_DIR when usable, otherwise a private folder under the temporary directory.
QString RuntimeDirectory();

}  // namespace HvUserDirs
