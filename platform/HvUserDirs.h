#pragma once
// Per-user directories standing in for the Windows "APPDATA" folder and the session's
// object namespace.
#include <QString>

namespace HvUserDirs {

// $XDG_DATA_HOME, or ~/.local/share when unset or not absolute.
QString DataHome();

// DataHome() followed by "/Tarvo".
QString LogDirectory();

// Creates the directory one level deep (its parent must exist); true when it exists afterwards.
bool MakeDirectory(const QString& dir);

// $XDG_RUNTIME_DIR when usable, otherwise a private folder under the temporary directory.
QString RuntimeDirectory();

}  // namespace HvUserDirs
