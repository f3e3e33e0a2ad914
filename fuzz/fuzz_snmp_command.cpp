// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-snmp's command line: NUL-separated arguments; anything either parses into a
// usable list or is refused with std::invalid_argument. A set value that was accepted is in
// the form the framework reads exactly: checked again it stays the same, and it loads.
#include "HvException.h"
#include "HvSnmpCommand.h"
#include "HvValueText.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    try {
        const HvSnmpCommand command = HvSnmpCommand::Parse(args);
        if (command.Help || command.Version) return 0;
        const HvSNMPVarList list = command.MakeList();
        if (command.Command != HvSnmpCommand::Kind::Set) return 0;
        for (const HvSnmpCommand::Item& item : command.Items)
            if (HvSnmpCommand::StrictValue(item.Syntax, item.Value) != item.Value) __builtin_trap();
        for (int i = 0; i < list.Count(); ++i)
            (void)HvLoadVb(list.Item(i));
    } catch (const std::invalid_argument&) {
    } catch (const HvException&) {
        __builtin_trap();
    }
    return 0;
}
