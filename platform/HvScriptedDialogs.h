// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test double of the dialog seam: installs itself for its lifetime, answers from a queue and
// records every box, file dialog and beep it was asked for.
#include "HvDialogs.h"

#include <QList>
#include <QStringList>

class HvScriptedDialogs final : public HvDialogs {
public:
    struct Shown {
        enum Kind { Message, OpenFile, SaveFile, Choice } kind;
        QWidget* parent;
        QString caption;
        QString text;  // message text, or the dialog's filter
        Buttons buttons;
        QStringList items;  // a choice's list
    };
    struct Tone {
        int frequencyHz;
        int durationMs;
    };

    HvScriptedDialogs();
    ~HvScriptedDialogs() override;
    HvScriptedDialogs(const HvScriptedDialogs&) = delete;
    HvScriptedDialogs& operator=(const HvScriptedDialogs&) = delete;

    // Answers for OK/Cancel boxes, in order; with none queued the box answers OK.
    void QueueAnswer(Answer answer) { answers_.append(answer); }
    // File names for open/save dialogs, in order; with none queued the dialog is cancelled.
    void QueueFileName(const QString& name) { fileNames_.append(name); }
    // Items for choice lists, in order; with none queued the choice is cancelled.
    void QueueChoice(const QString& item) { choices_.append(item); }

    const QList<Shown>& Boxes() const { return shown_; }
    QStringList Texts() const;
    const QList<Tone>& Beeps() const { return beeps_; }
    void Clear();

    Answer ShowMessage(QWidget* parent, const QString& caption, const QString& text, Buttons buttons) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    void Beep(int frequencyHz, int durationMs) override;
    QString ChooseItem(QWidget* parent, const QString& caption, const QString& text, const QStringList& items) override;

private:
    QString NextFileName();

    QList<Answer> answers_;
    QStringList fileNames_;
    QStringList choices_;
    QList<Shown> shown_;
    QList<Tone> beeps_;
};
