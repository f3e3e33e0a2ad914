#include "HvIniFile.h"

#include <QFile>

HvIniFile::HvIniFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    exists_ = true;
    Parse(file.readAll());
}

HvIniFile HvIniFile::FromBytes(const QByteArray& bytes) {
    HvIniFile ini;
    ini.exists_ = true;
    ini.Parse(bytes);
    return ini;
}

void HvIniFile::Parse(const QByteArray& bytes) {
    QString section;
    bool inSection = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0) continue;
            section = line.mid(1, close - 1).trimmed().toLower();
            sections_[section];
            inSection = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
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
