#pragma once
// Formulas of derived values and conditions of row filters. Operators are found by
// searching the text, not by tokenising it, so the grouping is the text's own: a-b-c is
// a-(b-c), and the left operand of '*' and '/' is read as a plain number.
#include <string_view>

// "NOW" is the current day count; any other operand is read like strtod (not a number: 0).
double EvaluateNumber(std::string_view text);
// Logical condition with ( ) | & ! and the textual comparisons <> >= <= > < =; operators
// inside double quotes are text. Raises -1 "(HvCommon) Bad logic operand!" for an operand
// that is neither a comparison nor true/false.
bool EvaluateCondition(std::string_view text);
