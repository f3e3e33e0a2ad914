// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's text formats: model / configuration lines, firmware images and ACL lists.
// Whatever parses must format back to text that parses to the same values.
#include "../sim/SimFiles.cpp"
#include "../sim/SimModelFile.cpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SimVariables vars;
    std::string error;
    if (SimModelFile::Parse(text, vars, error)) {
        std::string again;
        for (const auto& [oid, var] : vars)
            again += SimModelFile::FormatLine(oid, var) + '\n';
        SimVariables reparsed;
        if (!SimModelFile::Parse(again, reparsed, error) || reparsed.size() != vars.size()) std::abort();
        for (const auto& [oid, var] : vars)
            if (!(reparsed.at(oid).value == var.value) || reparsed.at(oid).writable != var.writable) std::abort();
    }
    SimImage image;
    SimFiles::ParseImage(text, image, error);
    std::vector<std::string> macs;
    if (SimFiles::ParseAcl(text, macs, error)) {
        std::vector<std::string> again;
        if (!SimFiles::ParseAcl(SimFiles::FormatAcl(macs), again, error) || again != macs) std::abort();
    }
    return 0;
}
