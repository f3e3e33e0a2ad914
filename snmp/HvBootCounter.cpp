// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvBootCounter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Splits a line into the engine ID (everything before the last blank) and the count text.
bool SplitLine(std::string_view line, std::string_view& id, std::string_view& count) {
    // Splitting at the last blank lets the ID itself contain spaces. For example, "80 00 1f 12 7"
    // gives the ID "80 00 1f 12" and the count "7".
    const auto blank = line.find_last_of(' ');
    if (blank == std::string_view::npos) return false;
    id = line.substr(0, blank);
    count = line.substr(blank + 1);
    return true;
}

template <typename F>
void ForEachLine(std::string_view content, F f) {
    // A trailing newline leaves content empty and ends the loop, so no empty last line is passed.
    // A final line without a newline is still passed.
    while (!content.empty()) {
        const auto end = content.find('\n');
        std::string_view line = content.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        if (end == std::string_view::npos) break;
        content.remove_prefix(end + 1);
    }
}

// An exclusive lock held for the object's life; released by the system also when the
// process dies holding it.
class FileLock {
public:
    // O_CLOEXEC keeps the lock descriptor out of programs this process executes. Mode 0600 applies
    // only when the lock file is newly created.
    explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0) return;
        int rc;
        // flock is retried when a signal interrupts the wait. Any other error leaves the lock not
        // held.
        while ((rc = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {}
        if (rc != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace

int HvBootCounter::Parse(std::string_view content, std::string_view engineId, int& boots) {
    int status = NoEntry;
    ForEachLine(content, [&](std::string_view line) {
        std::string_view id, count;
        // Only the first line with a matching ID counts. Later duplicates, blank lines and lines
        // without a blank are skipped.
        if (status != NoEntry || !SplitLine(line, id, count) || id != engineId) return;
        int value = 0;
        const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), value);
        // A count such as "12x", "-1", an empty count or one beyond int's range gives BadEntry
        // rather than NoEntry.
        if (ec != std::errc() || end != count.data() + count.size() || value < 0) {
            status = BadEntry;
            return;
        }
        boots = value;
        status = Found;
    });
    return status;
}

std::string HvBootCounter::Update(std::string_view content, std::string_view engineId, int boots) {
    std::string out;
    bool written = false;
    ForEachLine(content, [&](std::string_view line) {
        // Blank lines are dropped from the rewritten content.
        if (line.empty()) return;
        std::string_view id, count;
        if (SplitLine(line, id, count) && id == engineId) {
            // Later duplicates of the ID are dropped, so the saved file holds exactly one line for
            // it.
            if (written) return;
            written = true;
            out.append(engineId).append(" ").append(std::to_string(boots)).append("\n");
            return;
        }
        out.append(line).append("\n");
    });
    // For example, empty content with ID "abc" and boots 3 gives "abc 3\n".
    if (!written) out.append(engineId).append(" ").append(std::to_string(boots)).append("\n");
    return out;
}

int HvBootCounter::Load(const std::string& path, const std::string& engineId, int& boots) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return CannotOpen;
    // At most 1 MiB (1 << 20 bytes) is read. An entry beyond that point counts as absent.
    const QByteArray content = file.read(1 << 20);
    return Parse(std::string_view(content.constData(), static_cast<size_t>(content.size())), engineId, boots);
}

int HvBootCounter::Save(const std::string& path, const std::string& engineId, int boots) {
    QFile old(QString::fromStdString(path));
    QByteArray content;
    // A missing or unreadable old file counts as empty, so saving creates a file with one line.
    if (old.open(QIODevice::ReadOnly)) content = old.read(1 << 20);
    const std::string updated =
        Update(std::string_view(content.constData(), static_cast<size_t>(content.size())), engineId, boots);
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return CannotSave;
    // Sets owner read and write only (0600) on the file that will replace the old one.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(updated.data(), static_cast<qint64>(updated.size())) != static_cast<qint64>(updated.size()))
        return CannotSave;
    // commit renames the temporary file over the target. Found here means the file was saved.
    return file.commit() ? Found : CannotSave;
}

int HvBootCounter::Increment(const std::string& path, const std::string& engineId, int& boots) {
    // The lock covers the load and the save together, so two processes counting at once each get a
    // distinct count. It is released when lock goes out of scope, after Save.
    const FileLock lock(path + ".lock");
    if (!lock.Held()) return CannotSave;
    int stored = 0;
    const int loaded = Load(path, engineId, stored);
    if (loaded == BadEntry) return BadEntry;
    // A missing file or entry (CannotOpen or NoEntry) counts from 0, so the first stored count is
    // 1.
    if (loaded != Found) stored = 0;
    // At INT_MAX the count stays where it is instead of overflowing.
    if (stored < INT_MAX) ++stored;
    if (Save(path, engineId, stored) != Found) return CannotSave;
    boots = stored;
    return Found;
}
