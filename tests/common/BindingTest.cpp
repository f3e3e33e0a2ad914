// SPDX-License-Identifier: GPL-3.0-or-later
// Showing values in controls and collecting them back, without an agent: the item values
// are set the way a read leaves them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "HvException.h"
#include "HvOptionList.h"
#include "HvRadioGroup.h"
#include "HvSNMPRequest2Edits.h"
#include "HvScriptedDialogs.h"
#include "HvStatusBar.h"
#include "HvValueText.h"

using namespace HvSyntax;
using namespace HvAccess;

namespace {

// Each option table is closed by a pair with a null text: kSwitch maps 0 and 1 to "Disable" and
// "Enable", and kAuth maps 1 to 3 to three texts that a bound radio group later lists in this
// order.
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);
const HvOptionPair kAuthPairs[] = {{1, "Open"}, {2, "Shared"}, {3, "Auto"}, {0, nullptr}};
const HvOptionList kAuth(kAuthPairs);

// The enumerators follow kDefs in order, so each name is the item position passed to the binding
// calls; Gone is the one item whose access is invalid.
enum { Mode, Name, Flag, Addr, Auth, Bits, Blob, Mac, Up, Plain, Gone };
const HvSNMPVarDef kDefs[] = {
    {"1.3.6.1.4.1.99999.1.1", "mode", integer, readwrite, &kSwitch},
    {"1.3.6.1.4.1.99999.1.2", "name", displaystr, readwrite},
    {"1.3.6.1.4.1.99999.1.3", "flag", integer, readwrite, &kSwitch},
    {"1.3.6.1.4.1.99999.1.4", "addr", ipaddress, readwrite},
    {"1.3.6.1.4.1.99999.1.5", "auth", integer, readwrite, &kAuth},
    {"1.3.6.1.4.1.99999.1.6", "bits", octetstr, readwrite},
    {"1.3.6.1.4.1.99999.1.7", "blob", octetstr, readwrite},
    {"1.3.6.1.4.1.99999.1.8", "mac", macaddress, readwrite},
    {"1.3.6.1.4.1.99999.1.9", "up", timeticks, readwrite},
    {"1.3.6.1.4.1.99999.1.10", "plain", integer, readwrite},
    {"1.3.6.1.4.1.99999.1.11", "gone", displaystr, invalid},
    {},
};

class BindingTest : public ::testing::Test {
protected:
    // Each test starts from a fresh page and a request holding one item per kDefs entry.
    BindingTest() { binding.Request.VarList.Assign(HvSNMPVarList(kDefs, SVT_SV, 0)); }

    // Returns a reference into the request's item, so a test can set the value a read would leave
    // and also read back what ControlsToValues wrote.
    std::string& Value(int item) { return binding.Request.VarList.Item(item).Value; }

    template <typename W>
    std::vector<W*> Make(int n) {
        std::vector<W*> widgets;
        for (int i = 0; i < n; ++i)
            widgets.push_back(new W(&page));
        return widgets;
    }

    // Passes only when f throws an HvException with the given code; a normal return is a failure,
    // a different code prints the exception text, and any other exception type escapes to the
    // test.
    static void ExpectRaises(int code, const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "nothing raised, expected " << code;
        } catch (const HvException& e) {
            EXPECT_EQ(e.Code(), code) << e.Text();
        }
    }

    // Declared first, so it is destroyed after the binding and the page; tests read the recorded
    // message boxes and beeps from it.
    HvScriptedDialogs dialogs;
    QWidget page;
    // Members initialise in declaration order, so the page exists before the binding is given it,
    // and the binding is destroyed before the page deletes the bound widgets.
    HvSNMPRequest2Edits binding{&page};
};

TEST_F(BindingTest, ComboShowsOptionTextAndCollectsTheValueSilently) {
    // Binding fills the combo with the option texts but selects nothing; showing then selects by
    // option text or, when the value is no option text, by option value, and neither path emits
    // activated.
    auto* combo = new QComboBox(&page);
    binding.BindComboBox(Mode, combo);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), -1);  // nothing chosen until a value is shown
    QSignalSpy activated(combo, &QComboBox::activated);

    Value(Mode) = "Enable";
    binding.ValuesToControls(Mode);
    EXPECT_EQ(combo->currentText(), "Enable");
    Value(Mode) = "1";  // a value that is no option text selects by value
    binding.ValuesToControls(Mode);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(activated.count(), 0);

    // Collecting writes the selected option's text, not its number, and HvLoadVb on the item then
    // yields kSwitch's value 0 for "Disable".
    combo->setCurrentIndex(0);
    binding.ControlsToValues(Mode);
    EXPECT_EQ(Value(Mode), "Disable");
    EXPECT_EQ(HvLoadVb(binding.Request.VarList.Item(Mode)).Int, 0);

    // Nothing selected: the item keeps its value.
    combo->setCurrentIndex(-1);
    binding.ControlsToValues(Mode);
    EXPECT_EQ(Value(Mode), "Disable");
}

