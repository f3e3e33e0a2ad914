// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvProgramDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString HvProgramDirs::MessageDirectory() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString beside = exeDir + QStringLiteral("/errmsg/");
    if (QFileInfo(beside).isDir()) return beside;
    // Installed, the module is <prefix>/libexec/tarvo/tarvo-module-bin, started through the
    // launcher <prefix>/bin/tarvo-module; the other programs are in <prefix>/bin.
    const QString underLibexec = QDir::cleanPath(exeDir + QStringLiteral("/../../share/tarvo/errmsg")) + u'/';
    if (QFileInfo(exeDir).fileName() == u"tarvo" && QFileInfo(underLibexec).isDir()) return underLibexec;
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/tarvo/errmsg")) + u'/';
}
