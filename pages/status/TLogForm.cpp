// SPDX-License-Identifier: GPL-3.0-or-later
#include "TLogForm.h"

#include "HvDialogs.h"
#include "HvException.h"
#include "HvFileTransfer.h"
#include "HvOptionList.h"
#include "HvPageTftpServer.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"
#include "HvTFTPMsg.h"
#include "HvVisibleList.h"
#include "TMainForm.h"
#include "ui_TLogForm.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <set>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Each list maps zero to "nothing" and one to its command word. A null text ends the list.
const HvOptionPair kGetPairs[] = {{0, "nothing"}, {1, "get"}, {0, nullptr}};
const HvOptionList kGet(kGetPairs);
const HvOptionPair kClearPairs[] = {{0, "nothing"}, {1, "clear"}, {0, nullptr}};
const HvOptionList kClear(kClearPairs);

// Upload target: where the device sends its log. The command item is not bound, so this
// write carries "nothing" for it.
const HvSNMPVarDef kTargetVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.4.4", "systemLogTFTPServerIPAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.5.4.5", "systemLogFileName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.5.4.6", "systemLogGetLog", integer, readwrite, &kGet},
    {},
};
enum TargetItem { systemLogTFTPServerIPAddress, systemLogFileName, systemLogGetLog };
// Upload command.
const HvSNMPVarDef kCommandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.4.6", "systemLogGetLog", integer, readwrite, &kGet},
    {},
};
// This is the same OID as the third row of kTargetVars. The separate table lets "get" be written
// alone, only after the target write has succeeded.
enum CommandItem { systemLogGetLogCommand };
// Clear command.
const HvSNMPVarDef kClearVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.4.10", "systemLogClearLocalLog", integer, readwrite, &kClear},
    {},
};
enum ClearItem { systemLogClearLocalLog };

// This is always entry 0 of CB_LogType, and ShowRows treats index 0 as "no type filter".
const QString kAllTypes = QStringLiteral("All types");
}  // namespace

TLogForm::TLogForm(QWidget* parent)
    : HvPage(parent, "LogForm", QStringLiteral("Status \\ View Log")), ui_(std::make_unique<Ui::LogForm>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar1);
    OnClick(ui_->GetBtn, &TLogForm::GetBtnClick);
    OnClick(ui_->Bt_CancelGet, &TLogForm::Bt_CancelGetClick);
    OnClick(ui_->Clear_Btn, &TLogForm::Clear_BtnClick);
    OnClick(ui_->CloseBtn, &TLogForm::CloseBtnClick);
    OnClick(ui_->Btn_SaveAs, &TLogForm::Btn_SaveAsClick);
    HvVisibleList::MakeSortableAndCopyable(ui_->ViewListView);
    ui_->ViewListView->setColumnWidth(0, 150);  // a whole date and time
    ui_->ViewListView->setColumnWidth(1, 90);
    ui_->Ed_LogSearch->setPlaceholderText(QStringLiteral("Search"));
    // Each keystroke restarts the 200 ms single-shot timer, so the rows are rebuilt once, after
    // typing pauses. A change of type applies at once.
    searchDelay_.setSingleShot(true);
    searchDelay_.setInterval(200);
    connect(&searchDelay_, &QTimer::timeout, this, [this] { ShowRows(); });
    connect(ui_->Ed_LogSearch, &QLineEdit::textChanged, this, [this] { searchDelay_.start(); });
    connect(ui_->CB_LogType, &QComboBox::currentIndexChanged, this, [this] { ShowRows(); });
    Guard([this] { FormCreate(); });
}

TLogForm::~TLogForm() = default;

std::vector<const HvSNMPVarDef*> TLogForm::VarTables() { return {kTargetVars, kCommandVars, kClearVars}; }

