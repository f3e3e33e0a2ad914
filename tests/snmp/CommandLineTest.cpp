// The tarvo-snmp command line: options onto settings records, items onto a list.
#include "HvSnmpCommand.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace HvSyntax;
using namespace HvAccess;

namespace {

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
    EXPECT_EQ(c.Device.Address, "::1");
    EXPECT_EQ(c.Device.Port, 1161);
    EXPECT_EQ(c.Security.Version, 3);
    EXPECT_EQ(c.Security.SecurityModel, 3);
    EXPECT_EQ(c.Security.SecurityLevel, 3);
    EXPECT_EQ(c.Security.SecurityName, "admin");
    EXPECT_EQ(c.Security.AuthProtocol, 5);
    EXPECT_EQ(c.Security.PrivProtocol, 24);
    EXPECT_EQ(c.Security.AuthPassword, "authpass1");
    EXPECT_EQ(c.Scope.ContextName, "ctx");
    EXPECT_EQ(c.Scope.ContextEngineID, std::string("\x80\x00\xAB", 3));
    EXPECT_EQ(c.Timeout, 250u);
    EXPECT_EQ(c.Retries, 0);
    EXPECT_TRUE(c.Async);

    const HvSNMPVarList list = c.MakeList();
    EXPECT_EQ(list.ItemType, SVT_SV);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0).Oid, "1.3.6.1.2.1.1.5");
    EXPECT_EQ(list.Item(0).Syntax, displaystr);
}

TEST(CommandLineTest, CommandsBuildTheirLists) {
    const HvSnmpCommand walk = HvSnmpCommand::Parse({"-c", "public", "host", "walk", "--keys", "2", "ipaddress",
                                                     "displaystr/implied", ".1.3.6.1.2.1.7.5.1.2:integer"},
                                                    &NoEnvironment);
    EXPECT_EQ(walk.Security.Version, 1) << "v2c unless told otherwise";
    EXPECT_EQ(walk.Security.WriteCommunity, "public");
    EXPECT_EQ(walk.Device.Port, 161);
    HvSNMPVarList list = walk.MakeList();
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
    EXPECT_EQ(list.ItemType, MVT_SV);
    EXPECT_EQ(list.Item(0).Value, "a=b:c");
    EXPECT_TRUE(list.IsWritable(0));
}

TEST(CommandLineTest, SecretsMayComeFromTheEnvironment) {
    const HvSnmpCommand c =
        HvSnmpCommand::Parse({"-v", "3", "-u", "u", "-l", "authNoPriv", "h", "get", "1.3:integer"}, &SecretEnvironment);
    EXPECT_EQ(c.Security.AuthPassword, "fromenv-auth");
    EXPECT_EQ(c.Security.AuthProtocol, 3);
    const HvSnmpCommand v2 = HvSnmpCommand::Parse({"h", "get", "1.3:integer"}, &SecretEnvironment);
    EXPECT_EQ(v2.Security.ReadCommunity, "fromenv-comm");
}

TEST(CommandLineTest, MistakesAreRefusedWithoutEchoingSecrets) {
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
