// SPDX-License-Identifier: GPL-3.0-or-later
// Asynchronous get, walk and set completing through the event loop, the refusals that
// never reach the wire, and the wait on destruction.
#include "HvSNMPRequest.h"
#include "HvSnmpEngine.h"
#include "HvSnmpEventProcessor.h"
#include "SnmpdAgent.h"
#include "TestLists.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace HvSyntax;
using namespace HvAccess;
using tarvo::test::WaitUntil;

namespace {

const char* kSysORID = "1.3.6.1.2.1.1.9.1.2";
const char* kSysORDescr = "1.3.6.1.2.1.1.9.1.3";

// Records the error of every completion in arrival order; the callback also checks that the
// user-data pointer given with the request comes back unchanged.
struct Completions {
    std::vector<HvSNMPError> replies;
    HvSNMPRequest::DoneCallback Callback() {
        // The lambda captures this, so a Completions must outlive every request it is handed to.
        return [this](void* data, const HvSNMPError& e, HvSNMPVarList&) {
            EXPECT_EQ(data, this);
            replies.push_back(e);
        };
    }
};

class AgentAsyncTest : public ::testing::Test {
protected:
    SnmpdAgent agent;
};

TEST_F(AgentAsyncTest, GetAndSetCompleteOnceThroughTheEventLoop) {
    // The same sequence runs once with v2c and once with the SHA credentials.
    for (const Credentials& c : {kV2c, kSha}) {
        SCOPED_TRACE(c.Name);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), c);
        r.VarList.Assign(
            MakeList({{"1.3.6.1.2.1.1.5", displaystr, readonly}, {"1.3.6.1.2.1.1.4", displaystr, readwrite}}));
        Completions done;

        const std::vector<std::string> contact{std::string("async ") + c.Name};
        r.SetAsync(done.Callback(), &done, false, "1", &contact);
        // SetAsync returns at once with one exchange counted as outstanding; the completion
        // arrives later, while WaitUntil is waiting.
        EXPECT_EQ(r.Outstanding, 1);
        EXPECT_EQ(r.VarList.Item(1).Value, "");  // restored before sending
        ASSERT_TRUE(WaitUntil([&] { return r.Outstanding == 0; }));
        ASSERT_EQ(done.replies.size(), 1u);
        EXPECT_EQ(done.replies[0].Code, 0) << done.replies[0].Message;
        // Finished is 1 on the completion of a single get or set.
        EXPECT_EQ(done.replies[0].Finished, 1);

        r.GetAsync(done.Callback(), &done, true);
        EXPECT_EQ(r.Outstanding, 1);
        // The callback must not run inside GetAsync, even if the reply comes back quickly.
        EXPECT_TRUE(done.replies.size() == 1u) << "no completion from inside the call";
        ASSERT_TRUE(WaitUntil([&] { return r.Outstanding == 0; }));
        ASSERT_EQ(done.replies.size(), 2u);
        const HvSNMPError& e = done.replies[1];
        EXPECT_EQ(e.Code, 0);
        EXPECT_EQ(e.Finished, 1);
        // The completion reports which agent answered: the loopback address and the test agent's
        // port.
        EXPECT_EQ(e.AgentAddress, "127.0.0.1");
        EXPECT_EQ(e.AgentPort, agent.Port());
        // Reading the contact back after the set shows that the set reached the agent.
        EXPECT_EQ(r.VarList.Item(1).Value, contact[0]);
        // Item 0 was never set, yet the get fills it with whatever the agent reports.
        EXPECT_FALSE(r.VarList.Item(0).Value.empty());
    }
}

