// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SNMPv3 engine-boots file: one line per local engine ID, "<engine ID> <boots>".
// It holds no secrets; it is rewritten through a temporary file so a crash never leaves
// it half written. Modules for several access points start at the same moment, so counting
// up holds an exclusive lock on "<file>.lock" from the read to the rename.
#include <string>
#include <string_view>

class HvBootCounter {
public:
    static constexpr int Found = 0;
    static constexpr int NoEntry = -1;
    static constexpr int CannotOpen = -2;
    static constexpr int BadEntry = -3;
    static constexpr int CannotSave = -4;

    // Boots of engineId in a file's content; Found, NoEntry or BadEntry.
    static int Parse(std::string_view content, std::string_view engineId, int& boots);
    // The content with engineId's line set to boots (added when missing), other lines kept.
    static std::string Update(std::string_view content, std::string_view engineId, int boots);

    static int Load(const std::string& path, const std::string& engineId, int& boots);
    static int Save(const std::string& path, const std::string& engineId, int boots);
    // Counts engineId's boots up by one (a missing file or entry counts from 0; the count
    // latches at its maximum) and stores it. Found with the new count in boots, BadEntry
    // when the stored count is damaged, CannotSave when the file or its lock cannot be written.
    static int Increment(const std::string& path, const std::string& engineId, int& boots);
};
