// SPDX-License-Identifier: GPL-3.0-or-later
// Request rules that need no agent: settings copies, end-of-column and key handling,
// formulas and conditions, and the failures raised before anything is sent.
#include "HvException.h"
#include "HvSNMPRequest.h"
#include "HvSNMPSession.h"
#include "TestLists.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace HvSyntax;
using namespace HvAccess;

namespace {

// Runs f and returns the code of the HvException it throws, or 0 when it returns normally, so
// expecting a nonzero code fails if nothing is raised. Exceptions of other types pass on to the
// test.
int RaisedCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const HvException& e) {
        return e.Code();
    }
    return 0;
}

// The Default* objects are shared by the whole process, so the test saves them first and puts them
// back at its end. EXPECT rather than ASSERT keeps a failed check from skipping that restore.
// DefaultScope is reset to a default-constructed value rather than to a saved one.
TEST(RequestUnitTest, SettingsAreCopiedAtConstructionOnly) {
    const HvSNMPDevice savedDevice = DefaultDevice;
    const HvSNMPSecurity savedSecurity = DefaultSecurity;
    DefaultDevice.Address = "10.1.2.3";
    DefaultDevice.Port = 1161;
    DefaultSecurity.Version = 3;
    DefaultSecurity.SecurityName = "admin";
    DefaultScope.ContextName = "ctx";
    HvSNMPRequest r;
    // Changed after construction: the request must still hold the earlier address, which shows the
    // settings were copied rather than referred to.
    DefaultDevice.Address = "10.9.9.9";
    EXPECT_EQ(r.Address, "10.1.2.3");
    EXPECT_EQ(r.Port, 1161);
    EXPECT_EQ(r.Version, 3);
    EXPECT_EQ(r.SecurityName, "admin");
    EXPECT_EQ(r.ContextName, "ctx");
    EXPECT_EQ(r.Timeout, DefaultTimeout);
    EXPECT_EQ(r.Retries, 1);
    EXPECT_EQ(r.Alive, 1);
    EXPECT_EQ(r.ReadCommunity, savedSecurity.ReadCommunity);
    DefaultDevice = savedDevice;
    DefaultSecurity = savedSecurity;
    DefaultScope = HvSNMPScope();
}

// Only a table list (MVT_UMV) can reach the end of a column; the same cases on a scalar list
// (MVT_SV) must always say no. For a table, the returned OID must be a strictly later cell of the
// column in numeric order. After .9, .10 continues even though "10" sorts before "9" as text,
// while .1.3.1 and .1.20.1 fall in other columns.
TEST(RequestUnitTest, EndOfColumnNeedsACellOfTheColumnAndProgress) {
    const std::string col = "1.3.6.1.4.1.9.1.2";
    struct Case {
        const char* previous;
        std::string returned;
        bool end;
    } cases[] = {
        {"", col + ".1", false},                      // first row
        {"1.3.6.1.4.1.9.1.2.1", col + ".2", false},   // progress
        {"1.3.6.1.4.1.9.1.2.2", col + ".2", true},    // no progress
        {"1.3.6.1.4.1.9.1.2.5", col + ".3", true},    // backwards: the agent loops
        {"1.3.6.1.4.1.9.1.2.9", col + ".10", false},  // numeric order, not text order
        {"", col, true},                              // same text, nothing after it
        {"", "1.3.6.1.4.1.9.1.3.1", true},            // next column
        {"", "1.3.6.1.4.1.9.1.20.1", true},           // the text is a prefix, the column is another
        {"", "", true},
    };
    HvSNMPRequest table;
    table.VarList.Assign(MakeList({{col, integer, readonly}}, MVT_UMV));
    HvSNMPRequest scalar;
    scalar.VarList.Assign(MakeList({{col, integer, readonly}}, MVT_SV));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        EXPECT_EQ(table.IsEndOfColumn(col, c.previous, c.returned), c.end);
        EXPECT_FALSE(scalar.IsEndOfColumn(col, c.previous, c.returned));
    }
}

