// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "HvIni.h"
#include "HvNetInterface.h"
#include "HvPath.h"
#include "HvText.h"
#include "TestSupport.h"

namespace {

// Matches are replaced left to right without overlap, so aaa becomes ba; an empty pattern changes
// nothing. StripQuotes needs two or more characters opening and closing with a quote.
TEST(Text, ReplaceAllAndStripQuotes) {
    EXPECT_EQ(ReplaceAll("[A] and [A]", "[A]", "x"), "x and x");
    EXPECT_EQ(ReplaceAll("[A]", "[A]", "[A][A]"), "[A][A]");  // replaced text is not scanned again
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("text", "", "x"), "text");
    EXPECT_EQ(StripQuotes("\"inside\""), "inside");
    EXPECT_EQ(StripQuotes("\"\""), "");
    EXPECT_EQ(StripQuotes(""), "");
    EXPECT_EQ(StripQuotes("\""), "\"");
    EXPECT_EQ(StripQuotes("\"half"), "\"half");
}

// A separator is added only when the folder lacks a trailing slash or backslash; an empty folder
// gives the name alone.
TEST(Path, JoinPath) {
    EXPECT_EQ(JoinPath("/opt/tarvo", "f"), "/opt/tarvo/f");
    EXPECT_EQ(JoinPath("/opt/tarvo/", "f"), "/opt/tarvo/f");
    EXPECT_EQ(JoinPath("C:\\dir\\", "f"), "C:\\dir\\f");
    EXPECT_EQ(JoinPath("", "f"), "f");
}

TEST(Ini, ReadString) {
    tarvo::test::TempDir dir;
    const std::string path = dir.File("device.cfg");
    tarvo::test::WriteFile(path,
                           "[Program Information]\nAgent =  10.0.0.1  \nEmpty=\nLong=" + std::string(5000, 'y') + "\n");
    // Names match in any case and values are trimmed; an empty value or missing key returns the
    // default as given, values stop at 4095 characters, and a missing file gives the default.
    HvIni ini(path);
    EXPECT_EQ(ini.ReadString("program information", "agent", "x"), "10.0.0.1");
    EXPECT_EQ(ini.ReadString("Program Information", "Empty", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Program Information", "Missing", " dflt "), " dflt ");
    EXPECT_EQ(ini.ReadString("Other", "Agent", ""), "");
    EXPECT_EQ(ini.ReadString("Program Information", "Long", "").size(), 4095u);
    EXPECT_EQ(HvIni(dir.File("none.cfg")).ReadString("a", "b", "c"), "c");
}

TEST(NetInterfaces, LoopbackIsListed) {
    HvNetInterface list[10];
    const int count = ListNetInterfaces(list, 10);
    ASSERT_GT(count, 0);
    bool loopback = false;
    for (int i = 0; i < count; ++i) {
        if (list[i].Address == "127.0.0.1") {
            loopback = true;
            EXPECT_EQ(list[i].Netmask, "255.0.0.0");
            EXPECT_EQ(list[i].IsLoopback, 1);
            EXPECT_EQ(list[i].IsUp, 1);
        }
    }
    EXPECT_TRUE(loopback);
    // A zero capacity lists none; the overload taking a count returns a list of that size.
    EXPECT_EQ(ListNetInterfaces(list, 0), 0);
    EXPECT_EQ(ListNetInterfaces(1).size(), 1u);
}

}  // namespace
