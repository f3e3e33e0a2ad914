// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text form of every value syntax: received bindings to text, text to the binding of a
// set, key columns to and from instance OIDs, and parts of octet strings.
// Every function raises HvException (-511 for a syntax it does not handle).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "HvSNMPVar.h"
#include "HvSNMPVarList.h"
#include "HvVb.h"

// Received binding -> item text (option text when the item has an option list).
std::string HvStoreText(const HvSNMPVar& item, const HvVb& vb);
// Item text -> binding of a set (Oid left empty).
HvVb HvLoadVb(const HvSNMPVar& item);
// Key item `index` -> dotted sub-identifiers of its part of the row instance.
std::string HvEncodeIndex(const HvSNMPVarList& list, int index);
// Reads key item `index` from the front of `rest` (dotted sub-identifiers), sets its Value
// and returns what remains (empty when nothing does). An instance too short for the key, or
// not an OID, gives the Value "(NULL)" and consumes everything.
std::string HvDecodeIndex(HvSNMPVarList& list, int index, const std::string& rest);

// Partial data: the bytes of a part syntax at byte `index` of a whole octet-string value.
std::string ExtractPart(const std::string& whole, std::size_t index, std::uint32_t partSyntax);
std::string PartToText(const std::string& bytes, std::uint32_t partSyntax);
std::string TextToPart(const std::string& text, std::uint32_t partSyntax);

// The individual text forms, shared with the binding layer and the front end.
std::string HvTimeTicksText(std::uint32_t hundredths);
std::uint32_t HvReadTimeTicks(std::string_view text);
std::string HvHexText(std::string_view bytes);  // uppercase, no separators
std::string HvReadHex(std::string_view text);   // lenient reading of a hex text
std::string HvOidText(const std::vector<std::uint32_t>& ids);
// Strict dotted decimal (one optional leading "."); false for anything else.
bool HvParseOid(std::string_view text, std::vector<std::uint32_t>& ids);
// Strict dotted quad; false for anything else.
bool HvParseIpAddress(std::string_view text, std::string& fourBytes);
std::int64_t HvAtol(std::string_view text);  // C atol: leading number, rest ignored, 0 if none
// A counter64 text read as a long double, limited to 0..2^64-1.
std::uint64_t HvReadCounter64(std::string_view text);
