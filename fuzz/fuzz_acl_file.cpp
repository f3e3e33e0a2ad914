// SPDX-License-Identifier: GPL-3.0-or-later
// The MAC list a user picks or imports: any bytes read into sound station addresses, each
// once, or into a refusal naming a line of the text; what is read writes back to the same list.
#include <cstdint>
#include <cstdlib>

#include "HvAclFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const HvAclRead read = HvAclFile::Read(text);
    if (!read.Ok()) {
        if (!read.macs.isEmpty()) std::abort();
        if (!read.tooLarge && (read.badLine < 1 || read.badLine > text.count('\n') + 1)) std::abort();
        return 0;
    }
    for (const QString& mac : read.macs) {
        if (mac.size() != 12 || mac == QLatin1String("000000000000") || read.macs.count(mac) != 1) std::abort();
        if (QStringLiteral("13579BDF").contains(mac[1])) std::abort();  // a group address
        for (QChar c : mac)
            if (!QStringLiteral("0123456789ABCDEF").contains(c)) std::abort();
    }
    if (HvAclFile::Read(HvAclFile::Write(read.macs)).macs != read.macs) std::abort();
    return 0;
}
