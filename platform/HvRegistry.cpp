// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvRegistry.h"

#include "HvLogging.h"

#include <QFileInfo>

namespace {
const QString kHelpPathKey = QStringLiteral("\\SOFTWARE\\Halvek\\Modules\\HelpPath");
const QString kModuleValue = QStringLiteral("1.3.6.1.4.1.171.10.37.35");
const QString kExePathKey = QStringLiteral("\\SOFTWARE\\Halvek\\Pellis5.1\\ExePath");
const QString kMibFileKey = QStringLiteral("\\SOFTWARE\\Halvek\\Pellis5.1\\MibFile");
const QString kPathValue = QStringLiteral("Path");

// An unset or empty TARVO_REGISTRY selects DefaultPath; a set value is decoded with the local
// 8-bit encoding.
QString RegistryPath() {
    const QByteArray env = qgetenv(HvRegistry::PathVariable);
    return env.isEmpty() ? QString::fromLatin1(HvRegistry::DefaultPath) : QString::fromLocal8Bit(env);
}
}  // namespace

HvRegistry::HvRegistry() : HvRegistry(RegistryPath()) {}

HvRegistry::HvRegistry(const QString& iniPath) : path_(iniPath), ini_(iniPath) {
    // Reports at debug level whether the file was read, is absent (no error from the INI reader)
    // or could not be read.
    qCDebug(lcShell, "settings file \"%s\": %s", qUtf8Printable(iniPath),
            ini_.Exists()            ? "read"
            : ini_.Error().isEmpty() ? "not found"
                                     : "unreadable");
}

QString HvRegistry::Error() const {
    // An empty INI error covers both a file that was read and one that is simply absent, so
    // neither yields a message.
    if (ini_.Error().isEmpty()) return {};
    return QStringLiteral("The settings file \"%1\" cannot be read: %2.").arg(path_, ini_.Error());
}

QString HvRegistry::SectionOf(const QString& key) {
    // Strips every leading backslash, e.g. "\\SOFTWARE\\X" becomes "SOFTWARE\\X"; callers then
    // also try the one-backslash spelling.
    QString section = key;
    while (section.startsWith(u'\\'))
        section.remove(0, 1);
    return section;
}

bool HvRegistry::KeyExists(const QString& key) const {
    return ini_.HasSection(SectionOf(key)) || ini_.HasSection(u'\\' + SectionOf(key));
}

QString HvRegistry::ReadValue(const QString& key, const QString& name) const {
    // The spelling without a backslash wins; when neither section exists, the backslash spelling
    // is queried.
    const QString section = ini_.HasSection(SectionOf(key)) ? SectionOf(key) : u'\\' + SectionOf(key);
    return ini_.Value(section, name);
}

QString HvRegistry::InstallDirectory() const {
    const QString exe = ReadValue(kHelpPathKey, kModuleValue);
    if (exe.isEmpty()) return {};
    // path() drops the file name, e.g. "/opt/m/bin/mod" gives "/opt/m/bin"; the slash is then
    // added.
    const QString dir = QFileInfo(exe).path();
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString HvRegistry::CfgDirectory() const {
    QString cfg;
    // The suffix is appended directly, so the stored Path is expected to end with a separator.
    if (KeyExists(kExePathKey)) cfg = ReadValue(kExePathKey, kPathValue) + QStringLiteral("../Conf/MBF/");
    // Runs second so the MIB file path, when present, replaces the ExePath result entirely.
    if (KeyExists(kMibFileKey)) cfg = ReadValue(kMibFileKey, kPathValue);
    return cfg;
}