void TLogForm::FormCreate() {
    // The target write leads into TargetSet. It runs under Guard so that an exception there does
    // not escape the callback.
    target_ = NewRequest(kTargetVars, SVT_SV, false);
    target_->Request.Timeout = 1000;
    target_->BindFormat(systemLogTFTPServerIPAddress, QStringLiteral("%s"), ui_->ServerEdit);
    target_->BindFormat(systemLogFileName, QStringLiteral("%s"), ui_->FileNameEdit);
    target_->SetStatusControl(StatusBar);
    target_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) { Guard([this, e] { TargetSet(e); }); };

    command_ = NewRequest(kCommandVars, SVT_SV, false);
    // The device answers once its upload has ended, which takes longer than a plain write.
    command_->Request.Timeout = 15000;
    command_->BindComboBox(systemLogGetLogCommand, ui_->GetCoBox);
    command_->SetStatusControl(StatusBar);
    command_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        Guard([this, e] { CommandSet(e); });
    };

    // Clearing is its own request, written only from Clear_BtnClick.
    clear_ = NewRequest(kClearVars, SVT_SV, true);
    clear_->Request.Timeout = 1000;
    clear_->BindComboBox(systemLogClearLocalLog, ui_->Bt_Clear);
    clear_->SetStatusControl(StatusBar);

    // The TFTP server's progress messages go to OnTftp, which tracks the upload state.
    auto tftp = std::make_unique<HvPageTftpServer>(this, 5000, 3);
    tftp->OnProgress = [this](const HvTFTPMsg& msg) { OnTftp(msg); };
    tftp_ = std::move(tftp);

    // With no main form, QDir of an empty path is the current directory, so the log file path
    // becomes relative to it.
    const TMainForm* main = TMainForm::Current();
    logFilePath_ = QDir(main ? main->LogDirectory : QString()).filePath(kLogFileName);
    StatusBar->SetSimpleText(QStringLiteral("Refresh..."));
    // Opening the page starts a fetch straight away.
    GetBtnClick();
}

void TLogForm::GetBtnClick() {
    if (!target_) return;
    // Get and Clear stay disabled until EndFetch. ServerEdit is emptied for FindLocalTftpAddress
    // to fill.
    ui_->GetBtn->setEnabled(false);
    ui_->Clear_Btn->setEnabled(false);
    StatusBar->SetSimpleText(QStringLiteral("Refresh...!"));
    ui_->FileNameEdit->setText(kLogFileName);
    ui_->ServerEdit->clear();

    // Only a file received completely in this fetch is shown: an older one goes first.
    QFile::remove(logFilePath_);
    // The per-fetch state is reset: no upload has been seen and the command has not answered.
    upload_ = Upload::None;
    commandAnswered_ = false;
    const QString folder = QFileInfo(logFilePath_).path();
    try {
        // This announces that a write of kLogFileName into the log folder is expected. EndFetch
        // withdraws the announcement again.
        tftp_->Expect(folder, kLogFileName, HvTFTPMsg::WriteRequest);
    } catch (const HvException& e) {
        // Without the service the log cannot come, but the module keeps running and Clear works.
        const QString text = QStringLiteral("TFTP Service Init Error:") + QString::fromStdString(e.Text());
        StatusBar->SetSimpleText(text);
        EndFetch();
        HvDialogs::FrameworkMessage(this, text);
        return;
    }

    // The found local address is what target_ writes as the server the device sends to.
    if (!HvFileTransfer::FindLocalTftpAddress(ui_->ServerEdit, this)) {
        EndFetch();  // the status line says which networks were looked at
        return;
    }
    // From here on, reject and closeEvent refuse to close the page until EndFetch sets closable_
    // back to true.
    closable_ = false;
    ui_->Bt_CancelGet->setEnabled(true);
    ui_->Bt_CancelGet->show();
    // This write sends the server address and the file name, and its answer arrives in TargetSet.
    target_->Set();
    if (!target_->Busy) EndFetch();  // refused before sending: already reported
}

