// tarvo-snmp's command line: NUL-separated arguments; anything either parses into a
// usable list or is refused with std::invalid_argument.
#include "HvSnmpCommand.h"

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
        if (!command.Help) (void)command.MakeList();
    } catch (const std::invalid_argument&) {}
    return 0;
}
