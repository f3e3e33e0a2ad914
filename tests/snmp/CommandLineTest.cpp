// SPDX-License-Identifier: GPL-3.0-or-later
// The tarvo-snmp command line: options onto settings records, items onto a list.
#include "HvSnmpCommand.h"
#include "HvValueText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace HvSyntax;
using namespace HvAccess;

namespace {

// NoEnvironment makes every variable empty, so only the arguments count. SecretEnvironment
// supplies just the auth password and the community.
std::string NoEnvironment(const char*) { return {}; }
std::string SecretEnvironment(const char* name) {
    const std::string n(name);
    if (n == "TARVO_SNMP_AUTH_PASSWORD") return "fromenv-auth";
    if (n == "TARVO_SNMP_COMMUNITY") return "fromenv-comm";
    return {};
}

TEST(CommandLineTest, OptionsMapOntoTheSettingsRecords) {
    const HvSnmpCommand c = HvSnmpCommand::Parse(
        {"-v", "3",         "-u", "admin",     "-a",         "SHA-256", "-A",      "authpass1",
         "-x", "AES-256-C", "-X", "privpass1", "-n",         "ctx",     "-E",      "0x8000AB",
         "-t", "2.5",       "-r", "0",         "[::1]:1161", "get",     "--async", "1.3.6.1.2.1.1.5:displaystr"},
        &NoEnvironment);
    // A bracketed IPv6 host is split from its port, and the brackets are dropped.
    EXPECT_EQ(c.Device.Address, "::1");
    EXPECT_EQ(c.Device.Port, 1161);
    EXPECT_EQ(c.Security.Version, 3);
    EXPECT_EQ(c.Security.SecurityModel, 3);
    EXPECT_EQ(c.Security.SecurityLevel, 3);
    EXPECT_EQ(c.Security.SecurityName, "admin");
    // Protocol names map onto the numeric codes used in the credentials records; SHA-256 becomes 5
    // and AES-256-C becomes 24.
    EXPECT_EQ(c.Security.AuthProtocol, 5);
    EXPECT_EQ(c.Security.PrivProtocol, 24);
    EXPECT_EQ(c.Security.AuthPassword, "authpass1");
    EXPECT_EQ(c.Scope.ContextName, "ctx");
    // "-E 0x8000AB" is read as hex into three raw bytes.
    EXPECT_EQ(c.Scope.ContextEngineID, std::string("\x80\x00\xAB", 3));
    // Seconds become hundredths: 2.5 × 100 = 250. DefaultTimeout of 100 is likewise one second.
    EXPECT_EQ(c.Timeout, 250u);
    EXPECT_EQ(c.Retries, 0);
    EXPECT_TRUE(c.Async);

    const HvSNMPVarList list = c.MakeList();
    // A get builds a single-variable list of the items given.
    EXPECT_EQ(list.ItemType, SVT_SV);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0).Oid, "1.3.6.1.2.1.1.5");
    EXPECT_EQ(list.Item(0).Syntax, displaystr);
}

TEST(CommandLineTest, CommandsBuildTheirLists) {
    const HvSnmpCommand walk = HvSnmpCommand::Parse({"-c", "public", "host", "walk", "--keys", "2", "ipaddress",
                                                     "displaystr/implied", ".1.3.6.1.2.1.7.5.1.2:integer"},
                                                    &NoEnvironment);
    // Without -v the version is 1, and the write community copies -c. Without a port, 161 is used.
    EXPECT_EQ(walk.Security.Version, 1) << "v2c unless told otherwise";
    EXPECT_EQ(walk.Security.WriteCommunity, "public");
    EXPECT_EQ(walk.Device.Port, 161);
    HvSNMPVarList list = walk.MakeList();
    // "--keys 2" makes the first two items keys that are not read. "/implied" marks item 1 as
    // implied, and the leading dot of an OID is dropped.
    EXPECT_EQ(list.ItemType, MVT_FMV);
    EXPECT_EQ(list.PKeyCount, 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(0).Syntax, ipaddress);
    EXPECT_FALSE(list.IsReadable(0));
    EXPECT_TRUE(list.IsImplied(1));
    EXPECT_EQ(list.Item(2).Oid, "1.3.6.1.2.1.7.5.1.2");

    const HvSnmpCommand set = HvSnmpCommand::Parse(
        {"-c", "r", "-C", "w", "10.0.0.1:162", "set", "--row", "1.3.6.1.4.1.9.1.5.2:displaystr=a=b:c"}, &NoEnvironment);
    EXPECT_EQ(set.Security.ReadCommunity, "r");
    EXPECT_EQ(set.Security.WriteCommunity, "w");
    list = set.MakeList();
    // "set --row" builds an MVT_SV list. Everything after the first "=" is the value, so the "="
    // and ":" inside "a=b:c" stay in it.
    EXPECT_EQ(list.ItemType, MVT_SV);
    EXPECT_EQ(list.Item(0).Value, "a=b:c");
    EXPECT_TRUE(list.IsWritable(0));
}

