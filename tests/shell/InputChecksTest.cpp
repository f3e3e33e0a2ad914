// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvInputChecks.h"
#include "HvScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Pairs one check function with the text it is given and the expected verdict. The name becomes
// the gtest instance name, so it must be unique and use identifier characters only.
struct TextCase {
    const char* name;
    std::function<bool(const QString&)> check;
    QString text;
    bool expected;
};

class InputCheck : public testing::TestWithParam<TextCase> {};

TEST_P(InputCheck, AcceptsOrRefuses) {
    EXPECT_EQ(GetParam().check(GetParam().text), GetParam().expected) << '"' << GetParam().text.toStdString() << '"';
}

// Aliases for the static checks, so each case can name its function briefly. They convert to the
// std::function in TextCase.
const auto Host = &HvInputChecks::IsValidHostIp;
const auto Ip = &HvInputChecks::IsValidIp;
const auto Mask = &HvInputChecks::IsValidSubnetMask;
const auto Blank = &HvInputChecks::HasNoBlankEdge;
const auto Ascii = &HvInputChecks::IsAsciiText;

INSTANTIATE_TEST_SUITE_P(
    Cases, InputCheck,
    testing::Values(
        TextCase{"HostPlain", Host, "192.168.0.1", true}, TextCase{"HostNetwork", Host, "192.168.0.0", false},
        TextCase{"HostBroadcast", Host, "192.168.0.255", false}, TextCase{"HostMulticast", Host, "224.0.0.1", false},
        TextCase{"HostZeroFirst", Host, "0.1.2.3", false}, TextCase{"HostThreeParts", Host, "192.168.0", false},
        TextCase{"HostEmptyPart", Host, "192.168..1", false}, TextCase{"HostTrailingDot", Host, "192.168.0.", false},
        TextCase{"HostLeadingDot", Host, ".192.168.0.1", false},
        TextCase{"HostLeadingBlank", Host, " 192.168.0.1", false}, TextCase{"HostEmpty", Host, "", false},
        TextCase{"HostFiveParts", Host, "1.2.3.4.5", false}, TextCase{"HostLetters", Host, "192.168.0.x1", false},
        TextCase{"HostHugePart", Host, "192.168.99999999999.1", false}, TextCase{"IpNetwork", Ip, "192.168.0.0", true},
        TextCase{"IpBroadcast", Ip, "10.0.0.255", true}, TextCase{"IpTop", Ip, "223.255.255.255", true},
        TextCase{"IpMulticast", Ip, "224.1.1.1", false}, TextCase{"IpOver255", Ip, "10.0.256.1", false},
        TextCase{"Mask24", Mask, "255.255.255.0", true}, TextCase{"Mask30", Mask, "255.255.255.252", true},
        TextCase{"Mask31", Mask, "255.255.255.254", true}, TextCase{"Mask2", Mask, "192.0.0.0", true},
        TextCase{"MaskAllOnes", Mask, "255.255.255.255", false}, TextCase{"Mask1", Mask, "128.0.0.0", false},
        TextCase{"MaskHole", Mask, "255.0.255.0", false}, TextCase{"MaskPartIsOne", Mask, "255.255.1.0", false},
        TextCase{"MaskZeroFirst", Mask, "0.255.255.0", false}, TextCase{"MaskNotLeading", Mask, "127.0.0.0", false},
        TextCase{"MaskBlank", Mask, "255.255. 255.0", false}, TextCase{"BlankInner", Blank, "my ssid", true},
        TextCase{"BlankEmpty", Blank, "", false}, TextCase{"BlankFirst", Blank, " ssid", false},
        TextCase{"BlankLast", Blank, "my ssid ", false}, TextCase{"AsciiEmpty", Ascii, "", true},
        TextCase{"AsciiPlain", Ascii, "Office AP ~!", true},
        TextCase{"AsciiLatin1", Ascii, QString::fromLatin1("caf\xE9"), false},
        TextCase{"AsciiChinese", Ascii, QString::fromUtf8("\xE5\x8A\x9E\xE5\x85\xAC"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputChecks, NetworkOf) {
    EXPECT_EQ(HvInputChecks::NetworkOf("10.1.2.200", "255.255.255.192"), "10.1.2.192");
    EXPECT_EQ(HvInputChecks::NetworkOf("192.168.1.77", "255.255.255.128"), "192.168.1.0");
    // Unreadable parts count as 0; a blank before a number (gateway texts) does not matter.
    EXPECT_EQ(HvInputChecks::NetworkOf(" 192.168.x", "255.255.255.0"), "192.168.0.0");
    // Empty address and mask give all parts 0, never an empty string.
    EXPECT_EQ(HvInputChecks::NetworkOf("", ""), "0.0.0.0");
}

TEST(InputChecks, UsableHostInSubnet) {
    struct Case {
        const char* address;
        const char* mask;
        bool expected;
    };
    const Case cases[] = {
        {"192.168.1.130", "255.255.255.128", true},
        {"192.168.1.128", "255.255.255.128", false},  // network address
        {"192.168.1.255", "255.255.255.128", false},  // broadcast
        {"255.255.255.7", "255.255.255.0", false},    // network equals the mask
        {"0.0.0.9", "255.255.255.0", false},          // network zero
        {"10.0.0.1", "255.255.255.254", false},       // no host left
        {"10.0.0.1", "255.0.0.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HvInputChecks::IsUsableHostInSubnet(c.address, c.mask), c.expected) << c.address << ' ' << c.mask;
}

// Takes twelve hex digits without separators. A first byte with the group bit (0x01) set is
// refused in either letter case, as are all zeros and empty text. The locally administered 02
// passes. HvScriptedDialogs is made per case so boxes do not accumulate, and each refusal must
// show exactly one Ok-only warning.
TEST(InputChecks, UnicastMacWarnsOnRefusal) {
    struct Case {
        const char* mac;
        bool expected;
    };
    const Case cases[] = {
        {"001B213C4D5E", true},
        {"02AABBCCDDEE", true},
        {"011B213C4D5E", false},
        {"0B1B213C4D5E", false},
        {"0f1b213c4d5e", false},
        {"000000000000", false},
        {"", false},
    };
    for (const Case& c : cases) {
        HvScriptedDialogs dialogs;
        EXPECT_EQ(HvInputChecks::IsValidUnicastMac(c.mac), c.expected) << c.mac;
        if (c.expected) {
            EXPECT_TRUE(dialogs.Boxes().isEmpty()) << c.mac;
        } else {
            ASSERT_EQ(dialogs.Boxes().size(), 1) << c.mac;
            EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
            EXPECT_EQ(dialogs.Boxes()[0].text, "Invalid MAC Address.");
            EXPECT_EQ(dialogs.Boxes()[0].buttons, HvDialogs::Ok);
        }
    }
}
}  // namespace
