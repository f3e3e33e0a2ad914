// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reads a page makes one after the other as it opens. Against a device that does not
// answer, every synchronous read holds the window for its whole time-out: after the first
// read that got no answer the page skips the others (and the writes and table reads its
// opening would start), and says so once.
#include <QString>

class HvSNMPRequest2Edits;
class HvStatusBar;

class HvOpeningReads {
public:
    // Reads request unless the device has not answered an earlier read. False when the read
    // failed or was skipped; a failure is reported by the binding as always.
    bool Get(HvSNMPRequest2Edits& request);
    // True once a read got no answer.
    bool Silent() const { return silent_; }
    // Says in bar that the other settings were not read, when the device was silent.
    void Report(HvStatusBar* bar) const;

    static const QString SilentText;

private:
    bool silent_ = false;
};
