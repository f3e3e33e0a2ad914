// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks the pages run on what the user typed before anything is written to the device.
// All are pure functions of their texts, except that IsValidUnicastMac shows its own warning.
#include <QString>

class QWidget;

class HvInputChecks {
public:
    // False for the empty text and for a blank as first or last character.
    static bool HasNoBlankEdge(const QString& text);
    // Dotted quad, first number 1-223, second and third 0-255, fourth 1-254.
    static bool IsValidHostIp(const QString& text);
    // Dotted quad, first number 1-223, the others 0-255.
    static bool IsValidIp(const QString& text);
    // Contiguous mask of at least two and at most 31 one bits, with no number exactly 1.
    static bool IsValidSubnetMask(const QString& text);
    // The address is a usable host (not the network, not the broadcast) of a sound subnet.
    static bool IsUsableHostInSubnet(const QString& address, const QString& mask);
    // Bytewise AND of both texts; unreadable parts count as 0.
    static QString NetworkOf(const QString& address, const QString& mask);
    // Every character is 7-bit.
    static bool IsAsciiText(const QString& text);
    // Refuses the empty text, "000000000000" and group addresses with the message
    // "Invalid MAC Address." titled "Warning".
    static bool IsValidUnicastMac(const QString& text, QWidget* parent = nullptr);
};
