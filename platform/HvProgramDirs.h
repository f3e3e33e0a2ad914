// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where an installed program finds what ships with it.
#include <QString>

namespace HvProgramDirs {

// The message files: "errmsg/" beside the program (a build tree, or a folder installed as
// one piece), else the package's "share/tarvo/errmsg/" beside its "bin/" or its
// "libexec/", where the module itself is. Ends with "/".
QString MessageDirectory();

}  // namespace HvProgramDirs
