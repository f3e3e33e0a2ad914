// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSNMPRequest2Edits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "HvBytes.h"
#include "HvDateTime.h"
#include "HvException.h"
#include "HvMessages.h"
#include "HvNumList.h"
#include "HvOptionList.h"
#include "HvRadioGroup.h"
#include "HvValueText.h"

using namespace HvSyntax;

namespace {

// Marker text for a value that is missing: WholeBytes yields no bytes for it, and ShowInEdits
// leaves the multi-edit fields untouched for most fixed-layout syntaxes, so they keep their
// previous text.
constexpr const char* kNull = "(NULL)";
// The longest octet string SNMP carries; bit numbers beyond it cannot name a byte.
constexpr int kMaxOctets = 65535;
// Origin of the day count in bcdatetime values: the whole part of the stored double is added to
// this date as days. For example, 1.5 becomes 1899-12-31 at 12:00.
const QDate kDayZero(1899, 12, 30);

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The bytes of a whole value; none for a missing or empty value.
std::string WholeBytes(const std::string& text, std::uint32_t syntax) {
    // Both empty text and kNull give an empty byte string, so callers that index into the result
    // must check its size first.
    return text.empty() || text == kNull ? std::string() : TextToPart(text, syntax);
}

// Reads up to four bytes little-endian from position at, and missing bytes count as zero. For
// example, the bytes 01 02 give 0x0201 = 513.
std::uint32_t LE32(const std::string& b, std::size_t at = 0) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
        v |= std::uint32_t(std::uint8_t(b[at + i])) << (8 * i);
    return v;
}

// Two uppercase hex digits with a leading zero, e.g. 10 gives "0A". CollectFromEdits reads these
// pairs back.
QString Hex2(unsigned char c) { return QStringLiteral("%1").arg(c, 2, 16, QChar(u'0')).toUpper(); }

long Number(const QString& text) { return long(HvAtol(S(text))); }

// Only line edits and labels take text here, and any other widget is silently ignored. ControlText
// likewise returns an empty string for them.
void SetControlText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}

QString ControlText(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    return {};
}

// Combo boxes and radio groups choose among option-list entries, so AddBinding requires an option
// list for them and fills them from it.
bool IsChoice(QWidget* control) { return qobject_cast<QComboBox*>(control) || qobject_cast<HvRadioGroup*>(control); }

}  // namespace

// The edit constraints share the page owner with the base binding.
HvSNMPRequest2Edits::HvSNMPRequest2Edits(QWidget* owner) : HvSNMPRequest2Controls(owner), Constraints(owner, true) {}

// The selection lambda captures this, so it must be cut before the object goes away, or a later
// selection change in the view would call into a destroyed binding.
HvSNMPRequest2Edits::~HvSNMPRequest2Edits() { QObject::disconnect(selection_); }

// A binding covers the whole variable only when it starts at part 0 with the variable's own
// syntax. Any other binding is a part, converted through ExtractPart and TextToPart at PartIndex.
bool HvSNMPRequest2Edits::IsWholeValue(const HvControlBinding& b) const {
    return b.PartIndex == 0 && b.PartSyntax == Request.VarList.Item(b.VarIndex).Syntax;
}

// The binding's own list takes precedence. The variable's list applies only to whole-value
// bindings, since its texts describe the whole value, not a part.
const HvOptionList* HvSNMPRequest2Edits::OptionsOf(const HvControlBinding& b) const {
    if (b.BindingOptionList || !IsWholeValue(b)) return b.BindingOptionList;
    return Request.VarList.Item(b.VarIndex).OptionList;
}

