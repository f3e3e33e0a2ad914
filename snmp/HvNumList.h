// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of numbers parsed from delimited text ("3,1,4" with a comma delimiter).
// Parsing is lenient: any character other than the delimiter and '.' counts as a digit
// (c - '0'), and a '.' that is not the delimiter starts a fraction that is dropped.
#include <string_view>
#include <type_traits>
#include <vector>

#include "HvMessages.h"

template <typename T>
class HvNumList {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, unsigned int>);

public:
    explicit HvNumList(char delimiter = '.') : Delimiter(delimiter) {}

    void Parse(std::string_view text) {
        numbers_.clear();
        if (text.empty()) return;
        std::size_t count = 1;
        for (char c : text)
            count += c == Delimiter;
        // Wrapping unsigned arithmetic keeps absurd input defined; the values stay lenient.
        std::vector<unsigned int> values(count, 0u);
        std::size_t index = 0;
        bool fraction = false;
        for (char c : text) {
            if (c == Delimiter) {
                ++index;
                fraction = false;
            } else if (c == '.') {
                fraction = true;
            } else if (!fraction) {
                values[index] = values[index] * 10u + static_cast<unsigned int>(static_cast<int>(c) - '0');
            }
        }
        numbers_.assign(values.begin(), values.end());
    }

    int Count() const { return static_cast<int>(numbers_.size()); }
    // Raises -12 for an index outside 0..Count()-1.
    T operator[](int index) const {
        if (index < 0 || index >= Count()) HvRaise(-12);
        return numbers_[static_cast<std::size_t>(index)];
    }
    int IndexOf(T n) const {
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            if (numbers_[i] == n) return static_cast<int>(i);
        return -1;
    }

    char Delimiter;

private:
    std::vector<T> numbers_;
};