TEST_F(AgentAsyncTest, AsynchronousWalkDeliversTheRowsOfTheSynchronousOne) {
    // "limited" sees nothing after the table: v1 ends it with noSuchName, v2c with endOfMibView.
    for (const Credentials& c :
         {kV1, kV2c, kSha, Credentials{"v1 view end", 0, "limited"}, Credentials{"v2c view end", 1, "limited"}}) {
        SCOPED_TRACE(c.Name);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), c);
        // The first, not-accessible entry is the index whose value is read from Item(0) as the key
        // of each row; the two kSysORID entries share one OID and differ only in syntax and
        // access.
        r.VarList.Assign(MakeList(
            {{kSysORID, integer, notaccess}, {kSysORID, objectid, readonly}, {kSysORDescr, displaystr, readonly}},
            MVT_FMV, 1));
        std::vector<std::string> syncKeys;
        std::uint8_t ok = 1;
        // GetRow with true starts at the table and with false continues after the last row; the
        // loop ends when it returns false.
        for (bool more = r.GetRow(ok, true); more; more = r.GetRow(ok, false))
            syncKeys.push_back(r.VarList.Item(0).Value);

        std::vector<std::string> asyncKeys;
        bool finished = false;
        int codes = 0;
        // Each completion either ends the walk (Finished) or carries one row; the callback asks
        // for the next row with false, so rows come one exchange at a time. step captures itself
        // by reference and must stay alive until finished is set.
        HvSNMPRequest::DoneCallback step = [&](void*, const HvSNMPError& e, HvSNMPVarList& list) {
            // OR-ing keeps a trace of any nonzero code on any step, so an error on a single row
            // fails the check below.
            codes |= e.Code;
            if (e.Finished) {
                finished = true;
                return;
            }
            asyncKeys.push_back(list.Item(0).Value);
            r.GetAsync(step, nullptr, false);
        };
        r.GetAsync(step, nullptr, true);
        ASSERT_TRUE(WaitUntil([&] { return finished; }));
        EXPECT_EQ(codes, 0);
        EXPECT_EQ(asyncKeys, syncKeys);
        // Once the walk has finished, no exchange is left outstanding.
        EXPECT_EQ(r.Outstanding, 0);
    }
}

TEST_F(AgentAsyncTest, ErrorsReachOnlyTheCallbackAndLeaveValuesAlone) {
    HvSNMPRequest r;
    UseAgent(r, agent.Port(), kV2c);
    r.ReadCommunity = "wrong";
    // Timeout counts hundredths of a second (10000 is 100 s below), so 20 is 0.2 s; with one retry
    // the wrong community costs two short waits before the time-out.
    r.Timeout = 20;
    r.Retries = 1;
    int onError = 0;
    r.OnError = [&](const HvSNMPError&) { ++onError; };
    r.VarList.Assign(MakeList({{"1.3.6.1.2.1.1.5", integer, readonly}}));
    // This preset value must survive the failed get.
    r.VarList.Item(0).Value = "42";
    Completions done;
    r.GetAsync(done.Callback(), &done, true);
    ASSERT_TRUE(WaitUntil([&] { return r.Outstanding == 0; }));
    ASSERT_EQ(done.replies.size(), 1u) << "one completion despite the retry";
    // -405 is the code these tests expect whenever no answer comes.
    EXPECT_EQ(done.replies[0].Code, -405);
    EXPECT_EQ(done.replies[0].Finished, 1);
    EXPECT_EQ(r.VarList.Item(0).Value, "42");
    // Asynchronous requests leave OnError silent; their errors go only to the completion callback.
    EXPECT_EQ(onError, 0);

    // A v1 agent refuses a set on a table row with noSuchName: an error like any other,
    // not the end of a walk, so the row keeps the values it had.
    HvSNMPRequest row;
    UseAgent(row, agent.Port(), kV1);
    row.OnError = [&](const HvSNMPError&) { ++onError; };
    row.VarList.Assign(MakeList({{kSysORID, integer, notaccess}, {kSysORDescr, displaystr, readwrite}}, MVT_FMV, 1));
    row.VarList.Item(0).Value = "1";
    // These preset values must survive the refused set.
    row.VarList.Item(1).Value = "before";
    const std::vector<std::string> value{"refused"};
    row.SetAsync(done.Callback(), &done, true, "1", &value);
    ASSERT_TRUE(WaitUntil([&] { return row.Outstanding == 0; }));
    ASSERT_EQ(done.replies.size(), 2u);
    // -102 uses the same 100-plus-status form as the other agent errors, with status 2.
    EXPECT_EQ(done.replies[1].Code, -102) << done.replies[1].Message;
    EXPECT_EQ(done.replies[1].Finished, 1);
    EXPECT_EQ(row.VarList.Item(1).Value, "before");
    // The refused reply sets no InstanceOid on the row either.
    EXPECT_EQ(row.VarList.Item(1).InstanceOid, "");
    EXPECT_EQ(onError, 0);
}

