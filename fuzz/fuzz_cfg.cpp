// SPDX-License-Identifier: GPL-3.0-or-later
// Per-device ".cfg" files are read with the INI reader: any bytes must parse without
// crashing, and every key a launch reads must be answerable.
#include "HvIniFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HvIniFile ini =
        HvIniFile::FromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const char* key : {"AgentPort", "Version", "ContextName", "ContextEngineID", "SecurityModel", "SecurityLevel",
                            "SecurityName", "AuthProtocol", "PrivProtocol", "AuthPassword", "PrivPassword"})
        (void)ini.Value(QStringLiteral("Program Information"), QString::fromLatin1(key));
    return 0;
}
