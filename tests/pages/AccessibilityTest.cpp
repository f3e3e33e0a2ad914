// SPDX-License-Identifier: GPL-3.0-or-later
// Every registered page as a screen reader and a keyboard meet it: each control a user can
// reach has a name in the accessibility tree, no two access keys of one window clash, Escape
// closes the page and Enter in a field presses no button.
#include "HvAccessible.h"
#include "HvLamp.h"
#include "HvPage.h"
#include "ModulePages.h"
#include "PageFixture.h"
#include "TFM_Information.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

using namespace tarvo::test;

namespace {

// Not hidden, unless only by a tab page that is not the current one.
bool Reachable(const QWidget* w, const QWidget* window) {
    // The walk stops below window, so window's own visibility never counts; a hidden ancestor
    // fails the check unless it is a page of a QTabWidget, and the walk then goes on, so a hidden
    // widget further up still fails it.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        if (!p->isHidden()) continue;
        // A QTabWidget keeps its pages in a QStackedWidget child and hides every page but the
        // current one, so a hidden widget whose parent is a stack inside a tab widget is a tab the
        // user can switch to.
        const auto* stack = qobject_cast<const QStackedWidget*>(p->parentWidget());
        if (!stack || !qobject_cast<const QTabWidget*>(stack->parentWidget())) return false;
    }
    return true;
}

// Gives, for example, "QLineEdit Ed_SN"; every failure message below names widgets this way.
QString Describe(const QObject* o) {
    return QString::fromLatin1(o->metaObject()->className()) + u' ' +
           (o->objectName().isEmpty() ? QStringLiteral("(no object name)") : o->objectName());
}

// Controls a user operates, as the accessibility tree gives them, without a name.
void FindUnnamed(QAccessibleInterface* node, const QWidget* window, QStringList& found) {
    // Roles counted as controls a user operates; built once, on the first call.
    static const QList<QAccessible::Role> kControls = {
        QAccessible::EditableText, QAccessible::ComboBox,   QAccessible::SpinBox,  QAccessible::List,
        QAccessible::Tree,         QAccessible::Table,      QAccessible::Slider,   QAccessible::CheckBox,
        QAccessible::RadioButton,  QAccessible::PushButton, QAccessible::PageTab,  QAccessible::ButtonMenu,
        QAccessible::Chart,        QAccessible::Graphic,    QAccessible::Indicator};
    const QAccessible::Role role = node->role();
    const auto* widget = qobject_cast<const QWidget*>(node->object());
    // A node with no widget of its own, such as a tab of a tab bar, is checked whether or not its
    // owner is reachable.
    if (kControls.contains(role) && (!widget || Reachable(widget, window))) {
        // A field's name is its own: not the title of the group it sits in, nor (for a choice
        // list) the choice it shows, which is what the tree falls back to without one.
        const bool field = widget && HvAccessible::IsInputControl(widget);
        // For a field only the widget's own accessible name counts; any other control passes with
        // whatever name the tree reports. A nameless part without a widget is reported through its
        // parent's object.
        if (field ? widget->accessibleName().trimmed().isEmpty() : node->text(QAccessible::Name).trimmed().isEmpty())
            found << (widget ? Describe(widget) : QStringLiteral("a part of ") + Describe(node->parent()->object()));
        // Choice lists are spoken with the label the tree relates to them.
        if (role == QAccessible::ComboBox && node->relations(QAccessible::Label).isEmpty())
            found << Describe(widget) + QStringLiteral(" without a label");
    }
    // The rows of a list and the items of a choice list are its content, not controls.
    if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table ||
        role == QAccessible::ComboBox)
        return;
    // Depth first through the tree; a child the interface cannot give (null) is skipped.
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i)) FindUnnamed(child, window, found);
}

// Access keys used more than once among the captions, as "Alt+S: Save, Set".
QStringList Clashes(const QList<QPair<QString, QString>>& captions) {
    // A QMap keeps the report sorted by key text, so the same clashes always read the same.
    QMap<QString, QStringList> byKey;
    for (const auto& [caption, owner] : captions) {
        // mnemonic() gives Alt plus the letter after a single '&', or an empty sequence when there
        // is none; "&Save" and "&Set" both give Alt+S and end up as "Alt+S: QPushButton Btn_Sa,
        // QPushButton Btn_Se".
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty()) byKey[key.toString()] << owner;
    }
    QStringList clashes;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it->size() > 1) clashes << it.key() + QStringLiteral(": ") + it->join(QStringLiteral(", "));
    return clashes;
}

