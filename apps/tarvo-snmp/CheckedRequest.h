// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The framework's request with a look at every value that comes back. The framework turns a
// variable the agent lacks, or one of another type than the syntax asked for, into a plain
// text like any other; the command line reports both.
#include "HvSNMPRequest.h"

#include <cstdint>
#include <string>
#include <vector>

class CheckedRequest : public HvSNMPRequest {
public:
    struct Finding {
        std::string Oid;      // the instance the agent answered for
        std::string Problem;  // e.g. "no such object", "the agent sent INTEGER, not displaystr"
    };

    void StoreValue(int index, const HvVb& vb) override;

    // Whether the agent sends `type` for a variable that `syntax` reads.
    static bool Fits(std::uint32_t syntax, HvVbType type);
    static std::string TypeName(HvVbType type);

    // One finding an item (a walk meets the same column in every row).
    std::vector<Finding> Missing;
    std::vector<Finding> OtherType;

private:
    std::vector<int> noted_;
};
