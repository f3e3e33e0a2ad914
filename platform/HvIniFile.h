#pragma once
// Read-only INI file in the manner of the Windows profile API: section and key names
// match case-insensitively, values are trimmed and may be enclosed in double quotes.
#include <QHash>
#include <QString>

class HvIniFile {
public:
    // An unreadable or missing file yields an empty one; Exists() tells them apart.
    explicit HvIniFile(const QString& path);
    static HvIniFile FromBytes(const QByteArray& bytes);

    bool Exists() const { return exists_; }
    bool HasSection(const QString& section) const;
    QString Value(const QString& section, const QString& key, const QString& fallback = {}) const;

private:
    HvIniFile() = default;
    void Parse(const QByteArray& bytes);

    bool exists_ = false;
    QHash<QString, QHash<QString, QString>> sections_;  // lower-cased names
};
