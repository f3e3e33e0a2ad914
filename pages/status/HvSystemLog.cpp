// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSystemLog.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

HvLogLine ParseLogLine(const QString& line) {
    HvLogLine l;
    QString rest = line;
    if (const qsizetype bar = rest.indexOf(u'|'); bar >= 0) {
        l.time = rest.left(bar).trimmed();
        rest.remove(0, bar + 1);
    }
    if (const qsizetype open = rest.indexOf(u'['); open >= 0) rest.remove(0, open + 1);
    if (const qsizetype close = rest.indexOf(u']'); close >= 0) {
        l.type = rest.left(close);
        rest.remove(0, close + 1);
    }
    l.message = rest;
    return l;
}

namespace {
bool HasControlCharacters(QByteArrayView line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && b != '\t') || b == 0x7f;
    });
}

QString Decode(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Characters that would end a line or reorder one where it is shown: the C1 controls (U+0085
// ends a line), the line and paragraph separators, and the bidirectional marks, embeddings,
// overrides and isolates. One entry of the device's must show as one entry, in its order.
bool Disguising(char16_t c) {
    return (c >= 0x80 && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The line as shown: those characters as "\uXXXX" and the backslash doubled, as the command
// line escapes, so that the device's own text cannot pass for an escape. At most
// MaxLineLength characters, never ending inside an escape or a surrogate pair.
QString Shown(const QString& decoded, bool& cut) {
    QString out;
    out.reserve(std::min<qsizetype>(decoded.size(), HvLogRead::MaxLineLength));
    cut = false;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i].unicode();
        const qsizetype need = c == u'\\' ? 2 : Disguising(c) ? 6 : QChar::isHighSurrogate(c) ? 2 : 1;
        if (out.size() + need > HvLogRead::MaxLineLength) {
            cut = true;
            break;
        }
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (Disguising(c))
            out += QLatin1String("\\u") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
        else if (QChar::isHighSurrogate(c) && i + 1 < decoded.size())
            out += decoded.mid(i++, 2);
        else
            out += QChar(c);
    }
    return out;
}

QString Count(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}
}  // namespace

HvLogRead ReadLogText(const QByteArray& text) {
    HvLogRead read;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        QByteArrayView line(text.constData() + start, end - start);
        start = end + 1;
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        if (HasControlCharacters(line)) {
            ++read.unreadable;
            continue;
        }
        bool cut = false;
        const QString decoded = Shown(Decode(line), cut);
        if (cut) ++read.cut;
        if (!decoded.contains(u'|')) ++read.withoutTime;
        read.lines.push_back(ParseLogLine(decoded));
    }
    if (read.lines.size() > size_t(HvLogRead::MaxLines)) {
        read.dropped = int(read.lines.size()) - HvLogRead::MaxLines;
        read.lines.erase(read.lines.begin(), read.lines.begin() + read.dropped);
    }
    return read;
}

bool ReadLogFile(const QString& path, HvLogRead& read) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    qint64 skipped = 0;
    if (size > HvLogRead::MaxFileBytes) {
        skipped = size - HvLogRead::MaxFileBytes;
        if (!file.seek(skipped)) return false;
    }
    QByteArray text = file.read(HvLogRead::MaxFileBytes);
    if (file.error() != QFileDevice::NoError) return false;
    if (skipped > 0) {
        // The first line read is most likely a part of one: it goes as well.
        const qsizetype newline = text.indexOf('\n');
        const qsizetype partial = newline < 0 ? text.size() : newline + 1;
        text.remove(0, partial);
        skipped += partial;
    }
    read = ReadLogText(text);
    read.skippedBytes = skipped;
    return true;
}

QString HvLogRead::Notes() const {
    QStringList notes;
    if (unreadable > 0) notes << Count(unreadable, "unreadable line skipped", "unreadable lines skipped");
    if (withoutTime > 0) notes << Count(withoutTime, "line without time", "lines without time");
    if (cut > 0)
        notes << Count(cut, "long line", "long lines") + QStringLiteral(" cut to %1 characters").arg(MaxLineLength);
    if (dropped > 0 || skippedBytes > 0)
        notes << QStringLiteral("only the last %1 lines of a large file shown").arg(lines.size());
    return notes.join(QStringLiteral("; "));
}
