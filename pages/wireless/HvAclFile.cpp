// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvAclFile.h"

#include "HvStationMac.h"

namespace {

// -1 marks any character that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 12 digits of a station address (not all zero, not a group address), or empty.
QString StationAddress(QByteArrayView line) {
    QString mac;
    for (char c : line) {
        // The rest of the line after '#' is a comment.
        if (c == '#') break;
        if (c == ':' || c == '-' || c == ' ' || c == '\t' || c == '\r') continue;
        // A thirteenth digit or any other character gives "?". Its length is not 12, so Read
        // reports the line.
        if (HexValue(c) < 0 || mac.size() == 12) return QStringLiteral("?");
        mac.append(QChar::fromLatin1(c).toUpper());
    }
    // An empty line, or one holding only a comment, gives an empty string and is skipped.
    if (mac.isEmpty()) return mac;
    return HvStationMac::IsStation(mac) ? mac : QStringLiteral("?");
}

}  // namespace

HvAclRead HvAclFile::Read(const QByteArray& text) {
    HvAclRead read;
    if (text.size() > MaxBytes) {
        read.tooLarge = true;
        return read;
    }
    int lineNo = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        // The last line may have no newline and ends with the text.
        if (end < 0) end = text.size();
        const QByteArrayView line(text.constData() + start, end - start);
        start = end + 1;
        ++lineNo;
        const QString mac = StationAddress(line);
        if (mac.isEmpty()) continue;
        // One bad line rejects the whole text. The list is emptied so that no part of it is used.
        if (mac.size() != 12) {
            read.badLine = lineNo;
            read.macs.clear();
            return read;
        }
        // An address seen before is dropped, so the first occurrence keeps its place.
        if (!read.macs.contains(mac)) read.macs << mac;
    }
    return read;
}

QByteArray HvAclFile::Write(const QStringList& macs) {
    QByteArray out;
    for (const QString& mac : macs)
        out += mac.toLatin1() + '\n';
    return out;
}
