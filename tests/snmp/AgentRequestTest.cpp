// SPDX-License-Identifier: GPL-3.0-or-later
// Synchronous get and set against a real snmpd: every version and USM combination, the
// communities of each direction, and the failures an administrator meets.
#include "HvException.h"
#include "HvSNMPRequest.h"
#include "SnmpdAgent.h"
#include "TestLists.h"

#include <gtest/gtest.h>

#include <regex>

using namespace HvSyntax;
using namespace HvAccess;

namespace {

// Column OIDs are given without the ".0" instance; the request adds it, as the InstanceOid check
// below ("1.3.6.1.2.1.1.1.0") shows.
const char* kSysDescr = "1.3.6.1.2.1.1.1";
const char* kSysObjectId = "1.3.6.1.2.1.1.2";
const char* kSysUpTime = "1.3.6.1.2.1.1.3";
const char* kSysContact = "1.3.6.1.2.1.1.4";
const char* kSysLocation = "1.3.6.1.2.1.1.6";

// The first three items are read-only and the last two readwrite, so items 3 and 4 can be written
// by their positions while 0 to 2 are only read.
HvSNMPVarList SystemList() {
    return MakeList({{kSysDescr, displaystr, readonly},
                     {kSysObjectId, objectid, readonly},
                     {kSysUpTime, timeticks, readonly},
                     {kSysContact, displaystr, readwrite},
                     {kSysLocation, displaystr, readwrite}});
}

// Keeps every error the request reports, so tests can check count, code and sequence. The handler
// captures this, so the Recorder must outlive every request call made after Attach.
struct Recorder {
    std::vector<HvSNMPError> errors;
    void Attach(HvSNMPRequest& r) {
        r.OnError = [this](const HvSNMPError& e) { errors.push_back(e); };
    }
};

// Each test gets its own agent; its Port is what UseAgent points the request at.
class AgentRequestTest : public ::testing::Test {
protected:
    SnmpdAgent agent;
};

// One entry for each version and USM combination the agent is set up with. Each Name also labels
// the SCOPED_TRACE and goes into the texts written back, so a failure names its combination.
const Credentials kEvery[] = {
    kV1,
    kV2c,
    {"v3_noAuthNoPriv", 3, "", 1, "noauthuser"},
    {"v3_noAuthNoPriv_protocols_unused", 3, "", 1, "noauthuser", 3, "", 2, ""},
    {"MD5_DES", 3, "", 3, "mduser", 2, "mdpassword1", 2, "despassword1"},
    kSha,
    {"SHA256_AES256", 3, "", 3, "s256", 5, "sha256password", 21, "aes256password"},
    {"SHA_AES256_extended", 3, "", 3, "sha256b", 3, "shapassword1", 21, "aes256password"},
    {"SHA_AES256_3DES_extended", 3, "", 3, "sha256r", 3, "shapassword1", 24, "aes256password"},
    {"SHA512_AES192", 3, "", 3, "s512", 7, "sha512password", 20, "aes192password"},
};

TEST_F(AgentRequestTest, EveryVersionReadsAndWritesScalarsInOnePdu) {
    for (const Credentials& c : kEvery) {
        SCOPED_TRACE(c.Name);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), c);
        Recorder rec;
        rec.Attach(r);
        r.VarList.Assign(SystemList());

        // ok starts at 1 and a failing call sets it to 0. For a scalar list GetRow returns false
        // because there is no next row, so success is read from ok and not from the return value.
        std::uint8_t ok = 1;
        EXPECT_FALSE(r.GetRow(ok, true));
        // The attached message shows the first recorded error, if any, to explain a failure.
        ASSERT_EQ(ok, 1) << (rec.errors.empty() ? "" : rec.errors[0].Message);
        EXPECT_EQ(r.VarList.Item(0).InstanceOid, "1.3.6.1.2.1.1.1.0");
        EXPECT_FALSE(r.VarList.Item(0).Value.empty());
        // rfind with position 0 is a prefix test: the returned object identifier must start with
        // the given subtree.
        EXPECT_EQ(r.VarList.Item(1).Value.rfind("1.3.6.1.4.1.8072.", 0), 0u) << r.VarList.Item(1).Value;
        // Accepts an optional day part such as "2 days, " or "1 day " before h:mm:ss.cc, for
        // example "2 days, 1:02:03.04" or "0:05:17.00".
        EXPECT_TRUE(std::regex_match(r.VarList.Item(2).Value, std::regex(R"((\d+ days?,? )?\d+:\d\d:\d\d\.\d\d)")))
            << r.VarList.Item(2).Value;