// Returns the new binding's position in Bindings. Unbind removes entries, so positions handed out
// earlier can stop matching.
int HvSNMPRequest2Edits::AddBinding(int item, int partIndex, std::uint32_t partSyntax, const HvOptionList* options,
                                    std::vector<QWidget*> controls, std::vector<int> bits) {
    const HvSNMPVar& var = Request.VarList.Item(item);
    // The first control decides how the whole binding is shown and collected, so it must exist.
    if (controls.empty() || !controls[0]) HvRaise(-522);
    HvControlBinding b;
    b.VarIndex = item;
    b.PartIndex = partIndex;
    b.PartSyntax = partSyntax;
    b.BindingOptionList = options;
    b.BitIndexes = std::move(bits);
    // Choice controls need an option list: the binding's own, or the variable's when the binding
    // is the whole value.
    const HvOptionList* check = options ? options : (IsWholeValue(b) ? var.OptionList : nullptr);
    if (IsChoice(controls[0])) {
        if (!check) HvRaise(-520);
        if (auto* combo = qobject_cast<QComboBox*>(controls[0])) {
            // Prefix-valued lists split the value into a chosen prefix and a remainder, and that
            // remainder needs a second control.
            if (check->ValueType == HvOptionList::PrefixValues && (controls.size() < 2 || !controls[1])) HvRaise(-522);
            check->FillItems(*combo);
            // Qt selects the first item added; a freshly filled list has no choice yet.
            combo->setCurrentIndex(-1);
        } else {
            check->FillItems(*qobject_cast<HvRadioGroup*>(controls[0]));
        }
    }
    // ControlCount records how many controls were passed. Controls holds them as QPointers, so a
    // destroyed control reads back as null and is skipped where checked.
    b.ControlCount = int(controls.size());
    for (QWidget* c : controls)
        b.Controls.emplace_back(c);
    Bindings.push_back(std::move(b));
    return int(Bindings.size()) - 1;
}

int HvSNMPRequest2Edits::BindComboBox(int item, QComboBox* combo) {
    // A fixed list keeps currentText one of the filled option texts; Collect reads that text and
    // refuses when nothing is selected.
    combo->setEditable(false);
    return BindControl(item, combo);
}

int HvSNMPRequest2Edits::BindControl(int item, QWidget* control) {
    return AddBinding(item, 0, Request.VarList.Item(item).Syntax, nullptr, {control});
}

int HvSNMPRequest2Edits::BindPart(int item, int partIndex, std::uint32_t partSyntax, const HvOptionList* options,
                                  QWidget* control, QWidget* second) {
    std::vector<QWidget*> controls{control};
    if (second) controls.push_back(second);
    return AddBinding(item, partIndex, partSyntax, options, std::move(controls));
}

// Only the first controls, one per format specifier, are bound; any extra ones are ignored.
int HvSNMPRequest2Edits::BindFormat(int item, const QString& format, const std::vector<QWidget*>& controls) {
    // A bad format is reported as such before the controls are counted.
    const int specifiers = int(HvEditConstraint::SplitFormat(format).size());
    if (int(controls.size()) < specifiers) HvRaise(-522);
    std::vector<QLineEdit*> edits;
    std::vector<QWidget*> used(controls.begin(), controls.begin() + specifiers);
    for (QWidget* c : used) {
        auto* edit = qobject_cast<QLineEdit*>(c);
        if (!edit) HvRaise(-521);
        edits.push_back(edit);
    }
    const std::uint32_t syntax = Request.VarList.Item(item).Syntax;
    // The format constraint is registered before AddBinding, so a failure there in AddBinding
    // leaves the constraint on the edits.
    Constraints.AddFormat(format, edits);
    return AddBinding(item, 0, syntax, nullptr, std::move(used));
}

