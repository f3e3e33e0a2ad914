// SPDX-License-Identifier: GPL-3.0-or-later
// Requests as they arrive on the listening port: parsing, the name check and the
// confinement of names to a root folder.
#include "HvTFTPFile.h"
#include "HvTFTPPacket.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string& Root() {
    static const std::string root = [] {
        char tmpl[] = "/tmp/fuzz-tftp-root-XXXXXX";
        static std::string dir = mkdtemp(tmpl);
        std::atexit([] { std::filesystem::remove_all(dir); });
        FILE* f = std::fopen((dir + "/fw.bin").c_str(), "wb");
        std::fputs("firmware", f);
        std::fclose(f);
        return dir + "/";
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto request = HvTFTPPacket::ParseRequest({data, size});
    if (!request) return 0;
    bool safe = HvTFTPFile::IsSafeName(request->FileName);
    int tftpError = 0;
    auto file = HvTFTPFile::OpenForRead(Root(), request->FileName, tftpError);
    if (file && !safe) std::abort();  // an unsafe name must never reach the file system
    if (file) {
        std::uint8_t block[HvTFTPPacket::BlockSize];
        file->Read(block, sizeof block);
    }
    return 0;
}