        // Items 3 and 4 only, with new texts; the list is as before afterwards.
        const std::vector<std::string> values{std::string("contact ") + c.Name, std::string("room ") + c.Name};
        // The saved text lets the check after SetVars show that writing sends the given values
        // without storing them in the list.
        const std::string before = r.VarList.Item(3).Value;
        EXPECT_FALSE(r.SetVars(ok, false, "3,4", &values));
        ASSERT_EQ(ok, 1) << (rec.errors.empty() ? "" : rec.errors[0].Message);
        EXPECT_EQ(r.VarList.Item(3).Value, before);
        EXPECT_EQ(r.VarList.Item(0).Access, readonly);

        // The new texts are read back from the agent. Each combination writes its own name, so a
        // value left over from an earlier iteration would not match.
        r.GetRow(ok, true);
        EXPECT_EQ(r.VarList.Item(3).Value, values[0]);
        EXPECT_EQ(r.VarList.Item(4).Value, values[1]);
        // No error at all across the get, the set and the second get.
        EXPECT_TRUE(rec.errors.empty());
    }
}

// A wrong community in one direction must break only that direction, which shows that get and set
// each take their own community.
TEST_F(AgentRequestTest, GetUsesTheReadCommunityAndSetTheWriteCommunity) {
    struct Case {
        const char* read;
        const char* write;
        bool getWorks;
        bool setWorks;
    } cases[] = {{"pubro", "privrw", true, true}, {"bogus", "privrw", false, true}, {"pubro", "bogus", true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.read) + "/" + k.write);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), kV2c);
        r.ReadCommunity = k.read;
        r.WriteCommunity = k.write;
        // With no retries, a refused request costs exactly one Timeout.
        r.Retries = 0;
        r.VarList.Assign(MakeList({{kSysContact, displaystr, readwrite}}));
        r.VarList.Item(0).Value = "direction test";
        // A wrong community is never answered, whatever the load; a right one may take a while.
        const auto timeout = [](bool works) { return works ? 1000u : 30u; };
        std::uint8_t ok = 1;
        r.Timeout = timeout(k.getWorks);
        r.GetRow(ok, true);
        EXPECT_EQ(ok == 1, k.getWorks);
        // A failed get leaves ok at 0 and replaces the item's value, so both are reset before the
        // set.
        ok = 1;
        r.VarList.Item(0).Value = "direction test";
        r.Timeout = timeout(k.setWorks);
        r.SetVars(ok, false);
        EXPECT_EQ(ok == 1, k.setWorks);
    }
}

// Each case must fail with exactly one error whose code is the expected one. The case names pair
// each code with the situation an administrator would meet.
TEST_F(AgentRequestTest, FailuresAreReportedWithTheirFrameworkCodes) {
    struct Case {
        const char* name;
        Credentials cred;
        bool set;
        TestVar var;
        const char* value;
        int code;
    } cases[] = {
        {"not writable", kV2c, true, {kSysUpTime, timeticks, readwrite}, "5", -117},
        {"wrong type", kV2c, true, {kSysContact, integer, readwrite}, "5", -107},
        {"v1 no such name", kV1, false, {"1.3.6.1.2.1.1.99", integer, readonly}, "", -102},
        {"no access with a read community", {"ro", 1, "pubro"}, true, {kSysContact, displaystr, readwrite}, "x", -106},
        {"unknown user", {"nobody", 3, "", 1, "nobody"}, false, {kSysContact, displaystr, readonly}, "", -304},
        // Refused before anything is sent; the library would crash after the discovery.
        {"no user at all", {"nouser", 3, "", 1, ""}, false, {kSysContact, displaystr, readonly}, "", -304},
        {"wrong authentication password",
         {"badpass", 3, "", 3, "mduser", 2, "wrongpassword", 2, "despassword1"},
         false,
         {kSysContact, displaystr, readonly},
         "",
         -308},
        {"level the user does not have",
         {"level", 3, "", 2, "noauthuser", 3, "somepassword"},
         false,
         {kSysContact, displaystr, readonly},
         "",
         -303},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), k.cred);
        // Without retries, each failure produces one error, and timeouts stay short.
        r.Retries = 0;
        Recorder rec;
        rec.Attach(r);
        r.VarList.Assign(MakeList({k.var}));
        r.VarList.Item(0).Value = k.value;
        std::uint8_t ok = 1;
        if (k.set)
            r.SetVars(ok, false);
        else
            r.GetRow(ok, true);
        // The error is numbered 1 because the request is new, and ErrorCount must agree with the
        // number of callbacks.
        EXPECT_EQ(ok, 0);
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0].Code, k.code) << rec.errors[0].Message;
        EXPECT_EQ(rec.errors[0].Sequence, 1);
        EXPECT_EQ(r.ErrorCount, 1u);
        // A failure does not change the Access declared for the item.
        EXPECT_TRUE(r.VarList.Item(0).Access == k.var.Access);
    }
}

