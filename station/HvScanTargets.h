// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The addresses a discovery covers, from what the user typed: CIDR ranges (at most
// MaxRange addresses, a /20 in IPv4; the hosts of the network, without its network and
// broadcast addresses), address ranges ("192.0.2.10-192.0.2.60"), single
// addresses, host names, and files holding any of these (one or more a line, '#' comments).
// Everything is checked before anything is sent; a mistake names the text it is about.
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class HvScanTargets {
public:
    static constexpr int MaxRange = 4096;   // one CIDR or address range
    static constexpr int MaxTotal = 65536;  // the whole discovery

    // Adds one item; false with `error` naming the item when it is wrong. Host names are
    // looked up here (blocking: a command line or a dialog's OK, never a poll).
    bool Add(const QString& item, QString& error);
    // Every item of a file.
    bool AddFile(const QString& path, QString& error);

    // Distinct addresses in address order (IPv4 before IPv6).
    const std::vector<QHostAddress>& Addresses() const { return addresses_; }
    // Sorts and removes duplicates; called by Add and AddFile.
    void Normalise();

    static bool LessThan(const QHostAddress& a, const QHostAddress& b);
    // A host name as RFC 1123 allows it: labels of letters, digits and inner hyphens.
    static bool IsHostName(const QString& text);

private:
    bool AddRange(quint32 first, quint32 last, const QString& item, QString& error);
    std::vector<QHostAddress> addresses_;
};
