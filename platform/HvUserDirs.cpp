// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvUserDirs.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString AbsoluteEnv(const char* name) {
    const QString value = QString::fromLocal8Bit(qgetenv(name));
    // A relative or empty value gives an empty string, so callers fall back to the home-based
    // default.
    return QDir::isAbsolutePath(value) ? value : QString();
}
}  // namespace

QString HvUserDirs::DataHome() {
    const QString xdg = AbsoluteEnv("XDG_DATA_HOME");
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : xdg;
}

QString HvUserDirs::StateHome() {
    const QString xdg = AbsoluteEnv("XDG_STATE_HOME");
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : xdg;
}

QString HvUserDirs::LogDirectory() { return DataHome() + QStringLiteral("/Tarvo"); }

bool HvUserDirs::MakeDirectory(const QString& dir) {
    // An existing directory succeeds at once, with its mode left unchanged.
    if (QFileInfo(dir).isDir()) return true;
    if (dir.isEmpty()) return false;
    // Recursion climbs to the root, whose cleaned parent equals itself, e.g. "/a/b" to "/a" to
    // "/", where it stops.
    const QString parent = QFileInfo(QDir::cleanPath(dir)).absolutePath();
    if (parent != QDir::cleanPath(dir) && !MakeDirectory(parent)) return false;
    // EEXIST on a directory counts as success, covering another process creating it first.
    return ::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(dir).isDir());
}

QString HvUserDirs::RuntimeDirectory() {
    const QString xdg = AbsoluteEnv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir()) return xdg;
    // Private to the user so another account cannot pre-create or hold our lock files.
    const QString dir = QDir::tempPath() + QStringLiteral("/tarvo-runtime-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    // lstat does not follow links, so a symlink or a folder owned by another user gives an empty
    // result.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    return dir;
}
