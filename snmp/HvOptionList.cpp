// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvOptionList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "HvMessages.h"
#include "HvSNMPCodes.h"

namespace {

// An integer value text: optional white space and sign, digits, nothing after.
bool ReadInteger(const std::string& text, std::int32_t& value) {
    // strtoll skips leading white space and takes a sign, so " 7" and "-5" are accepted, but the
    // end pointer must reach the terminating '\0', so "7 " and "12a" fail.
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Values that strtoll reports as out of range (ERANGE) or that lie outside int32 are refused.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    // `value` is written only on success, so a caller's default (IntValue 0 in HvOptionEntry)
    // survives a text that is not a number.
    value = static_cast<std::int32_t>(v);
    return true;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

HvOptionList::HvOptionList(const HvOptionPair* pairs, std::uint32_t valueType, std::uint8_t caseSensitivity)
    : ValueType(valueType), CaseSensitivity(caseSensitivity) {
    // The walk stops at the first pair whose Text is null, and a null `pairs` gives an empty list.
    // ValueText is the decimal form of Value, for example {-3, "x"} gives "-3".
    for (; pairs && pairs->Text; ++pairs)
        entries_.push_back({pairs->Value, std::to_string(pairs->Value), pairs->Text});
}

HvOptionList::HvOptionList(const HvOptionTextPair* pairs, std::uint32_t valueType, std::uint8_t caseSensitivity)
    : ValueType(valueType), CaseSensitivity(caseSensitivity) {
    for (; pairs && pairs->Text; ++pairs) {
        HvOptionEntry e;
        // A null Value pointer reads as an empty value text.
        e.ValueText = pairs->Value ? pairs->Value : "";
        e.Text = pairs->Text;
        // The result is ignored: a value text that is not a whole int32 number keeps IntValue 0,
        // so under IntegerValues such entries answer to "0".
        ReadInteger(e.ValueText, e.IntValue);
        entries_.push_back(std::move(e));
    }
}

bool HvOptionList::SameText(const std::string& a, const std::string& b) const {
    // A nonzero CaseSensitivity compares bytes exactly; zero converts both sides from UTF-8 to
    // QString and compares them ignoring case.
    if (CaseSensitivity) return a == b;
    return QString::compare(Q(a), Q(b), Qt::CaseInsensitive) == 0;
}

bool HvOptionList::StartsWith(const std::string& text, const std::string& prefix) const {
    // If the text is shorter than the prefix, compare() returns nonzero, so "ab" does not start
    // with "abc". An empty prefix matches every text.
    if (CaseSensitivity) return text.compare(0, prefix.size(), prefix) == 0;
    return Q(text).startsWith(Q(prefix), Qt::CaseInsensitive);
}

int HvOptionList::IndexOfText(const std::string& text) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string& t = entries_[i].Text;
        // Entries are tried in table order and the first hit wins. Under PrefixValues an earlier,
        // shorter text shadows a longer one, so with "Port" listed before "Port 1", "Port 12"
        // matches "Port".
        if (ValueType == PrefixValues ? StartsWith(text, t) : SameText(text, t)) return static_cast<int>(i);
    }
    return -1;
}

int HvOptionList::IndexOfValue(const std::string& value) const {
    std::int32_t n = 0;
    // Under IntegerValues, an input that is not a whole int32 number finds nothing.
    if (ValueType == IntegerValues && (value == "(NULL)" || !ReadInteger(value, n))) return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const HvOptionEntry& e = entries_[i];
        // Integer matching compares numbers, so " 7" finds the entry of value 7.
        bool match = ValueType == IntegerValues  ? e.IntValue == n
                     : ValueType == PrefixValues ? StartsWith(value, e.ValueText)
                                                 : SameText(value, e.ValueText);
        if (match) return static_cast<int>(i);
    }
    return -1;
}

std::string HvOptionList::TextOf(const std::string& value) const {
    int i = IndexOfValue(value);
    if (i < 0) return value;
    const HvOptionEntry& e = entries_[static_cast<std::size_t>(i)];
    // For PrefixValues the matched value prefix is replaced by the entry's text and the rest is
    // kept. Entry {"eth", "Ethernet "} turns "eth3" into "Ethernet 3". min() keeps substr in
    // range.
    if (ValueType == PrefixValues) return e.Text + value.substr(std::min(value.size(), e.ValueText.size()));
    return e.Text;
}

std::string HvOptionList::ValueOf(const std::string& text) const {
    int i = IndexOfText(text);
    if (i < 0) return text;
    const HvOptionEntry& e = entries_[static_cast<std::size_t>(i)];
    // This reverses TextOf: "Ethernet 3" with the same entry gives back "eth3".
    if (ValueType == PrefixValues) return e.ValueText + text.substr(std::min(text.size(), e.Text.size()));
    return e.ValueText;
}

int HvOptionList::SelectionIndex(const std::string& text) const {
    int i = IndexOfText(text);
    // A text that is neither a display text nor a value gives -1, which for a combo box clears the
    // selection.
    return i >= 0 ? i : IndexOfValue(text);
}

const HvOptionEntry& HvOptionList::Entry(int index) const {
    // HvRaise throws, so the vector is never indexed out of range.
    if (index < 0 || index >= Count()) HvRaise(-12);
    return entries_[static_cast<std::size_t>(index)];
}

namespace {

using namespace HvSyntax;
using namespace HvAccess;

// Each table ends with {0, nullptr}. SVT_SV has value 0 and still counts as an entry, because only
// a null text ends the list.
const HvOptionPair kItemTypeNames[] = {
    {SVT_SV, "SVT_SV"}, {MVT_SV, "MVT_SV"}, {MVT_FMV, "MVT_FMV"}, {MVT_UMV, "MVT_UMV"}, {0, nullptr},
};

const HvOptionPair kSyntaxNames[] = {
    {boolean, "boolean"},       {integer, "integer"},   {bitstr, "bitstr"},
    {octetstr, "octetstr"},     {null, "null"},         {objectid, "objectid"},
    {ipaddress, "ipaddress"},   {counter, "counter"},   {guage, "guage"},
    {timeticks, "timeticks"},   {opaque, "opaque"},     {nsapaddr, "nsapaddr"},
    {counter64, "counter64"},   {uinteger, "uinteger"}, {double_, "double"},
    {macaddress, "macaddress"}, {datetime, "datetime"}, {bcdatetime, "bcdatetime"},
    {displaystr, "displaystr"}, {bool8, "bool8"},       {int8, "int8"},
    {uint8, "uint8"},           {bool16, "bool16"},     {int16, "int16"},
    {uint16, "uint16"},         {0, nullptr},
};

const HvOptionPair kAccessNames[] = {
    {notaccess, "notaccess"}, {readonly, "readonly"}, {writeonly, "writeonly"},
    {readwrite, "readwrite"}, {derived, "derived"},   {hidden, "hidden"},
    {invalid, "invalid"},     {implied, "implied"},   {0, nullptr},
};

}  // namespace

// These use IntegerValues and ignore case. C++ fixes no construction order across translation
// units, so static initializers in other files cannot rely on these lists.
const HvOptionList HvItemTypeNames(kItemTypeNames);
const HvOptionList HvSyntaxNames(kSyntaxNames);
const HvOptionList HvAccessNames(kAccessNames);