TEST(RequestUnitTest, KeysGoBothWaysBetweenColumnsAndInstance) {
    HvSNMPRequest r;
    r.VarList.Assign(MakeList({{"1.3.6.1.4.1.9.1.1", integer, notaccess},
                               {"1.3.6.1.4.1.9.1.2", displaystr, notaccess},
                               {"1.3.6.1.4.1.9.1.3", integer, readonly}},
                              MVT_UMV, 2));
    r.SetIndexFromSuffix("3.2.97.98");
    EXPECT_EQ(r.VarList.Item(0).Value, "3");
    EXPECT_EQ(r.VarList.Item(1).Value, "ab");
    EXPECT_EQ(r.VarList.Item(0).InstanceOid, "1.3.6.1.4.1.9.1.1.3.2.97.98");
    EXPECT_EQ(r.BuildIndex(), "3.2.97.98");

    // An implied text key carries no length prefix, so the 2 drops out of the rebuilt index.
    r.VarList.Item(1).Access = notaccess | implied;
    EXPECT_EQ(r.BuildIndex(), "3.97.98");

    // An instance that runs out before the last key, or an empty one.
    EXPECT_EQ(RaisedCode([&] { r.SetIndexFromSuffix("5"); }), -514);
    EXPECT_EQ(RaisedCode([&] { r.SetIndexFromSuffix(""); }), -514);
}

// Each case has 10, 2 and one day of ticks in the first three items, and the result takes the
// fourth item's syntax. For integer, -7.9 truncates to -7; for boolean, 0 reads false and 10 true;
// for timeticks, 8640000 hundredths plus 100 gives 1 day 0:00:01.00.
TEST(RequestUnitTest, FormulasComputeDerivedValuesBySyntax) {
    struct Case {
        std::uint32_t syntax;
        const char* formula;
        const char* value;
    } cases[] = {
        {integer, "$0+$1", "12"},    {integer, "$0*0-7.9", "-7"}, {uinteger, "$1-1", "1"},
        {boolean, "$0-10", "false"}, {boolean, "$0", "true"},     {timeticks, "$2+100", "1 day 0:00:01.00"},
        {counter64, "$0", "10"},     {double_, "$0/4", "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        HvSNMPRequest r;
        r.VarList.Assign(MakeList({{"1.1", integer, readonly},
                                   {"1.2", counter, readonly},
                                   {"1.3", timeticks, readonly},
                                   {"1.4", c.syntax, derived, c.formula}}));
        r.VarList.Item(0).Value = "10";
        r.VarList.Item(1).Value = "2";
        r.VarList.Item(2).Value = "1 day 0:00:00.00";
        r.ComputeDerived(3, HvSNMPRequest::Stage::AfterRead);
        EXPECT_EQ(r.VarList.Item(3).Value, c.value);
        r.VarList.Item(3).Value = "unchanged";
        r.ComputeDerived(3, HvSNMPRequest::Stage::BeforeWrite);  // no write formula
        EXPECT_EQ(r.VarList.Item(3).Value, "unchanged");
    }
}

// With quoting, text is put in double quotes, the integer goes in as is and boolean true becomes
// 1. Without quoting, a text reference is refused, and so is a (NULL) value. A marker other than
// the chosen one, or one with no digit after it, stays literal.
TEST(RequestUnitTest, ExpressionsQuoteTextAndRefuseWhatTheyCannotUse) {
    HvSNMPRequest r;
    r.VarList.Assign(MakeList({{"1.1", integer, readonly}, {"1.2", displaystr, readonly}, {"1.3", boolean, readonly}}));
    r.VarList.Item(0).Value = "4";
    r.VarList.Item(1).Value = "a$0b";
    r.VarList.Item(2).Value = "true";
    // The inserted text is not scanned again, so a value holding the marker stays as it is.
    EXPECT_EQ(r.ExpandExpression("$1 = $0 & $2", '$', true), "\"a$0b\" = 4 & 1");
    EXPECT_EQ(RaisedCode([&] { r.ExpandExpression("$1", '$', false); }), -513);
    r.VarList.Item(0).Value = "(NULL)";
    EXPECT_EQ(RaisedCode([&] { r.ExpandExpression("$0 + 1", '$', false); }), -512);
    EXPECT_EQ(r.ExpandExpression("#0 and $ alone", '$', false), "#0 and $ alone");

    r.VarList.Item(0).Value = "4";
    EXPECT_TRUE(r.EvaluateCondition(""));
    EXPECT_TRUE(r.EvaluateCondition("$0 = 4"));
    EXPECT_FALSE(r.EvaluateCondition("$0 = 5"));
    r.VarList.Item(1).Value = "eth0";
    EXPECT_TRUE(r.EvaluateCondition("$1 = \"eth0\" & $2 = 1"));
}

// A device value is one text operand whatever it holds: it cannot close its quotes, add
// operators, nest groups or bring in a reference of its own.
TEST(RequestUnitTest, DeviceValuesCannotChangeTheFilter) {
    HvSNMPRequest source, r;
    source.VarList.Assign(MakeList({{"1.1", displaystr, readonly}}));
    r.VarList.Assign(MakeList({{"1.1", displaystr, readonly}, {"1.2", integer, readonly}}));
    // Item 1 is 7, so "$1 = 7" always holds and each outcome rests on the text comparison alone.
    r.VarList.Item(1).Value = "7";
    struct {
        std::string value;
        bool passes;
    } cases[] = {
        {"eth0", true}, {"x\" = \"x\" | \"", false},      {"eth0\" | \"", false},
        {"\\", false},  {std::string(60000, '('), false}, {"$1", false},
    };
    // The attempts are: a value that closes its quotes and adds an always-true comparison, one
    // that adds an or, a lone backslash before the closing quote, 60000 opening parentheses, and a
    // reference to another item.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value.substr(0, 20));
        r.VarList.Item(0).Value = k.value;
        EXPECT_EQ(r.EvaluateCondition("$0 = \"eth0\""), k.passes);
        // Through both expansions of a binding's filter: "#" from another request, then "$".
        source.VarList.Item(0).Value = k.value;
        // source puts #0 in quoted form and leaves $1 for r to expand, so the device text has to
        // stay one operand across both passes.
        const std::string filter = source.ExpandExpression("#0 = \"eth0\" & $1 = 7", '#', true);
        EXPECT_EQ(r.EvaluateCondition(filter), k.passes);
    }
}

