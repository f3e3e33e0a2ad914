// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small text utilities shared by the catalogue, the conversions and the expressions.
#include <string>
#include <string_view>

// Every occurrence of placeholder, left to right; replaced text is not scanned again.
std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view value);
// The inside of a text that starts and ends with '"'; anything else unchanged.
std::string StripQuotes(std::string_view text);
// Surrounding white space removed.
std::string HvTrim(std::string_view text);
// A double in general format with up to 15 significant digits ("1.5", "1E20", "-2.5E-5").
std::string HvGeneralText(double value);
// `text` safe to print as one field of a line on a terminal: backslash, tab, line breaks and
// other control characters, and bytes that are no UTF-8, become escapes (\\ \t \n \r \xHH),
// so a value can neither start a new field or row nor send escape sequences.
std::string HvPrintableText(std::string_view text);
