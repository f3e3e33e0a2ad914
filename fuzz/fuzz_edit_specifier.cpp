// SPDX-License-Identifier: GPL-3.0-or-later
// Edit-constraint specifiers and formats: any text either parses or raises the framework's -2.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "HvEditConstraint.h"
#include "HvException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        // Any text that parses must yield a non-negative length and width.
        _EditConstraint_s r = HvEditConstraint::Parse(text);
        if (r.length < 0 || r.width < 0) std::abort();
    } catch (const HvException& e) {
        // Any other code aborts, and exceptions of other types are not caught, so they end the run
        // too.
        if (e.Code() != -2) std::abort();
    }
    try {
        // Every piece SplitFormat returns must start with a percent sign. The first piece that
        // does not aborts the run.
        for (const QString& piece : HvEditConstraint::SplitFormat(text))
            if (!piece.startsWith(u'%')) std::abort();
    } catch (const HvException& e) {
        if (e.Code() != -2) std::abort();
    }
    return 0;
}
