// SPDX-License-Identifier: GPL-3.0-or-later
// Replies the framework must not take on trust, from an agent whose answers the tests write:
// error-status values outside SNMP's range, a get answered with other variables, a walk that
// goes backwards or never ends.
#include "HvSNMPRequest.h"
#include "ScriptedAgent.h"
#include "TestLists.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace HvSyntax;
using namespace HvAccess;

namespace {

const char* kName = "1.3.6.1.2.1.1.5";
// Rows of every scripted table are one-arc suffixes of this column: 1, 2, and so on.
const char* kColumn = "1.3.6.1.4.1.171.10.37.35.9.1.2";

// Collects the errors reported through OnError and, for each step of a walk, the values of Item(0)
// and Item(1).
struct Outcome {
    std::vector<HvSNMPError> errors;
    std::vector<std::vector<std::string>> rows;
};

// UseAgent takes a 16-bit port, hence the cast of the scripted agent's port.
void Use(HvSNMPRequest& r, const ScriptedAgent& agent, const HvSNMPVarList& list) {
    UseAgent(r, static_cast<std::uint16_t>(agent.Port()), kV2c);
    r.VarList.Assign(list);
}

// Runs a synchronous walk to its end, recording each row and every error along the way.
Outcome Walk(HvSNMPRequest& r) {
    Outcome o;
    r.OnError = [&](const HvSNMPError& e) { o.errors.push_back(e); };
    std::uint8_t ok = 1;
    for (bool more = r.GetRow(ok, true); more; more = r.GetRow(ok, false))
        o.rows.push_back({r.VarList.Item(0).Value, r.VarList.Item(1).Value});
    return o;
}

TEST(AgentReplyChecks, OnlyErrorStatusZeroToNineteenIsTheAgentsError) {
    struct {
        long long status;
        int code;
    } cases[] = {
        {0, 0},       {5, -105},  {19, -119},  // 19: the device's own "overdue firmware"
        {1400, -529}, {-5, -529}, {20, -529}, {-1401, -529}, {4294967295LL, -529},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status);
        // The agent echoes the first requested OID with a text value and the case's error status,
        // so only the status changes from case to case.
        ScriptedAgent agent([&](const ScriptedRequest& q) {
            ScriptedReply reply;
            reply.ErrorStatus = k.status;
            reply.Bindings.push_back(ScriptedBinding::Text(q.Oids.at(0), "from the agent"));
            return reply;
        });
        // Each status is checked for both a get and a set.
        for (bool set : {false, true}) {
            HvSNMPRequest r;
            Use(r, agent, MakeList({{kName, displaystr, readwrite}}));
            std::vector<HvSNMPError> errors;
            r.OnError = [&](const HvSNMPError& e) { errors.push_back(e); };
            std::uint8_t ok = 1;
            if (set)
                r.SetVars(ok, false);
            else
                r.GetRow(ok, true);
            // ok is cleared exactly when an error is reported.
            EXPECT_EQ(ok, k.code == 0 ? 1 : 0);
            ASSERT_EQ(errors.size(), k.code == 0 ? 0u : 1u);
            if (k.code == 0) continue;
            EXPECT_EQ(errors[0].Code, k.code);
            if (k.code == -529) {
                EXPECT_EQ(errors[0].Message, "(HvSNMP++) Bad reply: the agent's error-status is out of range!");
                // Nothing of the bad reply is taken in.
                if (!set) {
                    EXPECT_EQ(r.VarList.Item(0).Value, "");
                }
            }
        }
    }
}

TEST(AgentReplyChecks, GetAnsweredWithOtherVariablesIsRefused) {
    const std::string sysName0 = std::string(kName) + ".0";
    // Each reply is well formed but names the wrong variables: unrelated ones, the right two in
    // swapped order, one missing and one extra. The only accepted answer would be sysName0
    // followed by the .7 instance, in that order.
    const std::vector<std::vector<ScriptedBinding>> answers = {
        {ScriptedBinding::Integer("1.3.6.1.2.1.1.6.0", 1), ScriptedBinding::Integer("1.3.6.1.2.1.1.7.0", 2)},
        {ScriptedBinding::Integer("1.3.6.1.2.1.1.7.0", 2), ScriptedBinding::Integer(sysName0, 1)},  // swapped
        {ScriptedBinding::Integer(sysName0, 1)},                                                    // one short
        {ScriptedBinding::Integer(sysName0, 1), ScriptedBinding::Integer("1.3.6.1.2.1.1.7.0", 2),
         ScriptedBinding::Integer("1.3.6.1.2.1.1.8.0", 3)},  // one more
    };
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        // The reply ignores what was asked and returns the case's bindings with both leading
        // fields zero.
        ScriptedAgent agent([&](const ScriptedRequest&) { return ScriptedReply{0, 0, answers[i]}; });
        for (bool async : {false, true}) {
            HvSNMPRequest r;
            Use(r, agent, MakeList({{kName, integer, readonly}, {"1.3.6.1.2.1.1.7", integer, readonly}}));
            HvSNMPError error;
            if (async) {
                bool done = false;
                r.GetAsync(
                    [&](void*, const HvSNMPError& e, HvSNMPVarList&) {
                        error = e;
                        done = true;
                    },
                    nullptr, true);
                ASSERT_TRUE(tarvo::test::WaitUntil([&] { return done; }));
            } else {
                r.OnError = [&](const HvSNMPError& e) { error = e; };
                std::uint8_t ok = 1;
                r.GetRow(ok, true);
                EXPECT_EQ(ok, 0);
            }
            EXPECT_EQ(error.Code, -530);
            EXPECT_EQ(error.Message, "(HvSNMP++) Bad reply: the agent returned other variables than those requested!");
            // A synchronous get shows no value, as after a time-out; an asynchronous one
            // leaves the values as they were.
            EXPECT_EQ(r.VarList.Item(0).Value, async ? "" : "(NULL)");
        }
    }
}