TEST(CommandLineTest, SecretsMayComeFromTheEnvironment) {
    const HvSnmpCommand c =
        HvSnmpCommand::Parse({"-v", "3", "-u", "u", "-l", "authNoPriv", "h", "get", "1.3:integer"}, &SecretEnvironment);
    EXPECT_EQ(c.Security.AuthPassword, "fromenv-auth");
    // With -l authNoPriv and no -a, authentication protocol 3 is chosen. The password comes from
    // the environment.
    EXPECT_EQ(c.Security.AuthProtocol, 3);
    const HvSnmpCommand v2 = HvSnmpCommand::Parse({"h", "get", "1.3:integer"}, &SecretEnvironment);
    EXPECT_EQ(v2.Security.ReadCommunity, "fromenv-comm");
}

// What the framework puts on the wire for a set value, in one comparable text.
std::string Wire(std::uint32_t syntax, const std::string& text) {
    // Converts a one-item variable through HvLoadVb and prints the result so it can be compared as
    // text.
    HvSNMPVar item;
    item.Syntax = syntax;
    item.Value = text;
    const HvVb vb = HvLoadVb(item);
    // double and bcdatetime are sent as the raw bytes of a double. They are printed with %.10g,
    // for example 45352.5625.
    if (syntax == double_ || syntax == bcdatetime) {
        double d = 0;
        std::memcpy(&d, vb.Bytes.data(), sizeof d);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10g", d);
        return buf;
    }
    // The other types print the field their VB type fills: U64 for counter64, dotted text for
    // object identifiers, uppercase hex for octet strings and IP addresses, and Int for everything
    // else.
    switch (vb.Type) {
    case HvVbType::Null:
        return "NULL";
    case HvVbType::Counter64:
        return std::to_string(vb.U64);
    case HvVbType::ObjectId:
        return HvOidText(vb.Ids);
    case HvVbType::OctetString:
    case HvVbType::IpAddress:
        return HvHexText(vb.Bytes);
    default:
        return std::to_string(vb.Int);
    }
}