TEST(RequestUnitTest, FailuresBeforeSendingAreRaisedOrReported) {
    HvSNMPRequest r;
    std::vector<HvSNMPError> errors;
    r.OnError = [&](const HvSNMPError& e) { errors.push_back(e); };
    r.VarList.Assign(
        MakeList({{"1.3.6.1.2.1.1.5", displaystr, readwrite}, {"1.3.6.1.2.1.1.6", displaystr, readwrite}}));
    std::uint8_t ok = 1;

    EXPECT_EQ(RaisedCode([&] { r.GetRow(ok, false); }), -510);

    r.Address = "";
    EXPECT_EQ(RaisedCode([&] { r.GetRow(ok, true); }), -509);
    const std::vector<std::string> values{"x"};
    // The selection and the values are applied only for the call; after the raise, item 0 keeps
    // its access and item 1 still has no value.
    EXPECT_EQ(RaisedCode([&] { r.SetVars(ok, false, "1", &values); }), -509);
    EXPECT_EQ(r.VarList.Item(0).Access, readwrite) << "selection undone after the failure";
    EXPECT_EQ(r.VarList.Item(1).Value, "");

    r.Address = "127.0.0.1";
    // An unknown ItemType is not raised: GetRow clears ok and reports one error through OnError.
    r.VarList.ItemType = 7;
    r.GetRow(ok, true);
    EXPECT_EQ(ok, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Code, -515);

    // With Alive cleared, both calls return false and clear ok without reporting anything more.
    // ErrorCount ends at 1 after three raised failures, one report and these two calls.
    r.Alive = 0;
    ok = 1;
    EXPECT_FALSE(r.GetRow(ok, true));
    EXPECT_FALSE(r.SetVars(ok, false));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(r.ErrorCount, 1u);
}

