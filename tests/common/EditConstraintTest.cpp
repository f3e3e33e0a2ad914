// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "HvDialogs.h"
#include "HvEditConstraint.h"
#include "HvException.h"
#include "HvScriptedDialogs.h"
#include "HvTypingLimit.h"
#include "TestSupport.h"

namespace {

// A page with two line edits laid out one above the other; focus-driven tests show the page, the
// rest send focus-out events straight to an edit.
class EditConstraintTest : public ::testing::Test {
protected:
    EditConstraintTest() {
        auto* layout = new QVBoxLayout(&page);
        edit = new QLineEdit(&page);
        next = new QLineEdit(&page);
        layout->addWidget(edit);
        layout->addWidget(next);
    }

    // A synthetic tab focus-out is enough to run exit validation without showing the page or
    // moving real focus.
    void Leave(QLineEdit* e) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }

    // Showing and activating the window lets later focus moves (auto-advance, exit character,
    // refocus after a failed exit) happen for real; WaitUntil polls until the edit reports focus.
    void ShowAndFocus() {
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        edit->setFocus();
        ASSERT_TRUE(tarvo::test::WaitUntil([&] { return edit->hasFocus(); }));
    }

    // Declared first, so it is destroyed after the page and the constraint.
    HvScriptedDialogs dialogs;
    QWidget page;
    QLineEdit* edit;
    QLineEdit* next;
    // Built before the constructor body creates the edits, so edits are attached only later,
    // through AddSpecifier or AddFormat.
    HvEditConstraint constraint{&page, true};
};

// Typed key by key, a misfit key is dropped with one beep: "%f" keeps the first point of "-1.5.2"
// and drops the second, giving "-1.52"; "%n." drops a leading and a doubled point, ".1..2" to
// "1.2" with two beeps; "%i" takes '-' only first.
TEST_F(EditConstraintTest, TypingFilterRemovesFirstMisfitAndBeeps) {
    struct Case {
        const char* specifier;
        const char* typed;
        const char* left;
        int beeps;
    } cases[] = {
        {"%u", "12a", "12", 1}, {"%h", "0Ag", "0A", 1},     {"%h", "09afAF", "09afAF", 0},
        {"%i", "1-2", "12", 1}, {"%i", "-12", "-12", 0},    {"%f", "-1.5.2", "-1.52", 1},
        {"%f", "1-", "1", 1},   {"%n.", ".1..2", "1.2", 2}, {"%s", "a-z !", "a-z !", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.specifier + std::string(" typed ") + c.typed);
        dialogs.Clear();
        edit->clear();
        // Later cases rely on this call replacing the edit's earlier specifier; otherwise the "%h"
        // case would still lose "A" as a "%u" misfit.
        constraint.AddSpecifier(c.specifier, edit);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.left);
        ASSERT_EQ(dialogs.Beeps().size(), c.beeps);
        for (const auto& tone : dialogs.Beeps()) {
            EXPECT_EQ(tone.frequencyHz, 1000);
            EXPECT_EQ(tone.durationMs, 200);
        }
    }
}

TEST_F(EditConstraintTest, ProgramTextIsFilteredButFrameworkTextsAreNot) {
    // Text set by the program is filtered too, beeping once per dropped character.
    constraint.AddSpecifier("%u", edit);
    edit->setText("1a2b3");
    EXPECT_EQ(edit->text(), "123");
    EXPECT_EQ(dialogs.Beeps().size(), 2);
    dialogs.Clear();
    // "(NULL)" and "(NOTDONE)" pass both the typing filter and exit validation without a beep or a
    // box.
    for (const char* special : {"(NULL)", "(NOTDONE)"}) {
        edit->setText(special);
        EXPECT_EQ(edit->text(), special);
        Leave(edit);
    }
    EXPECT_TRUE(dialogs.Beeps().isEmpty());
    EXPECT_TRUE(dialogs.Boxes().isEmpty());
}

