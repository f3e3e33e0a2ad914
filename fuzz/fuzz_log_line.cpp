// SPDX-License-Identifier: GPL-3.0-or-later
// The system log is the device's text: any bytes must read into at most MaxLines entries
// whose parts together stay within MaxLineLength and carry no control characters, C1
// controls, line or paragraph separators or bidirectional controls, and no backslash that
// does not start an escape.
#include <cstdint>
#include <cstdlib>

#include "HvSystemLog.h"

namespace {
bool Clean(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f)) return false;
        if (c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            return false;
        if (c == u'\\') {
            const QStringView next = QStringView(text).mid(i + 1);
            if (next.startsWith(u'\\'))
                ++i;
            else if (!next.startsWith(u'u') || next.size() < 5)
                return false;
        }
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HvLogRead read = ReadLogText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (read.lines.size() > size_t(HvLogRead::MaxLines)) std::abort();
    for (const HvLogLine& l : read.lines) {
        if (l.time.size() + l.type.size() + l.message.size() > HvLogRead::MaxLineLength) std::abort();
        if (!Clean(l.time) || !Clean(l.type) || !Clean(l.message)) std::abort();
    }
    (void)read.Notes();
    return 0;
}
