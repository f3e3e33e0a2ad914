// SPDX-License-Identifier: GPL-3.0-or-later
// Table walks against a real snmpd: keys decoded from the instance, the end of a table in
// v1 and v2c, columns that end early, and row filters.
#include "HvSNMPRequest.h"
#include "SnmpdAgent.h"
#include "TestLists.h"

#include <gtest/gtest.h>

using namespace HvSyntax;
using namespace HvAccess;

namespace {

// Two columns of the agent's sysORTable, walked as a one-key table.
const char* kSysORID = "1.3.6.1.2.1.1.9.1.2";
const char* kSysORDescr = "1.3.6.1.2.1.1.9.1.3";

using Rows = std::vector<std::vector<std::string>>;

// rows holds the rows the walk accepted, errors every reported error, and finalValues the item
// values left after the last GetRow, which show what the end of the walk leaves behind.
struct Walk {
    Rows rows;
    std::vector<HvSNMPError> errors;
    std::vector<std::string> finalValues;
};

// GetRow with true starts the walk and with false continues it, until it returns false. Filtered
// rows are skipped but do not stop the walk, and the 1000-row cap ends a walk that would not stop.
// Each call replaces r.OnError with a handler bound to this call's local Walk.
Walk WalkTable(HvSNMPRequest& r, bool filtered = false) {
    Walk w;
    r.OnError = [&](const HvSNMPError& e) { w.errors.push_back(e); };
    std::uint8_t ok = 1;
    for (bool more = r.GetRow(ok, true); more; more = r.GetRow(ok, false)) {
        if (filtered && !r.EvaluateCondition(r.RowFilter)) continue;
        std::vector<std::string> row;
        for (int i = 0; i < r.VarList.Count(); ++i)
            row.push_back(r.VarList.Item(i).Value);
        w.rows.push_back(row);
        if (w.rows.size() > 1000) break;
    }
    for (int i = 0; i < r.VarList.Count(); ++i)
        w.finalValues.push_back(r.VarList.Item(i).Value);
    return w;
}

HvSNMPVarList SysOrTable() {
    // Item 0 is a not-accessible integer key whose value is decoded from the instance, not read.
    // With one key, the list's rows are numbered by sysORIndex.
    return MakeList(
        {{kSysORID, integer, notaccess}, {kSysORID, objectid, readonly}, {kSysORDescr, displaystr, readonly}}, MVT_FMV,
        1);
}

class AgentWalkTest : public ::testing::Test {
protected:
    SnmpdAgent agent;
};

TEST_F(AgentWalkTest, OneKeyTableWalksTheSameInEveryVersion) {
    Rows reference;
    // Reading through v2c, v1 and v3 must give the same rows. The first run becomes the reference
    // for the others.
    for (const Credentials& c : {kV2c, kV1, kSha}) {
        SCOPED_TRACE(c.Name);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), c);
        r.VarList.Assign(SysOrTable());
        const Walk w = WalkTable(r);
        EXPECT_TRUE(w.errors.empty()) << w.errors[0].Message;
        ASSERT_GE(w.rows.size(), 3u);
        for (size_t i = 0; i < w.rows.size(); ++i) {
            EXPECT_EQ(w.rows[i][1].rfind("1.3.6.1.", 0), 0u) << w.rows[i][1];
            if (i) {
                // Keys rise strictly, so no row repeats and none is skipped.
                EXPECT_LT(std::stoi(w.rows[i - 1][0]), std::stoi(w.rows[i][0]));
            }
        }
        // Once the walk has ended, the readable columns hold "(NOTDONE)" instead of the last row's
        // values.
        EXPECT_EQ(w.finalValues[1], "(NOTDONE)");
        EXPECT_EQ(w.finalValues[2], "(NOTDONE)");
        // The ended column continues from the last row's instance.
        EXPECT_EQ(r.VarList.Item(1).InstanceOid, std::string(kSysORID) + "." + w.rows.back()[0]);
        if (reference.empty())
            reference = w.rows;
        else
            EXPECT_EQ(w.rows, reference);
    }
}

