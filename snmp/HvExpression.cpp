// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvExpression.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include <QString>

#include "HvDateTime.h"
#include "HvMessages.h"
#include "HvText.h"

namespace {

// Matches "NOW" in any letter case after HvTrim.
bool IsNow(std::string_view operand) {
    return QString::fromStdString(HvTrim(operand)).compare(QLatin1String("NOW"), Qt::CaseInsensitive) == 0;
}

// strtod is given no end pointer, so trailing text is ignored, and text that does not start with a
// number reads as 0.
double Operand(std::string_view text) {
    if (IsNow(text)) return HvNowDayCount();
    return std::strtod(std::string(text).c_str(), nullptr);
}

// The value put back in place of a parenthesised group. Positional notation, never an
// exponent: the '+' or '-' of "1E-5" would be taken for an operator by the next search.
std::string GroupText(double value) {
    // Fixed notation of a large double such as 1e308 needs over 300 digits. If to_chars still runs
    // out of room, it falls back to HvGeneralText.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return HvGeneralText(value);
    return std::string(buf, end);
}

// Position of the ')' matching the '(' at `open`, or npos.
std::size_t MatchingClose(std::string_view text, std::size_t open, const std::vector<bool>& quoted) {
    // Counts depth from the '(' at open, skipping quoted characters: in "(a(b)c)", open 0 gives 6.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (quoted[i]) continue;
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

void CheckLength(std::string_view text) {
    if (text.size() > MaxExpressionLength) HvRaise(-19, {{"[MAXLEN]", std::to_string(MaxExpressionLength)}});
}

// Each group and each operator costs one level of recursion and one copy of the text.
void Descend(int& depth) {
    // depth is each caller's own copy, so it counts the length of one chain of nested calls. It
    // does not count the total calls across sibling branches.
    if (++depth > MaxExpressionDepth) HvRaise(-20, {{"[MAX]", std::to_string(MaxExpressionDepth)}});
}

// Checks in order: the first parenthesised group, then the first '+', '-', '*' and '/'. Because of
// this, "a-b+c" is (a-b)+c. For "(1+2)*4", the group evaluates to 3 and becomes the text "3". Then
// "3*4" gives Operand("3") * Number("4") = 12.
double Number(const std::string& text, int depth) {
    Descend(depth);
    // Number has no quoting, so no position is treated as quoted.
    std::vector<bool> none(text.size(), false);
    if (std::size_t open = text.find('('); open != std::string::npos) {
        std::size_t close = MatchingClose(text, open, none);
        // A '(' with no matching ')' is left as text. The operator search goes on, and strtod
        // stops at the bracket.
        if (close != std::string::npos) {
            double inner = Number(text.substr(open + 1, close - open - 1), depth);
            return Number(text.substr(0, open) + GroupText(inner) + text.substr(close + 1), depth);
        }
    }
    if (std::size_t at = text.find('+'); at != std::string::npos)
        return Number(text.substr(0, at), depth) + Number(text.substr(at + 1), depth);
    if (std::size_t at = text.find('-'); at != std::string::npos)
        return Number(text.substr(0, at), depth) - Number(text.substr(at + 1), depth);
    if (std::size_t at = text.find('*'); at != std::string::npos)
        return Operand(std::string_view(text).substr(0, at)) * Number(text.substr(at + 1), depth);
    if (std::size_t at = text.find('/'); at != std::string::npos)
        return Operand(std::string_view(text).substr(0, at)) / Number(text.substr(at + 1), depth);
    return Operand(text);
}

// Marks the characters inside double-quoted spans, where operators are plain text; a
// backslash inside the quotes takes the next character as it is.
std::vector<bool> QuotedSpans(std::string_view text) {
    std::vector<bool> quoted(text.size(), false);
    bool inside = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        quoted[i] = true;
        if (inside && text[i] == '\\' && i + 1 < text.size())
            quoted[++i] = true;
        else if (text[i] == '"')
            inside = !inside;
        else
            quoted[i] = inside;
    }
    return quoted;
}

// A side that is one quoted operand loses its quotes and escapes; any other stays as it is.
std::string Unquoted(const std::string& side) {
    // Drops an escaping backslash, so `"a\"b"` gives a"b. A backslash just before the closing
    // quote is kept as text.
    if (side.size() < 2 || side.front() != '"' || side.back() != '"') return side;
    std::string out;
    for (std::size_t i = 1; i + 1 < side.size(); ++i) {
        if (side[i] == '\\' && i + 2 < side.size())
            out += side[++i];
        else if (side[i] == '"')
            return StripQuotes(side);  // several quoted pieces: not one operand
        else
            out += side[i];
    }
    return out;
}

// Returns the first occurrence of op that does not start inside a quoted span.
std::size_t FindUnquoted(std::string_view text, std::string_view op, const std::vector<bool>& quoted) {
    for (std::size_t at = text.find(op); at != std::string_view::npos; at = text.find(op, at + 1))
        if (!quoted[at]) return at;
    return std::string_view::npos;
}

std::string Side(std::string_view text) {
    std::string side = Unquoted(HvTrim(text));
    // NOW becomes the current day count as text, and is then compared as text like any other side.
    return IsNow(side) ? HvGeneralText(HvNowDayCount()) : side;
}

// Search order sets precedence: group first, then '|', then '&', then a leading '!', then
// comparisons. So "a=1&b=2|c=3" splits at '|' into (a=1&b=2)|c=3. A group is replaced by "true" or
// "false", and the quoted spans are recomputed on the new text in the recursive call.
bool Condition(const std::string& raw, int depth) {
    Descend(depth);
    const std::string text = HvTrim(raw);
    const std::vector<bool> quoted = QuotedSpans(text);
    if (std::size_t open = FindUnquoted(text, "(", quoted); open != std::string::npos) {
        std::size_t close = MatchingClose(text, open, quoted);
        if (close != std::string::npos) {
            bool inner = Condition(text.substr(open + 1, close - open - 1), depth);
            return Condition(text.substr(0, open) + (inner ? "true" : "false") + text.substr(close + 1), depth);
        }
    }
    if (std::size_t at = FindUnquoted(text, "|", quoted); at != std::string::npos)
        return Condition(text.substr(0, at), depth) || Condition(text.substr(at + 1), depth);
    if (std::size_t at = FindUnquoted(text, "&", quoted); at != std::string::npos)
        return Condition(text.substr(0, at), depth) && Condition(text.substr(at + 1), depth);
    // '!' counts only as the first character after trimming, and it applies to the whole rest:
    // "!a=b" is !(a=b).
    if (!text.empty() && text[0] == '!') return !Condition(text.substr(1), depth);
    // The two-character operators come before their one-character prefixes, so "a>=b" splits at
    // ">=" and not at ">".
    for (std::string_view op : {"<>", ">=", "<=", ">", "<", "="}) {
        std::size_t at = FindUnquoted(text, op, quoted);
        if (at == std::string::npos) continue;
        const std::string left = Side(std::string_view(text).substr(0, at));
        const std::string right = Side(std::string_view(text).substr(at + op.size()));
        // Compares byte by byte as text, not numerically, so "10" < "9".
        const int order = left.compare(right);
        if (op == "<>") return order != 0;
        if (op == ">=") return order >= 0;
        if (op == "<=") return order <= 0;
        if (op == ">") return order > 0;
        if (op == "<") return order < 0;
        return order == 0;
    }
    const QString word = QString::fromStdString(text);
    if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    // HvRaise always throws, so control never leaves the function from here.
    HvRaise(-1);
}

}  // namespace

double EvaluateNumber(std::string_view text) {
    CheckLength(text);
    return Number(std::string(text), 0);
}

bool EvaluateCondition(std::string_view text) {
    CheckLength(text);
    return Condition(std::string(text), 0);
}

// Escapes each quote and backslash so that Unquoted in a condition gives back exactly text: a"b
// becomes "a\"b".
std::string QuotedOperand(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}
