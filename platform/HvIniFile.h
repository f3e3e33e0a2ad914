// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Read-only INI file in the manner of the Windows profile API: section and key names
// match case-insensitively, values are trimmed and may be enclosed in double quotes.
#include <QHash>
#include <QString>

class HvIniFile {
public:
    // A missing or unreadable file yields an empty one; Exists() and Error() tell them
    // apart. Only a regular file of at most MaxSize bytes is read, without blocking, so a
    // FIFO or a link to a device cannot stall or flood the program.
    explicit HvIniFile(const QString& path);
    static HvIniFile FromBytes(const QByteArray& bytes);
    static constexpr qint64 MaxSize = 1024 * 1024;

    bool Exists() const { return exists_; }
    // Why a file that is there could not be read; empty when it was read or is missing.
    const QString& Error() const { return error_; }
    bool HasSection(const QString& section) const;
    QString Value(const QString& section, const QString& key, const QString& fallback = {}) const;

private:
    HvIniFile() = default;
    void Parse(const QByteArray& bytes);

    bool exists_ = false;
    QString error_;
    QHash<QString, QHash<QString, QString>> sections_;  // lower-cased names
};
