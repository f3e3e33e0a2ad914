// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvEditConstraint.h"

#include "HvTypingLimit.h"

#include <QLineEdit>
#include <QWidget>
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "HvDialogs.h"
#include "HvMessages.h"
#include "HvText.h"

namespace {

// Placeholder texts an edit may show. OnChange and OnExit both return at once for either text, so
// it is neither filtered nor checked, and the page's own handlers never hear of it.
const QString kNotDone = QStringLiteral("(NOTDONE)");
const QString kNull = QStringLiteral("(NULL)");

// A failed exit is being reported. The box and the focus going back to the edit move the focus
// around; no edit is left by the user meanwhile, so none is checked, whichever constraint it has.
bool reportingFailure = false;

// Every malformed specifier ends here. Parse and SplitFormat rely on it not returning, so no
// partly built record is ever used.
[[noreturn]] void BadSpecifier() { HvRaise(-2); }

// Characters of an n or x option value. The same test tells an "n" length flag from an "n" minimum
// option that follows it.
bool IsNumberChar(QChar c) { return c.isDigit() || c == u'-' || c == u'.'; }

std::string RealText(double v) { return HvGeneralText(v); }

// strtod reads the leading number and ignores the rest: "12abc" reads as 12, and text with no
// number reads as 0.
double ReadReal(const QString& text) { return std::strtod(text.toLatin1().constData(), nullptr); }

// Digits of a piece as an unsigned number; anything after the digits is ignored.
double ReadUnsigned(const QString& piece) {
    double v = 0;
    for (QChar c : piece) {
        // Stops at the first non-digit: an empty piece reads as 0, and "12.5" reads as 12.
        if (!c.isDigit()) break;
        v = v * 10 + c.digitValue();
    }
    return v;
}

// Whether character i of the text may stay while typing. The digit test below accepts only ASCII
// 0-9. Types 's' and any other type accept every character.
bool Fits(const _EditConstraint_s& r, const QString& text, int i) {
    QChar c = text[i];
    bool digit = c >= u'0' && c <= u'9';
    switch (r.type) {
    case 'u':
        return digit;
    case 'i':
        return digit || (c == u'-' && i == 0);
    case 'f':
        // Only the first '.' of the text fits. In "1.2.3" the '.' at index 3 fails.
        return digit || (c == u'-' && i == 0) || (c == u'.' && text.indexOf(u'.') == i);
    case 'h':
        return digit || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    case 'n':
        // A delimiter fits only after a number, never first and never doubled. In "1..2" the
        // second '.' fails.
        return digit || (c == r.delimiter && i > 0 && text[i - 1] != r.delimiter);
    default:
        return true;
    }
}

using Values = std::initializer_list<std::pair<std::string_view, std::string>>;

QString Text(int code, Values values = {}) { return QString::fromStdString(MessageText(code, values)); }

}  // namespace

// The change or exit handler a constraint installs on an edit. A named type, so that the
// constraint can tell its own handler from one installed after it.
struct HvEditConstraint::Hook {
    // Shared with the constraint, so the hook keeps its record alive after the constraint drops it
    // or is destroyed.
    std::shared_ptr<_EditConstraint_s> record;
    bool exit;

    void operator()() const {
        const std::shared_ptr<_EditConstraint_s> r = record;  // the handler may be replaced meanwhile
        // While the record still works for a constraint, the constraint filters or checks the
        // text. After Detach, the hook only passes the event on to the handler saved before it.
        if (HvEditConstraint* c = r->constraint) {
            exit ? c->OnExit(*r) : c->OnChange(*r);
        } else if (const HvEditHandlers::Handler& saved = exit ? r->savedExit : r->savedChange) {
            // Called through a copy, so the function object stays alive even if the call reassigns
            // the saved handler.
            const HvEditHandlers::Handler call = saved;
            call();
        }
    }
};

// owner_ parents the failure messages. rememberValid decides whether a text that passes on exit
// becomes the one restored on a later failure.
HvEditConstraint::HvEditConstraint(QWidget* owner, bool rememberValid) : owner_(owner), rememberValid_(rememberValid) {}

// Only the records are detached. A hook still installed on an edit keeps its record alive and,
// with no constraint left, forwards to the saved handlers.
HvEditConstraint::~HvEditConstraint() {
    for (auto& r : records_)
        Detach(*r);
}