TEST_F(AgentRequestTest, TimeOutReportsMinus405AndEmptiesTheValues) {
    HvSNMPRequest r;
    UseAgent(r, agent.Port(), kV2c);
    r.ReadCommunity = "wrong";
    r.Timeout = 20;
    r.Retries = 0;
    Recorder rec;
    rec.Attach(r);
    r.VarList.Assign(MakeList({{kSysUpTime, integer, readonly}, {kSysContact, displaystr, readonly}}));
    r.VarList.Item(0).Value = "7";
    r.VarList.Item(1).Value = "old";
    // Two failing rounds on one request: Sequence counts errors for that request, so the second
    // timeout is numbered 2, and each round adds exactly one error.
    for (int round = 1; round <= 2; ++round) {
        std::uint8_t ok = 1;
        r.GetRow(ok, true);
        EXPECT_EQ(ok, 0);
        ASSERT_EQ(rec.errors.size(), static_cast<size_t>(round));
        EXPECT_EQ(rec.errors.back().Code, -405);
        EXPECT_EQ(rec.errors.back().Message, "(SNMPClass) SNMP request timed out!");
        EXPECT_EQ(rec.errors.back().Sequence, round);
    }
    // After a timeout the integer item reads "(NULL)" and the display string is emptied. Neither
    // keeps its earlier "7" or "old".
    EXPECT_EQ(r.VarList.Item(0).Value, "(NULL)");
    EXPECT_EQ(r.VarList.Item(1).Value, "");
}

TEST_F(AgentRequestTest, UserIsRegisteredAgainWithTheCurrentPasswords) {
    // net-snmp would keep the first keys it saw for this engine and name.
    const Credentials right{"right", 3, "", 3, "mduser", 2, "mdpassword1", 2, "despassword1"};
    const Credentials wrong{"wrong", 3, "", 3, "mduser", 2, "notthepassword", 2, "despassword1"};
    // Alternating on fresh requests: if the keys from the first registration stayed, the second
    // attempt would fail and the third would succeed.
    const Credentials order[] = {wrong, right, wrong, right};
    for (const Credentials& c : order) {
        SCOPED_TRACE(c.Name);
        HvSNMPRequest r;
        UseAgent(r, agent.Port(), c);
        r.Retries = 0;
        Recorder rec;
        rec.Attach(r);
        r.VarList.Assign(MakeList({{kSysDescr, displaystr, readonly}}));
        std::uint8_t ok = 1;
        r.GetRow(ok, true);
        // The entries are told apart by address, because order[0] and order[2] hold the same
        // credentials.
        if (&c == &order[0] || &c == &order[2]) {
            ASSERT_EQ(rec.errors.size(), 1u);
            EXPECT_EQ(rec.errors[0].Code, -308);
        } else {
            EXPECT_EQ(ok, 1) << (rec.errors.empty() ? "" : rec.errors[0].Message);
        }
    }
}

TEST_F(AgentRequestTest, OneRowListSendsItsOidsWithTheIndexSuffix) {
    HvSNMPRequest r;
    UseAgent(r, agent.Port(), kV2c);
    // A one-row MVT_SV list: each OID is sent with IndexSuffix appended, so column
    // 1.3.6.1.2.1.1.9.1.2 with suffix "2" is asked for as ...1.2.2.
    r.VarList.Assign(MakeList({{"1.3.6.1.2.1.1.9.1.2", objectid, readonly}}, MVT_SV));
    r.VarList.IndexSuffix = "2";
    std::uint8_t ok = 1;
    r.GetRow(ok, true);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(r.VarList.Item(0).InstanceOid, "1.3.6.1.2.1.1.9.1.2.2");
    EXPECT_NE(r.VarList.Item(0).Value, "(NULL)");

    // With get-next the same list reads the following instance.
    r.UseGetNext = 1;
    // get-next on ...1.2.2 returns the next instance the agent holds, here ...1.2.3, and
    // InstanceOid follows it.
    r.GetRow(ok, true);
    EXPECT_EQ(r.VarList.Item(0).InstanceOid, "1.3.6.1.2.1.1.9.1.2.3");
}

TEST(AgentIpv6Test, AnIpv6AgentIsReachedByItsAddress) {
    SnmpdAgent agent(true);
    HvSNMPRequest r;
    UseAgent(r, agent.Port(), kV2c);
    // UseAgent's address is replaced by the IPv6 loopback, and the community is set explicitly.
    r.Address = "::1";
    r.ReadCommunity = "pubro";
    r.VarList.Assign(MakeList({{kSysDescr, displaystr, readonly}}));
    std::uint8_t ok = 1;
    r.GetRow(ok, true);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(r.VarList.Item(0).Value.empty());
}

}  // namespace