int HvSNMPRequest2Edits::BindBits(int item, const std::string& bitNumbers, const std::vector<QCheckBox*>& boxes) {
    // The bit numbers are a comma-separated list, and each one is paired in order with the check
    // box at the same position.
    HvNumList<unsigned int> numbers(',');
    numbers.Parse(bitNumbers);
    if (numbers.Count() == 0 || int(boxes.size()) < numbers.Count()) HvRaise(-522);
    std::vector<int> bits;
    std::vector<QWidget*> controls;
    for (int i = 0; i < numbers.Count(); ++i) {
        // Bit n lives in byte n/8, so a bit whose byte index reaches the octet-string limit is
        // refused. For example, bit 524279 is in byte 65534 and is accepted.
        if (numbers[i] / 8 >= unsigned(kMaxOctets)) HvRaise(-519);
        bits.push_back(int(numbers[i]));
        controls.push_back(boxes[std::size_t(i)]);
    }
    return AddBinding(item, 0, Request.VarList.Item(item).Syntax, nullptr, std::move(controls), std::move(bits));
}

void HvSNMPRequest2Edits::Unbind(int item) {
    // Removes every binding of the item, not just the first, and drops the edit constraints of its
    // line edits so they no longer check input.
    for (auto it = Bindings.begin(); it != Bindings.end();) {
        if (it->VarIndex != item) {
            ++it;
            continue;
        }
        for (const QPointer<QWidget>& c : it->Controls)
            if (auto* edit = qobject_cast<QLineEdit*>(c.data())) Constraints.Remove(edit);
        it = Bindings.erase(it);
    }
}

// Only controls that are still alive are touched.
void HvSNMPRequest2Edits::EnableControls(bool enabled) {
    for (const HvControlBinding& b : Bindings)
        for (const QPointer<QWidget>& c : b.Controls)
            if (c) c->setEnabled(enabled);
}

void HvSNMPRequest2Edits::ValuesToControls(int item) {
    for (const HvControlBinding& b : Bindings) {
        if (item >= 0 && b.VarIndex != item) continue;
        // Variables flagged invalid keep whatever their controls showed before.
        if (Request.VarList.Item(b.VarIndex).Access & HvAccess::invalid) continue;
        Show(b);
    }
}

