// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "HvException.h"
#include "HvOptionList.h"
#include "HvValueText.h"

using namespace HvSyntax;
using namespace HvAccess;

namespace {

// A read-write item at a fixed OID; only its syntax, value and option list vary.
HvSNMPVar Item(std::uint32_t syntax, std::string value = {}, const HvOptionList* options = nullptr) {
    HvSNMPVar v;
    v.Oid = "1.3.6.1.4.1.171.1";
    v.Syntax = syntax;
    v.Access = readwrite;
    v.Value = std::move(value);
    v.OptionList = options;
    return v;
}

HvVb Number(HvVbType type, std::int64_t n) {
    HvVb vb;
    vb.Type = type;
    vb.Int = n;
    return vb;
}

HvVb Bytes(std::string b, HvVbType type = HvVbType::OctetString) {
    HvVb vb;
    vb.Type = type;
    vb.Bytes = std::move(b);
    return vb;
}

HvVb Typed(HvVbType type) {
    HvVb vb;
    vb.Type = type;
    return vb;
}

const HvOptionPair kAuth[] = {{1, "opensystem"}, {2, "sharedkey"}, {0, nullptr}};
const HvOptionList kAuthList(kAuth);

// Timeticks count hundredths of a second, 8640000 to a day: 4294967295 is 497 days (4294080000)
// plus 887295 hundredths, that is 2:27:52.95. Note "1 day" takes no comma but "3 days," does.
TEST(StoreText, TextFormsBySyntax) {
    HvVb oid = Typed(HvVbType::ObjectId);
    oid.Ids = {1, 3, 6, 1, 4294967295u};
    HvVb c64 = Typed(HvVbType::Counter64);
    c64.U64 = 18446744073709551615ull;
    auto counter64Of = [](std::uint64_t v) {
        HvVb vb = Typed(HvVbType::Counter64);
        vb.U64 = v;
        return vb;
    };
    struct Case {
        std::uint32_t syntax;
        HvVb vb;
        const char* text;
    };
    // A Counter64 fits integer only up to 2147483647 and counter or uinteger up to 4294967295;
    // boolean is true for any nonzero value.
    const Case cases[] = {
        {integer, Number(HvVbType::Integer, -5), "-5"},
        {integer, Number(HvVbType::Integer, 2147483647), "2147483647"},
        {uinteger, Number(HvVbType::Gauge32, 4294967295), "4294967295"},
        {counter, Number(HvVbType::Counter32, 7), "7"},
        {boolean, Number(HvVbType::Integer, 2), "true"},
        {boolean, Number(HvVbType::Integer, 0), "false"},
        {timeticks, Number(HvVbType::TimeTicks, 8640000 + 123), "1 day 0:00:01.23"},
        {timeticks, Number(HvVbType::TimeTicks, 100), "0:00:01.00"},
        {timeticks, Number(HvVbType::TimeTicks, 3 * 8640000), "3 days, 0:00:00.00"},
        {timeticks, Number(HvVbType::TimeTicks, 4294967295), "497 days, 2:27:52.95"},
        {counter64, c64, "18446744073709551615"},
        // A Counter64 in a narrower syntax: its value where it fits, no value where it does not.
        {integer, c64, "(NULL)"},
        {integer, counter64Of(2147483648ull), "(NULL)"},
        {integer, counter64Of(2147483647ull), "2147483647"},
        {counter, counter64Of(4294967296ull), "(NULL)"},
        {uinteger, counter64Of(4294967295ull), "4294967295"},
        {timeticks, counter64Of(1ull << 40), "(NULL)"},
        {boolean, counter64Of(1ull << 40), "true"},
        {objectid, oid, "1.3.6.1.4294967295"},
        {ipaddress, Bytes(std::string("\xC0\xA8\x00\x01", 4), HvVbType::IpAddress), "192.168.0.1"},
        {macaddress, Bytes(std::string("\x00\x11\x22\xAA\xBB\xCC", 6)), "001122AABBCC"},
        {octetstr, Bytes(std::string("\x0f\xf0", 2)), "0FF0"},
        {displaystr, Bytes(std::string("AP-1\0junk", 9)), "AP-1"},
        {double_, Bytes(std::string("\0\0\0\0\0\0\xF8\x3F", 8)), "1.5"},
        {datetime, Bytes(std::string("\x07\xDA\x05\x11\x0D\x04\x09\x00+\x08\x00", 11)), "2010-5-17,13:4:9.0,+8:0"},
        {datetime, Bytes(std::string("\x07\xDA\x05\x11\x0D\x04\x09\x00", 8)), "2010-5-17,13:4:9.0"},
        // No value: empty for displaystr and the hex syntaxes, "(NULL)" for the rest.
        {displaystr, Typed(HvVbType::Null), ""},
        {integer, Typed(HvVbType::Null), "(NULL)"},
        {integer, Typed(HvVbType::NoSuchInstance), "(NULL)"},
        {ipaddress, Typed(HvVbType::NoSuchObject), "(NULL)"},
        {macaddress, Typed(HvVbType::EndOfMibView), ""},
        {octetstr, Typed(HvVbType::Null), ""},
        {objectid, Typed(HvVbType::Null), "(NULL)"},
        {null, Number(HvVbType::Integer, 1), "(NULL)"},
        // Too short for the fixed layouts: no value, nothing read beyond the data.
        {double_, Bytes("1234567"), "(NULL)"},
        {bcdatetime, Bytes("12"), "(NULL)"},
        {datetime, Bytes("1234567"), "(NULL)"},
        {ipaddress, Bytes("ab", HvVbType::IpAddress), "(NULL)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.syntax) + " " + c.text);
        EXPECT_EQ(HvStoreText(Item(c.syntax), c.vb), c.text);
    }
}

// An option list turns known values into their text; unknown numbers and no value pass through.
TEST(StoreText, OptionTextReplacesKnownValues) {
    EXPECT_EQ(HvStoreText(Item(integer, {}, &kAuthList), Number(HvVbType::Integer, 2)), "sharedkey");
    EXPECT_EQ(HvStoreText(Item(integer, {}, &kAuthList), Number(HvVbType::Integer, 9)), "9");
    EXPECT_EQ(HvStoreText(Item(integer, {}, &kAuthList), Typed(HvVbType::Null)), "(NULL)");
}

// A bcdatetime text becomes 8 bytes and prints back unchanged; text that is no date throws.
TEST(StoreText, BcDateTimeRoundTrips) {
    HvSNMPVar item = Item(bcdatetime, "2026/12/12 01:30:15 PM");
    HvVb vb = HvLoadVb(item);
    ASSERT_EQ(vb.Bytes.size(), 8u);
    EXPECT_EQ(HvStoreText(item, vb), "2026/12/12 01:30:15 PM");
    EXPECT_THROW(HvLoadVb(Item(bcdatetime, "no date")), HvException);
}

// The 8- and 16-bit part syntaxes and unknown numbers such as 0, 7 and 77 hold no whole value, so
// storing text, loading a binding and coding an index all throw for them.
TEST(ConversionErrors, PartAndUnknownSyntaxesRaise511) {
    for (std::uint32_t syntax : {bool8, int8, uint8, bool16, int16, uint16, 0u, 7u, 77u}) {
        SCOPED_TRACE(syntax);
        try {
            HvStoreText(Item(syntax), Number(HvVbType::Integer, 1));
            ADD_FAILURE() << "no exception";
        } catch (const HvException& e) {
            EXPECT_EQ(e.Code(), -511);
            EXPECT_EQ(e.Text(), "(HvSNMP++) Bad SNMP syntax!");
        }
        EXPECT_THROW(HvLoadVb(Item(syntax, "1")), HvException);
        HvSNMPVarList list;
        const HvSNMPVarDef defs[] = {{"1.1", "k", syntax, notaccess}, {}};
        list.AddVars(defs);
        EXPECT_THROW(HvEncodeIndex(list, 0), HvException);
        EXPECT_THROW(HvDecodeIndex(list, 0, "1"), HvException);
    }
}

// Integers parse leading digits only ("12abc" gives 12, "abc" gives 0) and clamp at 2147483647;
// uinteger "-5" wraps to 4294967291. Only lowercase "true" is true, and "1:30" is 1 hour 30
// minutes (360000), so bare numbers are not read as ticks. Hex stops at the first bad digit, and
// "(NULL)" loads a Null.
TEST(LoadVb, BindingsBySyntax) {
    struct Case {
        std::uint32_t syntax;
        const char* text;
        HvVbType type;
        std::int64_t number;
        std::string bytes;
    };
    const Case cases[] = {
        {integer, "-5", HvVbType::Integer, -5, ""},
        {integer, "12abc", HvVbType::Integer, 12, ""},
        {integer, "abc", HvVbType::Integer, 0, ""},
        {integer, "99999999999", HvVbType::Integer, 2147483647, ""},
        {uinteger, "-5", HvVbType::Gauge32, 4294967291, ""},
        {counter, "4294967295", HvVbType::Gauge32, 4294967295, ""},
        {guage, " 17", HvVbType::Gauge32, 17, ""},
        {boolean, "true", HvVbType::Integer, 1, ""},
        {boolean, "TRUE", HvVbType::Integer, 0, ""},
        {timeticks, "2 days, 1:02:03.04", HvVbType::TimeTicks, 2 * 8640000 + 360000 + 2 * 6000 + 304, ""},
        {timeticks, "1 day 0:00:01.23", HvVbType::TimeTicks, 8640123, ""},
        {timeticks, "0:00:01.00", HvVbType::TimeTicks, 100, ""},
        {timeticks, "5", HvVbType::TimeTicks, 0, ""},
        {timeticks, "1:30", HvVbType::TimeTicks, 360000, ""},
        {macaddress, "0 11 22 aa bb cc", HvVbType::OctetString, 0, std::string("\x00\x11\x22\xAA\xBB\xCC", 6)},
        {octetstr, "0g", HvVbType::OctetString, 0, std::string("\x00", 1)},
        {octetstr, "", HvVbType::OctetString, 0, ""},
        {displaystr, "Tarvo AP", HvVbType::OctetString, 0, "Tarvo AP"},
        {double_, "1.5", HvVbType::OctetString, 0, std::string("\0\0\0\0\0\0\xF8\x3F", 8)},
        {datetime, "2010-5-17,13:4:9.0,+8:0", HvVbType::OctetString, 0,
         std::string("\x07\xDA\x05\x11\x0D\x04\x09\x00+\x08\x00", 11)},
        {ipaddress, "10.0.0.254", HvVbType::IpAddress, 0, std::string("\x0A\x00\x00\xFE", 4)},
        {integer, "(NULL)", HvVbType::Null, 0, ""},
        {displaystr, "(NULL)", HvVbType::Null, 0, ""},
        {null, "anything", HvVbType::Null, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        HvVb vb = HvLoadVb(Item(c.syntax, c.text));
        EXPECT_EQ(vb.Type, c.type);
        EXPECT_EQ(vb.Int, c.number);
        EXPECT_EQ(vb.Bytes, c.bytes);
        EXPECT_TRUE(vb.Oid.empty());
    }
    // Counter64 and objectid fill U64 and Ids, not Int or Bytes; a leading dot in the OID is
    // accepted.
    HvVb c64 = HvLoadVb(Item(counter64, "18446744073709551615"));
    EXPECT_EQ(c64.Type, HvVbType::Counter64);
    EXPECT_EQ(c64.U64, 18446744073709551615ull);
    HvVb oid = HvLoadVb(Item(objectid, ".1.3.6.1"));
    EXPECT_EQ(oid.Ids, (std::vector<std::uint32_t>{1, 3, 6, 1}));
}

// Option text matches regardless of case; a plain number is taken as it is.
TEST(LoadVb, OptionTextBecomesItsValue) {
    EXPECT_EQ(HvLoadVb(Item(integer, "SharedKey", &kAuthList)).Int, 2);
    EXPECT_EQ(HvLoadVb(Item(integer, "3", &kAuthList)).Int, 3);
}

// Malformed addresses raise -418 and malformed OIDs -417, so nothing is sent for them.
TEST(LoadVb, MalformedAddressesAndOidsAreReportedNotSent) {
    struct Case {
        std::uint32_t syntax;
        const char* text;
        int code;
    };
    const Case cases[] = {{ipaddress, "10.0.0", -418}, {ipaddress, "10.0.0.256", -418}, {ipaddress, "host", -418},
                          {objectid, "1..3", -417},    {objectid, "1.3.x", -417},       {objectid, "", -417}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            HvLoadVb(Item(c.syntax, c.text));
            ADD_FAILURE() << "no exception";
        } catch (const HvException& e) {
            EXPECT_EQ(e.Code(), c.code);
        }
    }
}

// An integer key takes one sub-identifier; a displaystr key takes its length and then its bytes
// ("ab" is 2.97.98), and drops the length when marked implied. Decoding returns what remains after
// each key.
TEST(Index, TwoKeyInstancesEncodeAndDecode) {
    for (bool implied : {false, true}) {
        SCOPED_TRACE(implied);
        const HvSNMPVarDef defs[] = {
            {"1.3.6.1.4.1.171.9.1.1", "key1", integer, notaccess},
            {"1.3.6.1.4.1.171.9.1.2", "key2", displaystr, implied ? (notaccess | HvAccess::implied) : notaccess},
            {"1.3.6.1.4.1.171.9.1.3", "col", integer, readwrite},
            {},
        };
        HvSNMPVarList list(defs, MVT_UMV, 2);
        list.Item(0).Value = "3";
        list.Item(1).Value = "ab";
        const std::string instance = HvEncodeIndex(list, 0) + "." + HvEncodeIndex(list, 1);
        EXPECT_EQ(instance, implied ? "3.97.98" : "3.2.97.98");

        HvSNMPVarList read(defs, MVT_UMV, 2);
        std::string rest = HvDecodeIndex(read, 0, instance);
        EXPECT_EQ(read.Item(0).Value, "3");
        EXPECT_EQ(HvDecodeIndex(read, 1, rest), "");
        EXPECT_EQ(read.Item(1).Value, "ab");
    }
}

// -1 is stored as its unsigned 32-bit form, Counter64 as high.low words (4294967297 is "1.1"), and
// double as two words. octetstr and objectid take a length prefix, while macaddress and datetime
// put one sub-identifier per byte with none; decoding must stop at the key's end, leaving the
// trailing "9".
TEST(Index, RoundTripsBySyntax) {
    struct Case {
        std::uint32_t syntax;
        const char* value;
        const char* instance;
    };
    const Case cases[] = {
        {boolean, "true", "1"},
        {integer, "-1", "4294967295"},
        {uinteger, "4000000000", "4000000000"},
        {timeticks, "1 day 0:00:01.23", "8640123"},
        {counter64, "4294967297", "1.1"},
        {ipaddress, "192.168.0.1", "192.168.0.1"},
        {macaddress, "001122AABBCC", "0.17.34.170.187.204"},
        {octetstr, "0AFF", "2.10.255"},
        {objectid, "1.3.6", "3.1.3.6"},
        {double_, "1.5", "0.1073217536"},
        {datetime, "2010-5-17,13:4:9.0,+8:0", "7.218.5.17.13.4.9.0.43.8.0"},
        {null, "(NULL)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const HvSNMPVarDef defs[] = {{"1.1", "k", c.syntax, notaccess}, {"1.2", "v", integer, readonly}, {}};
        HvSNMPVarList list(defs, MVT_FMV, 1);
        list.Item(0).Value = c.value;
        EXPECT_EQ(HvEncodeIndex(list, 0), c.instance);
        list.Item(0).Value.clear();
        const std::string tail = std::string(c.instance).empty() ? "9" : std::string(c.instance) + ".9";
        EXPECT_EQ(HvDecodeIndex(list, 0, tail), "9");
        EXPECT_EQ(list.Item(0).Value, c.value);
    }
}

// An instance too short for its key, or with an empty or non-numeric sub-identifier, leaves
// nothing to decode: the key reads "(NULL)" and no rest is returned.
TEST(Index, ShortOrMalformedInstancesGiveNoValue) {
    struct Case {
        std::uint32_t syntax;
        const char* instance;
    };
    const Case cases[] = {{integer, ""},       {ipaddress, "10.0.0"},      {macaddress, "1.2.3"},
                          {octetstr, "5.1.2"}, {displaystr, "4294967295"}, {objectid, "3.1"},
                          {datetime, "7.218"}, {counter64, "1"},           {integer, "1.x.2"},
                          {integer, "1..2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        const HvSNMPVarDef defs[] = {{"1.1", "k", c.syntax, notaccess}, {"1.2", "k2", integer, notaccess}, {}};
        HvSNMPVarList list(defs, MVT_FMV, 2);
        EXPECT_EQ(HvDecodeIndex(list, 0, c.instance), "");
        EXPECT_EQ(list.Item(0).Value, "(NULL)");
    }
}

// A key with an option list encodes its value ("sharedkey" gives 2) and decodes to its text (1
// gives "opensystem"); an implied objectid takes the rest without a length.
TEST(Index, KeysUseOptionValuesAndImpliedObjectIds) {
    const HvSNMPVarDef defs[] = {
        {"1.1", "mode", integer, notaccess, &kAuthList}, {"1.2", "oid", objectid, notaccess | implied}, {}};
    HvSNMPVarList list(defs, MVT_UMV, 2);
    list.Item(0).Value = "sharedkey";
    list.Item(1).Value = "1.3.6.1";
    EXPECT_EQ(HvEncodeIndex(list, 0), "2");
    EXPECT_EQ(HvEncodeIndex(list, 1), "1.3.6.1");
    std::string rest = HvDecodeIndex(list, 0, "1.1.3.6.1");
    EXPECT_EQ(list.Item(0).Value, "opensystem");
    EXPECT_EQ(HvDecodeIndex(list, 1, rest), "");
    EXPECT_EQ(list.Item(1).Value, "1.3.6.1");
}

}  // namespace
