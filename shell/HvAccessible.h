// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader and a keyboard need from a window, given once when it is first shown:
// every input control named after its caption, and buttons and menus with access keys that
// do not clash.
#include <QList>
#include <QString>

class QAction;
class QWidget;

namespace HvAccessible {

// Whether the widget takes input and so needs a name of its own (edits, choice lists,
// spin boxes, lists and tables). Parts of a compound control (a combo box's edit) are not.
bool IsInputControl(const QWidget* widget);

// Gives every input control without an accessible name the caption it sits beside: the
// label whose buddy it is, the label of its form row, the label just before it in its grid
// row or box, or the title of the group box it alone fills. A label found that way becomes
// its buddy, so the label's access key reaches the control.
void NameControls(QWidget* window);

// Gives buttons without an access key one: a letter of their caption no other caption of
// the window uses, first letters of words first. Push buttons come before check boxes and
// radio buttons; a button left without a free letter keeps its caption.
void AssignMnemonics(QWidget* window);
// The same for a menu bar's menus and, inside each menu, for its items.
void AssignMnemonics(const QList<QAction*>& actions);

// Sets the Tab order to reading order: by the layouts that place the controls, row by row and
// left to right, a group box or tab page finished before the next begins.
void SetReadingTabOrder(QWidget* window);

// The caption as a screen reader says it: access-key marks removed, a trailing colon dropped.
QString Caption(const QString& text);

// NameControls, AssignMnemonics and SetReadingTabOrder for a dialog, and no push button of it becomes the default
// one that Enter in another control would press.
void Prepare(QWidget* window);

}  // namespace HvAccessible