void HvSNMPRequest2Edits::Show(const HvControlBinding& b) {
    // A destroyed first control makes the whole binding a no-op.
    QWidget* first = b.Controls[0];
    if (!first) return;
    const HvSNMPVar& var = Request.VarList.Item(b.VarIndex);
    // The stored value passes through the variable's option list first. ControlsToValues applies
    // the reverse step, TextOf, when it stores the value back.
    const std::string valueText = var.OptionList ? var.OptionList->ValueOf(var.Value) : var.Value;
    std::string text = valueText;
    std::string bytes;
    bool haveBytes = false;
    // The byte form is built lazily, since labels, combos and single edits never need it. For a
    // part binding it is already set to the part's bytes below, so Bytes() returns those instead
    // of the whole value.
    auto Bytes = [&]() -> const std::string& {
        if (!haveBytes) bytes = WholeBytes(valueText, var.Syntax);
        haveBytes = true;
        return bytes;
    };
    if (!IsWholeValue(b)) {
        bytes = ExtractPart(WholeBytes(valueText, var.Syntax), std::size_t(b.PartIndex), b.PartSyntax);
        haveBytes = true;
        text = PartToText(bytes, b.PartSyntax);
    }
    const HvOptionList* options = OptionsOf(b);
    if (options) text = options->TextOf(text);

    if (auto* label = qobject_cast<QLabel*>(first)) {
        label->setText(Q(text));
    } else if (auto* box = qobject_cast<QCheckBox*>(first)) {
        // Bit bindings take the bit in big-endian order within each byte: bit 9 is byte 1, mask
        // 0x80 >> 1 = 0x40. A value too short to hold a bound bit raises, rather than showing it
        // as unchecked.
        if (!b.BitIndexes.empty()) {
            const std::string& data = Bytes();
            for (std::size_t i = 0; i < b.BitIndexes.size(); ++i) {
                const int bit = b.BitIndexes[i];
                if (std::size_t(bit / 8) >= data.size()) HvRaise(-519);
                if (auto* c = qobject_cast<QCheckBox*>(b.Controls[i].data()))
                    c->setChecked(std::uint8_t(data[std::size_t(bit / 8)]) & (0x80 >> (bit % 8)));
            }
        } else if (options) {
            // Entry 0 means unchecked and any later entry means checked, matching Collect, which
            // writes entry 1 or entry 0.
            box->setChecked(options->SelectionIndex(text) > 0);
        } else if (b.PartSyntax == boolean || b.PartSyntax == bool8 || b.PartSyntax == bool16) {
            box->setChecked(text == "true");
        } else {
            HvRaise(-517);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(first)) {
        // options is set here, because AddBinding refused a combo without a list.
        options->SelectIn(*combo, text);
        if (b.Controls.size() > 1 && b.Controls[1] && combo->currentIndex() >= 0) {
            // The combo holds the prefix, and the second control gets the rest of the text. For
            // object ids the joining dot is skipped too: "1.3.6.1.4" with the entry "1.3.6" leaves
            // "1.4".
            std::size_t skip = options->Entry(combo->currentIndex()).Text.size() + (b.PartSyntax == objectid ? 1 : 0);
            SetControlText(b.Controls[1], Q(text.substr(std::min(skip, text.size()))));
        }
    } else if (auto* radio = qobject_cast<HvRadioGroup*>(first)) {
        options->SelectIn(*radio, text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(first)) {
        // One edit takes the text as is. Several edits split the value by syntax in ShowInEdits.
        if (b.Controls.size() == 1)
            edit->setText(Q(text));
        else
            ShowInEdits(b, text, Bytes());
    } else {
        HvRaise(-521);
    }
}

// Each syntax below spreads the value over a fixed or byte-derived number of edits. Too few
// controls raise before anything is shown.
void HvSNMPRequest2Edits::ShowInEdits(const HvControlBinding& b, const std::string& text, const std::string& bytes) {
    const std::size_t count = b.Controls.size();
    auto need = [&](std::size_t n) {
        if (count < n) HvRaise(-522);
    };
    auto set = [&](std::size_t i, const QString& t) {
        if (b.Controls[i]) SetControlText(b.Controls[i], t);
    };
    // For null values the fixed-layout syntaxes return after the count check and leave the edits
    // as they were.
    const bool null = text == kNull;
    switch (b.PartSyntax) {
    case octetstr:
    case bitstr:
    case opaque:
        // One edit per byte, each showing two hex digits.
        need(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            set(i, Hex2(std::uint8_t(bytes[i])));
        break;
    case objectid:
        // The object-id bytes hold one 4-byte little-endian subidentifier per edit.
        need(bytes.size() / 4);
        for (std::size_t i = 0; i < bytes.size() / 4; ++i)
            set(i, QString::number(LE32(bytes, i * 4)));
        break;
    case ipaddress:
    case nsapaddr:
        need(4);
        if (null) break;
        for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
            set(i, QString::number(std::uint8_t(bytes[i])));
        break;
    case timeticks: {
        need(5);
        if (null) break;
        const std::uint32_t t = LE32(bytes);
        // Timeticks are hundredths of a second, split into days, hours, minutes, seconds and
        // hundredths. For example, 9006100 gives 1, 1, 1, 1, 0.
        const std::uint32_t parts[5] = {t / 8640000, t % 8640000 / 360000, t % 360000 / 6000, t % 6000 / 100, t % 100};
        for (std::size_t i = 0; i < 5; ++i)
            set(i, QString::number(parts[i]));
        break;
    }
    case macaddress:
        need(6);
        if (null) break;
        for (std::size_t i = 0; i < 6 && i < bytes.size(); ++i)
            set(i, Hex2(std::uint8_t(bytes[i])));
        break;
    case datetime: {
        need(10);
        if (null) break;
        const HvDateTime d = HvDateTime::FromWire(bytes);
        // The ten edits follow the date-time fields in order. The eighth edit gets the UTC
        // direction as a single character.
        const QString parts[10] = {QString::number(d.Year),         QString::number(d.Month),
                                   QString::number(d.Day),          QString::number(d.Hour),
                                   QString::number(d.Minutes),      QString::number(d.Seconds),
                                   QString::number(d.DeciSeconds),  QString(QChar(d.Direction)),
                                   QString::number(d.HoursFromUTC), QString::number(d.MinutesFromUTC)};
        for (std::size_t i = 0; i < 10; ++i)
            set(i, parts[i]);
        break;
    }
    case bcdatetime: {
        need(7);
        // Fewer than 8 bytes cannot hold the day-count double, so the edits are left untouched.
        if (null || bytes.size() < 8) break;
        const double days = HvBytesDouble(bytes);
        const double whole = std::floor(days);
        const QDate date = kDayZero.addDays(qint64(whole));
        // The day fraction becomes milliseconds. The modulo keeps a fraction that rounds up to a
        // full day at midnight, although the date has already been taken from the unrounded whole
        // part.
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::lround((days - whole) * 86400000.0)) % 86400000);
        const int parts[7] = {date.year(),   date.month(),  date.day(), time.hour(),
                              time.minute(), time.second(), time.msec()};
        for (std::size_t i = 0; i < 7; ++i)
            set(i, QString::number(parts[i]));
        break;
    }
    default:
        set(0, Q(text));
        break;
    }
}

// The variable's current value is the base that bound parts are written into, so bytes no binding
// covers keep their old content.
void HvSNMPRequest2Edits::ControlsToValues(int item) {
    HvSNMPVarList& list = Request.VarList;
    for (int i = 0; i < list.Count(); ++i) {
        // Read-only variables are never taken from controls.
        if ((item >= 0 && i != item) || !list.IsWritable(i)) continue;
        HvSNMPVar& var = list.Item(i);
        const std::string text = var.OptionList ? var.OptionList->ValueOf(var.Value) : var.Value;
        std::string whole = WholeBytes(text, var.Syntax);
        bool bound = false, complete = true;
        for (const HvControlBinding& b : Bindings) {
            if (b.VarIndex != i) continue;
            // The text is rebuilt from the controls rather than merged into the old one.
            if (!bound && var.Syntax == displaystr) whole.clear();
            bound = true;
            // A choice with nothing selected stops collection for this variable, and its old value
            // stays as it was.
            if (!Collect(b, whole)) {
                complete = false;
                break;
            }
        }
        // Variables without bindings, or with an unanswered choice, are not rewritten.
        if (!bound || !complete) continue;
        const std::string value = PartToText(whole, var.Syntax);
        var.Value = var.OptionList ? var.OptionList->TextOf(value) : value;
    }
}

// Writes the binding's bytes into whole at byte offset PartIndex, and grows whole with zero bytes
// when the part reaches past its end. It returns false only for an unselected combo or radio
// group.
bool HvSNMPRequest2Edits::Collect(const HvControlBinding& b, std::string& whole) {
    QWidget* first = b.Controls[0];
    // A destroyed first control contributes nothing, but collection still goes on.
    if (!first) return true;
    std::string partText, partBytes;
    bool bitsBuilt = false;
    const HvOptionList* options = OptionsOf(b);

    if (auto* label = qobject_cast<QLabel*>(first)) {
        partText = S(label->text());
    } else if (auto* box = qobject_cast<QCheckBox*>(first)) {
        if (!b.BitIndexes.empty()) {
            for (std::size_t i = 0; i < b.BitIndexes.size(); ++i) {
                const std::size_t byte = std::size_t(b.BitIndexes[i] / 8);
                // Only bytes up to the highest bound bit are built here. Bits not bound in those
                // bytes are zero, and the later replace overwrites the same bytes of whole.
                if (partBytes.size() <= byte) partBytes.resize(byte + 1, '\0');
                const auto mask = std::uint8_t(0x80 >> (b.BitIndexes[i] % 8));
                auto* c = qobject_cast<QCheckBox*>(b.Controls[i].data());
                if (c && c->isChecked())
                    partBytes[byte] = char(std::uint8_t(partBytes[byte]) | mask);
                else
                    partBytes[byte] = char(std::uint8_t(partBytes[byte]) & ~mask);
            }
            bitsBuilt = true;
        } else if (options) {
            // Checked writes entry 1 and unchecked writes entry 0, so a two-entry list maps the
            // box to its two values.
            partText = options->Entry(box->isChecked() ? 1 : 0).Text;
        } else if (b.PartSyntax == boolean || b.PartSyntax == bool8 || b.PartSyntax == bool16) {
            partText = box->isChecked() ? "true" : "false";
        } else {
            HvRaise(-517);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(first)) {
        if (combo->currentIndex() < 0) return false;
        partText = S(combo->currentText());
        if (b.Controls.size() > 1 && b.Controls[1])
            partText += (b.PartSyntax == objectid ? "." : "") + S(ControlText(b.Controls[1]));
    } else if (auto* radio = qobject_cast<HvRadioGroup*>(first)) {
        if (radio->ItemIndex() < 0) return false;
        partText = S(radio->SelectedText());
    } else if (auto* edit = qobject_cast<QLineEdit*>(first)) {
        partText = b.Controls.size() == 1 ? S(edit->text()) : CollectFromEdits(b);
    } else {
        HvRaise(-521);
    }

    // Bit bindings already have their bytes. Everything else goes through the option list and the
    // part syntax.
    if (!bitsBuilt) {
        if (options) partText = options->ValueOf(partText);
        partBytes = TextToPart(partText, b.PartSyntax);
    }
    const std::size_t at = std::size_t(b.PartIndex);
    // For example, a 4-byte part at offset 6 in a 4-byte value grows it to 10 bytes, and bytes 4
    // and 5 become zero.
    if (whole.size() < at + partBytes.size()) whole.resize(at + partBytes.size(), '\0');
    whole.replace(at, partBytes.size(), partBytes);
    return true;
}

// Joins the edits' texts back into the part's text form, in the layout ShowInEdits uses. A
// destroyed edit reads as empty.
std::string HvSNMPRequest2Edits::CollectFromEdits(const HvControlBinding& b) {
    std::vector<QString> t;
    for (const QPointer<QWidget>& c : b.Controls)
        t.push_back(c ? ControlText(c) : QString());
    auto need = [&](std::size_t n) {
        if (t.size() < n) HvRaise(-522);
    };
    // Each field is parsed as a number and printed again, so leading zeros and spaces are dropped
    // before the fields are joined.
    auto join = [&](std::size_t n, const QString& sep) {
        QStringList parts;
        for (std::size_t i = 0; i < n; ++i)
            parts << QString::number(Number(t[i]));
        return S(parts.join(sep));
    };
    auto hexPairs = [&](std::size_t n) {
        std::string hex;
        for (std::size_t i = 0; i < n; ++i)
            hex += S(t[i].isEmpty() ? QStringLiteral("00") : t[i].size() == 1 ? QStringLiteral("0") + t[i] : t[i]);
        return hex;
    };
    switch (b.PartSyntax) {
    case octetstr:
    case bitstr:
    case opaque:
        return hexPairs(t.size());
    case macaddress:
        need(6);
        return hexPairs(6);
    case objectid:
        return join(t.size(), QStringLiteral("."));
    case ipaddress:
    case nsapaddr:
        need(4);
        return join(4, QStringLiteral("."));
    case timeticks: {
        need(5);
        // The sum is done in 64 bits and then cut to 32 bits for the timeticks text. For example,
        // 1, 1, 1, 1, 0 gives 9006100.
        const std::uint64_t total = std::uint64_t(Number(t[0])) * 8640000 + std::uint64_t(Number(t[1])) * 360000 +
                                    std::uint64_t(Number(t[2])) * 6000 + std::uint64_t(Number(t[3])) * 100 +
                                    std::uint64_t(Number(t[4]));
        return HvTimeTicksText(std::uint32_t(total));
    }
    case datetime: {
        need(10);
        HvDateTime d;
        d.Year = std::uint16_t(Number(t[0]));
        d.Month = std::uint8_t(Number(t[1]));
        d.Day = std::uint8_t(Number(t[2]));
        d.Hour = std::uint8_t(Number(t[3]));
        d.Minutes = std::uint8_t(Number(t[4]));
        d.Seconds = std::uint8_t(Number(t[5]));
        d.DeciSeconds = std::uint8_t(Number(t[6]));
        // An empty direction field defaults to '+'.
        d.Direction = t[7].isEmpty() ? '+' : t[7][0].toLatin1();
        d.HoursFromUTC = std::uint8_t(Number(t[8]));
        d.MinutesFromUTC = std::uint8_t(Number(t[9]));
        return d.ToText();
    }
    case bcdatetime: {
        need(7);
        const QDate date(int(Number(t[0])), int(Number(t[1])), int(Number(t[2])));
        // An impossible date raises here instead of yielding an invalid day count.
        if (!date.isValid()) HvRaise(-518);
        // The time fields become milliseconds into the day, and are added to the days since
        // kDayZero as a fraction. For example, 12:00:00.000 adds 0.5.
        const double ms = ((Number(t[3]) * 60.0 + Number(t[4])) * 60.0 + Number(t[5])) * 1000.0 + Number(t[6]);
        return HvDayCountText(double(kDayZero.daysTo(date)) + ms / 86400000.0);
    }
    default:
        // The default case uses only the first edit.
        return S(t[0]);
    }
}

// ---- list view ----

std::vector<int> HvSNMPRequest2Edits::ColumnItems() const {
    // Hidden columns come first and visible ones after, and the same order is used for headers,
    // row cells and RowToValues.
    const HvSNMPVarList& list = Request.VarList;
    std::vector<int> items;
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsHiddenColumn(i)) items.push_back(i);
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsVisibleColumn(i)) items.push_back(i);
    return items;
}

