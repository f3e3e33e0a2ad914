// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A constant value/text table for an enumerated variable: the device speaks the value,
// pages show the text. Built from a static array of pairs ending with a pair whose text is
// null (a pair with value 0 does not end it); all texts are copied.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

struct HvOptionPair {
    std::int32_t Value;
    const char* Text;
};

struct HvOptionTextPair {
    const char* Value;
    const char* Text;
};

struct HvOptionEntry {
    std::int32_t IntValue = 0;  // ValueType 1
    std::string ValueText;      // ValueType 2 and 3; decimal of IntValue for type 1
    std::string Text;
};

class HvOptionList {
public:
    enum : std::uint32_t { IntegerValues = 1, TextValues = 2, PrefixValues = 3 };

    explicit HvOptionList(const HvOptionPair* pairs, std::uint32_t valueType = IntegerValues,
                          std::uint8_t caseSensitivity = 0);
    HvOptionList(const HvOptionTextPair* pairs, std::uint32_t valueType, std::uint8_t caseSensitivity = 0);

    int IndexOfText(const std::string& text) const;
    int IndexOfValue(const std::string& value) const;
    // Display text for a value text; the input unchanged when nothing matches.
    std::string TextOf(const std::string& value) const;
    // Value text for a display text; the input unchanged when nothing matches.
    std::string ValueOf(const std::string& text) const;
    // The item index SelectIn chooses: by text, else by value, else -1.
    int SelectionIndex(const std::string& text) const;

    // Works with any control offering clear()/addItem(QString) (combo box, radio group).
    template <typename Control>
    void FillItems(Control& control) const {
        control.clear();
        for (const HvOptionEntry& e : entries_)
            control.addItem(QString::fromStdString(e.Text));
    }
    // Works with any control offering setCurrentIndex(int).
    template <typename Control>
    void SelectIn(Control& control, const std::string& text) const {
        control.setCurrentIndex(SelectionIndex(text));
    }

    int Count() const { return static_cast<int>(entries_.size()); }
    // Raises -12 for an index outside 0..Count()-1.
    const HvOptionEntry& Entry(int index) const;

    std::uint32_t ValueType;
    std::uint8_t CaseSensitivity;

private:
    bool SameText(const std::string& a, const std::string& b) const;
    bool StartsWith(const std::string& text, const std::string& prefix) const;

    std::vector<HvOptionEntry> entries_;
};

// The program-wide name lists of the codes in HvSNMPCodes.h (value = code, text = name):
// "SVT_SV".."MVT_UMV", "boolean".."uint16" and "notaccess".."implied".
extern const HvOptionList HvItemTypeNames;
extern const HvOptionList HvSyntaxNames;
extern const HvOptionList HvAccessNames;