TEST_F(BindingTest, CheckBoxRadioGroupEditAndLabel) {
    // One item per control kind, shown together by the ValuesToControls call that takes no item.
    auto* check = new QCheckBox(&page);
    auto* radio = new HvRadioGroup(&page);
    auto* edit = new QLineEdit(&page);
    auto* label = new QLabel(&page);
    binding.BindControl(Flag, check);
    binding.BindControl(Auth, radio);
    binding.BindFormat(Name, "%s", edit);
    binding.BindControl(Up, label);
    QSignalSpy toggled(check, &QCheckBox::toggled);
    // The radio group's entries come from kAuth's texts in table order, so index 1 is "Shared" and
    // index 2 is "Auto".
    EXPECT_EQ(radio->Items(), (QStringList{"Open", "Shared", "Auto"}));

    Value(Flag) = "Enable";
    Value(Auth) = "Shared";
    Value(Name) = "lobby";
    Value(Up) = "0:00:01.00";
    binding.ValuesToControls();
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(toggled.count(), 1);  // the page's handler runs as on a click
    EXPECT_EQ(radio->ItemIndex(), 1);
    EXPECT_EQ(edit->text(), "lobby");
    EXPECT_EQ(label->text(), "0:00:01.00");

    // An unchecked box collects kSwitch's text for 0, and the edit's text is written back
    // unchanged.
    check->setChecked(false);
    radio->SetItemIndex(2);
    edit->setText("hall");
    binding.ControlsToValues();
    EXPECT_EQ(Value(Flag), "Disable");
    EXPECT_EQ(Value(Auth), "Auto");
    EXPECT_EQ(Value(Name), "hall");

    // As with the combo, an empty selection leaves the item's last collected value in place.
    radio->SetItemIndex(-1);
    binding.ControlsToValues(Auth);
    EXPECT_EQ(Value(Auth), "Auto");
}

TEST_F(BindingTest, PartAndBitBindingsKeepTheOtherBytes) {
    auto* part = new QCheckBox(&page);
    // Byte 2 of "0A0B0100" is 0x01, kSwitch's value for "Enable", so the box shows checked;
    // unchecking writes 0x00 into that byte only, giving "0A0B0000" with the other bytes kept.
    binding.BindPart(Blob, 2, uint8, &kSwitch, part);
    auto boxes = Make<QCheckBox>(3);
    // Worked: "8040" is bytes 0x80 0x40 and bit positions count from the top bit of the first
    // byte, so bit 0 is 0x80 (set), bit 1 is byte 0's 0x40 (clear) and bit 9 is byte 1's 0x40
    // (set); checking box 1 and clearing box 2 gives 0xC0 0x00, "C000".
    binding.BindBits(Bits, "0,1,9", boxes);

    Value(Blob) = "0A0B0100";
    Value(Bits) = "8040";
    binding.ValuesToControls();
    EXPECT_TRUE(part->isChecked());
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_FALSE(boxes[1]->isChecked());
    EXPECT_TRUE(boxes[2]->isChecked());

    part->setChecked(false);
    boxes[1]->setChecked(true);
    boxes[2]->setChecked(false);
    binding.ControlsToValues();
    EXPECT_EQ(Value(Blob), "0A0B0000");
    EXPECT_EQ(Value(Bits), "C000");

    Value(Bits) = "80";  // bit 9 lies beyond the value
    ExpectRaises(-519, [&] { binding.ValuesToControls(Bits); });
}