int HvSNMPRequest2Edits::ColumnOf(int item) const {
    const std::vector<int> items = ColumnItems();
    const auto at = std::find(items.begin(), items.end(), item);
    // -1 when the item is not a column.
    return at == items.end() ? -1 : int(at - items.begin());
}

void HvSNMPRequest2Edits::BindListView(QTreeWidget* view, bool autoSelect) {
    // Rebinding drops the previous view's handler, so no selection fires twice or reaches an old
    // view.
    QObject::disconnect(selection_);
    ListView = view;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); "
                       "border-bottom: 1px solid palette(mid); }"));
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    // A minimum of zero lets AddColumns collapse hidden columns to width 0.
    view->header()->setMinimumSectionSize(0);
    // With row selection every cell of a row is listed, so only the column-0 index is used to
    // handle each row once. Deselections are handled before selections.
    selection_ = QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                                  [this, view](const QItemSelection& selected, const QItemSelection& deselected) {
                                      for (const QModelIndex& i : deselected.indexes())
                                          if (i.column() == 0) ListViewSelectItem(view->topLevelItem(i.row()), false);
                                      for (const QModelIndex& i : selected.indexes())
                                          if (i.column() == 0) ListViewSelectItem(view->topLevelItem(i.row()), true);
                                  });
    // AutoSelect is set before AddColumns.
    AutoSelect = autoSelect;
    AddColumns();
}

