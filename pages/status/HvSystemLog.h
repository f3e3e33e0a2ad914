// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system log as the device uploads it: one entry a line, "time|[type]message". The file
// is the device's text, so nothing in it is trusted: lines with control characters are
// skipped, overlong lines are cut, text that is not UTF-8 is read as Latin-1, characters
// that would break or reorder a line where it is shown (C1 controls, line separators,
// bidirectional controls) are shown as "\uXXXX" escapes and a backslash as "\\", and of a
// very large file only the end is read. Every such step is counted for the page to say so.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct HvLogLine {
    QString time;
    QString type;
    QString message;
};

// Splits one line: the time before the first "|" (trimmed), the type between the next "["
// and "]", the rest as the message. Missing separators leave their parts empty.
HvLogLine ParseLogLine(const QString& line);

struct HvLogRead {
    static constexpr int MaxLineLength = 2048;
    static constexpr int MaxLines = 20000;
    static constexpr qint64 MaxFileBytes = qint64(4) << 20;

    std::vector<HvLogLine> lines;
    int unreadable = 0;       // lines with control characters, skipped
    int withoutTime = 0;      // lines without "|"
    int cut = 0;              // lines longer than MaxLineLength, cut
    int dropped = 0;          // the oldest lines beyond MaxLines
    qint64 skippedBytes = 0;  // the start of a file larger than MaxFileBytes

    // What was skipped, cut or left out, for the status line; empty when nothing was.
    QString Notes() const;
};

HvLogRead ReadLogText(const QByteArray& text);
// False when the file cannot be opened or read; read is left as it was then.
bool ReadLogFile(const QString& path, HvLogRead& read);
