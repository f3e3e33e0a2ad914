// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of the tarvo-snmp front end, parsed into settings records and one
// variable list:
//   tarvo-snmp [options] AGENT[:PORT] get [--row] OID:SYNTAX ...
//   tarvo-snmp [options] AGENT[:PORT] walk [--keys N KEYSYNTAX...] [--filter COND] [--max-rows N]
//              COLUMN:SYNTAX ...
//   tarvo-snmp [options] AGENT[:PORT] set [--row] OID:SYNTAX=VALUE ...
// Options follow net-snmp's tools. Parse raises std::invalid_argument with a message that
// never repeats a secret.
#include "HvSNMPDevice.h"
#include "HvSNMPScope.h"
#include "HvSNMPSecurity.h"
#include "HvSNMPVarList.h"

#include <cstdint>
#include <string>
#include <vector>

struct HvSnmpCommand {
    enum class Kind { Get, Walk, Set };

    // argv without the program name. `environment` looks up TARVO_SNMP_COMMUNITY,
    // TARVO_SNMP_AUTH_PASSWORD and TARVO_SNMP_PRIV_PASSWORD, used when the option is absent,
    // so secrets need not appear in the process list.
    static HvSnmpCommand Parse(const std::vector<std::string>& args,
                               std::string (*environment)(const char* name) = nullptr);
    static const char* Usage();

    // The text the framework reads as exactly the value `text` means for `syntax` (numbers
    // range-checked, time ticks and dates in full form, hex without separators). Raises
    // std::invalid_argument with what the syntax expects; the framework's own reading is
    // lenient and would send something else for a mistyped value.
    static std::string StrictValue(std::uint32_t syntax, const std::string& text);
    // The syntax name as written on the command line, and all of them for messages.
    static std::string SyntaxName(std::uint32_t syntax);
    static std::string SyntaxList();
    // `text` in double quotes, with control characters escaped.
    static std::string Quoted(const std::string& text);

    // The list the request works on.
    HvSNMPVarList MakeList() const;

    struct Item {
        std::string Oid;
        std::uint32_t Syntax = 0;
        std::uint32_t Access = 0;
        std::string Value;
    };

    bool Help = false;
    bool Version = false;  // --version
    Kind Command = Kind::Get;
    HvSNMPDevice Device;
    HvSNMPScope Scope;
    HvSNMPSecurity Security;
    std::uint32_t Timeout = 0;  // hundredths of a second; 0: the session default
    std::int32_t Retries = 1;
    bool Async = false;
    bool Row = false;  // get/set: one table row (the OIDs carry the instance)
    int Keys = 0;
    std::string Filter;         // walk: row filter condition
    std::uint32_t MaxRows = 0;  // walk: row cap; 0: the request's default
    std::vector<Item> Items;    // walk: the key items first
};