// Example: "%n.{l4fnn0x255}" gives type 'n', delimiter '.', length 4 with Fixed and NotEmpty
// flags; the next "n0" is read as minimum 0, and "x255" as maximum 255.
_EditConstraint_s HvEditConstraint::Parse(const QString& s) {
    _EditConstraint_s r;
    if (s.size() < 2 || s[0] != u'%') BadSpecifier();
    r.type = s[1].toLatin1();
    switch (r.type) {
    case 'i':
        r.minimum = -2147483648.0;
        r.maximum = 2147483647.0;
        break;
    case 'u':
        r.minimum = 0;
        r.maximum = 4294967295.0;
        break;
    // A real field accepts zero and negative numbers unless told otherwise.
    case 'f':
        r.minimum = -DBL_MAX;
        r.maximum = DBL_MAX;
        break;
    // Each delimited number is read as an unsigned whole number.
    case 'n':
        r.minimum = 0;
        r.maximum = 4294967295.0;
        break;
    case 's':
    case 'h':
        break;
    default:
        BadSpecifier();
    }
    int pos = 2;
    if (r.type == 'n') {
        if (s.size() < 3) BadSpecifier();
        r.delimiter = s[2];
        pos = 3;
    }
    // A bare type such as "%u" keeps the default range and has no options.
    if (pos == s.size()) return r;
    // Anything after the type and delimiter must be one braced option list. "%u{}" is accepted and
    // has no options.
    if (s[pos] != u'{' || s.back() != u'}' || s.size() - 1 <= pos) BadSpecifier();
    const int end = int(s.size()) - 1;
    // Stops at the closing brace (end), so an option value never takes it in.
    auto takeWhile = [&](int& i, auto pred) {
        int from = i;
        while (i < end && pred(s[i]))
            ++i;
        return s.mid(from, i - from);
    };
    for (int i = pos + 1; i < end;) {
        QChar opt = s[i++];
        if (opt == u'e') {
            if (i >= end) BadSpecifier();
            r.exitCharacter = s[i++];
        } else if (opt == u'l' || opt == u'w') {
            QString digits = takeWhile(i, [](QChar c) { return c.isDigit(); });
            if (digits.isEmpty()) BadSpecifier();
            if (opt == u'w') {
                r.width = digits.toInt();
                continue;
            }
            r.length = digits.toInt();
            // Up to three flag letters; an "n" followed by a number is the minimum option instead.
            for (int flags = 0; flags < 3 && i < end; ++flags) {
                QChar f = s[i];
                if (f == u'a')
                    r.lengthFlags |= _EditConstraint_s::AutoAdvance;
                else if (f == u'f')
                    r.lengthFlags |= _EditConstraint_s::Fixed;
                else if (f == u'n' && !(i + 1 < end && IsNumberChar(s[i + 1])))
                    r.lengthFlags |= _EditConstraint_s::NotEmpty;
                else
                    break;
                ++i;
            }
        } else if (opt == u'n' || opt == u'x') {
            // The value is every number character in a row, read by strtod. "x1-2" takes "1-2" and
            // reads 1. A minimum or maximum is accepted for any type but checked only for f, i, u
            // and n.
            QString number = takeWhile(i, IsNumberChar);
            if (number.isEmpty()) BadSpecifier();
            (opt == u'n' ? r.minimum : r.maximum) = ReadReal(number);
        } else {
            BadSpecifier();
        }
    }
    return r;
}

void HvEditConstraint::AddSpecifier(const QString& specifier, QLineEdit* edit) {
    // Parsed before anything else, so a bad specifier raises before the edit's handlers are
    // touched.
    auto record = std::make_shared<_EditConstraint_s>(Parse(specifier));
    // Drops this constraint's earlier record for the edit and gives back its handlers first. The
    // handlers saved next are then the page's own, not the old hook.
    Remove(edit);
    HvEditHandlers* handlers = HvEditHandlers::Of(edit);
    record->edit = edit;
    record->savedChange = handlers->OnChange;
    record->savedExit = handlers->OnExit;
    if (record->width > 0) edit->setFixedWidth(record->width);
    // For 'n' the length counts numbers, not characters, so it cannot limit the typing.
    if (record->type != 'n') HvTypingLimit::Set(edit, record->length);
    record->constraint = this;
    // Stored as a Hook, so Detach can recognise it through target<Hook>().
    handlers->OnChange = Hook{record, false};
    handlers->OnExit = Hook{record, true};
    records_.push_back(std::move(record));
}

