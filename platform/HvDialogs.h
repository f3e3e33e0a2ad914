// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one seam for everything modal or platform-bound: message boxes, file dialogs, the beep
// and the program's file name. Production shows real Qt dialogs; a test installs another
// implementation (HvScriptedDialogs) so that nothing ever blocks on a modal box.
#include <QString>
#include <QStringList>

class QWidget;

class HvDialogs {
public:
    enum Buttons { Ok, OkCancel };
    enum Answer { AnswerOk, AnswerCancel };

    virtual ~HvDialogs() = default;

    // Modal message box; OK-only boxes always answer AnswerOk. The text is plain text: what
    // it quotes from the device or a file name never turns into markup or a link.
    virtual Answer ShowMessage(QWidget* parent, const QString& caption, const QString& text, Buttons buttons) = 0;
    // Empty result = the user cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual void Beep(int frequencyHz, int durationMs) = 0;
    // One of items, chosen from a list under text; empty result = the user cancelled.
    virtual QString ChooseItem(QWidget* parent, const QString& caption, const QString& text,
                               const QStringList& items) = 0;

    // The implementation in use: the installed one, or the production one.
    static HvDialogs& Current();
    // Not owned; nullptr puts the production implementation back.
    static void Install(HvDialogs* dialogs);

    // Caption of the boxes the framework raises: the file name, without folder, the program
    // was started by.
    static QString ProgramFileName();

    // Shorthands through Current().
    static void Message(QWidget* parent, const QString& caption, const QString& text);
    static bool Confirm(QWidget* parent, const QString& caption, const QString& text);
    static void FrameworkMessage(QWidget* parent, const QString& text);
    static void InputBeep();

    // Text for a tool tip that shows it as it is: Qt takes a tip that looks like markup for
    // markup, and device values, files and file names are never meant as such.
    static QString PlainToolTip(const QString& text);
};
