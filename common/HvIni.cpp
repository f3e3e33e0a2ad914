// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvIni.h"

#include "HvIniFile.h"

std::string HvIni::ReadString(const std::string& section, const std::string& key, const std::string& fallback) const {
    // The value is cut to 4095 characters before it is trimmed, so white space at the start counts
    // toward the limit. The file is read afresh on every call.
    constexpr qsizetype kBuffer = 4096;
    const HvIniFile file(QString::fromStdString(Path));
    const QString value =
        file.Value(QString::fromStdString(section), QString::fromStdString(key)).left(kBuffer - 1).trimmed();
    return value.isEmpty() ? fallback : value.toStdString();
}
