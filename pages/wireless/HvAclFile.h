// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MAC access-control list as text, the way the device reads and writes its ".acl" files
// and the way the page imports and exports the list: one station address a line, 12 hex
// digits with ':' or '-' allowed between them, '#' to the end of the line a comment, CR,
// spaces and tabs ignored, empty lines skipped. An address given twice is kept once. A
// station address is one that HvStationMac::IsStation takes, as for the connected clients.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct HvAclRead {
    QStringList macs;  // 12 upper-case digits each, in file order, each once
    int badLine = 0;   // the first line that is not a station address; 0 when the text is sound
    bool tooLarge = false;

    bool Ok() const { return badLine == 0 && !tooLarge; }
};

namespace HvAclFile {

// More than this is no list the device could hold: refused before it is read.
constexpr qsizetype MaxBytes = 64 * 1024;

HvAclRead Read(const QByteArray& text);
// One address a line, as read back by Read.
QByteArray Write(const QStringList& macs);

}  // namespace HvAclFile
