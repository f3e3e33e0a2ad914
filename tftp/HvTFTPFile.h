// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file behind one transfer, confined to the server's root folder. Names from the
// network are checked before any file-system call, and paths are resolved beneath the root
// so that neither ".." nor a symbolic link can lead out of it. An upload is received into a
// temporary file beside its target and replaces the target only on Commit, so a failed
// transfer leaves the user's existing file as it was. The temporary file is locked while it
// is written, so that a server starting later can tell one left by a killed server.
// The TFTP service gets its files as descriptors from the modules instead: it reads and writes
// them at its own offsets and leaves putting an upload in place to the module that staged it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class HvTFTPFile {
public:
    static constexpr std::size_t MaxNameLength = 255;

    ~HvTFTPFile();
    HvTFTPFile(const HvTFTPFile&) = delete;
    HvTFTPFile& operator=(const HvTFTPFile&) = delete;

    // A relative name of at most 255 bytes, without backslashes or control characters,
    // whose "/"-separated components are neither empty, "." nor "..".
    static bool IsSafeName(std::string_view name);

    // On failure these return null and set tftpError to the RFC 1350 code to answer with:
    // 1 (not found) or 2 (access violation), or 0 when the process has run out of file
    // descriptors or memory.
    static std::unique_ptr<HvTFTPFile> OpenForRead(const std::string& root, const std::string& name, int& tftpError);
    static std::unique_ptr<HvTFTPFile> CreateForWrite(const std::string& root, const std::string& name, int& tftpError);

    // Asked, once an upload into a descriptor has been received and flushed, to put the file in
    // place; answers through `done` (at once or later) whether that worked.
    using Committer = std::function<void(std::int64_t size, std::function<void(bool ok)> done)>;
    // Takes over `fd`, a regular file opened by someone else. Read from the start at its own
    // offset (several transfers may share one file), or, with a committer, emptied and written.
    static std::unique_ptr<HvTFTPFile> FromDescriptor(int fd, Committer committer = {});

    // Reads up to n bytes (fewer only at the end of the file); -1 on a read error.
    ssize_t Read(std::uint8_t* out, std::size_t n);
    // Buffered: a failure to store may show at a later Write or at Flush.
    bool Write(const std::uint8_t* data, std::size_t n);
    bool Flush();
    // Puts a completed, flushed upload in place of its target.
    bool Commit();
    // Commits a flushed upload: in place at once, or through the descriptor's committer.
    void Complete(std::function<void(bool ok)> done);
    // The open file, for handing it to the TFTP service.
    int Descriptor() const { return fd_; }

    // Removes the temporary files of uploads that no running server writes any more, in the
    // root folder itself (not below it). Returns how many went.
    static int RemoveStaleUploads(const std::string& root);

private:
    HvTFTPFile(int fd, int dirFd, std::string tempName, std::string targetName);

    int fd_ = -1;
    int dirFd_ = -1;  // uploads only: the target's folder
    std::string tempName_;
    std::string targetName_;
    bool committed_ = false;
    Committer committer_;
    std::int64_t offset_ = 0;  // the next byte to read, or to write once the buffer is flushed
    // Blocks are 512 bytes; the disk sees far fewer, larger requests.
    std::vector<std::uint8_t> buffer_;
    std::size_t bufferPos_ = 0;  // reading: next byte to hand out
    std::size_t bufferEnd_ = 0;  // reading: bytes held; writing: bytes waiting
};
