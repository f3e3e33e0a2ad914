// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvScriptedDialogs.h"

// The destructor installs nullptr, not any object installed before this one.
HvScriptedDialogs::HvScriptedDialogs() { Install(this); }

HvScriptedDialogs::~HvScriptedDialogs() { Install(nullptr); }

QStringList HvScriptedDialogs::Texts() const {
    QStringList texts;
    // Only message boxes count; file dialogs and choice lists are skipped.
    for (const Shown& s : shown_)
        if (s.kind == Shown::Message) texts << s.text;
    return texts;
}

// Queued answers, file names and choices are kept.
void HvScriptedDialogs::Clear() {
    shown_.clear();
    beeps_.clear();
}

HvDialogs::Answer HvScriptedDialogs::ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                                                 Buttons buttons) {
    shown_.append({Shown::Message, parent, caption, text, buttons, {}});
    // OK-only boxes do not consume a queued answer, so queued answers go to the next box with
    // other buttons.
    if (buttons == Ok) return AnswerOk;
    return answers_.isEmpty() ? AnswerOk : answers_.takeFirst();
}

// An empty name is how a cancelled dialog is reported.
QString HvScriptedDialogs::NextFileName() { return fileNames_.isEmpty() ? QString() : fileNames_.takeFirst(); }

QString HvScriptedDialogs::OpenFileName(QWidget* parent, const QString& caption, const QString&,
                                        const QString& filter) {
    // The filter is stored in the text field; the start directory is not recorded.
    shown_.append({Shown::OpenFile, parent, caption, filter, Ok, {}});
    return NextFileName();
}

QString HvScriptedDialogs::SaveFileName(QWidget* parent, const QString& caption, const QString&,
                                        const QString& filter) {
    shown_.append({Shown::SaveFile, parent, caption, filter, Ok, {}});
    return NextFileName();
}

// The tone is only recorded, never sounded.
void HvScriptedDialogs::Beep(int frequencyHz, int durationMs) { beeps_.append({frequencyHz, durationMs}); }

QString HvScriptedDialogs::ChooseItem(QWidget* parent, const QString& caption, const QString& text,
                                      const QStringList& items) {
    shown_.append({Shown::Choice, parent, caption, text, Ok, items});
    return choices_.isEmpty() ? QString() : choices_.takeFirst();
}
