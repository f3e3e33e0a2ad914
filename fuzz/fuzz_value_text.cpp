// SPDX-License-Identifier: GPL-3.0-or-later
// Everything a device sends and every text a user types passes through the value
// conversions: received bindings of any length, instances of any shape, texts of any form.
// The first byte chooses the syntax, the rest is the input.
#include <cstdint>
#include <string>

#include "HvException.h"
#include "HvValueText.h"

namespace {

const std::uint32_t kSyntaxes[] = {1,  2,  3,  4,  5,  6,  64,  65,  66,  67,  68,  69,  70,
                                   71, 72, 73, 74, 75, 76, 193, 194, 195, 196, 197, 198, 0};

template <typename F>
void Guard(F f) {
    try {
        f();
    } catch (const HvException&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t syntax = kSyntaxes[data[0] % std::size(kSyntaxes)];
    const bool implied = data[1] & 1;
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);

    HvSNMPVar item;
    item.Syntax = syntax;
    item.Value = input;
    HvVb vb;
    vb.Type = (data[1] & 2) ? HvVbType::IpAddress : HvVbType::OctetString;
    vb.Bytes = input;
    Guard([&] { (void)HvStoreText(item, vb); });
    Guard([&] { (void)HvLoadVb(item); });

    const HvSNMPVarDef defs[] = {{"1.1", "key", syntax, implied ? 65u : 1u}, {"1.2", "key2", 2, 1}, {}};
    HvSNMPVarList list(defs, 3, 2);
    Guard([&] {
        std::string rest = HvDecodeIndex(list, 0, input);
        (void)HvDecodeIndex(list, 1, rest);
        (void)HvEncodeIndex(list, 0);
    });
    list.Item(0).Value = input;
    Guard([&] { (void)HvEncodeIndex(list, 0); });

    Guard([&] { (void)PartToText(ExtractPart(input, data[1] >> 2, syntax), syntax); });
    Guard([&] { (void)TextToPart(input, syntax); });
    (void)HvReadTimeTicks(input);
    (void)HvReadHex(input);
    std::vector<std::uint32_t> ids;
    (void)HvParseOid(input, ids);
    return 0;
}
