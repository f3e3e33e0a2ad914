// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvMessages.h"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

#include "HvException.h"
#include "HvText.h"

namespace {

// Entry i is agent status i+1, shown as framework code -(101+i).
const char* const kSnmpStatus[] = {
    "(SNMP) Response PDU Too Big!",
    "(SNMP) Variable does not exist!",
    "(SNMP) Cannot modify variable: Bad Value!",
    "(SNMP) Cannot modify object, Read Only!",
    "(SNMP) Cannot perform operation, General Error!",
    "(SNMP) Cannot access variable, No Access!",
    "(SNMP) Cannot create/modify variable, Wrong Type!",
    "(SNMP) Cannot create/set variable, Wrong Length!",
    "(SNMP) Cannot create/set variable, Wrong Encoding!",
    "(SNMP) Cannot create/set variable, Wrong Value!",
    "(SNMP) Cannot create variable, Creation Not Allowed!",
    "(SNMP) Cannot create/set variable, Inconsistent Value!",
    "(SNMP) Cannot create/set variable, Resource Unavailable!",
    "(SNMP) Cannot create/set variable, Commit Failed!",
    "(SNMP) Cannot create/set variable, Undo Failed!",
    "(SNMP) Cannot perform operation, Authorization Error!",
    "(SNMP) Cannot create/set variable, Not Writable!",
    "(SNMP) Cannot create variable, Inconsistent Name!",
    "(SNMP) Cannot download the overdue firmware!",
};

// Entry i is library status -1402-i, shown as code -(201+i).
const char* const kSnmpV3[] = {
    "(SNMPv3) Unsupported Security Model!",
    "(SNMPv3) Message not in Time Window!",
    "(SNMPv3) Received same Message twice!",
    "(SNMPv3) Invalid Message!",
    "(SNMPv3) Invalid EngineID!",
    "(SNMPv3) v3MP not initialized!",
    "(SNMPv3) Parse Error!",
    "(SNMPv3) Received Message with unknown MsgID!",
    "(SNMPv3) Message does not match known message!",
    "(SNMPv3) Community format error!",
    "(SNMPv3) Unknown UserName!",
    "(SNMPv3) Build error!",
    "(SNMPv3) USM: error!",
    "(SNMPv3) Unknown pdu handlers!",
    "(SNMPv3) Unavailable Context!",
    "(SNMPv3) Unknown Context!",
    "(SNMPv3) Report sent!",
};

// Entry i is library status 1401+i, shown as code -(301+i).
const char* const kUsm[] = {
    "(SNMPv3USM) error!",
    "(SNMPv3USM) Configfile write error!",
    "(SNMPv3USM) Unsupported SecurityLevel!",
    "(SNMPv3USM) Unknown SecurityName!",
    "(SNMPv3USM) Encryption error!",
    "(SNMPv3USM) Decryption error!",
    "(SNMPv3USM) Authentication error!",
    "(SNMPv3USM) Authentication failure!",
    "(SNMPv3USM) Parse error!",
    "(SNMPv3USM) Unknown EngineID!",
    "(SNMPv3USM) Message not in TimeWindow!",
    "(SNMPv3USM) Unsupported AuthProtocol!",
    "(SNMPv3USM) Unsupported PrivProtocol!",
    "(SNMPv3USM) Address error!",
};

// Entry i is library status -(i+1), shown as code -(401+i).
const char* const kSnmpClass[] = {
    "(SNMPClass) Operation failed!",
    "(SNMPClass) Resource unavailable!",
    "(SNMPClass) Internal error!",
    "(SNMPClass) Unsupported function!",
    "(SNMPClass) SNMP request timed out!",
    "(SNMPClass) Received SNMP Response!",
    "(SNMPClass) Received SNMP Notification (trap or inform)!",
    "(SNMPClass) Closing session with outstanding requests!",
    "(SNMPClass)Unknown error code!",
    "(SNMPClass) Class not valid!",
    "(SNMPClass) Invalid Pdu!",
    "(SNMPClass) Invalid Target!",
    "(SNMPClass) Invalid (null) Callback Function!",
    "(SNMPClass) Invalid Request Id!",
    "(SNMPClass) Invalid Notification Id!",
    "(SNMPClass) SNMP Operation not supported on specified Target!",
    "(SNMPClass) Invalid Object Identifier!",
    "(SNMPClass) Invalid Address!",
    "(SNMPClass) Agent indicates error in SNMP request!",
    "(SNMP Class) Transport is not supported!",
    "(SNMPClass) Transport is in use!",
    "(SNMPClass) Transport operation failed!",
    "(SNMPClass) Blocked Mode Shutdown!",
};

// Entry i is code -(500+i), except entry 0, which code 0 uses. Entry 28 is the fallback for any
// unmapped status or code. Bracketed words are placeholders that the code-and-values MessageText
// fills in.
const char* const kFramework[] = {
    "(HvSNMP++) Ok!",
    "(HvSNMP++) Fail to read SNMP variables from file([FILENAME])!",
    "(HvSNMP++) Bad format at line([LINENO])in SNMP variables file([FILENAME])!",
    "(HvSNMP++) Bad item type at line([LINENO])in SNMP variables file([FILENAME])!",
    "(HvSNMP++) Bad syntax at line([LINENO])in SNMP variables file([FILENAME])!",
    "(HvSNMP++) Bad access type at line([LINENO])in SNMP variables file([FILENAME])!",
    "(HvSNMP++) Cannot create the global HvSNMP++ session!",
    "(HvSNMP++) Error when loading SNMP engine boots counter!",
    "(HvSNMP++) Error when saving SNMP engine boots counter!",
    "(HvSNMP++) Invalid IP Address or DNS name!",
    "(HvSNMP++) Can't send get-next command for a SNMP variable list with single value!",
    "(HvSNMP++) Bad SNMP syntax!",
    "(HvSNMP++) Null value in the expression!",
    "(HvSNMP++) Bad SNMP syntax in the expression!",
    "(HvSNMP++) Bad key count of SNMP variable list!",
    "(HvSNMP++) Bad item type of SNMP variable list!",
    "(HvSNMP++) Bad item type of associated SNMP variable list!",
    "(HvSNMP++) Bad syntax of the associated SNMP variable's (partial) data!",
    "(HvSNMP++) Bad value of the associated SNMP variable's (partial) data!",
    "(HvSNMP++) Out of range for the bit(byte) index of the associated SNMP variable's (partial) data!",
    "(HvSNMP++) No reference option list for a SNMP variable's (partial) data associating with a optional visual "
    "control!",
    "(HvSNMP++) Bad type of the associated visual control!",
    "(HvSNMP++) Count of the associated visual controls is not enough!",
    "(HvSNMP++) No system start time for the time whose data source is the SNMP variable's (partial) data with syntax "
    "timeticks!",
    "(HvSNMP++) Count of the value items for the chart's history data is not enough!",
    "(HvSNMP++) Log database is not connected!",
    "(HvSNMP++) Log database field not found!",
    "(HvSNMP++) Bad syntax for the history chart of log!",
    "(HvSNMP++) Unknown error code!",
    "(HvSNMP++) Bad reply: the agent's error-status is out of range!",
    "(HvSNMP++) Bad reply: the agent returned other variables than those requested!",
    "(HvSNMP++) OID not increasing: [OID] came after [PREVIOUS]!",
    "(HvSNMP++) The table has more than [MAXCOUNT] rows; the walk stopped there!",
};

// No code maps here, so these are reached only by table and entry.
const char* const kRequestLog[] = {
    "Get: [ERROR] Request:[VARLIST]. Receive at [TIME].",
    "Set: [ERROR] Request:[VARLIST]. Receive at [TIME].",
};

// Entry i is code -i for i from 1 to 20. Code 0 goes to the framework table instead.
const char* const kCommon[] = {
    "(HvCommon) Ok!",
    "(HvCommon) Bad logic operand!",
    "(HvCommon) Bad format specifier of edit's constraint!",
    "(HvCommon) Empty value is not allowed!",
    "(HvCommon) Please enter a string whose length is less than [MAXLEN]!",
    "(HvCommon) Please enter a string whose length is [LEN]!",
    "(HvCommon) Please enter a hex string whose length is less than [MAXLEN]!",
    "(HvCommon) Please enter a hex string whose length is [LEN]!",
    "(HvCommon) Please enter a number between [MIN] and [MAX]!",
    "(HvCommon) Please enter a delimited number string with delimiter '[DELIMITER]'.\nHere,the count of the number is "
    "less than [MAXCOUNT]!",
    "(HvCommon) Please enter a delimited number string with delimiter '[DELIMITER]'.\nHere,the count of the number is "
    "equal to [COUNT]!",
    "(HvCommon) Please enter a delimited number string with delimiter '[DELIMITER]'.\nHere,each number is between "
    "[MIN] and [MAX]!",
    "(HvCommon) Out of range at index of array or list!",
    "(HvCommon) Destination buffer is undersize!",
    "(HvCommon) The source to dncrypt is not encrypted!",
    "(HvCommon) Fail to read data from file([FILENAME])!",
    "(HvCommon) Fail to write data to file([FILENAME])!",
    "(HvCommon) Fail to write value in ini file([FILENAME])!",
    "(HvCommon) Fail to read option data from file([FILENAME])!",
    "(HvCommon) The expression is longer than [MAXLEN] characters!",
    "(HvCommon) The expression is nested deeper than [MAX] levels!",
};

// Holds a table's message file name, its built-in texts and their count. Lines loaded from the
// file take precedence by index.
struct Table {
    const char* file;
    const char* const* builtIn;
    int size;
    std::vector<std::string> loaded;  // replaces the first loaded.size() entries
};

// Takes size from the array length, so the count always matches the built-in texts.
template <std::size_t N>
Table MakeTable(const char* file, const char* const (&texts)[N]) {
    return Table{file, texts, static_cast<int>(N), {}};
}

// A function-local static, built on first use. TableOf and LoadMessageFiles index it by the
// HvMessageTable value, so the array order is the enum order.
std::array<Table, 7>& Tables() {
    static std::array<Table, 7> tables{
        MakeTable("snmp.err", kSnmpStatus),     MakeTable("snmpv3.err", kSnmpV3),    MakeTable("snmpusm.err", kUsm),
        MakeTable("snmpclass.err", kSnmpClass), MakeTable("hvsnmp.err", kFramework), MakeTable("snmp.msg", kRequestLog),
        MakeTable("common.err", kCommon),
    };
    return tables;
}

Table& TableOf(HvMessageTable table) { return Tables()[static_cast<std::size_t>(table)]; }

// A line of a message file cannot hold a line break, so files write it as the two
// characters "\n" (the delimited-number messages need one).
std::string DecodeLineBreaks(const std::string& line) { return ReplaceAll(line, "\\n", "\n"); }

}  // namespace