// The device's upload, once begun, gets a TFTP ERROR and stops; the announcement goes, so that
// a later one is refused. What the device answers then ends the fetch, without a message box.
void TLogForm::Bt_CancelGetClick() {
    // A press does nothing when no fetch is running or when a cancel is already in progress.
    if (closable_ || cancelled_) return;
    cancelled_ = true;
    ui_->Bt_CancelGet->setEnabled(false);
    // Error boxes stay off until EndFetch turns them back on.
    target_->ErrorBox = command_->ErrorBox = false;
    tftp_->Cancel(kLogFileName, HvTFTPMsg::WriteRequest);
}

void TLogForm::TargetSet(const HvSNMPError& e) {
    // A failed target write, or a cancel made while it ran, ends the fetch without sending the
    // command.
    if (e.Code != 0 || cancelled_) return EndFetch();
    // "get" is selected, so this command write asks the device to upload.
    kGet.SelectIn(*ui_->GetCoBox, "get");
    command_->Set();
    if (!command_->Busy) EndFetch();
}

void TLogForm::CommandSet(const HvSNMPError& e) {
    // This is set even on error, so OnTftp knows the device has answered.
    commandAnswered_ = true;
    if (e.Code != 0) return EndFetch();
    // The device answers once its upload has ended; one still under way is waited for.
    if (upload_ == Upload::Running) return;
    LoadLog();
}

void TLogForm::OnTftp(const HvTFTPMsg& msg) {
    // Only progress for a write of the log file is handled.
    if (msg.Mode != HvTFTPMsg::WriteRequest || QString::fromStdString(msg.FileName) != kLogFileName) return;
    if (closable_) return;  // not asked for
    // Success gives Received, and a negative code gives Failed. Any other code only moves None to
    // Running, so a finished state is never reset by later progress.
    if (msg.Code == HvTFTPMsg::Success)
        upload_ = Upload::Received;
    else if (msg.Code < 0)
        upload_ = Upload::Failed;
    else if (upload_ == Upload::None)
        upload_ = Upload::Running;
    // The log loads when both events have happened, in either order. A success message before the
    // command answers leaves the load to CommandSet. A command answer during Running leaves it to
    // the success message. LoadLog calls EndFetch, which sets closable_, so the check at the top
    // of this method stops any second load.
    if (commandAnswered_ && !closable_ && upload_ != Upload::Running) Guard([this] { LoadLog(); });
}

void TLogForm::LoadLog() {
    HvLogRead read;
    // Success needs a complete upload in this fetch and a readable file. Otherwise lines_ keeps
    // the earlier log.
    const bool ok = upload_ == Upload::Received && ReadLogFile(logFilePath_, read);
    if (ok) {
        lines_ = std::move(read.lines);
        ui_->LBLog->clear();
        QStringList raw;
        raw.reserve(qsizetype(lines_.size()));
        for (const HvLogLine& l : lines_)
            raw << l.time + QStringLiteral("|[") + l.type + u']' + l.message;
        ui_->LBLog->addItems(raw);
        // The type choices are rebuilt from the new lines before the rows are shown.
        FillTypeFilter();
    }
    // The rows are shown even on failure, and they then repeat the previous lines_ through the
    // current filter.
    ShowRows();
    const QString notes = ok ? read.Notes() : QString();
    // The status is "Get fail." when the load fails, and "Get OK." otherwise, with the reader's
    // notes in parentheses when there are any.
    StatusBar->SetSimpleText(!ok               ? QStringLiteral("Get fail.")
                             : notes.isEmpty() ? QStringLiteral("Get OK.")
                                               : QStringLiteral("Get OK. (%1)").arg(notes));
    EndFetch();
}

