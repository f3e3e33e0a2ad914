// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files the device moves over TFTP: firmware / language images, MAC ACL lists,
// certificates and keys. Configuration files use the model's own line format.
#include <string>
#include <string_view>
#include <vector>

struct SimImage {
    enum class Kind { Firmware, Language };
    Kind kind = Kind::Firmware;
    std::string version;
    std::string payload;
};

class SimFiles {
public:
    // Image: a first line "TARVO-IMAGE <firmware|language> <version> <payload size>\n",
    // then exactly that many payload bytes. Version is dot-separated decimal numbers.
    static bool ParseImage(std::string_view data, SimImage& out, std::string& error);
    static std::string MakeImage(SimImage::Kind kind, const std::string& version, const std::string& payload);
    // <0, 0, >0 like strcmp; false when either is not a version.
    static bool CompareVersions(std::string_view a, std::string_view b, int& result);

    // ACL: one MAC per line as 12 hex digits (':' or '-' separators allowed), '#' comments.
    static bool ParseAcl(std::string_view data, std::vector<std::string>& macs, std::string& error);
    static std::string FormatAcl(const std::vector<std::string>& macs);

    static bool LooksLikePem(std::string_view data, std::string_view label);
};