// Brace options: l gives a length (for "%n" a count of numbers), f makes it fixed, a lone n
// forbids empty, n and x with a number set minimum and maximum; e.g. "1.2.3" has three numbers and
// fails a fixed count of 4.
TEST_F(EditConstraintTest, ExitValidationMessagesAndPlaceholders) {
    struct Case {
        const char* specifier;
        const char* text;
        const char* message;  // empty: the text passes
    } cases[] = {
        {"%u", "4294967296", "(HvCommon) Please enter a number between 0 and 4294967295!"},
        {"%u", "4294967295", ""},
        {"%u", "", ""},
        {"%i", "-2147483649", "(HvCommon) Please enter a number between -2147483648 and 2147483647!"},
        {"%i{n-5x5}", "-6", "(HvCommon) Please enter a number between -5 and 5!"},
        {"%f", "-0.5", ""},
        {"%s{l8}", "123456789", "(HvCommon) Please enter a string whose length is less than 8!"},
        {"%s{l8}", "12345678", ""},
        {"%s{l8f}", "1234567", "(HvCommon) Please enter a string whose length is 8!"},
        {"%h{l4}", "12345", "(HvCommon) Please enter a hex string whose length is less than 4!"},
        {"%h{l4f}", "123", "(HvCommon) Please enter a hex string whose length is 4!"},
        {"%s{l0n}", "", "(HvCommon) Empty value is not allowed!"},
        {"%n.{l4fnn0x255}", "1.2.3",
         "(HvCommon) Please enter a delimited number string with delimiter '.'.\nHere,the count of the number is equal "
         "to 4!"},
        {"%n.{l4fnn0x255}", "1.2.3.256",
         "(HvCommon) Please enter a delimited number string with delimiter '.'.\nHere,each number is between 0 and "
         "255!"},
        {"%n.{l4fnn0x255}", "10.0.0.255", ""},
        {"%n,{l2}", "1,2,3",
         "(HvCommon) Please enter a delimited number string with delimiter ','.\nHere,the count of the number is less "
         "than 2!"},
        {"%n,{l2}", "1,", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.specifier + std::string(" left with ") + c.text);
        dialogs.Clear();
        constraint.AddSpecifier(c.specifier, edit);
        edit->setText(c.text);
        Leave(edit);
        if (*c.message == 0) {
            EXPECT_TRUE(dialogs.Boxes().isEmpty());
            continue;
        }
        // A failing case raises exactly one box, captioned with the program file name and parented
        // to the page.
        ASSERT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes()[0].text.toStdString(), c.message);
        EXPECT_EQ(dialogs.Boxes()[0].caption, HvDialogs::ProgramFileName());
        EXPECT_EQ(dialogs.Boxes()[0].parent, &page);
    }
}

// The length limits typing only: a longer value the program sets is shown whole (the page's
// own check refuses it on Save), and the user may shorten it but not lengthen it.
TEST_F(EditConstraintTest, LengthLimitsTypingButNeverCutsAValueSetByTheProgram) {
    ShowAndFocus();
    constraint.AddSpecifier("%s{l8}", edit);
    edit->setText("123456789A");
    EXPECT_EQ(edit->text(), "123456789A");
    // The cursor moves to the end without selecting, so "B" would be appended rather than replace
    // selected text.
    edit->end(false);
    QTest::keyClicks(edit, "B");
    EXPECT_EQ(edit->text(), "123456789A");
    // Shortening the over-long value is allowed even though it still exceeds the limit.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "123456789");
    edit->clear();
    QTest::keyClicks(edit, "abcdefghij");
    EXPECT_EQ(edit->text(), "abcdefgh");

    // A page's own limit set after binding behaves the same way.
    HvTypingLimit::Set(next, 3);
    next->setText("12345");
    EXPECT_EQ(next->text(), "12345");
    HvTypingLimit::Set(next, 0);
    EXPECT_EQ(HvTypingLimit::Of(next), 0);
}

TEST_F(EditConstraintTest, FailedExitRestoresLastValidText) {
    // A failing exit puts back the last text that passed an exit, and shows one box for the
    // failure.
    constraint.AddSpecifier("%u{x100}", edit);
    edit->setText("42");  // written by a read: not yet remembered
    Leave(edit);          // now remembered
    edit->setText("500");
    Leave(edit);
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(edit->text(), "42");
}

