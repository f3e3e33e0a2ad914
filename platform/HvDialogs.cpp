// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QTextDocument>

namespace {

// The production implementation. Current() falls back to it whenever nothing is installed, and
// each of its dialogs is modal and blocks until the user closes it.
class QtDialogs final : public HvDialogs {
public:
    Answer ShowMessage(QWidget* parent, const QString& caption, const QString& text, Buttons buttons) override {
        // An OkCancel box gets the question icon and both buttons. An Ok box gets the warning icon
        // and OK alone.
        QMessageBox box(buttons == OkCancel ? QMessageBox::Question : QMessageBox::Warning, caption, text,
                        buttons == OkCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        // OK is the default button in both kinds of box, so Enter accepts.
        box.setDefaultButton(QMessageBox::Ok);
        // Any result other than QMessageBox::Ok is reported as AnswerCancel.
        return box.exec() == QMessageBox::Ok ? AnswerOk : AnswerCancel;
    }
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    // The desktop bell has no pitch or length of its own to set portably; the request is kept
    // in the signature so that a test double can check it.
    void Beep(int, int) override { QApplication::beep(); }
    QString ChooseItem(QWidget* parent, const QString& caption, const QString& text,
                       const QStringList& items) override {
        bool chosen = false;
        // Index 0 preselects the first item, and false makes the list non-editable. chosen stays
        // false when the dialog is dismissed.
        const QString item = QInputDialog::getItem(parent, caption, text, items, 0, false, &chosen);
        // A dismissed dialog yields a null string whatever getItem returned, so callers only need
        // to test for empty.
        return chosen ? item : QString();
    }
};

QtDialogs production;
// Not owned: whoever installs an implementation must keep it alive until Install(nullptr) restores
// the production one.
HvDialogs* installed = nullptr;

}  // namespace

HvDialogs& HvDialogs::Current() { return installed ? *installed : production; }

void HvDialogs::Install(HvDialogs* dialogs) { installed = dialogs; }

QString HvDialogs::ProgramFileName() {
    // The name the program was started by: the module runs as libexec's tarvo-module-bin, but
    // the station (through the launcher) started tarvo-module.
    if (QCoreApplication::instance()) {
        // The first argument, without its folder, is preferred because it is the name the program
        // was started by. When it is empty, the executable's own file name is used.
        const QString started = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
        return started.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : started;
    }
    // Without a QCoreApplication there are no arguments, so the kernel's link to the running
    // executable is resolved instead.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).fileName();
}

void HvDialogs::Message(QWidget* parent, const QString& caption, const QString& text) {
    Current().ShowMessage(parent, caption, text, Ok);
}

bool HvDialogs::Confirm(QWidget* parent, const QString& caption, const QString& text) {
    return Current().ShowMessage(parent, caption, text, OkCancel) == AnswerOk;
}

// Boxes raised by the framework are captioned with the program's file name.
void HvDialogs::FrameworkMessage(QWidget* parent, const QString& text) { Message(parent, ProgramFileName(), text); }

void HvDialogs::InputBeep() { Current().Beep(1000, 200); }

QString HvDialogs::PlainToolTip(const QString& text) {
    // Only text that Qt's heuristic would take for markup is converted, into escaped HTML that
    // shows the same characters. Other text passes through unchanged.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}