void HvSNMPRequest2Edits::AddColumns() {
    if (!ListView) return;
    const HvSNMPVarList& list = Request.VarList;
    const std::vector<int> items = ColumnItems();
    // A tree widget nobody gave columns still has Qt's own column "1"; that one is not the page's.
    const bool untouched = ListView->columnCount() == 1 && ListView->headerItem()->text(0) == QStringLiteral("1");
    // Columns already set up, with at least as many as the list defines, are kept along with their
    // rows.
    if (!untouched && ListView->columnCount() >= list.VisibleColumnCount() + list.HiddenColumnCount()) return;
    QStringList names;
    for (int i : items)
        names << Q(list.Item(i).Name);
    ListView->clear();
    ListView->setColumnCount(0);
    ListView->setHeaderLabels(names);
    for (int c = 0; c < int(items.size()); ++c) {
        // Hidden columns stay in the view with zero width, so their values still travel with each
        // row for RowToValues.
        if (list.IsHiddenColumn(items[std::size_t(c)]))
            ListView->setColumnWidth(c, 0);
        else
            ListView->setColumnWidth(c, ListView->header()->sectionSizeHint(c));
    }
}

void HvSNMPRequest2Edits::AppendRow(const QString* caption) {
    if (!ListView) return;
    const std::vector<int> items = ColumnItems();
    if (items.empty()) return;
    auto* row = new QTreeWidgetItem(ListView);
    // An optional caption replaces the first cell; the other cells take the current variable
    // values.
    for (std::size_t k = 0; k < items.size(); ++k)
        row->setText(int(k), k == 0 && caption ? *caption : Q(Request.VarList.Item(items[k]).Value));
}