// Collects the captions whose access keys act in this window: buttons, labels with a buddy, group
// box titles and each tab of a tab bar.
QStringList WindowClashes(const QWidget* window) {
    QList<QPair<QString, QString>> captions;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren also returns widgets of nested windows, whose access keys act in their own
        // window and cannot clash with these.
        if (w->window() != window) continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) captions.append({b->text(), Describe(b)});
        // A label's access key moves focus to its buddy; without a buddy it does nothing, so it
        // cannot clash.
        if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy()) captions.append({l->text(), Describe(l)});
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) captions.append({g->title(), Describe(g)});
        if (const auto* t = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                captions.append({t->tabText(i), Describe(t) + QStringLiteral(" tab ") + QString::number(i)});
    }
    return Clashes(captions);
}

// Rows of form and grid layouts whose controls Tab does not reach top to bottom, left to right.
QStringList OutOfReadingOrder(QWidget* window) {
    // Maps each widget to its position in the focus chain counted from window; the cap ends the
    // walk if the chain never comes back to window.
    QHash<const QWidget*, int> chain;
    QWidget* w = window;
    for (int i = 0; (w = w->nextInFocusChain()) != window && i < 100000; ++i)
        chain.insert(w, i);
    QStringList found;
    for (QLayout* layout : window->findChildren<QLayout*>()) {
        QMap<QPair<int, int>, const QWidget*> cells;
        for (int i = 0; i < layout->count(); ++i) {
            const QWidget* c = layout->itemAt(i)->widget();
            // Only widgets that Tab stops at and that lie in window's focus chain take part.
            if (!c || !(c->focusPolicy() & Qt::TabFocus) || !chain.contains(c)) continue;
            int row = 0, column = i;
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                int rows, columns;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
            } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
                QFormLayout::ItemRole role;
                form->getItemPosition(i, &row, &role);
                // ItemRole orders LabelRole before FieldRole, so a row's label cell sorts before
                // its field.
                column = int(role);
            } else {
                // Box layouts and other kinds have no rows and columns to compare.
                continue;
            }
            // QMap orders (row, column) keys row first, then column, which is reading order.
            cells.insert({row, column}, c);
        }
        const QWidget* previous = nullptr;
        // Only neighbours in reading order are compared: fields at (0,1) and (1,1) with chain
        // positions 5 and 3 give "first before second".
        for (const QWidget* c : cells) {
            if (previous && chain[c] < chain[previous])
                found << Describe(previous) + QStringLiteral(" before ") + Describe(c);
            previous = c;
        }
    }
    return found;
}

// sendEvent delivers the press and release straight to the widget, with no need for it to hold
// focus.
void SendKey(QWidget* to, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}

class AccessibilityTest : public PageTest {};

// Each page is created with the main window as parent, shown and left until its bindings settle,
// then checked for unnamed controls, access key clashes, buttons without an access key and Tab
// order.
TEST_F(AccessibilityTest, EveryPageNamesItsControlsAndKeepsItsAccessKeysApart) {
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        // The page is deleted at the end of each iteration, so only one page is open at a time.
        std::unique_ptr<QDialog> page(info.create(&Main()));
        page->show();
        EXPECT_TRUE(BindingsSettle());
        QStringList unnamed;
        FindUnnamed(QAccessible::queryAccessibleInterface(page.get()), page.get(), unnamed);
        EXPECT_TRUE(unnamed.isEmpty()) << "unnamed: " << unnamed.join(QStringLiteral("; ")).toStdString();
        // gtest builds the message only when the expectation fails, so the second call runs only
        // on failure.
        EXPECT_TRUE(WindowClashes(page.get()).isEmpty()) << WindowClashes(page.get()).join(u'|').toStdString();
        // A button goes without an access key only when every letter of its caption is taken.
        QSet<QString> taken;
        // Letters already used as access keys by any button of the page, visible or not; key()
        // drops the Alt modifier, so Alt+S is stored as "S".
        for (const QAbstractButton* b : page->findChildren<QAbstractButton*>())
            if (const QKeySequence key = QKeySequence::mnemonic(b->text()); !key.isEmpty())
                taken.insert(QKeySequence(key[0].key()).toString().toUpper());
        QStringList keyless;
        // A reachable push button with a caption and no access key is reported when any letter or
        // digit of its caption is still free: with only S taken, "OK" is reported, once for each
        // free character, hence the removal of duplicates.
        for (const QPushButton* b : page->findChildren<QPushButton*>()) {
            if (!Reachable(b, page.get()) || b->text().isEmpty() || !QKeySequence::mnemonic(b->text()).isEmpty())
                continue;
            for (QChar c : b->text())
                if (c.isLetterOrNumber() && !taken.contains(QString(c.toUpper()))) keyless << Describe(b);
        }
        keyless.removeDuplicates();
        EXPECT_TRUE(keyless.isEmpty()) << "no access key: " << keyless.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(OutOfReadingOrder(page.get()).isEmpty())
            << "Tab goes back: " << OutOfReadingOrder(page.get()).join(QStringLiteral("; ")).toStdString();
    }
}

