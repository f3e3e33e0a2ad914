// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvIniFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HvIniFile::HvIniFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing path or a missing folder along it counts as no file. Any other failure,
        // such as EACCES, marks the file as existing, with the reason in error_.
        if (errno != ENOENT && errno != ENOTDIR) {
            exists_ = true;
            error_ = QString::fromLocal8Bit(std::strerror(errno));
        }
        return;
    }
    exists_ = true;
    struct stat st {};
    // A non-regular file, or one already over MaxSize, sets error_, so the read loop below never
    // runs.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        error_ = QStringLiteral("not a regular file");
    else if (st.st_size > MaxSize)
        error_ = QStringLiteral("larger than %1 bytes").arg(MaxSize);
    QByteArray bytes;
    while (error_.isEmpty()) {
        // The size may change while reading; never more than the cap.
        char buffer[65536];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // An interrupted read is retried. A real error or end of file (n == 0) ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = QString::fromLocal8Bit(std::strerror(errno));
        if (n <= 0) break;
        bytes.append(buffer, n);
        // The cap is checked after each append, so a file that grew after fstat stops being read
        // once it passes MaxSize. Its bytes are then never parsed.
        if (bytes.size() > MaxSize) error_ = QStringLiteral("larger than %1 bytes").arg(MaxSize);
    }
    close(fd);
    // After any error nothing is parsed, so every lookup returns its fallback.
    if (error_.isEmpty()) Parse(bytes);
}

HvIniFile HvIniFile::FromBytes(const QByteArray& bytes) {
    HvIniFile ini;
    // Bytes passed in directly always count as an existing file with no error.
    ini.exists_ = true;
    ini.Parse(bytes);
    return ini;
}

void HvIniFile::Parse(const QByteArray& bytes) {
    QString section;
    bool inSection = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        // Trimming also drops the trailing carriage return of CRLF files.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        // A header without a closing bracket is skipped and the previous section stays current.
        // Text after the bracket is ignored, e.g. "[ Main ] x" gives section "main".
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0) continue;
            section = line.mid(1, close - 1).trimmed().toLower();
            // Touching the entry records the section even when it has no keys, so HasSection finds
            // it.
            sections_[section];
            inSection = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Keys before the first header are skipped, as are lines without a key before the equals
        // sign, e.g. "=x" has eq 0.
        if (!inSection || eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
        // Only one pair of surrounding quotes is stripped. A lone quote is kept, since the size
        // must be at least 2.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
        // The first occurrence wins, as with the profile API.
        QHash<QString, QString>& keys = sections_[section];
        if (!keys.contains(key)) keys.insert(key, value);
    }
}

bool HvIniFile::HasSection(const QString& section) const { return sections_.contains(section.trimmed().toLower()); }

QString HvIniFile::Value(const QString& section, const QString& key, const QString& fallback) const {
    const auto s = sections_.constFind(section.trimmed().toLower());
    if (s == sections_.cend()) return fallback;
    const auto k = s->constFind(key.trimmed().toLower());
    return k == s->cend() ? fallback : *k;
}
