// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPFile.h"

#include "HvTFTPPacket.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// One buffer of 64 KiB per file serves either reading or writing, so 128 blocks of 512 bytes pass
// through memory for each disk request.
constexpr std::size_t kBufferSize = 64 * 1024;

// Resolves `path` beneath `dirFd`: ".." may not climb above it and no symbolic link may
// point outside it (an escape fails with EXDEV).
int OpenBeneath(int dirFd, const char* path, std::uint64_t flags) {
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    // RESOLVE_NO_MAGICLINKS also refuses the kernel's magic links, such as those under /proc,
    // which could otherwise lead to a file outside the folder.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd;
    // openat2 has no libc wrapper here, so it is called through syscall and retried only while a
    // signal interrupts it; any other failure leaves errno for the caller to classify.
    do
        fd = static_cast<int>(syscall(SYS_openat2, dirFd, path, &how, sizeof how));
    while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenRoot(const std::string& root) {
    // An empty root means the current folder; O_PATH opens it only as the anchor for resolving
    // names beneath it.
    return open(root.empty() ? "." : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// ELOOP counts as an escape too, since the resolve flags give it for a refused magic link, so both
// are answered as an access violation.
bool IsEscape(int err) { return err == EXDEV || err == ELOOP; }

// Running out of descriptors or memory says nothing about the file, so callers answer these with
// code 0 rather than "not found".
bool IsOutOfResources(int err) { return err == EMFILE || err == ENFILE || err == ENOMEM; }

// ".tftp-" + 8 hexadecimal digits + ".part", as CreateForWrite names them.
bool IsUploadTempName(const std::string& name) {
    // Example: ".tftp-0a1b2c3d.part" is 6 + 8 + 5 = 19 bytes, with the suffix starting at index
    // 14.
    if (name.size() != 19 || name.compare(0, 6, ".tftp-") != 0 || name.compare(14, 5, ".part") != 0) return false;
    for (std::size_t i = 6; i < 14; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

// A dirFd of -1 marks a file that is read, or fed by a descriptor; only CreateForWrite passes a
// folder and names.
HvTFTPFile::HvTFTPFile(int fd, int dirFd, std::string tempName, std::string targetName)
    : fd_(fd),
      dirFd_(dirFd),
      tempName_(std::move(tempName)),
      targetName_(std::move(targetName)),
      buffer_(kBufferSize) {}

HvTFTPFile::~HvTFTPFile() {
    if (fd_ >= 0) close(fd_);
    if (dirFd_ >= 0) {
        // An upload never committed has its temporary removed here, so the target keeps its old
        // content; closing fd_ first also ends its lock.
        if (!committed_) unlinkat(dirFd_, tempName_.c_str(), 0);
        close(dirFd_);
    }
}

bool HvTFTPFile::IsSafeName(std::string_view name) {
    // A leading slash would make the name absolute; it is refused here, before any file-system
    // call.
    if (name.empty() || name.size() > MaxNameLength || name.front() == '/') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    std::size_t start = 0;
    // Running to start <= size lets a trailing slash yield an empty last part: "a/b" gives "a" and
    // "b" and stops at start 4, while "a/" gives "a" and then "", which is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::unique_ptr<HvTFTPFile> HvTFTPFile::OpenForRead(const std::string& root, const std::string& name, int& tftpError) {
    // The default answer is access violation, for a name that IsSafeName refuses.
    tftpError = HvTFTPPacket::ErrAccessViolation;
    if (!IsSafeName(name)) return nullptr;
    int rootFd = OpenRoot(root);
    if (rootFd < 0) {
        tftpError = IsOutOfResources(errno) ? HvTFTPPacket::ErrNotDefined : HvTFTPPacket::ErrFileNotFound;
        return nullptr;
    }
    // Non-blocking so that a FIFO planted under the root cannot stall the program.
    int fd = OpenBeneath(rootFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    // errno is saved before close, which may overwrite it.
    int err = errno;
    close(rootFd);
    if (fd < 0) {
        tftpError = IsEscape(err)           ? HvTFTPPacket::ErrAccessViolation
                    : IsOutOfResources(err) ? HvTFTPPacket::ErrNotDefined
                                            : HvTFTPPacket::ErrFileNotFound;
        return nullptr;
    }
    struct stat st {};
    // A folder, device or FIFO found beneath the root is answered as not found: only regular files
    // are served.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        tftpError = HvTFTPPacket::ErrFileNotFound;
        return nullptr;
    }
    return std::unique_ptr<HvTFTPFile>(new HvTFTPFile(fd, -1, {}, {}));
}

std::unique_ptr<HvTFTPFile> HvTFTPFile::CreateForWrite(const std::string& root, const std::string& name,
                                                       int& tftpError) {
    // Here every failure other than running out of resources answers access violation, including a
    // missing folder.
    tftpError = HvTFTPPacket::ErrAccessViolation;
    if (!IsSafeName(name)) return nullptr;
    int rootFd = OpenRoot(root);
    if (rootFd < 0) {
        if (IsOutOfResources(errno)) tftpError = HvTFTPPacket::ErrNotDefined;
        return nullptr;
    }
    // Example: "fw/image.bin" gives folder "fw" and target "image.bin"; a bare "image.bin" gives
    // folder ".". The temporary is created in that same folder, so renameat in Commit never
    // crosses file systems.
    std::size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
    std::string target = slash == std::string::npos ? name : name.substr(slash + 1);
    // The folder descriptor is kept for the file's life; openat and renameat work relative to it,
    // so a folder renamed meanwhile is still the one used.
    int dirFd = OpenBeneath(rootFd, folder.c_str(), O_PATH | O_DIRECTORY);
    int dirErr = errno;
    close(rootFd);
    if (dirFd < 0) {
        if (IsOutOfResources(dirErr)) tftpError = HvTFTPPacket::ErrNotDefined;
        return nullptr;
    }

    struct stat existing {};
    // AT_SYMLINK_NOFOLLOW examines a link at the target itself, so a link is seen as non-regular
    // and refused.
    bool exists = fstatat(dirFd, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // Only a plain file is replaced: not a folder, and not a symbolic link, which the
    // user may have pointed anywhere.
    if (exists && !S_ISREG(existing.st_mode)) {
        close(dirFd);
        return nullptr;
    }
    // At most 16 names are tried, and only a name collision (EEXIST) leads to another try; any
    // other error ends the loop.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint32_t r = 0;
        // Without four random bytes, the name is derived from the process id and the attempt
        // number, which still differs from one attempt to the next.
        if (getrandom(&r, sizeof r, 0) != sizeof r) r = static_cast<std::uint32_t>(getpid()) * 2654435761u + attempt;
        char temp[32];
        std::snprintf(temp, sizeof temp, ".tftp-%08x.part", r);
        // O_EXCL with O_NOFOLLOW means the temporary is always a new file, never an existing file
        // or a link planted under that name.
        int fd = openat(dirFd, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Held until the file is closed, by this process or by its end.
            flock(fd, LOCK_EX | LOCK_NB);
            // A replaced file keeps its permissions.
            if (exists) fchmod(fd, existing.st_mode & 07777);
            // The object now owns both descriptors and closes them in its destructor.
            return std::unique_ptr<HvTFTPFile>(new HvTFTPFile(fd, dirFd, temp, target));
        }
        if (errno != EEXIST) break;
    }
    // After 16 collisions errno is still EEXIST, which answers access violation.
    if (IsOutOfResources(errno)) tftpError = HvTFTPPacket::ErrNotDefined;
    close(dirFd);
    return nullptr;
}

std::unique_ptr<HvTFTPFile> HvTFTPFile::FromDescriptor(int fd, Committer committer) {
    // An upload that starts again after a failed attempt must not keep the old tail.
    if (committer && ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    // No folder is kept, so Commit on this file returns false: an upload into a descriptor is put
    // in place only through its committer, by way of Complete.
    std::unique_ptr<HvTFTPFile> file(new HvTFTPFile(fd, -1, {}, {}));
    file->committer_ = std::move(committer);
    return file;
}

int HvTFTPFile::RemoveStaleUploads(const std::string& root) {
    // The folder itself only: it is where this module stages its uploads, and what lies below
    // it (another program's folder, perhaps with files of the same pattern) is not ours.
    int dirFd = open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    // On success the stream owns dirFd, and closedir closes both.
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = readdir(dir)) {
        // DT_UNKNOWN comes from file systems that do not fill in d_type; the fstat below decides
        // for those.
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        if (!IsUploadTempName(e->d_name)) continue;
        // O_NOFOLLOW and O_NONBLOCK keep a link from being followed and a FIFO of that name from
        // blocking the open.
        int fd = openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st {};
        // Only a plain file nobody holds locked: a running server keeps its upload locked.
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            unlinkat(dirFd, e->d_name, 0) == 0)
            ++removed;
        if (fd >= 0) close(fd);
    }
    closedir(dir);
    return removed;
}

namespace {

// Positional, so that transfers sharing one descriptor never move each other's offset.
ssize_t ReadSome(int fd, std::uint8_t* out, std::size_t n, std::int64_t offset) {
    // Returns 0 at the end of the file, or -1 on an error other than EINTR.
    ssize_t r;
    do
        r = pread(fd, out, n, offset);
    while (r < 0 && errno == EINTR);
    return r;
}

// The caller's offset moves with each partial write, so after a failure it shows how far the data
// got; a pwrite of 0 bytes counts as a failure, so the loop always ends.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n, std::int64_t& offset) {
    while (n > 0) {
        ssize_t w = pwrite(fd, data, n, offset);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        offset += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

// Each refill reads a whole buffer from offset_, so offset_ counts bytes fetched from the file,
// not bytes handed out. Example: with n = 512, the first call fetches up to 65536 bytes and the
// next 127 calls are served from memory. An error part-way drops the bytes already copied and
// returns -1.
ssize_t HvTFTPFile::Read(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        if (bufferPos_ == bufferEnd_) {
            ssize_t r = ReadSome(fd_, buffer_.data(), buffer_.size(), offset_);
            if (r < 0) return -1;
            if (r == 0) break;
            offset_ += r;
            bufferPos_ = 0;
            bufferEnd_ = static_cast<std::size_t>(r);
        }
        std::size_t take = std::min(n - got, bufferEnd_ - bufferPos_);
        std::memcpy(out + got, buffer_.data() + bufferPos_, take);
        bufferPos_ += take;
        got += take;
    }
    return static_cast<ssize_t>(got);
}

bool HvTFTPFile::Write(const std::uint8_t* data, std::size_t n) {
    // Waiting bytes are flushed first when the new ones would not fit. Example: with 65200
    // waiting, a 512-byte block overflows 65536, so 65200 go to disk and the block is buffered at
    // the start.
    if (bufferEnd_ + n > buffer_.size() && !Flush()) return false;
    // A chunk larger than the whole buffer goes straight to disk after the flush.
    if (n > buffer_.size()) return WriteAll(fd_, data, n, offset_);
    std::memcpy(buffer_.data() + bufferEnd_, data, n);
    bufferEnd_ += n;
    return true;
}

bool HvTFTPFile::Flush() {
    // bufferEnd_ is cleared even on failure, so unwritten bytes are dropped and the caller must
    // fail the upload.
    bool ok = WriteAll(fd_, buffer_.data(), bufferEnd_, offset_);
    bufferEnd_ = 0;
    return ok;
}

bool HvTFTPFile::Commit() {
    // Only a file from CreateForWrite has a folder; after a successful commit, further calls
    // return true without renaming again.
    if (dirFd_ < 0 || committed_) return committed_;
    // The close comes before the rename, so a write error reported only at close fails the commit.
    // fd_ becomes -1 either way; committed_ stays false, so the destructor removes the temporary.
    if (close(fd_) != 0) {
        fd_ = -1;
        return false;
    }
    fd_ = -1;
    // A rename within one folder replaces the target in one step, so readers see either the old
    // file or the new one.
    committed_ = renameat(dirFd_, tempName_.c_str(), dirFd_, targetName_.c_str()) == 0;
    return committed_;
}

void HvTFTPFile::Complete(std::function<void(bool ok)> done) {
    // The committer gets offset_, which after a Flush is the number of bytes written, and may
    // answer through done later; otherwise Commit's result is given at once.
    if (committer_)
        committer_(offset_, std::move(done));
    else
        done(Commit());
}
