#include "HvProgramDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString HvProgramDirs::MessageDirectory() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString beside = exeDir + QStringLiteral("/errmsg/");
    if (QFileInfo(beside).isDir()) return beside;
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/tarvo/errmsg")) + u'/';
}