// Maps a library status to a framework code and optionally the message text. For example: 2 gives
// code -102 (SnmpStatus entry 1), and -1405 gives -204 (SnmpV3 entry 3). 1405 gives -305 (Usm
// entry 4), and -5 gives -405 (SnmpClass entry 4). Any other status gives -528 with framework
// entry 28. Every code produced here maps back to the same entry through MessageText(code).
int TranslateStatus(int s, std::string* message) {
    HvMessageTable table = HvMessageTable::Framework;
    int entry = 28;
    int code = -528;
    if (s == 0 || s == 1400 || s == -1401) {
        entry = 0;
        code = 0;
    } else if (s >= 1 && s <= 19) {
        table = HvMessageTable::SnmpStatus;
        entry = s - 1;
        code = -(100 + s);
    } else if (s >= -1418 && s <= -1402) {
        table = HvMessageTable::SnmpV3;
        entry = -1402 - s;
        code = s + 1201;
    } else if (s >= 1401 && s <= 1414) {
        table = HvMessageTable::Usm;
        entry = s - 1401;
        code = 1100 - s;
    } else if (s == StatusBadErrorStatus) {
        entry = 29;
        code = -529;
    } else if (s == StatusBadBindings) {
        entry = 30;
        code = -530;
    } else if (s >= -23 && s <= -1) {
        table = HvMessageTable::SnmpClass;
        entry = -s - 1;
        code = s - 400;
    }
    if (message) *message = MessageText(table, entry);
    return code;
}

