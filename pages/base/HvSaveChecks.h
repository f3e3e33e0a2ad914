// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks a page runs before it writes, in the order the page gives them: the first rule
// that fails shows its titled message box, takes the focus to its edit (or empties it) and
// stops every later rule.
//
//   const bool ok = HvSaveChecks(this)
//       .Require(!name.isEmpty(), "Warning", "The System Name field can not be blank!", Ed_SN)
//       .Require([&] { return IsValidHostIp(Ed_Ip->text()); }, "Warning", "Invalid IP!", Ed_Ip)
//       .Passed();
#include <QString>
#include <QWidget>

#include <type_traits>

class HvSaveChecks {
public:
    enum EditAction { FocusEdit, EmptyAndFocusEdit };

    explicit HvSaveChecks(QWidget* page) : page_(page) {}

    // A rule already decided. `edit` may be null.
    HvSaveChecks& Require(bool passes, const QString& title, const QString& text, QWidget* edit = nullptr,
                          EditAction action = FocusEdit);
    // A rule that is only evaluated while every earlier one has passed.
    template <typename F>
    requires std::is_invocable_r_v<bool, F> HvSaveChecks& Require(F&& passes, const QString& title, const QString& text,
                                                                  QWidget* edit = nullptr,
                                                                  EditAction action = FocusEdit) {
        if (!passed_) return *this;
        return Require(bool(passes()), title, text, edit, action);
    }

    // A rule whose check shows its own message when it fails (IsValidUnicastMac): only the
    // edit is focused (or emptied and focused).
    template <typename F>
    requires std::is_invocable_r_v<bool, F> HvSaveChecks& RequireOwnMessage(F&& passes, QWidget* edit = nullptr,
                                                                            EditAction action = FocusEdit) {
        if (!passed_ || passes()) return *this;
        passed_ = false;
        TakeFocus(edit, action);
        return *this;
    }

    bool Passed() const { return passed_; }
    operator bool() const { return passed_; }

    // Puts the cursor into edit. A page that disables itself while it checks and writes would
    // make Qt ignore the request: the edit then takes the focus as soon as it is usable again.
    static void Focus(QWidget* edit);

private:
    static void TakeFocus(QWidget* edit, EditAction action);

    QWidget* page_;
    bool passed_ = true;
};