TEST_F(EditConstraintTest, FailedExitTakesTheFocusBackAndLeavesTheNextEditAlone) {
    ShowAndFocus();
    constraint.AddSpecifier("%u{x100}", edit);
    constraint.AddSpecifier("%s{l4n}", next);  // empty, which it does not allow: yet never left
    edit->setText("500");
    // A real focus move makes edit lose focus; its failed check shows a box and takes the focus
    // back, while next's empty-value rule is never run.
    next->setFocus(Qt::TabFocusReason);
    // Texts lists every box shown, so exactly one box appeared, for edit.
    EXPECT_EQ(dialogs.Texts(), QStringList{"(HvCommon) Please enter a number between 0 and 100!"});
    EXPECT_TRUE(tarvo::test::WaitUntil([&] { return edit->hasFocus(); }));
}

TEST_F(EditConstraintTest, BadSpecifiersRaiseMinusTwoAndLeaveEditsAlone) {
    // Every malformed specifier raises -2 with the same text, and so does a format built from bad
    // parts.
    for (const char* specifier :
         {"%q", "", "%", "u", "%n", "%u}", "%u{l}", "%u{z1}", "%u{l4", "%s{e}", "%u{n}", "%ux"}) {
        SCOPED_TRACE(specifier);
        try {
            constraint.AddSpecifier(specifier, edit);
            ADD_FAILURE() << "accepted";
        } catch (const HvException& e) {
            EXPECT_EQ(e.Code(), -2);
            EXPECT_EQ(e.Text(), "(HvCommon) Bad format specifier of edit's constraint!");
        }
    }
    try {
        constraint.AddFormat("%u.%u", {edit, next});
        ADD_FAILURE() << "accepted";
    } catch (const HvException& e) {
        EXPECT_EQ(e.Code(), -2);
    }
    // Count stays 0, so no failed call attached a constraint to either edit.
    EXPECT_EQ(constraint.Count(), 0);
}

TEST_F(EditConstraintTest, SpecifierOptionsAreParsed) {
    // Worked: "%n.{l4fnn0x255}" parses as type 'n', delimiter '.', l4 length 4, f Fixed, the lone
    // n NotEmpty, n0 minimum 0 and x255 maximum 255.
    _EditConstraint_s n = HvEditConstraint::Parse("%n.{l4fnn0x255}");
    EXPECT_EQ(n.type, 'n');
    EXPECT_EQ(n.delimiter, u'.');
    EXPECT_EQ(n.length, 4);
    EXPECT_EQ(n.lengthFlags, _EditConstraint_s::Fixed | _EditConstraint_s::NotEmpty);
    EXPECT_EQ(n.minimum, 0);
    EXPECT_EQ(n.maximum, 255);

    // AddFormat gives each specifier to the edit at the same position: w80 sets the width, l3 the
    // typing limit and a auto-advance on edit, and e; makes ';' the exit character on next.
    constraint.AddFormat("%u{w80l3a}%s{e;}", {edit, next});
    EXPECT_EQ(HvTypingLimit::Of(edit), 3);
    EXPECT_EQ(edit->width(), 80);
    EXPECT_EQ(constraint.Find(edit)->lengthFlags, _EditConstraint_s::AutoAdvance);
    EXPECT_EQ(constraint.Find(next)->exitCharacter, u';');
}

TEST_F(EditConstraintTest, PageHandlersAreChainedVetoedAndGivenBack) {
    // Handlers set before the constraint is added are chained behind it: OnChange sees only
    // filtered text, OnExit runs on each leave, and Tag set to -1 in OnExit vetoes that exit.
    HvEditHandlers* handlers = HvEditHandlers::Of(edit);
    QStringList seen;
    int exits = 0;
    bool veto = false;
    handlers->OnChange = [&] { seen << edit->text(); };
    handlers->OnExit = [&] {
        ++exits;
        if (veto) handlers->Tag = -1;
    };
    constraint.AddSpecifier("%u", edit);

    QTest::keyClicks(edit, "7x");
    EXPECT_FALSE(seen.contains("7x"));  // the misfit never reached the page
    EXPECT_EQ(seen.last(), "7");
    // This exit passes, so "7" becomes the last valid text the veto later restores.
    Leave(edit);
    EXPECT_EQ(exits, 1);
    veto = true;
    edit->setText("8");
    Leave(edit);
    EXPECT_EQ(edit->text(), "7");  // the page vetoed: last valid text back

    // Remove gives the handlers back, so the raw text reaches OnChange once and stays unfiltered.
    constraint.Remove(edit);
    seen.clear();
    edit->setText("9z");
    EXPECT_EQ(edit->text(), "9z");
    EXPECT_EQ(seen, QStringList{"9z"});
}

