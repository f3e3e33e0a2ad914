// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPAllowList.h"

// Entries are keyed by mode, then name, so a read and a write of one name are separate entries,
// and announcing a pair twice keeps it once.
void HvTFTPAllowList::Announce(const std::string& fileName, int mode) { expected_.emplace(mode, fileName); }

void HvTFTPAllowList::Withdraw(const std::string& fileName, int mode) { expected_.erase({mode, fileName}); }

void HvTFTPAllowList::Clear() { expected_.clear(); }

bool HvTFTPAllowList::Allows(const std::string& fileName, int mode) const {
    // The allow-all flag wins before any lookup.
    return all_ || IsAnnounced(fileName, mode);
}

bool HvTFTPAllowList::IsAnnounced(const std::string& fileName, int mode) const {
    return expected_.count({mode, fileName}) > 0;
}
