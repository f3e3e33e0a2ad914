// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-machine settings store that stands in for the Windows registry: an INI file whose
// sections are named after the registry keys (backslash-separated, without the leading
// backslash, which may also be written) and whose entries keep the registry's value names.
#include "HvIniFile.h"

#include <QString>

class HvRegistry {
public:
    static constexpr const char* PathVariable = "TARVO_REGISTRY";
    static constexpr const char* DefaultPath = "/etc/tarvo/registry.ini";

    // The file named by $TARVO_REGISTRY, or the default under /etc.
    HvRegistry();
    explicit HvRegistry(const QString& iniPath);

    // Why the settings file could not be read (with its path); empty when it was read or is
    // missing.
    QString Error() const;

    bool KeyExists(const QString& key) const;
    QString ReadValue(const QString& key, const QString& name) const;  // empty when missing

    // Directory of the registered module executable, ending in "/"; empty when unregistered.
    QString InstallDirectory() const;
    // Prefix of the per-device ".cfg" files: the Pellis program directory followed by
    // "../Conf/MBF/", replaced as a whole by the MIB file path when that key exists.
    QString CfgDirectory() const;

private:
    static QString SectionOf(const QString& key);
    QString path_;
    HvIniFile ini_;
};
