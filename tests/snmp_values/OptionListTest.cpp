// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "HvOptionList.h"
#include "HvSNMPCodes.h"

namespace {

// The list ends at the pair with a null text, not at the value 0, so {0, "Disable"} is an entry.
const HvOptionPair kEnable[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kEnableList(kEnable);

// A control with the combo-box interface FillItems and SelectIn use.
struct FakeCombo {
    QStringList items{"stale"};
    int index = 5;
    void clear() { items.clear(); }
    void addItem(const QString& text) { items << text; }
    void setCurrentIndex(int i) { index = i; }
};

// A value or text the list lacks comes back unchanged; ValueOf ignores case here.
TEST(OptionList, TextOfAndValueOf) {
    EXPECT_EQ(kEnableList.TextOf("1"), "Enable");
    EXPECT_EQ(kEnableList.TextOf("0"), "Disable");
    EXPECT_EQ(kEnableList.TextOf("5"), "5");
    EXPECT_EQ(kEnableList.TextOf("(NULL)"), "(NULL)");
    EXPECT_EQ(kEnableList.TextOf("1x"), "1x");
    EXPECT_EQ(kEnableList.ValueOf("enable"), "1");
    EXPECT_EQ(kEnableList.ValueOf("DISABLE"), "0");
    EXPECT_EQ(kEnableList.ValueOf("On"), "On");
}

// Count excludes the end marker; for duplicates the first entry wins, so "0" gives "Zero" and
// "Two" gives 2.
TEST(OptionList, ZeroValueInTheMiddleDoesNotEndTheListAndFirstMatchWins) {
    const HvOptionPair pairs[] = {{2, "Two"}, {0, "Zero"}, {3, "Three"}, {0, "Again"}, {4, "Two"}, {0, nullptr}};
    HvOptionList list(pairs);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.TextOf("0"), "Zero");
    EXPECT_EQ(list.ValueOf("Two"), "2");
    EXPECT_EQ(list.Entry(2).Text, "Three");
}

// The last constructor argument 1 makes matches case-sensitive in both directions; 0 makes them
// ignore case.
TEST(OptionList, CaseSensitiveAndTextValues) {
    const HvOptionTextPair pairs[] = {{"ab", "Alpha"}, {"cd", "Gamma"}, {nullptr, nullptr}};
    HvOptionList exact(pairs, HvOptionList::TextValues, 1);
    EXPECT_EQ(exact.ValueOf("alpha"), "alpha");
    EXPECT_EQ(exact.ValueOf("Alpha"), "ab");
    EXPECT_EQ(exact.TextOf("AB"), "AB");
    HvOptionList loose(pairs, HvOptionList::TextValues, 0);
    EXPECT_EQ(loose.TextOf("AB"), "Alpha");
}

// Only the prefix is mapped and the rest is kept ("ab:7" gives "Port 7"); text shorter than the
// prefix stays as it is.
TEST(OptionList, PrefixValuesReplaceOnlyThePrefix) {
    const HvOptionTextPair pairs[] = {{"ab:", "Port "}, {nullptr, nullptr}};
    HvOptionList list(pairs, HvOptionList::PrefixValues);
    EXPECT_EQ(list.TextOf("ab:7"), "Port 7");
    EXPECT_EQ(list.ValueOf("port 12"), "ab:12");
    EXPECT_EQ(list.TextOf("a"), "a");
}

// SelectIn takes either a value or its text; a match for neither sets index -1.
TEST(OptionList, FillItemsAndSelectIn) {
    FakeCombo combo;
    kEnableList.FillItems(combo);
    EXPECT_EQ(combo.items, (QStringList{"Disable", "Enable"}));
    kEnableList.SelectIn(combo, "1");
    EXPECT_EQ(combo.index, 1);
    kEnableList.SelectIn(combo, "Disable");
    EXPECT_EQ(combo.index, 0);
    kEnableList.SelectIn(combo, "Enable");
    EXPECT_EQ(combo.index, 1);
    kEnableList.SelectIn(combo, "7");
    EXPECT_EQ(combo.index, -1);
}

TEST(OptionList, ProgramWideNameLists) {
    EXPECT_EQ(HvSyntaxNames.ValueOf("displaystr"), "76");
    EXPECT_EQ(HvSyntaxNames.TextOf("72"), "double");
    EXPECT_EQ(HvSyntaxNames.Count(), 25);
    EXPECT_EQ(HvAccessNames.TextOf("6"), "readwrite");
    EXPECT_EQ(HvItemTypeNames.ValueOf("MVT_UMV"), "3");
}

}  // namespace