TEST(CommandLineTest, SetValuesAreCheckedStrictlyAndSentAsMeant) {
    struct Good {
        std::uint32_t syntax;
        const char* text;
        const char* wire;
    };
    const Good good[] = {
        {integer, "-2147483648", "-2147483648"},
        {integer, "+42", "42"},
        {uinteger, "4294967295", "4294967295"},
        {counter, "0", "0"},
        {counter64, "18446744073709551615", "18446744073709551615"},
        {timeticks, "2 days, 1:02:03.04", "17652304"},
        {timeticks, "1 day 0:00:01.23", "8640123"},
        {timeticks, "0:00:05", "500"},  // the framework alone reads no seconds without a "."
        {timeticks, "4294967295", "4294967295"},
        {boolean, "true", "1"},
        {objectid, ".1.3.6.1.4.1", "1.3.6.1.4.1"},
        {ipaddress, "192.0.2.10", "C000020A"},
        {octetstr, "00 11 aa", "0011AA"},
        {octetstr, "de:ad", "DEAD"},
        {octetstr, "", ""},
        {macaddress, "00:11:22:aa:bb:cc", "001122AABBCC"},
        {macaddress, "00-11-22-AA-BB-CC", "001122AABBCC"},
        {double_, "-2e3", "-2000"},
        {datetime, "2024-3-1,13:30:0,+1:0", "07E803010D1E00002B0100"},  // the offset survives without tenths
        {datetime, "2024-2-29,23:59:60.9", "07E8021D173B3C092B0000"},
        {bcdatetime, "2024/03/01 01:30:00 PM", "45352.5625"},
        {displaystr, "a=b:c", "613D623A63"},
        {null, "", "NULL"},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(HvSnmpCommand::SyntaxName(g.syntax) + "=" + g.text);
        EXPECT_EQ(Wire(g.syntax, HvSnmpCommand::StrictValue(g.syntax, g.text)), g.wire);
    }

    struct Bad {
        std::uint32_t syntax;
        const char* text;
    };
    // Limits sit exactly one past the edge: 2147483648 for integer, 4294967296 for gauge and
    // timeticks. "500 days" is 4320000000 ticks, over 4294967295. Timeticks need two-digit
    // minutes, seconds and hundredths, and 2023-2-29 is no leap day.
    const Bad bad[] = {
        {integer, "abc"},
        {integer, "7x"},
        {integer, "1e3"},
        {integer, "99999999999"},
        {integer, "2147483648"},
        {integer, ""},
        {integer, " 5"},
        {integer, "(NULL)"},
        {uinteger, "-1"},
        {guage, "4294967296"},
        {counter64, "18446744073709551616"},
        {timeticks, "1:2:3"},
        {timeticks, "0:60:00"},
        {timeticks, "1 day 24:00:00.00"},
        {timeticks, "0:00:00.5"},
        {timeticks, "4294967296"},
        {timeticks, "500 days, 0:00:00.00"},
        {boolean, "yes"},
        {boolean, "1"},
        {objectid, "1"},
        {objectid, "1.3.x"},
        {objectid, "3.1"},
        {objectid, "1.40"},
        {ipaddress, "256.1.1.1"},
        {ipaddress, "1.2.3"},
        {octetstr, "zz"},
        {octetstr, "abc"},
        {octetstr, "0 11"},
        {macaddress, "XYZ"},
        {macaddress, "0011223344"},
        {macaddress, "00112233445566"},
        {double_, "1.5x"},
        {double_, "inf"},
        {double_, ""},
        {datetime, "2023-2-29,0:0:0.0"},
        {datetime, "2024-13-1,0:0:0.0"},
        {datetime, "2024-1-1,24:0:0.0"},
        {datetime, "2024-1-1"},
        {datetime, "2024-1-1,0:0:0.0,+15:0"},
        {bcdatetime, "2024/02/30 00:00:00"},
        {bcdatetime, "2024/01/01 13:00:00 PM"},
        {bcdatetime, "24/01/01"},
        {null, "x"},
        {displaystr, "(NULL)"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(HvSnmpCommand::SyntaxName(b.syntax) + "=" + b.text);
        // Every text in the table must be refused with std::invalid_argument, including "(NULL)"
        // for both integer and display string.
        EXPECT_THROW(HvSnmpCommand::StrictValue(b.syntax, b.text), std::invalid_argument);
    }

    // The message names the item, its syntax and the text; the command is refused whole.
    try {
        HvSnmpCommand::Parse({"-c", "w", "h", "set", "1.3.6.1.2.1.1.6:displaystr=ok", "1.3.6.1.2.1.1.7:integer=7x"},
                             &NoEnvironment);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "bad value for 1.3.6.1.2.1.1.7 (integer): \"7x\" is not a whole number from -2147483648 to "
                     "2147483647");
    }
}

