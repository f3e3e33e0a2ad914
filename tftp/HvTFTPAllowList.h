// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transfers the server expects: a page announces the file name and direction before it
// tells the device to transfer, and every other request is refused. The standalone server
// allows every file below its root instead.
#include <set>
#include <string>
#include <utility>

class HvTFTPAllowList {
public:
    // mode: HvTFTPMsg::ReadRequest (the device fetches) or WriteRequest (the device stores).
    void Announce(const std::string& fileName, int mode);
    void Withdraw(const std::string& fileName, int mode);
    void Clear();
    void SetAllowAll(bool all) { all_ = all; }
    bool Allows(const std::string& fileName, int mode) const;
    // Announced by name, not merely allowed by SetAllowAll.
    bool IsAnnounced(const std::string& fileName, int mode) const;

private:
    std::set<std::pair<int, std::string>> expected_;
    bool all_ = false;
};