TEST_F(AccessibilityTest, MenusKeepTheirAccessKeysApartAndLampsSayTheirState) {
    TMainForm& window = Main();
    // A lambda cannot name itself, so it gets itself as self; every action of a menu needs an
    // access key, clashes count only within one menu, and a submenu is checked on its own under
    // its caption.
    const auto check = [](const QList<QAction*>& actions, const QString& where, const auto& self) -> void {
        QList<QPair<QString, QString>> captions;
        for (const QAction* a : actions) {
            if (a->isSeparator()) continue;
            captions.append({a->text(), a->objectName()});
            EXPECT_FALSE(QKeySequence::mnemonic(a->text()).isEmpty())
                << where.toStdString() << ": " << a->text().toStdString();
            if (a->menu()) self(a->menu()->actions(), a->text(), self);
        }
        EXPECT_TRUE(Clashes(captions).isEmpty())
            << where.toStdString() << ": " << Clashes(captions).join(u'|').toStdString();
    };
    check(window.menuBar()->actions(), QStringLiteral("menu bar"), check);

    // Shown first, so that hidden and reachable mean what the user sees.
    window.show();
    QStringList unnamed;
    FindUnnamed(QAccessible::queryAccessibleInterface(&window), &window, unnamed);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral("; ")).toStdString();
    // Stops the test if the device never answers or the power lamp never turns lime.
    ASSERT_TRUE(WaitUntil([&] { return window.DeviceAlive && window.LED_Power->IsLime(); }));
    QAccessibleInterface* power = QAccessible::queryAccessibleInterface(window.LED_Power);
    EXPECT_EQ(power->text(QAccessible::Name), "Power: on");
    EXPECT_FALSE(power->text(QAccessible::Description).isEmpty());
}

TEST_F(AccessibilityTest, EscapeClosesEveryPageAndEnterInAFieldPressesNoButton) {
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        std::unique_ptr<QDialog> page(info.create(&Main()));
        page->show();
        ASSERT_TRUE(BindingsSettle());
        QStringList pressed;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            QObject::connect(b, &QAbstractButton::clicked, page.get(), [&pressed, b] { pressed << Describe(b); });
        // Enabled, reachable and focusable line edits only.
        for (QWidget* field : page->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(field) || !field->isEnabled() || !Reachable(field, page.get()) ||
                field->focusPolicy() == Qt::NoFocus)
                continue;
            field->setFocus();
            // Return passed on to the dialog would press its default button; any recorded click
            // fails the expectation.
            SendKey(field, Qt::Key_Return);
            EXPECT_TRUE(pressed.isEmpty())
                << "Enter in " << Describe(field).toStdString() << " pressed " << pressed.join(u',').toStdString();
            pressed.clear();
            EXPECT_TRUE(page->isVisible());
            // A closed page leaves no field to try, so the loop stops.
            if (!page->isVisible()) break;
        }
        ASSERT_TRUE(BindingsSettle());
        // Escape goes to the focused widget, the path a user's key takes, and the dialog has to
        // end rejected.
        SendKey(page->focusWidget() ? page->focusWidget() : page.get(), Qt::Key_Escape);
        EXPECT_FALSE(page->isVisible());
        EXPECT_EQ(page->result(), QDialog::Rejected);
    }
}

// Enter in the name field with changed text must leave the simulator's log of set requests empty;
// Enter on the focused Save button must fill it.
TEST_F(AccessibilityTest, EnterOnAFocusedButtonPressesItButEnterInAFieldDoesNotSave) {
    auto* page = Open<TFM_Information>();
    page->show();
    auto* name = Find<QLineEdit>(page, "Ed_SN");
    name->setText("renamed-ap");
    name->setFocus();
    SendKey(name, Qt::Key_Return);
    ASSERT_TRUE(BindingsSettle());
    EXPECT_TRUE(sim.SetLogLines().empty());
    auto* save = Find<QPushButton>(page, "Btn_Sa");
    save->setFocus();
    SendKey(save, Qt::Key_Return);
    ASSERT_TRUE(BindingsSettle());
    EXPECT_FALSE(sim.SetLogLines().empty());
}

}  // namespace