TEST_F(AgentAsyncTest, TheEventTimerRunsOnlyWhileAnExchangeIsOutstanding) {
    const HvSnmpEventProcessor& events = HvSnmpEventProcessor::Instance();
    // The timer stops on its own once no exchange is outstanding; an exchange left earlier in the
    // process may keep it running for a while, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return !events.Ticking(); })) << "idle, nothing to watch";
    // An answer, and a silence whose retry and time-out only the timer can bring.
    for (const char* community : {"pubro", "wrong"}) {
        SCOPED_TRACE(community);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), kV2c);
        r.ReadCommunity = community;
        if (*community == 'w') r.Timeout = 20;  // never answered: a short wait will do
        r.VarList.Assign(MakeList({{"1.3.6.1.2.1.1.5", displaystr, readonly}}));
        Completions done;
        r.GetAsync(done.Callback(), &done, true);
        // Starting an asynchronous exchange starts the timer before GetAsync returns.
        EXPECT_TRUE(events.Ticking());
        ASSERT_TRUE(WaitUntil([&] { return r.Outstanding == 0; }));
        ASSERT_EQ(done.replies.size(), 1u);
        EXPECT_EQ(done.replies[0].Code, *community == 'p' ? 0 : -405);
        // The timer stops after the last completion, whether the exchange ended in a reply or a
        // time-out.
        EXPECT_FALSE(events.Ticking());
    }
}

TEST_F(AgentAsyncTest, UnservableProtocolsAreRefusedBeforeSending) {
    struct Case {
        int auth;
        int priv;
        int code;
    } cases[] = {{3, 3, -313}, {3, 9, -313}, {3, 22, -313}, {9, 4, -312}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), kSha);
        r.AuthProtocol = k.auth;
        r.PrivProtocol = k.priv;
        r.Timeout = 10000;  // a send would wait 100 s for an answer that never comes
        std::vector<HvSNMPError> errors;
        r.OnError = [&](const HvSNMPError& e) { errors.push_back(e); };
        r.VarList.Assign(MakeList({{"1.3.6.1.2.1.1.5", displaystr, readonly}}));
        Completions done;
        r.GetAsync(done.Callback(), &done, true);
        // A refused request is never counted as outstanding; it reports through OnError at once
        // and never through the completion, so replies stays empty.
        EXPECT_EQ(r.Outstanding, 0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].Code, k.code);
        std::uint8_t ok = 1;
        // The synchronous path refuses the same settings with the same code and clears ok.
        r.GetRow(ok, true);
        EXPECT_EQ(ok, 0);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[1].Code, k.code);
        EXPECT_TRUE(done.replies.empty());
    }
}

TEST_F(AgentAsyncTest, DestructionWaitsForTheOutstandingReply) {
    Completions done;
    // The port never answers, so the exchange is still pending when the request is destroyed.
    const tarvo::test::SilentUdpPort silent;
    auto r = std::make_unique<HvSNMPRequest>();
    UseAgent(*r, static_cast<std::uint16_t>(silent.Port()), kV2c);
    r->Timeout = 30;
    r->Retries = 0;
    r->VarList.Assign(MakeList({{"1.3.6.1.2.1.1.5", displaystr, readonly}}));
    r->GetAsync(done.Callback(), &done, true);
    // reset runs the destructor, which blocks until the 0.3 s time-out ends the exchange; the
    // callback has run by the time reset returns, so done must outlive r.
    r.reset();
    ASSERT_EQ(done.replies.size(), 1u);
    EXPECT_EQ(done.replies[0].Code, -405);
}

