// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvFleetFile.h"

#include "HvScanTargets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Fields hold no tab or line break: whatever the device sent is cut there.
QString Field(QString text) {
    // Turns every control character, tab and line breaks included, and DEL into a space, so a
    // value cannot split a line or add a column. "a\tb" is written as "a b".
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
    return text;
}

}  // namespace

// The folder may not exist yet; Save creates it.
QString HvFleetFile::Path() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tarvo-station/fleet");
}

bool HvFleetFile::Load(std::vector<HvFleetEntry>& out, QString& error) {
    out.clear();
    QFile f(Path());
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    while (!f.atEnd()) {
        // Both line-end characters are stripped, so a file with CRLF endings loads the same.
        const QString line = QString::fromUtf8(f.readLine()).remove(u'\n').remove(u'\r');
        // Blank lines and "#" lines, including the header Save writes, are skipped.
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList parts = line.split(u'\t');
        // Missing columns become empty strings through value(), and columns after the third are
        // ignored.
        out.push_back({parts.value(0), parts.value(1), parts.value(2)});
    }
    return true;
}

bool HvFleetFile::Merge(const std::vector<HvFleetEntry>& entries, QString& error) {
    std::vector<HvFleetEntry> fleet;
    if (!Load(fleet, error)) return false;
    for (const HvFleetEntry& e : entries) {
        // An entry replaces the first one with the same address text. The comparison is textual,
        // so two spellings of one address stay separate lines.
        auto it =
            std::find_if(fleet.begin(), fleet.end(), [&](const HvFleetEntry& k) { return k.Address == e.Address; });
        if (it != fleet.end())
            *it = e;
        else
            fleet.push_back(e);
    }
    return Save(std::move(fleet), error);
}

bool HvFleetFile::Save(std::vector<HvFleetEntry> fleet, QString& error) {
    // stable_sort keeps the existing order among entries that LessThan does not tell apart.
    std::stable_sort(fleet.begin(), fleet.end(), [](const HvFleetEntry& a, const HvFleetEntry& b) {
        return HvScanTargets::LessThan(QHostAddress(a.Address), QHostAddress(b.Address));
    });
    if (!QDir().mkpath(QFileInfo(Path()).absolutePath())) {
        error = QStringLiteral("cannot create the folder of %1").arg(Path());
        return false;
    }
    QSaveFile f(Path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot write %1: %2").arg(Path(), f.errorString());
        return false;
    }
    f.write("# tarvo-station fleet: address, name, credential profile\n");
    for (const HvFleetEntry& e : fleet)
        f.write((Field(e.Address) + u'\t' + Field(e.Name) + u'\t' + Field(e.Profile) + u'\n').toUtf8());
    // Until commit the old file stays in place, and on failure it is left as it was.
    if (!f.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(Path(), f.errorString());
        return false;
    }
    return true;
}
