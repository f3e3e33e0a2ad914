// SPDX-License-Identifier: GPL-3.0-or-later
// Formulas and row conditions: any text evaluates or raises the framework's error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HvException.h"
#include "HvExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any length: the evaluator bounds the text and its nesting itself.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)EvaluateNumber(text);
    } catch (const HvException&) {}
    try {
        (void)EvaluateCondition(text);
    } catch (const HvException&) {}
    // A text put in as one operand stays one operand.
    const std::string operand = QuotedOperand(text);
    if (2 * operand.size() + 3 <= MaxExpressionLength && !EvaluateCondition(operand + " = " + operand)) std::abort();
    return 0;
}