// Answers get-next on the column with rows 1..n, then whatever `after` makes of the last
// row's successor.
ScriptedAgent::Script Table(int rows, std::function<std::string(int next)> oidOf) {
    // The script captures by copy, so it stays valid after Table returns.
    return [=](const ScriptedRequest& q) {
        ScriptedReply reply;
        const std::string& asked = q.Oids.at(0);
        // The bare column means row 1; otherwise the row is the last arc plus one, so asking after
        // kColumn.4 gives row 5. Past the last row, an end-of-MIB binding on the asked OID ends
        // the walk.
        const int row = asked == kColumn ? 1 : std::stoi(asked.substr(asked.rfind('.') + 1)) + 1;
        if (row > rows)
            reply.Bindings.push_back(ScriptedBinding::EndOfMib(asked));
        else
            reply.Bindings.push_back(ScriptedBinding::Text(oidOf(row), "row " + std::to_string(row)));
        return reply;
    };
}

TEST(AgentReplyChecks, WalkThatDoesNotMoveForwardStopsWithAnError) {
    // Row 3 goes back to row 1, or stands still at row 2.
    for (int back : {1, 2}) {
        SCOPED_TRACE(back);
        ScriptedAgent agent(
            Table(5, [&](int next) { return std::string(kColumn) + "." + std::to_string(next == 3 ? back : next); }));
        for (bool async : {false, true}) {
            HvSNMPRequest r;
            Use(r, agent, MakeList({{kColumn, integer, notaccess}, {kColumn, displaystr, readonly}}, MVT_FMV, 1));
            Outcome o;
            if (async) {
                bool done = false;
                HvSNMPRequest::DoneCallback step = [&](void*, const HvSNMPError& e, HvSNMPVarList& l) {
                    if (e.Code != 0) o.errors.push_back(e);
                    if (e.Finished) {
                        done = true;
                        return;
                    }
                    o.rows.push_back({l.Item(0).Value, l.Item(1).Value});
                    r.GetAsync(step, nullptr, false);
                };
                r.GetAsync(step, nullptr, true);
                ASSERT_TRUE(tarvo::test::WaitUntil([&] { return done; }));
            } else {
                o = Walk(r);
            }
            // Row 3 never reaches the rows: its OID is refused before its values are taken in.
            EXPECT_EQ(o.rows, (std::vector<std::vector<std::string>>{{"1", "row 1"}, {"2", "row 2"}}));
            ASSERT_EQ(o.errors.size(), 1u);
            EXPECT_EQ(o.errors[0].Code, -531);
            EXPECT_EQ(o.errors[0].Message, "(HvSNMP++) OID not increasing: " + std::string(kColumn) + "." +
                                               std::to_string(back) + " came after " + kColumn + ".2!");
        }
    }
}

TEST(AgentReplyChecks, EndlessTableStopsAtTheRowCap) {
    // With a million rows the table is, for this walk, endless.
    ScriptedAgent agent(Table(1000000, [](int next) { return std::string(kColumn) + "." + std::to_string(next); }));
    HvSNMPRequest r;
    // A new request starts with a cap of 10000 rows.
    EXPECT_EQ(r.MaxRows, 10000u);
    Use(r, agent, MakeList({{kColumn, integer, notaccess}, {kColumn, displaystr, readonly}}, MVT_FMV, 1));
    r.MaxRows = 25;
    for (int pass = 0; pass < 2; ++pass) {  // a new walk counts from zero again
        const Outcome o = Walk(r);
        // 25 rows are delivered; the request for a 26th ends the walk with -532.
        EXPECT_EQ(o.rows.size(), 25u);
        ASSERT_EQ(o.errors.size(), 1u);
        EXPECT_EQ(o.errors[0].Code, -532);
        EXPECT_EQ(o.errors[0].Message, "(HvSNMP++) The table has more than 25 rows; the walk stopped there!");
    }
    // A table of exactly the cap is whole.
    ScriptedAgent exact(Table(25, [](int next) { return std::string(kColumn) + "." + std::to_string(next); }));
    Use(r, exact, MakeList({{kColumn, integer, notaccess}, {kColumn, displaystr, readonly}}, MVT_FMV, 1));
    const Outcome o = Walk(r);
    EXPECT_EQ(o.rows.size(), 25u);
    // A walk that takes exactly MaxRows rows raises no error: the cap applies only to a row beyond
    // it.
    EXPECT_TRUE(o.errors.empty());
}

}  // namespace
