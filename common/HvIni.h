// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads values of an INI file (the per-device launch configuration).
#include <string>

class HvIni {
public:
    explicit HvIni(std::string path) : Path(std::move(path)) {}

    // The value trimmed of white space (at most 4095 characters, as the profile reader
    // returns), or `fallback` unchanged when the file, section or key is missing or the
    // value is empty. Never fails.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;

    std::string Path;
};