void HvSNMPRequest2Edits::AddRow() {
    AppendRow(nullptr);
    // Rows show as they arrive during a long walk.
    LetWindowsRepaint();
}

void HvSNMPRequest2Edits::LetWindowsRepaint() {
    // Not user input: a click now could start another operation on this very request.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HvSNMPRequest2Edits::RowToValues() {
    if (!ListView) return;
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    // With single selection the first selected row is the only one. Without a selection the values
    // stay untouched.
    if (selected.isEmpty()) return;
    const std::vector<int> items = ColumnItems();
    for (std::size_t k = 0; k < items.size(); ++k)
        Request.VarList.Item(items[k]).Value = S(selected[0]->text(int(k)));
}

// The page's handler sees both selection and deselection. Only a selection loads the row into the
// values and controls.
void HvSNMPRequest2Edits::ListViewSelectItem(QTreeWidgetItem* row, bool selected) {
    if (ListViewSelectHandler) ListViewSelectHandler(row, selected);
    if (!selected) return;
    try {
        // With AutoSelect the controls, disabled after a get, become usable once a row is chosen.
        if (AutoSelect) EnableControls(true);
        RowToValues();
        ValuesToControls(-1);
    } catch (const HvException& e) {
        // Raised inside a Qt signal: nobody above could catch it.
        ShowAsyncFailure(e.Text());
    }
}