TEST_F(AgentAsyncTest, DestructionGivesUpAfterSixSecondsAndTheLateReplyIsDropped) {
    Completions done;
    const tarvo::test::SilentUdpPort silent;
    auto r = std::make_unique<HvSNMPRequest>();
    UseAgent(*r, static_cast<std::uint16_t>(silent.Port()), kSha);
    // 700 is 7 s, longer than the destructor waits, so reset returns while the exchange is still
    // pending.
    r->Timeout = 700;
    r->Retries = 0;
    r->VarList.Assign(MakeList({{"1.3.6.1.2.1.1.5", displaystr, readonly}}));
    r->GetAsync(done.Callback(), &done, true);
    r.reset();
    EXPECT_TRUE(done.replies.empty());
    // The engine keeps the exchange until its own time-out; once it has drained, an empty replies
    // shows the late end was dropped instead of reaching the callback of a destroyed request.
    ASSERT_TRUE(WaitUntil([] { return HvSnmpEngine::Instance().PendingExchanges() == 0; }, std::chrono::seconds(15)));
    EXPECT_TRUE(done.replies.empty());
}

}  // namespace

// An access point that restarts comes back with another engine ID, or with the same one and
// its boots counted up; the exchange after the one that meets it discovers the agent again,
// synchronous or not.
TEST(AgentRestartTest, ARestartedAgentIsDiscoveredAgainOnTheNextExchange) {
    const Credentials md5{"MD5_DES", 3, "", 3, "mduser", 2, "mdpassword1", 2, "despassword1"};
    for (const bool sameEngine : {false, true}) {
        SCOPED_TRACE(sameEngine ? "same engine, boots counted up" : "another engine ID");
        tarvo::test::TempDir state;
        int boot = 0;
        // With sameEngine the ID stays the same and only the boot count changes; otherwise each
        // boot number gives a new ID.
        const auto engineId = [&] {
            return sameEngine ? std::string("tarvo-ap") : "tarvo-boot-" + std::to_string(boot);
        };
        // Every agent in the loop uses the same state directory, so a restarted agent starts from
        // what the previous one left there.
        auto agent = std::make_unique<SnmpdAgent>(false, 0, engineId(), state.Path());
        const std::uint16_t port = agent->Port();
        HvSNMPRequest r;
        UseAgent(r, port, md5);
        r.VarList.Assign(MakeList({{"1.3.6.1.2.1.1.5", displaystr, readonly}}));
        std::vector<HvSNMPError> errors;
        r.OnError = [&](const HvSNMPError& e) { errors.push_back(e); };
        const std::function<bool()> synchronous = [&] {
            std::uint8_t ok = 1;
            r.GetRow(ok, true);
            return ok == 1;
        };
        const std::function<bool()> asynchronous = [&] {
            Completions done;
            r.GetAsync(done.Callback(), &done, true);
            return WaitUntil([&] { return r.Outstanding == 0; }) && done.replies.size() == 1 &&
                   done.replies[0].Code == 0;
        };
        // Both forms must work before any restart, so the first engine has already been
        // discovered.
        ASSERT_TRUE(synchronous());
        ASSERT_TRUE(asynchronous());
        for (const auto* exchange : {&synchronous, &asynchronous}) {
            SCOPED_TRACE(exchange == &synchronous ? "synchronous" : "asynchronous");
            // Destroying the agent and creating a new one on the same port simulates the restart.
            agent.reset();
            ++boot;
            agent = std::make_unique<SnmpdAgent>(false, port, engineId(), state.Path());
            errors.clear();
            (*exchange)();
            EXPECT_TRUE((*exchange)()) << (errors.empty() ? "" : errors.back().Message);
        }
    }
}
