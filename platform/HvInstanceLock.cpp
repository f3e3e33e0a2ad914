// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvInstanceLock.h"

#include "HvUserDirs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// An empty directory falls back to the runtime directory. If that is empty too, path_ stays empty
// and Acquire explains the failure.
HvInstanceLock::HvInstanceLock(const QString& name, const QString& directory)
    : name_(name), directory_(directory.isEmpty() ? HvUserDirs::RuntimeDirectory() : directory) {
    if (!directory_.isEmpty()) path_ = directory_ + u'/' + SafeFileName(name) + QStringLiteral(".lock");
}

HvInstanceLock::~HvInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

QString HvInstanceLock::SafeFileName(const QString& name) {
    // Encoding the UTF-8 bytes keeps slashes out of the component, e.g. "a/b" becomes "a%2Fb".
    return QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

bool HvInstanceLock::Acquire() {
    error_.clear();
    // Calling Acquire again while holding the lock succeeds without reopening the file.
    if (fd_ >= 0) return true;
    if (path_.isEmpty()) {
        error_ = QStringLiteral(
                     "There is no runtime folder for the lock that keeps a second module for this "
                     "address from starting: XDG_RUNTIME_DIR is not a folder, and a private one in "
                     "\"%1\" cannot be made or belongs to another user.")
                     .arg(QDir::tempPath());
        return false;
    }
    // O_NOFOLLOW refuses a symlink at the lock path. Mode 0600 keeps a newly created file private
    // to the user.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int reason = errno;
        // The name is part of the file name, so a long one (an address) fails whatever the folder.
        if (reason == ENAMETOOLONG)
            error_ = QStringLiteral(
                         "The name \"%1\" is too long for the lock file that keeps a second module for "
                         "this address from starting.")
                         .arg(name_.size() > 80 ? name_.left(80) + QStringLiteral("...") : name_);
        else
            error_ = QStringLiteral(
                         "The lock that keeps a second module for this address from starting cannot be "
                         "made in \"%1\": %2.")
                         .arg(directory_, QString::fromLocal8Bit(std::strerror(reason)));
        return false;
    }
    // LOCK_NB makes the attempt return at once instead of waiting for the other holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        // EWOULDBLOCK means another process holds the lock. error_ stays empty so that callers can
        // tell this apart from a failure.
        if (reason != EWOULDBLOCK)
            error_ = QStringLiteral("The lock \"%1\" cannot be taken: %2.")
                         .arg(path_, QString::fromLocal8Bit(std::strerror(reason)));
        return false;
    }
    // The descriptor stays open for the object's lifetime, and closing it in the destructor
    // releases the lock.
    fd_ = fd;
    return true;
}
