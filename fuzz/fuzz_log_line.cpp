// The system log is the device's text: any bytes must read into at most MaxLines entries
// whose parts together stay within MaxLineLength and carry no control characters.
#include <cstdint>
#include <cstdlib>

#include "HvSystemLog.h"

namespace {
bool Clean(const QString& text) {
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f) return false;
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
