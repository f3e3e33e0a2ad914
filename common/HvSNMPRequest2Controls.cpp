#include "HvSNMPRequest2Controls.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTime>

#include "HvDialogs.h"
#include "HvException.h"
#include "HvMessages.h"
#include "HvStatusBar.h"
#include "HvText.h"

namespace {

HvSNMPError SuccessRecord(HvSNMPError record = {}) {
    record.Code = 0;
    record.Message = MessageText(HvMessageTable::Framework, 0);
    record.Sequence = -1;
    return record;
}

}  // namespace

HvSNMPRequest2Controls::HvSNMPRequest2Controls(QWidget* owner) : Owner(owner) {}

HvSNMPRequest2Controls::~HvSNMPRequest2Controls() { *alive_ = false; }

std::string HvSNMPRequest2Controls::FilterText() {
    if (!FilterSource || Filter.empty()) return {};
    return FilterSource->ExpandExpression(Filter, '#', true);
}

bool HvSNMPRequest2Controls::RowPasses(const std::string& filter) {
    return Request.EvaluateCondition(filter) && Request.EvaluateCondition(Request.RowFilter);
}

void HvSNMPRequest2Controls::NotifySuccess() {
    if (Request.OnError) Request.OnError(SuccessRecord());
}

bool HvSNMPRequest2Controls::Get() {
    std::uint8_t ok = 1;
    LastOperation = 0;
    try {
        DoBeforeGet();
        const std::string filter = FilterText();
        Busy = 1;
        if (Asynchronous) {
            if (Request.Alive)
                StartGetStep(true, filter);
            else
                Busy = 0;
            return true;
        }
        if (Request.VarList.IsTable()) {
            for (bool first = true; Request.GetRow(ok, first); first = false)
                if (RowPasses(filter)) DoRow();
        } else {
            // Delivered even after a failure, so the controls show the "(NULL)" values.
            Request.GetRow(ok, true);
            if (RowPasses(filter)) DoRow();
        }
        DoAfterGet();
        Busy = 0;
        if (ok) NotifySuccess();
    } catch (const HvException&) {
        Busy = 0;
        throw;
    }
    return ok;
}

void HvSNMPRequest2Controls::StartGetStep(bool first, const std::string& filter) {
    std::weak_ptr<bool> alive = alive_;
    const auto outstanding = Request.Outstanding;
    Request.GetAsync(
        [this, alive, filter](void*, const HvSNMPError& error, HvSNMPVarList&) {
            if (auto a = alive.lock(); a && *a) OnGetReply(error, filter);
        },
        nullptr, first);
    // Refused before sending (already reported to OnError): no completion will come.
    if (Request.Outstanding == outstanding) Busy = 0;
}

void HvSNMPRequest2Controls::OnGetReply(const HvSNMPError& error, const std::string& filter) {
    // Errors of the exchange reach the page only through OnGetDone.
    if (error.Code != 0) return Complete(0, OnGetDone, error);
    try {
        const bool table = Request.VarList.IsTable();
        if (!table || !error.Finished) {
            if (RowPasses(filter)) DoRow();
            if (table) {
                if (Request.Alive) StartGetStep(false, filter);
                return;
            }
        }
        DoAfterGet();
        Complete(0, OnGetDone, SuccessRecord(error));
    } catch (const HvException& e) {
        Abort(e);
    }
}

void HvSNMPRequest2Controls::Complete(int lastOperation, const DoneCallback& done, const HvSNMPError& error) {
    Busy = 0;
    LastOperation = lastOperation;
    if (error.Code == 0) NotifySuccess();
    // A copy: the page may destroy this object, and with it the callback, from the callback.
    if (const DoneCallback call = done) call(*this, error);
}

void HvSNMPRequest2Controls::Abort(const HvException& e) {
    Busy = 0;
    LastOperation = 0;
    ShowAsyncFailure(e.Text());
}

bool HvSNMPRequest2Controls::Set(bool refreshAfterSet, bool collectFromControls, const std::string& columns,
                                 const std::vector<std::string>* valueSource) {
    std::uint8_t ok = 1;
    LastOperation = 1;
    RefreshAfterSet = refreshAfterSet;
    try {
        DoBeforeSet();
        if (collectFromControls) DoCollectValues();
        Busy = 1;
        if (Asynchronous) {
            std::weak_ptr<bool> alive = alive_;
            const auto outstanding = Request.Outstanding;
            Request.SetAsync(
                [this, alive](void*, const HvSNMPError& error, HvSNMPVarList&) {
                    if (auto a = alive.lock(); a && *a) OnSetReply(error);
                },
                nullptr, false, columns, valueSource);
            if (Request.Outstanding == outstanding) Busy = 0;
            return true;
        }
        Request.SetVars(ok, false, columns, valueSource);
        DoAfterSet();
        Busy = 0;
        if (ok) NotifySuccess();
        if (Request.VarList.IsTable() && RefreshAfterSet) Get();
    } catch (const HvException&) {
        Busy = 0;
        throw;
    }
    return ok;
}

void HvSNMPRequest2Controls::OnSetReply(const HvSNMPError& error) {
    if (error.Code != 0) return Complete(1, OnSetDone, error);
    try {
        DoAfterSet();
        // The reply's own handler holds the flag, so only its value tells whether the page
        // closed from its OnSetDone.
        const std::shared_ptr<bool> alive = alive_;
        Complete(1, OnSetDone, SuccessRecord(error));
        if (!*alive) return;
        if (Request.VarList.IsTable() && RefreshAfterSet) Get();
    } catch (const HvException& e) {
        Abort(e);
    }
}

void HvSNMPRequest2Controls::ShowError(int lastOperation, const HvSNMPError& error) {
    LastOperation = lastOperation;
    ReportStatus(error.Message);
    HvDialogs::FrameworkMessage(Owner, QString::fromStdString(error.Message));
}

void HvSNMPRequest2Controls::DoGetError(const HvSNMPError& error) { ShowError(0, error); }

void HvSNMPRequest2Controls::DoSetError(const HvSNMPError& error) { ShowError(1, error); }

void HvSNMPRequest2Controls::ShowAsyncFailure(const std::string& text) {
    if (StatusControl)
        ReportStatus(text);
    else
        HvDialogs::FrameworkMessage(Owner, QString::fromStdString(text));
}

void HvSNMPRequest2Controls::ReportStatus(const std::string& message) {
    if (!StatusControl) return;
    std::string line = MessageText(HvMessageTable::RequestLog, LastOperation == 1 ? 1 : 0);
    if (Request.VarList.ListName.empty()) {
        const std::size_t error = line.find("[ERROR]");
        const std::size_t list = error == std::string::npos ? error : line.find("[VARLIST]", error);
        if (list != std::string::npos) line.erase(error + 7, list + 9 - (error + 7));
    } else {
        line = ReplaceAll(line, "[VARLIST]", Request.VarList.ListName);
    }
    line = ReplaceAll(line, "[ERROR]", message);
    const QString time = QLocale::system().toString(QTime::currentTime(), QStringLiteral("hh:mm:ss AP"));
    line = ReplaceAll(line, "[TIME]", time.toStdString());

    const QString text = QString::fromStdString(line);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(StatusControl))
        memo->appendPlainText(text);
    else if (auto* bar = qobject_cast<HvStatusBar*>(StatusControl))
        bar->SetSimpleText(text);
    else if (auto* panel = qobject_cast<QLabel*>(StatusControl))
        panel->setText(text);
}