void TLogForm::EndFetch() {
    // The cancel flag and the error boxes are reset here, so the next fetch starts normal.
    if (cancelled_) {
        cancelled_ = false;
        target_->ErrorBox = command_->ErrorBox = true;
        // A log that arrived whole before the cancel took effect is shown all the same.
        if (upload_ != Upload::Received) StatusBar->SetSimpleText(HvFileTransfer::CancelledText);
    }
    ui_->Bt_CancelGet->hide();
    closable_ = true;
    ui_->Clear_Btn->setEnabled(true);
    ui_->GetBtn->setEnabled(true);
    // After withdrawal, a later upload of the file is refused.
    if (tftp_) tftp_->Withdraw(kLogFileName, HvTFTPMsg::WriteRequest);
}

void TLogForm::FillTypeFilter() {
    // The chosen type is remembered so it stays selected if it still occurs in the new lines.
    const QString chosen = ui_->CB_LogType->currentText();
    // The std::set gives each type once, in sorted order. An empty type is not offered.
    std::set<QString> types;
    for (const HvLogLine& l : lines_)
        types.insert(l.type);
    // Signals are blocked so that clearing and refilling the combo does not call ShowRows for each
    // change.
    const QSignalBlocker quiet(ui_->CB_LogType);
    ui_->CB_LogType->clear();
    ui_->CB_LogType->addItem(kAllTypes);
    for (const QString& t : types)
        if (!t.isEmpty()) ui_->CB_LogType->addItem(t);
    // When the old type is gone, findText gives -1, which max turns into 0, "All types".
    ui_->CB_LogType->setCurrentIndex(std::max(0, ui_->CB_LogType->findText(chosen)));
}

void TLogForm::ShowRows() {
    // The type must match exactly. The trimmed search text may appear in the time, the type or the
    // message, in any letter case.
    const QString type = ui_->CB_LogType->currentIndex() > 0 ? ui_->CB_LogType->currentText() : QString();
    const QString search = ui_->Ed_LogSearch->text().trimmed();
    QTreeWidget* view = ui_->ViewListView;
    // Painting is suspended and all rows are added in one call, so a long log is not redrawn row
    // by row.
    view->setUpdatesEnabled(false);
    view->clear();
    QList<QTreeWidgetItem*> rows;
    for (const HvLogLine& l : lines_) {
        if (!type.isEmpty() && l.type != type) continue;
        if (!search.isEmpty() && !l.time.contains(search, Qt::CaseInsensitive) &&
            !l.type.contains(search, Qt::CaseInsensitive) && !l.message.contains(search, Qt::CaseInsensitive))
            continue;
        rows << new QTreeWidgetItem(QStringList{l.time, l.type, l.message});
    }
    view->addTopLevelItems(rows);
    view->setUpdatesEnabled(true);
}

void TLogForm::Clear_BtnClick() {
    if (!clear_) return;
    kClear.SelectIn(*ui_->Bt_Clear, "clear");
    // The local lists are emptied only when the write reports success.
    if (!clear_->Set()) return;
    lines_.clear();
    ui_->LBLog->clear();
    ui_->ViewListView->clear();
}

void TLogForm::Btn_SaveAsClick() {
    const QString path = HvDialogs::Current().SaveFileName(this, QStringLiteral("Save As"), QString(),
                                                           QStringLiteral("Text files (*.txt);;All files (*)"));
    if (path.isEmpty()) return;
    QSaveFile file(path);
    // Only the rows shown now are saved, so the type and search filters apply.
    const QByteArray text = HvVisibleList::RowsAsText(ui_->ViewListView, false).toUtf8();
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any existing
    // file as it was and is reported.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        HvDialogs::Message(
            this, QStringLiteral("Error"),
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    StatusBar->SetSimpleText(
        QStringLiteral("Saved %1 rows to %2").arg(ui_->ViewListView->topLevelItemCount()).arg(path));
}

void TLogForm::CloseBtnClick() { close(); }

// While a fetch runs, Escape is ignored, and a close request is ignored in closeEvent.
void TLogForm::reject() {
    if (closable_) HvPage::reject();
}

void TLogForm::closeEvent(QCloseEvent* event) {
    if (!closable_) return event->ignore();
    HvPage::closeEvent(event);
}