TEST(CommandLineTest, SyntaxNamesAcceptTheUsualSpellings) {
    const std::pair<const char*, std::uint32_t> names[] = {
        {"guage", guage},       {"gauge", guage},         {"Gauge32", guage},
        {"counter32", counter}, {"unsigned32", uinteger}, {"displaystr", displaystr},
    };
    for (const auto& [name, code] : names) {
        SCOPED_TRACE(name);
        const HvSnmpCommand c =
            HvSnmpCommand::Parse({"-c", "r", "h", "get", std::string("1.3:") + name}, &NoEnvironment);
        // at(0) throws if no item was parsed, which fails the test instead of reading past the
        // end.
        EXPECT_EQ(c.Items.at(0).Syntax, code);
    }
    // Part syntaxes live only inside octet strings; the refusal lists what there is.
    try {
        HvSnmpCommand::Parse({"-c", "r", "h", "get", "1.3:int8"}, &NoEnvironment);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("unknown syntax \"int8\""), std::string::npos) << what;
        EXPECT_NE(what.find("guage uinteger counter64"), std::string::npos) << what;
        EXPECT_NE(what.find("gauge32"), std::string::npos) << what;
    }
}

TEST(CommandLineTest, MissingCredentialsNameTheirOption) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"h", "get", "1.3:integer"}, "-c COMMUNITY or TARVO_SNMP_COMMUNITY"},
        {{"-v", "3", "h", "get", "1.3:integer"}, "SNMPv3 needs a user: -u USER"},
        {{"-v", "3", "-u", "u", "-a", "SHA", "h", "get", "1.3:integer"},
         "SNMPv3 authNoPriv needs the authentication password: -A PASSWORD or TARVO_SNMP_AUTH_PASSWORD"},
        {{"-v", "3", "-u", "u", "-A", "short", "-l", "authNoPriv", "h", "get", "1.3:integer"},
         "authentication password (-A) is shorter than the 8 characters"},
        {{"-v", "3", "-u", "u", "-A", "authpass1", "-x", "AES", "h", "get", "1.3:integer"},
         "SNMPv3 authPriv needs the privacy password: -X PASSWORD or TARVO_SNMP_PRIV_PASSWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            HvSnmpCommand::Parse(c.args, &NoEnvironment);
            ADD_FAILURE();
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // -C alone is no read community; the write community follows -c unless given.
    EXPECT_THROW(HvSnmpCommand::Parse({"-C", "w", "h", "get", "1.3:integer"}, &NoEnvironment), std::invalid_argument);
    EXPECT_NO_THROW(HvSnmpCommand::Parse({"-v", "3", "-u", "u", "h", "get", "1.3:integer"}, &NoEnvironment));
}

TEST(CommandLineTest, MistakesAreRefusedWithoutEchoingSecrets) {
    // Each entry breaks one rule: an empty command, version 4, zero timeout, unknown option, no
    // command, unknown command, no items, an item without syntax, an empty arc, unknown syntax,
    // set without a value, port over 65535, two keys with one item, a non-hex engine ID, and -A
    // without its value.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"-v", "4", "h", "get", "1.3:integer"},
        {"-t", "0", "h", "get", "1.3:integer"},
        {"-Z", "h", "get", "1.3:integer"},
        {"h"},
        {"h", "fetch", "1.3:integer"},
        {"h", "get"},
        {"h", "get", "1.3"},
        {"h", "get", "1..3:integer"},
        {"h", "get", "1.3:int"},
        {"h", "set", "1.3:integer"},
        {"h:70000", "get", "1.3:integer"},
        {"h", "walk", "--keys", "2", "integer"},
        {"-E", "xyz", "h", "get", "1.3:integer"},
        {"-A"},
    };
    for (const auto& args : bad) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_THROW(HvSnmpCommand::Parse(args, &NoEnvironment), std::invalid_argument);
    }
    // Secrets given where they belong, and passwords typed after the protocol options.
    const std::vector<std::vector<std::string>> secretive = {
        {"-A", "TopSecret99", "-x", "ROT13", "h", "get", "1.3:integer"},
        {"-v", "3", "-x", "TopSecret99", "h", "get", "1.3:integer"},
        {"-v", "3", "-a", "TopSecret99", "h", "get", "1.3:integer"},
        {"-v", "3", "-l", "TopSecret99", "h", "get", "1.3:integer"},
    };
    for (const auto& args : secretive) {
        SCOPED_TRACE(args[1] + " " + args[3]);
        try {
            HvSnmpCommand::Parse(args, &NoEnvironment);
            ADD_FAILURE();
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).find("TopSecret99"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
