// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "HvException.h"
#include "HvNumList.h"
#include "HvOptionList.h"
#include "HvSNMPVarList.h"

using namespace HvSyntax;
using namespace HvAccess;

namespace {

const HvOptionPair kOnOff[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kOnOffList(kOnOff);

// The empty definition ends the table, so lists built from it count four variables. The ifDescr
// row fills every field, and the construction test checks each of them.
const HvSNMPVarDef kRow[] = {
    {"1.3.6.1.2.1.2.2.1.1", "ifIndex", integer, notaccess},
    {"1.3.6.1.2.1.2.2.1.2", "ifDescr", displaystr, readwrite, &kOnOffList, "a+1", "b", "r", "init", "1.2"},
    {"1.3.6.1.2.1.2.2.1.3", "ifType", integer, writeonly},
    {"1.3.6.1.2.1.2.2.1.4", "ifMtu", integer, invalid},
    {},
};
// Holds only the end marker, so a list built from it starts with no variables.
const HvSNMPVarDef kEmpty[] = {{}};

TEST(VarList, ConstructionCopiesEveryFieldAndSharesTheOptionList) {
    // The item type and key count are stored as given, and IndexSuffix starts empty.
    HvSNMPVarList list(kRow, MVT_UMV, 1);
    ASSERT_EQ(list.Count(), 4);
    const HvSNMPVar& v = list.Item(1);
    EXPECT_EQ(v.Oid, "1.3.6.1.2.1.2.2.1.2");
    EXPECT_EQ(v.Name, "ifDescr");
    EXPECT_EQ(v.Syntax, displaystr);
    EXPECT_EQ(v.Access, readwrite);
    // Compared by address: the variable points at kOnOffList itself, not at a copy.
    EXPECT_EQ(v.OptionList, &kOnOffList);
    EXPECT_EQ(v.GetExpression, "a+1");
    EXPECT_EQ(v.SetExpression, "b");
    EXPECT_EQ(v.Value, "init");
    EXPECT_EQ(v.InstanceOid, "1.2");
    // A definition that gives no value leaves Value empty.
    EXPECT_EQ(list.Item(0).Value, "");
    EXPECT_EQ(list.ItemType, MVT_UMV);
    EXPECT_EQ(list.PKeyCount, 1);
    EXPECT_EQ(list.IndexSuffix, "");
    // Item checks both ends of its range and throws HvException rather than reading outside the
    // list.
    EXPECT_THROW(list.Item(4), HvException);
    EXPECT_THROW(list.Item(-1), HvException);
}

TEST(VarList, EmptyTablesAndAddVars) {
    HvSNMPVarList list(kEmpty);
    EXPECT_EQ(list.Count(), 0);
    list.AddVars(kRow);
    list.AddVars(kEmpty);
    // Empty tables and a null pointer add nothing, while each kRow appends four variables after
    // the ones already held.
    list.AddVars(nullptr);
    EXPECT_EQ(list.Count(), 4);
    list.AddVars(kRow);
    ASSERT_EQ(list.Count(), 8);
    // Index 4 is the first variable of the second kRow.
    EXPECT_EQ(list.Item(4).Name, "ifIndex");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Assign copies the name, item type, key count and variables, but the target keeps its own
// IndexSuffix.
TEST(VarList, AssignKeepsTheTargetsIndexSuffixAndCopiesDeeply) {
    HvSNMPVarList source(kRow, MVT_FMV, 1);
    source.IndexSuffix = "7";
    source.ListName = "ifTable";
    HvSNMPVarList target(kEmpty);
    target.IndexSuffix = "3";
    target.Assign(source);
    EXPECT_EQ(target.IndexSuffix, "3");
    EXPECT_EQ(target.ListName, "ifTable");
    EXPECT_EQ(target.ItemType, MVT_FMV);
    EXPECT_EQ(target.PKeyCount, 1);
    ASSERT_EQ(target.Count(), 4);
    // Changing the source afterwards leaves the target's value at init, so Assign copies each
    // variable deeply.
    source.Item(1).Value = "changed";
    EXPECT_EQ(target.Item(1).Value, "init");
    // The copy constructor is just as independent of later changes.
    HvSNMPVarList copy(target);
    target.Item(1).Value = "x";
    EXPECT_EQ(copy.Item(1).Value, "init");
    // Assigning a default-constructed list empties the target.
    target.Assign(HvSNMPVarList());
    EXPECT_EQ(target.Count(), 0);
}

TEST(VarList, AccessPredicates) {
    struct Case {
        std::uint32_t access;
        bool readable, writable, visible, hidden;
    };
    // The combined bits show several rules. With readwrite | hidden, the hidden bit hides a
    // readable column. With invalid | readwrite, invalid outweighs readwrite. Adding implied to a
    // writeonly column clears its hidden flag. An access of 0 grants nothing.
    const Case cases[] = {
        {readwrite, true, true, true, false},
        {invalid, false, false, false, true},
        {writeonly, false, true, false, true},
        {readonly, true, false, true, false},
        {notaccess, false, false, true, false},
        {derived, false, false, true, false},
        {readwrite | hidden, true, true, false, true},
        {0, false, false, false, false},
        {readwrite | invalid, false, false, false, true},
        {writeonly | implied, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        // Column 0 is a notaccess key, so the tested column 1 is never the key itself.
        const HvSNMPVarDef defs[] = {{"1.1", "k", integer, notaccess}, {"1.2", "x", integer, c.access}, {}};
        HvSNMPVarList list(defs, SVT_SV, 0);
        EXPECT_EQ(list.IsReadable(1), c.readable);
        EXPECT_EQ(list.IsWritable(1), c.writable);
        EXPECT_EQ(list.IsVisibleColumn(1), c.visible);
        EXPECT_EQ(list.IsHiddenColumn(1), c.hidden);
        EXPECT_EQ(list.IsImplied(1), (c.access & implied) != 0);
    }
}

TEST(VarList, KeyColumnsOfTablesCountAsWritable) {
    HvSNMPVarList table(kRow, MVT_UMV, 1);
    // In a table item type with one key, the notaccess key column counts as writable, while the
    // same column under MVT_SV does not.
    EXPECT_TRUE(table.IsWritable(0));
    HvSNMPVarList row(kRow, MVT_SV, 1);
    EXPECT_FALSE(row.IsWritable(0));
    // ifIndex and ifDescr are visible; the writeonly and invalid columns are hidden, so there are
    // two of each.
    EXPECT_EQ(table.VisibleColumnCount(), 2);
    EXPECT_EQ(table.HiddenColumnCount(), 2);
}

TEST(NumList, Parse) {
    struct Case {
        const char* text;
        char delimiter;
        std::vector<int> numbers;
    };
    // Text is cut at the delimiter and each field is read by its leading digits. A fraction is
    // dropped, so "2.7" gives 2 and "12.9" gives 12. An empty field gives 0, so "," gives two
    // zeros. Empty text gives no numbers.
    const Case cases[] = {
        {"3,1,4", ',', {3, 1, 4}}, {"", ',', {}},
        {"5", ',', {5}},           {"2.7", ',', {2}},
        {"1.3.6", '.', {1, 3, 6}}, {"1,,2", ',', {1, 0, 2}},
        {"12.9,4", ',', {12, 4}},  {",", ',', {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HvNumList<int> list(c.delimiter);
        list.Parse("9,9");  // replaced by the next parse
        list.Parse(c.text);
        ASSERT_EQ(list.Count(), static_cast<int>(c.numbers.size()));
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list[i], c.numbers[static_cast<std::size_t>(i)]);
    }
    HvNumList<unsigned int> list(',');
    list.Parse("4,8,4");
    // IndexOf returns the first match: 4 occurs twice but answers 0, and a value not in the list
    // gives -1.
    EXPECT_EQ(list.IndexOf(4u), 0);
    EXPECT_EQ(list.IndexOf(8u), 1);
    EXPECT_EQ(list.IndexOf(5u), -1);
    // Indexing past the end throws HvException.
    EXPECT_THROW(list[3], HvException);
}

}  // namespace
