// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The devices the station knows, kept in the user's data folder
// ($XDG_DATA_HOME/tarvo-station/fleet): address, name and which credential profile each
// answered to, one device a line, tab-separated. Never a secret: the profile is named,
// not stored.
#include <QString>

#include <vector>

struct HvFleetEntry {
    QString Address;
    QString Name;
    QString Profile;  // e.g. "v2c community #1"
};

class HvFleetFile {
public:
    static QString Path();
    // An absent file is an empty fleet; false with `error` for an unreadable one.
    static bool Load(std::vector<HvFleetEntry>& out, QString& error);
    // Adds or updates by address; written whole to a new file that then replaces the old,
    // so an interrupted write loses nothing.
    static bool Merge(const std::vector<HvFleetEntry>& entries, QString& error);
    // Replaces the whole fleet (devices removed or renamed by hand), written the same way.
    static bool Save(std::vector<HvFleetEntry> fleet, QString& error);
};