QStringList HvEditConstraint::SplitFormat(const QString& format) {
    QStringList pieces;
    QString piece;
    for (int i = 0; i < format.size(); ++i) {
        // Each '%' after the first character starts a new piece: "%u%s{l8}" gives "%u" and
        // "%s{l8}". An empty format gives one empty piece, which Parse rejects.
        if (format[i] == u'%' && i > 0) {
            pieces << piece;
            piece.clear();
        }
        piece += format[i];
    }
    pieces << piece;
    for (const QString& p : pieces)
        Parse(p);
    return pieces;
}

void HvEditConstraint::AddFormat(const QString& format, const std::vector<QLineEdit*>& edits) {
    // Every piece is parsed first so that a bad format leaves no edit half constrained.
    const QStringList pieces = SplitFormat(format);
    // Too few edits raises -522 before any edit is changed. Extra edits are left alone.
    if (edits.size() < size_t(pieces.size())) HvRaise(-522);
    for (int i = 0; i < pieces.size(); ++i)
        AddSpecifier(pieces[i], edits[i]);
}

void HvEditConstraint::Detach(_EditConstraint_s& r) {
    // Clearing the constraint turns any of its hooks still installed into plain forwarders.
    r.constraint = nullptr;
    // The edit is already destroyed (the QPointer is null), so there is nothing to give back.
    if (!r.edit) return;
    HvEditHandlers* handlers = HvEditHandlers::Of(r.edit);
    // Only the edit's current handlers are given back; when a later constraint holds ours as
    // its saved ones, they now pass straight on to the handlers saved before them.
    const Hook* current = handlers->OnChange.target<Hook>();
    if (!current || current->record.get() != &r) return;
    handlers->OnChange = r.savedChange;
    handlers->OnExit = r.savedExit;
}

// Only one record is removed. AddSpecifier keeps at most one per edit, because it removes the old
// one first.
void HvEditConstraint::Remove(QLineEdit* edit) {
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if ((*it)->edit == edit) {
            Detach(**it);
            records_.erase(it);
            return;
        }
    }
}

const _EditConstraint_s* HvEditConstraint::Find(const QLineEdit* edit) const {
    for (const auto& r : records_)
        if (r->edit == edit) return r.get();
    return nullptr;
}

// The text saved here is what Fail restores.
void HvEditConstraint::SaveText(QLineEdit* edit) {
    for (auto& r : records_)
        if (r->edit == edit) r->lastValidText = edit->text();
}

