// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_DevInfo.h"

#include <gtest/gtest.h>

namespace {
TEST(DeviceInformation, SecurityDescription) {
    struct Case {
        const char* authentication;
        int encryption;  // index in the choice list
        const char* cipher;
        int keyEntry;  // 0 ascii, 1 hex, -1 nothing read
        int keyLength;
        const char* expected;
    };
    // In the WEP rows, key length 13 in ascii or 26 in hex gives 128bits. Length 5 in ascii, 10 in
    // hex, or 0 in hex gives 64bits. Any other combination, or a key that was not read, leaves the
    // text ending at "Open / ". A shared key with encryption index 0 is still described by its key
    // length. dot1x reads as WEP even with aes, and a combined or empty authentication gives an
    // empty string.
    const Case cases[] = {
        {"opensystem", 0, "auto", 0, 0, "None"},
        {"opensystem", 1, "wep", 0, 13, "Open / 128bits"},
        {"opensystem", 1, "wep", 1, 26, "Open / 128bits"},
        {"opensystem", 1, "wep", 0, 5, "Open / 64bits"},
        {"opensystem", 1, "wep", 1, 10, "Open / 64bits"},
        {"opensystem", 1, "wep", 1, 0, "Open / 64bits"},
        {"opensystem", 1, "wep", 0, 7, "Open / "},
        {"opensystem", 1, "wep", 0, 10, "Open / "},
        {"opensystem", 1, "wep", -1, 5, "Open / "},
        {"sharedkey", 0, "wep", 0, 13, "Shared Key / 128bits"},
        {"wpa-psk", 1, "tkip", 0, 0, "WPA-Personal / TKIP"},
        {"wpa-eap", 1, "auto", 0, 0, "WPA-Enterprise / AUTO"},
        {"wpa2-psk", 1, "aes", 0, 0, "WPA2-Personal / AES"},
        {"wpa2-eap", 1, "aes", 0, 0, "WPA2-Enterprise / AES"},
        {"wpa2-auto-psk", 1, "aes", 0, 0, "WPA2-Auto-Personal / AES"},
        {"wpa2-auto-eap", 1, "tkip", 0, 0, "WPA2-Auto-Enterprise / TKIP"},
        {"dot1x", 1, "aes", 0, 0, "802.1x / WEP"},
        {"opensystem-sharedkey", 1, "wep", 0, 5, ""},
        {"", -1, "", -1, 0, ""},
    };
    // The failure message names the row by its authentication and key fields only, so rows that
    // differ only in encryption or cipher print the same way.
    for (const Case& c : cases)
        EXPECT_EQ(TFM_DevInfo::SecurityDescription(c.authentication, c.encryption, c.cipher, c.keyEntry, c.keyLength),
                  c.expected)
            << c.authentication << ' ' << c.keyEntry << ' ' << c.keyLength;
}
}  // namespace
