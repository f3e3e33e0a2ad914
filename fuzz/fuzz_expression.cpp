// Formulas and row conditions: any text evaluates or raises the framework's error.
#include <cstdint>
#include <string_view>

#include "HvException.h"
#include "HvExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Evaluation recurses once per operator; formulas are short.
    if (size > 4096) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)EvaluateNumber(text);
    try {
        (void)EvaluateCondition(text);
    } catch (const HvException&) {}
    return 0;
}
