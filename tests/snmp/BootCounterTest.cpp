// SPDX-License-Identifier: GPL-3.0-or-later
// The engine-boots file and the engine-ID discovery messages.
#include "HvBootCounter.h"
#include "HvEngineIdProbe.h"
#include "HvException.h"
#include "HvMessages.h"
#include "HvSNMPSession.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// boots stays at -7 in every case that is not Found, so Parse writes it only on success. With
// duplicates the first line wins ("me 3\r\nme 9" gives 3, and the CR is tolerated). A negative or
// too large number is BadEntry, while a name without a number is NoEntry.
TEST(BootCounterTest, ParseAndUpdateKeepOtherEngines) {
    struct Case {
        const char* content;
        int status;
        int boots;
    } cases[] = {
        {"", HvBootCounter::NoEntry, -7},
        {"other 5\n", HvBootCounter::NoEntry, -7},
        {"other 5\nme 12\n", HvBootCounter::Found, 12},
        {"me 3\r\nme 9\n", HvBootCounter::Found, 3},
        {"me twelve\n", HvBootCounter::BadEntry, -7},
        {"me -1\n", HvBootCounter::BadEntry, -7},
        {"me 99999999999\n", HvBootCounter::BadEntry, -7},
        {"me\n", HvBootCounter::NoEntry, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        int boots = -7;
        EXPECT_EQ(HvBootCounter::Parse(c.content, "me", boots), c.status);
        EXPECT_EQ(boots, c.boots);
    }
    // Update keeps the lines of other engines, collapses every line of this engine into one, and
    // ends a file that had no final newline before appending.
    EXPECT_EQ(HvBootCounter::Update("other 5\nme 1\nme 2\n", "me", 4), "other 5\nme 4\n");
    EXPECT_EQ(HvBootCounter::Update("other 5", "me", 1), "other 5\nme 1\n");
}

TEST(BootCounterTest, OpeningTheSessionCountsBootsInTheGivenFolder) {
    tarvo::test::TempDir dir;
    const std::string file = dir.File(HvBootCounterFileName);
    // Opening twice in the same folder, once with a trailing slash, reaches one file and counts 1
    // then 2.
    OpenSnmpSession(dir.Path());
    OpenSnmpSession(dir.Path() + "/");
    int boots = 0;
    EXPECT_EQ(HvBootCounter::Load(file, HvLocalEngineId, boots), HvBootCounter::Found);
    EXPECT_EQ(boots, 2);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // No permission bits for group or others may remain on the counter file.
    EXPECT_EQ(st.st_mode & 077, 0u) << "not readable by others";
    EXPECT_EQ(DefaultTimeout, 100u);

    // A damaged entry for the local engine makes the next open throw -507, with the file path
    // appended to the message text.
    tarvo::test::WriteFile(file, std::string(HvLocalEngineId) + " garbage\n");
    try {
        OpenSnmpSession(dir.Path());
        ADD_FAILURE() << "a damaged counter is refused";
    } catch (const HvException& e) {
        EXPECT_EQ(e.Code(), -507);
        EXPECT_EQ(e.Text(), MessageText(-507) + " (" + file + ")");
    }
    try {
        // The counter path becomes file/HvBootCounterFileName, which cannot be created under a
        // regular file, so the open throws -508 naming that path.
        OpenSnmpSession(file);  // a file where the folder should be
        ADD_FAILURE() << "an unwritable counter is refused";
    } catch (const HvException& e) {
        EXPECT_EQ(e.Code(), -508);
        EXPECT_EQ(e.Text(), MessageText(-508) + " (" + file + "/" + HvBootCounterFileName + ")");
    }
    OpenSnmpSession("");
}

TEST(EngineIdProbeTest, ReadsOnlyWellFormedMessages) {
    HvEngineIdProbe::Report report;
    // A request built with a message ID must parse back to the same ID with no engine ID. Every
    // strict prefix of it must be refused.
    const std::string request = HvEngineIdProbe::Request(0x12345);
    ASSERT_TRUE(HvEngineIdProbe::Parse(request, report));
    EXPECT_EQ(report.MessageId, 0x12345);
    EXPECT_TRUE(report.EngineId.empty());
    for (size_t n = 0; n < request.size(); ++n)
        EXPECT_FALSE(HvEngineIdProbe::Parse(request.substr(0, n), report)) << n;

    // A report as net-snmp's agent sends it (header, then engine ID, boots 7 and time 300).
    const std::string engine("\x80\x00\x1f\x88\x80\x01\x02\x03\x04", 9);
    std::string usm = std::string("\x04\x09", 2) + engine + "\x02\x01\x07" + std::string("\x02\x02\x01\x2c", 4) +
                      std::string("\x04\x00\x04\x00\x04\x00", 6);
    // Each wrapper gets a single length byte, so every part built this way must stay below 128
    // bytes.
    usm = "\x30" + std::string(1, static_cast<char>(usm.size())) + usm;
    const std::string header("\x30\x0f\x02\x03\x01\x23\x45\x02\x02\x05\xdc\x04\x01\x00\x02\x01\x03", 17);
    std::string body = std::string("\x02\x01\x03", 3) + header + "\x04" +
                       std::string(1, static_cast<char>(usm.size())) + usm + std::string("\x30\x00", 2);
    const std::string reply = "\x30" + std::string(1, static_cast<char>(body.size())) + body;
    // Parse must return the message ID, engine ID, boots and time carried by the reply.
    ASSERT_TRUE(HvEngineIdProbe::Parse(reply, report));
    EXPECT_EQ(report.MessageId, 0x12345);
    EXPECT_EQ(report.EngineId, engine);
    EXPECT_EQ(report.Boots, 7u);
    EXPECT_EQ(report.Time, 300u);
}

}  // namespace
