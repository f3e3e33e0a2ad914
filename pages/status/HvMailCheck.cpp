// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvMailCheck.h"

namespace {

// Only ASCII letters, digits and the underscore count, so a letter such as "é" fails every check
// built on this.
bool IsWordChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The empty text passes.
bool KeepsLabelRule(const QString& text) {
    // The pairs may sit anywhere in the text, so "a.-b" fails as well as ".-".
    for (const char* pair : {"..", "--", ".-", "-."})
        if (text.contains(QLatin1String(pair))) return false;
    if (!text.isEmpty()) {
        // front() and back() need at least one character, so empty text skips this step.
        for (QChar edge : {text.front(), text.back()})
            if (edge == u'.' || edge == u'-') return false;
    }
    for (QChar c : text)
        if (!IsWordChar(c) && c != u'-' && c != u'.') return false;
    return true;
}

bool IsLabel(const QString& text) { return !text.isEmpty() && KeepsLabelRule(text); }

}  // namespace

bool IsValidMailAddress(const QString& text) {
    for (QChar c : text)
        if (!IsWordChar(c) && c != u'@' && c != u'.' && c != u'-') return false;
    const qsizetype at = text.indexOf(u'@');
    // The local part is whatever comes before the first '@'.
    if (at < 0 || !IsLabel(text.left(at))) return false;
    const QString domain = text.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    if (dot < 0 || !IsLabel(domain.left(dot))) return false;
    const QString rest = domain.mid(dot + 1);
    const qsizetype next = rest.indexOf(u'.');
    if (next >= 0) return IsLabel(rest.left(next));
    return KeepsLabelRule(rest);
}