// ---- hooks ----

void HvSNMPRequest2Edits::DoBeforeGet() {
    if (ListView) {
        // Columns are checked and old rows dropped before each get, so the view holds only this
        // get's rows.
        AddColumns();
        ListView->clear();
    }
    if (OnBeforeGet) OnBeforeGet();
}

void HvSNMPRequest2Edits::DoBeforeSet() {
    if (OnBeforeSet) OnBeforeSet();
}

void HvSNMPRequest2Edits::DoRow() {
    // With a list view each reply row becomes a new line. Without one the controls show the latest
    // values.
    if (ListView)
        AddRow();
    else
        ValuesToControls(-1);
}

void HvSNMPRequest2Edits::DoCollectValues() {
    HvSNMPVarList& list = Request.VarList;
    // Every value starts empty, then takes the selected row's cells and finally the bound
    // controls, which win where both apply.
    for (int i = 0; i < list.Count(); ++i)
        list.Item(i).Value.clear();
    if (ListView) RowToValues();
    ControlsToValues(-1);
}

void HvSNMPRequest2Edits::DoAfterGet() {
    // After a get of type MVT_FMV with AutoSelect, the controls stay disabled until a row is
    // selected.
    if (ListView && AutoSelect && Request.VarList.ItemType == MVT_FMV) EnableControls(false);
    if (OnAfterGet) OnAfterGet();
}

void HvSNMPRequest2Edits::DoAfterSet() {
    if (OnAfterSet) OnAfterSet();
}