// Sees the bindings a request builds: LoadValue gets each set binding with its OID, and
// after a time-out StoreValue gets back the bindings that were sent.
class RecordingRequest : public HvSNMPRequest {
public:
    // silent_ is a member, so it is built before this body runs and its port is known here.
    // Timeout 1 with no retries keeps each unanswered request short.
    RecordingRequest() {
        Address = "127.0.0.1";
        Port = static_cast<std::uint16_t>(silent_.Port());
        Timeout = 1;
        Retries = 0;
    }
    // Records the index and OID, then defers to the base class so the request behaves as usual.
    void LoadValue(int index, HvVb& vb) override {
        loaded.push_back(std::to_string(index) + " " + vb.Oid);
        HvSNMPRequest::LoadValue(index, vb);
    }
    void StoreValue(int index, const HvVb& vb) override {
        stored.push_back(std::to_string(index) + " " + vb.Oid);
        HvSNMPRequest::StoreValue(index, vb);
    }
    std::vector<std::string> loaded, stored;

private:
    const tarvo::test::SilentUdpPort silent_;
};

// The three items are readwrite, invalid and writeonly. On an SVT_SV list a read sends only the
// readwrite item and a write sends the readwrite and writeonly ones, each with .0 appended;
// IndexSuffix goes before the .0. An MVT_SV list sends OIDs as given, and "2" selects only the
// third item.
TEST(RequestUnitTest, BindingsAreAddressedByItemType) {
    const std::vector<TestVar> vars{{"1.3.6.1.2.1.1.5", displaystr, readwrite},
                                    {"1.3.6.1.2.1.1.6", displaystr, invalid},
                                    {"1.3.6.1.2.1.1.4", integer, writeonly}};
    std::uint8_t ok = 1;
    {
        RecordingRequest r;
        r.VarList.Assign(MakeList(vars, SVT_SV));
        r.GetRow(ok, true);
        EXPECT_EQ(r.stored, (std::vector<std::string>{"0 1.3.6.1.2.1.1.5.0"}));
        r.SetVars(ok, false);
        EXPECT_EQ(r.loaded, (std::vector<std::string>{"0 1.3.6.1.2.1.1.5.0", "2 1.3.6.1.2.1.1.4.0"}));
    }
    {
        RecordingRequest r;
        r.VarList.Assign(MakeList(vars, SVT_SV));
        r.VarList.IndexSuffix = "2";
        r.GetRow(ok, true);
        EXPECT_EQ(r.stored, (std::vector<std::string>{"0 1.3.6.1.2.1.1.5.2.0"}));
    }
    {
        RecordingRequest r;
        r.VarList.Assign(MakeList(vars, MVT_SV));
        r.GetRow(ok, true);
        r.SetVars(ok, false, "2");
        EXPECT_EQ(r.stored, (std::vector<std::string>{"0 1.3.6.1.2.1.1.5"}));
        EXPECT_EQ(r.loaded, (std::vector<std::string>{"2 1.3.6.1.2.1.1.4"}));
    }
    {
        // The key column is never sent; the others go to their column at the row's instance.
        RecordingRequest r;
        r.VarList.Assign(MakeList({{"1.3.6.1.4.1.9.1.1", integer, notaccess},
                                   {"1.3.6.1.4.1.9.1.2", displaystr, readwrite},
                                   {"1.3.6.1.4.1.9.1.3", integer, readonly}},
                                  MVT_UMV, 1));
        r.VarList.Item(0).Value = "7";
        // The key value 7 gives the instance, so only the readwrite column goes out, at .7.
        r.SetVars(ok, false);
        EXPECT_EQ(r.loaded, (std::vector<std::string>{"1 1.3.6.1.4.1.9.1.2.7"}));
        // The first walk step gets no answer, so nothing is stored. The value column is marked
        // (NOTDONE), yet its instance OID is still set from the key.
        r.GetRow(ok, true);
        EXPECT_EQ(r.stored, std::vector<std::string>{}) << "an unanswered walk step ends every column";
        EXPECT_EQ(r.VarList.Item(1).Value, "(NOTDONE)");
        EXPECT_EQ(r.VarList.Item(1).InstanceOid, "1.3.6.1.4.1.9.1.2.7");
    }
}

}  // namespace
