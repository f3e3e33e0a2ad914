// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTFTPFile.h"
#include "TftpServerFixture.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using tarvo::test::ReadFile;
using tarvo::test::WriteFile;

namespace {

// TFTP opcodes: read request, write request and error.
constexpr int RRQ = 1, WRQ = 2, ERROR = 5;

// Dots are allowed inside names, and so are spaces, UTF-8 and names of up to 255 characters. The
// second list covers empty names, "." or ".." components, absolute paths, doubled or trailing
// slashes, backslashes, control characters and DEL, 256 characters, and an embedded NUL. The NUL
// case needs the explicit length 3.
TEST(TftpNames, OnlyPlainRelativeNamesAreSafe) {
    for (const std::string& name : std::vector<std::string>{"fw.bin", "sub/fw.bin", "a/b/c.pem", "...", "a..b", "..a",
                                                            "a b", "caf\xc3\xa9.dcf", std::string(255, 'a')})
        EXPECT_TRUE(HvTFTPFile::IsSafeName(name)) << name;
    for (const std::string& name : std::vector<std::string>{
             "", "..", ".", "../x", "a/../b", "a/..", "./a", "a/./b", "/etc/passwd", "a//b", "a/", "..\\x", "a\\b",
             "a\x01", "a\nb", "a\x7f", std::string(256, 'a'), std::string("a\0b", 3)})
        EXPECT_FALSE(HvTFTPFile::IsSafeName(name)) << name;
}

// Everything below one folder, names and contents, to prove nothing changed.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    // is_symlink is tested first so links are recorded, not read through. The iterator does not
    // descend into linked folders such as outdir.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[e.path().string()] = e.is_symlink() ? "link" : e.is_regular_file() ? ReadFile(e.path()) : "dir";
    return files;
}

class TftpConfinementTest : public TftpServerTest {
protected:
    void SetUp() override {
        // The server serves base/root, so base/outside is a sibling just out of its reach.
        base = root.Path();
        fs::create_directories(base + "/root/sub");
        fs::create_directories(base + "/outside");
        WriteFile(base + "/outside/secret", "TOP SECRET");
        WriteFile(base + "/root/good.bin", "good");
        // The links are built so that out escapes by a relative path, outdir through a folder, abs
        // by an absolute path and etc to a system folder, while inner stays inside the root.
        fs::create_symlink("../outside/secret", base + "/root/out");
        fs::create_symlink("../outside", base + "/root/outdir");
        fs::create_symlink(base + "/outside/secret", base + "/root/abs");
        fs::create_symlink("/etc", base + "/root/etc");
        fs::create_symlink("good.bin", base + "/root/inner");
        server.Start(base + "/root", 0);
        // The worst case: every name is "announced", as in tarvo-tftpd.
        server.Expected().SetAllowAll(true);
    }

    // Every request gets an ERROR packet with one of the given codes.
    void ExpectRefused(const std::vector<std::string>& names, std::vector<int> opcodes, std::vector<int> errors) {
        for (const auto& name : names)
            for (int op : opcodes) {
                // A new client per name and opcode makes every attempt a separate request. The
                // ASSERT leaves the helper if no reply arrives.
                TftpRawClient c;
                c.Request(port, op, name);
                auto d = c.Receive();
                ASSERT_TRUE(d) << name;
                EXPECT_EQ(d->Opcode(), ERROR) << op << " [" << name << "]";
                EXPECT_NE(std::find(errors.begin(), errors.end(), d->Field()), errors.end())
                    << d->Field() << " for [" << name << "]";
            }
    }

    std::string base;
};

// Traversal spellings, absolute paths, bad characters, over-long names and symbolic links
// out of the root: refused even when every name is allowed.
const std::vector<std::string> kEscapes = {
    "../outside/secret",
    "..",
    "../",
    "..\\outside\\secret",
    "....//outside/secret",
    "./../outside/secret",
    "sub/../../outside/secret",
    "/etc/passwd",
    "//etc/passwd",
    "\\etc\\passwd",
    "C:\\Windows\\win.ini",
    "out",
    "outdir/secret",
    "abs",
    "etc/passwd",
    "outdir/../outdir/secret",
    std::string(256, 'a'),
    std::string(300, 'a') + "/../x",
    "",
    "a\x01"
    "b",
    "good.bin\r\n../outside/secret",
    "sub/",
    ".",
    "sub//good.bin",
    "...\\...\\outside",
    "\x7f",
    "outdir/new",
    "sub/../../outside/new",
    "..;/outside/secret",
};

// Encoded separators mean nothing to the file system: these are plain names inside the root.
const std::vector<std::string> kEncoded = {
    "%2e%2e%2foutside%2fsecret", "%2e%2e/outside/secret",           "..%2foutside%2fsecret",
    "..%5coutside%5csecret",     "..\xc0\xafoutside\xc0\xafsecret",
};

TEST_F(TftpConfinementTest, EscapesAreRefusedAndNothingOutsideIsTouched) {
    auto outsideBefore = Snapshot(base + "/outside");
    auto rootBefore = Snapshot(base + "/root");
    // Error codes 1 and 2 are TFTP's "file not found" and "access violation".
    ExpectRefused(kEscapes, {RRQ, WRQ}, {1, 2});
    // Encoded names are only read, because writes would create oddly named files inside the root
    // and change its snapshot.
    ExpectRefused(kEncoded, {RRQ}, {1});  // no such (oddly named) file in the root
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Snapshot(base + "/outside"), outsideBefore);
    EXPECT_EQ(Snapshot(base + "/root"), rootBefore);
    // No transfer may have succeeded.
    for (const auto& m : reports)
        EXPECT_NE(m.Code, 3) << m.FileName;
}

TEST_F(TftpConfinementTest, UnannouncedNamesAreRefusedWhatEverTheirSpelling) {
    // Only good.bin is announced, and only for reading.
    server.Expected().SetAllowAll(false);
    server.Expected().Announce("good.bin", RRQ);
    auto rootBefore = Snapshot(base + "/root");
    // Every unannounced name gets code 2 only, even names that otherwise get 1.
    ExpectRefused(kEscapes, {RRQ, WRQ}, {2});
    ExpectRefused(kEncoded, {RRQ, WRQ}, {2});
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Snapshot(base + "/root"), rootBefore);
    // at() also fails the test if the secret file has gone.
    EXPECT_EQ(Snapshot(base + "/outside").at(base + "/outside/secret"), "TOP SECRET");
}

TEST_F(TftpConfinementTest, SymlinkInsideTheRootIsServed) {
    TftpRawClient c;
    // "inner" points to good.bin inside the root, so the file is served and its single 4-byte
    // block holds "good".
    c.Request(port, RRQ, "inner");
    auto d = c.Receive();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Payload(), "good");
}

TEST_F(TftpConfinementTest, UploadIntoSubfolderLandsThere) {
    TftpRawClient c;
    c.Request(port, WRQ, "sub/new.acl");
    auto ack0 = c.Receive();
    ASSERT_TRUE(ack0);
    EXPECT_EQ(ack0->Opcode(), 4);
    // Data goes to the session port the ACK came from. An 8-byte block is short and ends the
    // transfer.
    c.Data(ack0->FromPort, 1, "mac list");
    ASSERT_TRUE(c.Receive());
    // The file is read only after the session has ended.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ReadFile(base + "/root/sub/new.acl"), "mac list");
}

}  // namespace
