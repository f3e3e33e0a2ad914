// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message catalogue: every failure becomes a negative framework code and a message
// text. Each table has built-in English texts and may be replaced by a message file, so the
// texts can be translated without rebuilding.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class HvMessageTable {
    SnmpStatus,  // "snmp.err", codes -101..-119
    SnmpV3,      // "snmpv3.err", -201..-217
    Usm,         // "snmpusm.err", -301..-314
    SnmpClass,   // "snmpclass.err", -401..-423
    Framework,   // "hvsnmp.err", -500..-532 (0 is reported with entry 0)
    RequestLog,  // "snmp.msg", the two status-line templates
    Common,      // "common.err", 0..-20
};

// Statuses beyond SNMP++ numbering for replies that cannot be taken in.
inline constexpr int StatusBadErrorStatus = 100001;  // error-status outside 0..19
inline constexpr int StatusBadBindings = 100002;     // a get answered with other variables

// SNMP++ status number -> framework code (and its message when asked for).
int TranslateStatus(int snmpppStatus, std::string* message = nullptr);

// Current text of a table entry: from the loaded file, else built in. Empty when the table
// has no such entry.
std::string MessageText(HvMessageTable table, int entry);
// Text of a framework code (0, -101..-532, -1..-20); other codes give the text of -528.
std::string MessageText(int code);
// MessageText(code) with every placeholder ("[LEN]", "[FILENAME]", ...) replaced.
std::string MessageText(int code, std::initializer_list<std::pair<std::string_view, std::string>> values);

// Throws HvException carrying MessageText(code) and code.
[[noreturn]] void HvRaise(int code);
[[noreturn]] void HvRaise(int code, std::initializer_list<std::pair<std::string_view, std::string>> values);

// Lines of a message file: pieces of at most 1023 characters, blank ones skipped, line break
// removed. Empty when the file cannot be read.
std::vector<std::string> ReadLines(const std::string& path);
std::vector<std::string> ReadLinesFromText(std::string_view content);
// Replaces the table's texts from a file; a file that cannot be read or holds no messages
// leaves the table as it was. Entries beyond the file's lines keep their built-in texts.
bool LoadMessageFile(HvMessageTable table, const std::string& path);
// Loads the seven message files found in `folder`.
void LoadMessageFiles(const std::string& folder);
// Back to the built-in texts (for tests and a fresh start).
void ResetMessageTables();
// File name of a table ("snmp.err", ...).
const char* MessageFileName(HvMessageTable table);
// Number of entries of a table.
int MessageTableSize(HvMessageTable table);