void HvEditConstraint::FocusNext(QLineEdit* edit) {
    // Walks the focus chain from the edit to the first enabled, visible widget of the same window
    // that takes Tab focus. It stops when it comes back to the edit, and then moves nothing.
    for (QWidget* w = edit->nextInFocusChain(); w && w != edit; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(edit->window()) &&
            w->window() == edit->window()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void HvEditConstraint::OnChange(_EditConstraint_s& r) {
    QLineEdit* edit = r.edit;
    QString text = edit->text();
    if (text == kNotDone || text == kNull || text.isEmpty()) return;
    // Typing the exit character removes its first occurrence and moves on. The setText runs this
    // handler again for the shortened text, which does the filtering and the page's call.
    if (!r.exitCharacter.isNull()) {
        int at = text.indexOf(r.exitCharacter);
        if (at >= 0) {
            edit->setText(text.remove(at, 1));
            FocusNext(edit);
            return;
        }
    }
    // Only the first misfit is removed here; the nested call from setText removes the next.
    // Pasting "1a2b" into a 'u' edit beeps twice and ends as "12", and the page's handler runs
    // once, in the innermost call.
    for (int i = 0; i < text.size(); ++i) {
        if (!Fits(r, text, i)) {
            HvDialogs::InputBeep();
            int cursor = edit->cursorPosition();
            edit->setText(text.remove(i, 1));  // runs this filter again for the rest
            // A cursor after the removed character moves back by one. r.edit is checked because a
            // nested handler may have destroyed the edit.
            if (r.edit) edit->setCursorPosition(qMin(cursor > i ? cursor - 1 : cursor, int(edit->text().size())));
            return;
        }
    }
    HvEditHandlers* handlers = HvEditHandlers::Of(edit);
    if (r.savedChange) {
        // Reset so that a -1 left from an earlier call is not read as this call's veto.
        handlers->Tag = 0;
        r.savedChange();
        // The page may have removed the constraint, or closed, from its handler.
        if (!r.edit || !r.constraint || handlers->Tag == -1) return;
    }
    // Moves on when the text reaches exactly the length, not beyond it.
    if ((r.lengthFlags & _EditConstraint_s::AutoAdvance) && r.length > 0 && edit->text().size() == r.length)
        FocusNext(edit);
}

void HvEditConstraint::Fail(_EditConstraint_s& r, const QString& message) {
    // While set, the box and the refocus move the focus without any exit being checked. The
    // restored text still passes through OnChange.
    reportingFailure = true;
    HvDialogs::FrameworkMessage(owner_, message);
    if (r.edit) {
        r.edit->setText(r.lastValidText);
        r.edit->setFocus(Qt::OtherFocusReason);
    }
    reportingFailure = false;
}

void HvEditConstraint::OnExit(_EditConstraint_s& r) {
    if (reportingFailure) return;
    QLineEdit* edit = r.edit;
    QString text = edit->text();
    if (text == kNotDone || text == kNull) return;
    // An empty text fails only with the NotEmpty flag. Otherwise it skips every check, and the
    // page's exit handler and the remembered text are both left untouched.
    if (text.isEmpty()) {
        if (r.lengthFlags & _EditConstraint_s::NotEmpty) Fail(r, Text(-3));
        return;
    }
    const bool fixed = r.lengthFlags & _EditConstraint_s::Fixed;
    const std::string len = std::to_string(r.length);
    switch (r.type) {
    case 'f':
    case 'i':
    case 'u': {
        double v = ReadReal(text);
        // Example: "4294967296" in a 'u' edit exceeds the maximum 4294967295 and fails with the
        // range message.
        if (v < r.minimum || v > r.maximum)
            return Fail(r, Text(-8, {{"[MIN]", RealText(r.minimum)}, {"[MAX]", RealText(r.maximum)}}));
        break;
    }
    case 's':
    case 'h': {
        // Without a length, 's' and 'h' texts always pass. Fixed asks for exactly that many
        // characters; otherwise it is an upper limit.
        if (r.length <= 0) break;
        const bool hex = r.type == 'h';
        if (fixed && text.size() != r.length) return Fail(r, Text(hex ? -7 : -5, {{"[LEN]", len}}));
        if (!fixed && text.size() > r.length) return Fail(r, Text(hex ? -6 : -4, {{"[MAXLEN]", len}}));
        break;
    }
    case 'n': {
        const QStringList pieces = text.split(r.delimiter);
        // The bounds are cut to whole numbers, with a minimum below 0 raised to 0 and hi never
        // below lo. "n-5x2.9" checks each number against 0 to 2.
        const double lo = std::max(0.0, std::trunc(r.minimum)), hi = std::max(lo, std::trunc(r.maximum));
        auto fill = [&](int code) {
            return Text(code, {{"[DELIMITER]", QString(r.delimiter).toStdString()},
                               {"[COUNT]", len},
                               {"[MAXCOUNT]", len},
                               {"[MIN]", std::to_string(qulonglong(lo))},
                               {"[MAX]", std::to_string(qulonglong(hi))}});
        };
        // The delimiter splits the text into numbers. "1.2." gives three, the last empty and read
        // as 0.
        if (r.length > 0 && fixed && pieces.size() != r.length) return Fail(r, fill(-10));
        if (r.length > 0 && !fixed && pieces.size() > r.length) return Fail(r, fill(-9));
        for (const QString& p : pieces) {
            double v = ReadUnsigned(p);
            if (v < lo || v > hi) return Fail(r, fill(-11));
        }
        break;
    }
    default:
        break;
    }
    bool vetoed = false;
    if (r.savedExit) {
        HvEditHandlers* handlers = HvEditHandlers::Of(edit);
        handlers->Tag = 0;
        // The page vetoes by setting Tag to -1. The text then goes back to the last valid one,
        // which is not replaced.
        r.savedExit();
        if (!r.edit || !r.constraint) return;
        vetoed = handlers->Tag == -1;
        if (vetoed) r.edit->setText(r.lastValidText);
    }
    // Only a text that passed, and was not vetoed, becomes the text Fail restores.
    if (!vetoed && rememberValid_) r.lastValidText = r.edit->text();
}