// Each case binds fresh edits to one item, one "%s" per edit, and the value splits in order: four
// address parts, six MAC byte pairs, and days, hours, minutes, seconds and hundredths for the
// timeticks text.
TEST_F(BindingTest, SeveralEditsShowAndCollectByPartSyntax) {
    struct Case {
        int item;
        int edits;
        const char* value;
        QStringList shown;
    } cases[] = {
        {Addr, 4, "192.168.0.50", {"192", "168", "0", "50"}},
        {Mac, 6, "001122AABBCC", {"00", "11", "22", "AA", "BB", "CC"}},
        {Up, 5, "1 day 0:00:01.23", {"1", "0", "0", "1", "23"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto edits = Make<QLineEdit>(c.edits);
        // QString::repeated builds "%s%s%s%s" for four edits; the binding takes plain QWidget
        // pointers, hence the converted vector.
        binding.BindFormat(c.item, QString("%s").repeated(c.edits), std::vector<QWidget*>(edits.begin(), edits.end()));
        Value(c.item) = c.value;
        binding.ValuesToControls(c.item);
        QStringList shown;
        for (QLineEdit* e : edits)
            shown << e->text();
        EXPECT_EQ(shown, c.shown);

        Value(c.item) = "(NULL)";  // no value: the edits keep what they show
        binding.ValuesToControls(c.item);
        EXPECT_EQ(edits[0]->text(), c.shown[0]);

        // Collecting the parts still shown rebuilds the exact original text, so split and join
        // round-trip for each syntax.
        binding.ControlsToValues(c.item);
        EXPECT_EQ(Value(c.item), c.value);
    }
    auto mac = Make<QLineEdit>(6);
    mac[1]->setText("A");
    // Mac is unbound before rebinding so the six new hex edits take the place of the ones bound in
    // the loop.
    binding.Unbind(Mac);
    binding.BindFormat(Mac, "%h%h%h%h%h%h", std::vector<QWidget*>(mac.begin(), mac.end()));
    binding.ControlsToValues(Mac);
    EXPECT_EQ(Value(Mac), "000A00000000");  // a lone digit gets its "0", an empty edit is "00"

    auto three = Make<QLineEdit>(3);
    binding.Unbind(Addr);
    binding.BindFormat(Addr, "%s%s%s", std::vector<QWidget*>(three.begin(), three.end()));
    ExpectRaises(-522, [&] { binding.ValuesToControls(Addr); });
}

TEST_F(BindingTest, BindingErrorsAreRaised) {
    // Plain and Name carry no option list, and binding a radio group or a combo box to either
    // raises at once.
    ExpectRaises(-520, [&] { binding.BindControl(Plain, new HvRadioGroup(&page)); });
    ExpectRaises(-520, [&] { binding.BindComboBox(Name, new QComboBox(&page)); });
    // A QPlainTextEdit, and a checkbox on an item with no option list, are accepted when bound and
    // raise only once a value is shown.
    ExpectRaises(-521, [&] {
        binding.BindControl(Name, new QPlainTextEdit(&page));
        binding.ValuesToControls(Name);
    });
    ExpectRaises(-517, [&] {
        binding.BindControl(Plain, new QCheckBox(&page));
        binding.ValuesToControls(Plain);
    });
    const HvOptionTextPair prefixPairs[] = {{"ab:", "Port "}, {nullptr, nullptr}};
    const HvOptionList prefix(prefixPairs, HvOptionList::PrefixValues);
    // A prefix option list bound to a combo with no second edit for the rest of the value raises
    // when bound.
    ExpectRaises(-522, [&] { binding.BindPart(Name, 0, displaystr, &prefix, new QComboBox(&page)); });
    // A bad format is a bad format whatever the number of edits given with it.
    ExpectRaises(-2, [&] { binding.BindFormat(Name, "%u.%u", new QLineEdit(&page), new QLineEdit(&page)); });
    ExpectRaises(-2, [&] { binding.BindFormat(Name, "%u.%u", new QLineEdit(&page)); });
    ExpectRaises(-2, [&] { binding.BindFormat(Name, "%q", new QLineEdit(&page)); });
    // "%u%u" is accepted as a format but names two edits while one is given, which raises a
    // different code from the bad formats above.
    ExpectRaises(-522, [&] { binding.BindFormat(Name, "%u%u", new QLineEdit(&page)); });
}

// With PrefixValues each option value is a text prefix: "cd:7" selects the option whose value
// starts it, "Slot ", and the rest "7" goes to the second edit; collecting joins the chosen prefix
// "ab:" with "12".
TEST_F(BindingTest, PrefixComboSplitsTheValueWithASecondEdit) {
    const HvOptionTextPair pairs[] = {{"ab:", "Port "}, {"cd:", "Slot "}, {nullptr, nullptr}};
    const HvOptionList prefix(pairs, HvOptionList::PrefixValues);
    auto* combo = new QComboBox(&page);
    auto* rest = new QLineEdit(&page);
    binding.BindPart(Name, 0, displaystr, &prefix, combo, rest);
    Value(Name) = "cd:7";
    binding.ValuesToControls(Name);
    EXPECT_EQ(combo->currentText(), "Slot ");
    EXPECT_EQ(rest->text(), "7");
    combo->setCurrentIndex(0);
    rest->setText("12");
    binding.ControlsToValues(Name);
    EXPECT_EQ(Value(Name), "ab:12");
}

TEST_F(BindingTest, InvalidItemsAreNotShownAndUnbindDetachesEdits) {
    auto* gone = new QLineEdit(&page);
    // Gone's access is invalid, so showing all items leaves its edit empty even though the item
    // has a value.
    binding.BindFormat(Gone, "%s", gone);
    Value(Gone) = "hidden";
    binding.ValuesToControls();
    EXPECT_EQ(gone->text(), "");

    auto* number = new QLineEdit(&page);
    // A "%u" format binding also filters typing, so "1x" loses the x; after Unbind the same text
    // stands, and only Gone's binding is left.
    binding.BindFormat(Plain, "%u", number);
    number->setText("1x");
    EXPECT_EQ(number->text(), "1");
    binding.Unbind(Plain);
    number->setText("1x");
    EXPECT_EQ(number->text(), "1x");
    EXPECT_EQ(binding.Bindings.size(), 1u);

    // Disabling reaches every bound control, including the one for an invalid item.
    binding.EnableControls(false);
    EXPECT_FALSE(gone->isEnabled());
}

TEST_F(BindingTest, ErrorsGoToTheStatusLineAndAMessageBox) {
    // Each error is written to the current status control and also raises a message box captioned
    // with the program file name and parented to the page.
    HvSNMPError error;
    error.Code = -405;
    error.Message = "(SNMPClass) SNMP request timed out!";
    auto* memo = new QPlainTextEdit(&page);
    auto* bar = new HvStatusBar(&page);
    QLabel* panel = bar->AddPanel(100);
    const QRegularExpression line(
        R"(^Get: \(SNMPClass\) SNMP request timed out!\. Receive at \d\d:\d\d:\d\d (AM|PM)\.$)");

    binding.SetStatusControl(memo);
    binding.DoGetError(error);
    binding.DoGetError(error);
    // A memo gains one line per error; the second line is checked against the full pattern, which
    // ends in a 12-hour clock time.
    const QStringList lines = memo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(line.match(lines[1]).hasMatch()) << lines[1].toStdString();
    ASSERT_EQ(dialogs.Boxes().size(), 2);
    EXPECT_EQ(dialogs.Boxes()[0].text.toStdString(), error.Message);
    EXPECT_EQ(dialogs.Boxes()[0].caption, HvDialogs::ProgramFileName());
    EXPECT_EQ(dialogs.Boxes()[0].parent, &page);

    // A status bar takes the text as its simple text, prefixed "Set: " for a set error.
    binding.SetStatusControl(bar);
    binding.DoSetError(error);
    EXPECT_TRUE(bar->SimpleText().startsWith("Set: (SNMPClass)"));
    EXPECT_EQ(binding.LastOperation, 1);

    // Once the list has a name, the status text gains " Request:" and that name between the
    // message and the receive time.
    binding.Request.VarList.ListName = "radio";
    binding.SetStatusControl(panel);
    binding.DoGetError(error);
    EXPECT_TRUE(panel->text().startsWith("Get: (SNMPClass) SNMP request timed out! Request:radio. Receive at "))
        << panel->text().toStdString();
}

// The binding is destroyed in the inner scope while the page and edit live on; afterwards the edit
// takes any text and no beep is recorded, so the binding left no filter behind.
TEST(BindingLifetime, EditsOutliveTheirBinding) {
    HvScriptedDialogs dialogs;
    QWidget page;
    auto* edit = new QLineEdit(&page);
    {
        HvSNMPRequest2Edits binding(&page);
        binding.Request.VarList.Assign(HvSNMPVarList(kDefs, SVT_SV, 0));
        binding.BindFormat(Plain, "%u", edit);
    }
    edit->setText("abc");
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_TRUE(dialogs.Beeps().isEmpty());
}

// ---- list view ----

const HvSNMPVarDef kTable[] = {
    {"1.3.6.1.4.1.99999.2.1.1", "tIndex", integer, notaccess},
    {"1.3.6.1.4.1.99999.2.1.2", "tMac", macaddress, readwrite},
    {"1.3.6.1.4.1.99999.2.1.3", "tName", displaystr, readwrite},
    {"1.3.6.1.4.1.99999.2.1.4", "tKey", displaystr, writeonly},
    {},
};

// Binds the four-column table to a tree widget and the tName item to one edit; the view and edit
// exist before the binding because members initialise in declaration order.
class ListViewTest : public ::testing::Test {
protected:
    ListViewTest() {
        binding.Request.VarList.Assign(HvSNMPVarList(kTable, MVT_FMV, 1));
        binding.BindListView(view);
        binding.BindFormat(2, "%s", name);
    }

    // Writes one row's four values into the items as a read would leave them, then AddRow appends
    // them to the view as a new row.
    void AddRow(const char* index, const char* mac, const char* rowName, const char* key) {
        auto& list = binding.Request.VarList;
        list.Item(0).Value = index;
        list.Item(1).Value = mac;
        list.Item(2).Value = rowName;
        list.Item(3).Value = key;
        binding.AddRow();
    }

    HvScriptedDialogs dialogs;
    QWidget page;
    QTreeWidget* view = new QTreeWidget(&page);
    QLineEdit* name = new QLineEdit(&page);
    HvSNMPRequest2Edits binding{&page};
};

// The write-only tKey column comes first with width 0, while the not-accessible tIndex column
// after it keeps a visible width; row texts follow this column order, so text(0) is the key.
TEST_F(ListViewTest, HiddenColumnsComeFirstWithWidthZero) {
    ASSERT_EQ(view->columnCount(), 4);
    QStringList captions;
    for (int c = 0; c < 4; ++c)
        captions << view->headerItem()->text(c);
    EXPECT_EQ(captions, (QStringList{"tKey", "tIndex", "tMac", "tName"}));
    EXPECT_EQ(view->columnWidth(0), 0);
    EXPECT_GT(view->columnWidth(1), 0);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);

    AddRow("1", "001122334455", "desk", "k1");
    ASSERT_EQ(view->topLevelItemCount(), 1);
    QTreeWidgetItem* row = view->topLevelItem(0);
    EXPECT_EQ(row->text(0), "k1");
    EXPECT_EQ(row->text(1), "1");
    EXPECT_EQ(row->text(3), "desk");
}

// Each binding is destroyed at the end of its loop pass, before the views; the fresh view ends
// with a single "only" column, while a view that already has header labels keeps them.
TEST(ListViewColumns, OneColumnTableGetsItsCaptionOnceAndKeepsAPagesColumns) {
    const HvSNMPVarDef oneColumn[] = {{"1.3.6.1.4.1.99999.3.1.1", "only", displaystr, readwrite}, {}};
    QWidget page;
    auto* fresh = new QTreeWidget(&page);
    auto* designed = new QTreeWidget(&page);
    designed->setHeaderLabels({"Page's own"});
    for (QTreeWidget* view : {fresh, designed}) {
        HvSNMPRequest2Edits binding(&page);
        binding.Request.VarList.Assign(HvSNMPVarList(oneColumn, MVT_FMV, 0));
        binding.BindListView(view);
        binding.AddColumns();
    }
    EXPECT_EQ(fresh->columnCount(), 1);
    EXPECT_EQ(fresh->headerItem()->text(0), "only");
    EXPECT_EQ(designed->headerItem()->text(0), "Page's own");
}

TEST_F(ListViewTest, SelectingARowFillsTheEditsAndDeselectingChangesNothing) {
    AddRow("1", "001122334455", "desk", "k1");
    AddRow("2", "00AABBCCDDEE", "hall", "k2");
    QList<std::pair<QTreeWidgetItem*, bool>> seen;
    binding.ListViewSelectHandler = [&](QTreeWidgetItem* row, bool selected) { seen.append({row, selected}); };

    // Making row 1 current copies its values back into the items and shows tName in the bound
    // edit, and the handler hears (row, true).
    view->setCurrentItem(view->topLevelItem(1));
    EXPECT_EQ(name->text(), "hall");
    EXPECT_EQ(binding.Request.VarList.Item(0).Value, "2");
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), std::make_pair(view->topLevelItem(1), true));

    name->setText("edited");
    // Clearing the selection calls the handler with false but rewrites neither items nor edits, so
    // "edited" survives.
    view->clearSelection();
    EXPECT_EQ(seen.last().second, false);
    EXPECT_EQ(name->text(), "edited");
}

}  // namespace
