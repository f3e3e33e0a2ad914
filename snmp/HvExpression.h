// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Formulas of derived values and conditions of row filters. Operators are found by
// searching the text, not by tokenising it, so the grouping is the text's own: a-b-c is
// a-(b-c), and the left operand of '*' and '/' is read as a plain number.
//
// Both raise -19 for a text longer than MaxExpressionLength and -20 for one nested deeper
// (groups and operators together) than MaxExpressionDepth, before the work or the stack
// gets out of hand.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t MaxExpressionLength = 256 * 1024;
inline constexpr int MaxExpressionDepth = 200;

// "NOW" is the current day count; any other operand is read like strtod (not a number: 0).
double EvaluateNumber(std::string_view text);
// Logical condition with ( ) | & ! and the textual comparisons <> >= <= > < =; operators
// inside double quotes are text, and inside quotes \" stands for a quote and \\ for a
// backslash. Raises -1 "(HvCommon) Bad logic operand!" for an operand that is neither a
// comparison nor true/false.
bool EvaluateCondition(std::string_view text);
// `text` as one quoted operand of a condition, whatever it holds.
std::string QuotedOperand(std::string_view text);