// An entry outside the table gives an empty string. Otherwise a loaded line is used if there is
// one, else the built-in text.
std::string MessageText(HvMessageTable table, int entry) {
    const Table& t = TableOf(table);
    if (entry < 0 || entry >= t.size) return {};
    if (static_cast<std::size_t>(entry) < t.loaded.size()) return t.loaded[static_cast<std::size_t>(entry)];
    return t.builtIn[entry];
}

// Inverts the ranges of TranslateStatus. -19 gives Common entry 19, and -529 gives Framework entry
// 29. Any code outside every range gives Framework entry 28.
std::string MessageText(int code) {
    if (code == 0) return MessageText(HvMessageTable::Framework, 0);
    if (code <= -101 && code >= -119) return MessageText(HvMessageTable::SnmpStatus, -code - 101);
    if (code <= -201 && code >= -217) return MessageText(HvMessageTable::SnmpV3, -code - 201);
    if (code <= -301 && code >= -314) return MessageText(HvMessageTable::Usm, -code - 301);
    if (code <= -401 && code >= -423) return MessageText(HvMessageTable::SnmpClass, -code - 401);
    if (code <= -500 && code >= -532) return MessageText(HvMessageTable::Framework, -code - 500);
    if (code <= -1 && code >= -20) return MessageText(HvMessageTable::Common, -code);
    return MessageText(HvMessageTable::Framework, 28);
}

