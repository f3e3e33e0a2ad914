#include "HvInstanceLock.h"

#include "HvUserDirs.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

HvInstanceLock::HvInstanceLock(const QString& name, const QString& directory) {
    const QString dir = directory.isEmpty() ? HvUserDirs::RuntimeDirectory() : directory;
    if (!dir.isEmpty()) path_ = dir + u'/' + SafeFileName(name) + QStringLiteral(".lock");
}

HvInstanceLock::~HvInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

QString HvInstanceLock::SafeFileName(const QString& name) {
    return QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

bool HvInstanceLock::Acquire() {
    if (fd_ >= 0) return true;
    if (path_.isEmpty()) return false;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}