TEST_F(AgentWalkTest, TwoKeysAreDecodedFromTheInstance) {
    // vacmSecurityToGroupTable, indexed by security model and a counted security name: its
    // rows come from the agent's own configuration alone, whatever else runs on the machine.
    HvSNMPRequest r;
    UseAgent(r, agent.Port(), kV2c);
    r.VarList.Assign(MakeList({{"1.3.6.1.6.3.16.1.2.1.1", integer, notaccess},
                               {"1.3.6.1.6.3.16.1.2.1.2", displaystr, notaccess},
                               {"1.3.6.1.6.3.16.1.2.1.3", displaystr, readonly}},
                              MVT_FMV, 2));
    const Walk w = WalkTable(r);
    EXPECT_TRUE(w.errors.empty());
    ASSERT_FALSE(w.rows.empty());
    // The table is ordered first by model, then by the name's length, then by its characters, so
    // the shortest name under the lowest model comes first.
    EXPECT_EQ(w.rows.front(), (std::vector<std::string>{"1", "comm1", "grpcomm1"}));
    EXPECT_NE(std::find(w.rows.begin(), w.rows.end(), std::vector<std::string>{"3", "mduser", "grpmduser"}),
              w.rows.end());
    // The longest name of the last model sorts last.
    EXPECT_EQ(w.rows.back(), (std::vector<std::string>{"3", "noauthuser", "grpnoauthuser"}));
}

TEST_F(AgentWalkTest, ColumnsEndSeparatelyAndTheViewEndEndsTheWalkWithoutError) {
    // Community "limited" sees every sysORDescr but only the first sysORID, and nothing
    // after sysORDescr: v1 answers the last step with noSuchName, v2c with endOfMibView.
    Rows full;
    {
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), kV2c);
        r.VarList.Assign(SysOrTable());
        // An unrestricted v2c walk supplies the expected rows for the limited community.
        full = WalkTable(r).rows;
    }
    ASSERT_GE(full.size(), 2u);
    for (const Credentials& c : {Credentials{"v1", 0, "limited"}, Credentials{"v2c", 1, "limited"}}) {
        SCOPED_TRACE(c.Name);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), c);
        r.VarList.Assign(SysOrTable());
        const Walk w = WalkTable(r);
        EXPECT_TRUE(w.errors.empty()) << w.errors[0].Message;
        ASSERT_EQ(w.rows.size(), full.size());
        EXPECT_EQ(w.rows[0], full[0]);
        for (size_t i = 1; i < w.rows.size(); ++i) {
            // After sysORID ends, the key still comes from the sysORDescr instance, and that
            // column keeps running to the table's end.
            EXPECT_EQ(w.rows[i][0], full[i][0]) << "key from the column still in the table";
            EXPECT_EQ(w.rows[i][1], "(NOTDONE)");
            EXPECT_EQ(w.rows[i][2], full[i][2]);
        }
    }
}

TEST_F(AgentWalkTest, RowFilterSelectsRowsByItemValues) {
    HvSNMPRequest r;
    UseAgent(r, agent.Port(), kV2c);
    r.VarList.Assign(SysOrTable());
    const Rows all = WalkTable(r).rows;
    ASSERT_GE(all.size(), 2u);
    // "$0" names item 0, the key, so this matches only the second row. String values are compared
    // in double quotes, as with "$2" below.
    r.RowFilter = "$0 = " + all[1][0];
    const Walk one = WalkTable(r, true);
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0], all[1]);

    r.RowFilter = "$2 = \"" + all[0][2] + "\"";
    EXPECT_EQ(WalkTable(r, true).rows, Rows{all[0]});
}

TEST_F(AgentWalkTest, TimeOutEndsTheWalkAtItsFirstStep) {
    HvSNMPRequest r;
    UseAgent(r, agent.Port(), kV2c);
    r.ReadCommunity = "wrong";
    r.Timeout = 20;
    r.Retries = 0;
    r.VarList.Assign(SysOrTable());
    const Walk w = WalkTable(r);
    // The first step already times out, so no row is produced and exactly one -405 is recorded.
    EXPECT_TRUE(w.rows.empty());
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_EQ(w.errors[0].Code, -405);
    EXPECT_EQ(w.finalValues[1], "(NOTDONE)");
}

}  // namespace