// Each placeholder is replaced everywhere, in the listed order. A value that contains a later
// placeholder's text is replaced too.
std::string MessageText(int code, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string text = MessageText(code);
    for (const auto& [placeholder, value] : values)
        text = ReplaceAll(text, placeholder, value);
    return text;
}

void HvRaise(int code) { throw HvException(MessageText(code), code); }

void HvRaise(int code, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    throw HvException(MessageText(code, values), code);
}

// Splits on LF and drops one trailing CR. It cuts each line into pieces of at most 1023 bytes, so
// a 2500-byte line gives 1023, 1023 and 454. Pieces with only whitespace are dropped, so entry
// numbers count only non-blank pieces.
std::vector<std::string> ReadLinesFromText(std::string_view content) {
    constexpr std::size_t kPiece = 1023;
    std::vector<std::string> lines;
    auto keep = [&lines](std::string_view piece) {
        if (piece.find_first_not_of(" \t\r\n\v\f") != std::string_view::npos) lines.emplace_back(piece);
    };
    while (!content.empty()) {
        std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        // With no LF left, the whole rest is the last line and content becomes empty, which ends
        // the loop.
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Over-long lines become several messages, as a fixed 1024-byte line buffer reads them.
        do {
            keep(line.substr(0, kPiece));
            line.remove_prefix(std::min(line.size(), kPiece));
        } while (!line.empty());
    }
    return lines;
}

// A file that cannot be opened gives an empty list, the same as an empty file.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadLinesFromText(content);
}

// With no lines, it returns false and leaves the table as it was. Lines beyond the built-in count
// are dropped. Fewer lines override only the first entries: 5 lines into a 19-entry table give
// entries 0 to 4 from the file and 5 to 18 built in. "\n" is decoded after the 1023-byte cut.
bool LoadMessageFile(HvMessageTable table, const std::string& path) {
    std::vector<std::string> lines = ReadLines(path);
    if (lines.empty()) return false;
    Table& t = TableOf(table);
    if (lines.size() > static_cast<std::size_t>(t.size)) lines.resize(static_cast<std::size_t>(t.size));
    for (std::string& line : lines)
        line = DecodeLineBreaks(line);
    t.loaded = std::move(lines);
    return true;
}

// Adds a '/' only when the folder is non-empty and lacks one, so an empty folder gives the bare
// file name. A file that fails to load keeps that table's earlier loaded lines.
void LoadMessageFiles(const std::string& folder) {
    for (int i = 0; i < static_cast<int>(Tables().size()); ++i) {
        auto table = static_cast<HvMessageTable>(i);
        std::string path = folder;
        if (!path.empty() && path.back() != '/') path += '/';
        LoadMessageFile(table, path + MessageFileName(table));
    }
}

// Drops all loaded lines, so every entry falls back to its built-in text.
void ResetMessageTables() {
    for (Table& t : Tables())
        t.loaded.clear();
}

// The bare file name, with no folder.
const char* MessageFileName(HvMessageTable table) { return TableOf(table).file; }

// The built-in entry count, which is also the most lines a loaded file can supply.
int MessageTableSize(HvMessageTable table) { return TableOf(table).size; }