TEST_F(EditConstraintTest, DestroyedConstraintLeavesEditsWorking) {
    int changes = 0;
    HvEditHandlers::Of(edit)->OnChange = [&] { ++changes; };
    {
        // Destroying the constraint hands the edit back to the page's handler: no filter and no
        // exit check, and OnChange fires once for the one setText.
        HvEditConstraint scoped(&page, true);
        scoped.AddSpecifier("%u", edit);
    }
    edit->setText("abc");
    Leave(edit);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(dialogs.Beeps().isEmpty());
}

TEST_F(EditConstraintTest, AutoAdvanceAndExitCharacterMoveTheFocus) {
    ShowAndFocus();
    constraint.AddSpecifier("%u{l3a}", edit);
    // Typing the third character of "%u{l3a}" moves focus to next.
    QTest::keyClicks(edit, "123");
    EXPECT_TRUE(tarvo::test::WaitUntil([&] { return next->hasFocus(); }));

    edit->setFocus();
    ASSERT_TRUE(tarvo::test::WaitUntil([&] { return edit->hasFocus(); }));
    // Replaces the auto-advance specifier on the same edit; the point "." is swallowed and moves
    // the focus instead of entering the text.
    constraint.AddSpecifier("%u{e.}", edit);
    edit->clear();
    QTest::keyClicks(edit, "12.");
    EXPECT_EQ(edit->text(), "12");
    EXPECT_TRUE(tarvo::test::WaitUntil([&] { return next->hasFocus(); }));
}

}  // namespace

namespace {

TEST(EditConstraintChain, TwoConstraintsOnOneEditEndInEitherOrder) {
    HvScriptedDialogs dialogs;
    QWidget page;
    // Two constraints stack on one edit and are torn down in both orders; "1g" is chosen so the
    // survivor gives "1" and one beep whether it is "%u" or "%h".
    for (bool lowerFirst : {true, false}) {
        SCOPED_TRACE(lowerFirst ? "lower one ends first" : "upper one ends first");
        auto* edit = new QLineEdit(&page);
        int pageChanges = 0;
        HvEditHandlers::Of(edit)->OnChange = [&] { ++pageChanges; };
        // unique_ptr lets the test destroy either constraint at a chosen point while the edit
        // lives on.
        auto lower = std::make_unique<HvEditConstraint>(&page, true);
        auto upper = std::make_unique<HvEditConstraint>(&page, true);
        lower->AddSpecifier("%u", edit);
        upper->AddSpecifier("%h", edit);
        (lowerFirst ? lower : upper).reset();
        dialogs.Clear();
        edit->setText("1g");  // the one left still filters, then the page hears of it
        EXPECT_EQ(edit->text(), "1");
        EXPECT_EQ(dialogs.Beeps().size(), 1);
        (lowerFirst ? upper : lower).reset();
        // With both gone only the page's own handler runs, once per setText.
        pageChanges = 0;
        edit->setText("zz");  // nobody filters, nobody destroyed is called
        EXPECT_EQ(edit->text(), "zz");
        EXPECT_EQ(pageChanges, 1);
    }

    // A page may end the constraint from its own handler.
    auto* edit = new QLineEdit(&page);
    // Destroyed from inside the page's OnChange during setText("12"); after that, "ab" is not
    // filtered.
    auto scoped = std::make_unique<HvEditConstraint>(&page, true);
    HvEditHandlers::Of(edit)->OnChange = [&] { scoped.reset(); };
    scoped->AddSpecifier("%u{l2a}", edit);
    edit->setText("12");
    EXPECT_FALSE(scoped);
    edit->setText("ab");
    EXPECT_EQ(edit->text(), "ab");
}

}  // namespace
