// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A named, process-lifetime guard standing in for a Windows named mutex: an exclusively
// locked file in the user's runtime directory. The kernel drops the lock when the process
// ends, however it ends, so a crashed module never blocks the next one.
#include <QString>

class HvInstanceLock {
public:
    // directory empty = HvUserDirs::RuntimeDirectory().
    explicit HvInstanceLock(const QString& name, const QString& directory = {});
    ~HvInstanceLock();
    HvInstanceLock(const HvInstanceLock&) = delete;
    HvInstanceLock& operator=(const HvInstanceLock&) = delete;

    // True when this object now holds the lock. False when another process holds it
    // (Error() empty) or when the lock file cannot be made or locked (Error() says why).
    bool Acquire();
    bool Held() const { return fd_ >= 0; }
    QString FilePath() const { return path_; }
    const QString& Error() const { return error_; }

    // The name made safe as one file-name component: bytes outside [A-Za-z0-9._~-]
    // are percent-encoded, so distinct names never share a file.
    static QString SafeFileName(const QString& name);

private:
    QString name_;
    QString directory_;
    QString path_;
    QString error_;
    int fd_ = -1;
};
