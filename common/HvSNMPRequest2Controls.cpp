// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSNMPRequest2Controls.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTime>
#include <algorithm>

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

// A set on a request whose answer is still awaited would interleave with it (a write of
// half-read values, the same write twice): it is not sent. A synchronous one is busy only
// while it waits with the event loop running, e.g. when a timer fires meanwhile.
bool RefusedWhileBusy(HvSNMPRequest2Controls& binding) {
    if (!binding.Busy) return false;
    binding.ShowStatusText(QStringLiteral("Busy: still waiting for the device's answer."));
    return true;
}

// Owners whose bindings are being destroyed while their requests wait for replies.
std::vector<const QWidget*> drainingOwners;

}  // namespace

HvSNMPRequest2Controls::HvSNMPRequest2Controls(QWidget* owner) : Owner(owner) { Request.WaitOwner = owner; }

HvSNMPRequest2Controls::~HvSNMPRequest2Controls() {
    *alive_ = false;
    SetBusy(false);
    // The request's destructor lets events run until its replies are in.
    if (Request.Outstanding > 0 && Owner) {
        drainMark_.owner = Owner;
        drainingOwners.push_back(Owner);
    }
}

HvSNMPRequest2Controls::DrainMark::~DrainMark() {
    if (!owner) return;
    const auto it = std::find(drainingOwners.begin(), drainingOwners.end(), owner);
    if (it != drainingOwners.end()) drainingOwners.erase(it);
}

bool HvSNMPRequest2Controls::Dropped() {
    if (std::find(drainingOwners.begin(), drainingOwners.end(), Owner.data()) == drainingOwners.end()) return false;
    SetBusy(false);
    return true;
}

void HvSNMPRequest2Controls::SetBusy(bool busy) {
    if (bool(Busy) != busy) busyCount_ += busy ? 1 : -1;
    Busy = busy;
}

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

// Runs send with the request's OnError watched: the first failure it reports is returned
// (the page's own OnError still hears everything), success otherwise.
template <typename F>
HvSNMPError HvSNMPRequest2Controls::Exchange(F&& send) {
    HvSNMPError failure = SuccessRecord();
    HvSNMPRequest::ErrorFunction pageHandler = Request.OnError;
    Request.OnError = [&failure, &pageHandler](const HvSNMPError& e) {
        if (e.Code != 0 && failure.Code == 0) failure = e;
        if (pageHandler) pageHandler(e);
    };
    struct Restore {
        HvSNMPRequest& request;
        HvSNMPRequest::ErrorFunction& handler;
        ~Restore() { request.OnError = std::move(handler); }
    } restore{Request, pageHandler};
    send();
    return failure;
}

namespace {
// The wait cursor while a synchronous exchange holds the thread.
class BusyCursor {
public:
    BusyCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (shown_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool shown_;
};
}  // namespace

bool HvSNMPRequest2Controls::Get() {
    // Two walks on one request would mix their rows; this read runs once the exchange in
    // progress has ended, so that it sees what the device holds after it.
    if (Asynchronous && Busy) {
        getAgain_ = true;
        return true;
    }
    // A synchronous read that waits is already reading; a second one (from a timer that
    // fired meanwhile) would empty its list under it.
    if (Busy) return false;
    std::uint8_t ok = 1;
    LastOperation = 0;
    try {
        DoBeforeGet();
        const std::string filter = FilterText();
        SetBusy(true);
        if (Asynchronous) {
            if (Request.Alive)
                StartGetStep(true, filter);
            else
                SetBusy(false);
            return true;
        }
        HvSNMPError outcome;
        {
            const BusyCursor cursor;
            outcome = Exchange([&] {
                if (Request.VarList.IsTable()) {
                    for (bool first = true; Request.GetRow(ok, first); first = false)
                        if (RowPasses(filter)) DoRow();
                } else {
                    // Delivered even after a failure, so the controls show the "(NULL)" values.
                    Request.GetRow(ok, true);
                    if (RowPasses(filter)) DoRow();
                }
            });
        }
        DoAfterGet();
        SetBusy(false);
        if (ok) NotifySuccess();
        // A request that is no longer alive sends nothing and has nothing to report.
        if (ok || outcome.Code != 0) ReportOutcome(0, outcome);
    } catch (const HvException&) {
        SetBusy(false);
        throw;
    }
    return ok;
}

void HvSNMPRequest2Controls::StartGetStep(bool first, const std::string& filter) {
    std::weak_ptr<bool> alive = alive_;
    const auto outstanding = Request.Outstanding;
    const HvSNMPError refused = Exchange([&] {
        Request.GetAsync(
            [this, alive, filter](void*, const HvSNMPError& error, HvSNMPVarList&) {
                if (auto a = alive.lock(); a && *a && !Dropped()) OnGetReply(error, filter);
            },
            nullptr, first);
    });
    // Refused before sending: no completion will come, so the refusal is the outcome.
    if (Request.Outstanding == outstanding) {
        SetBusy(false);
        LastOperation = 0;
        if (refused.Code != 0) ReportOutcome(0, refused);
    }
}

void HvSNMPRequest2Controls::OnGetReply(const HvSNMPError& error, const std::string& filter) {
    try {
        const bool table = Request.VarList.IsTable();
        if (error.Code != 0) {
            // A scalar read that failed shows the failure values, as a synchronous one does;
            // a table's rows were already removed when the read began.
            if (!table) {
                Request.StoreFailedRead();
                if (RowPasses(filter)) DoRow();
            }
            return Complete(0, OnGetDone, error);
        }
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
    SetBusy(false);
    LastOperation = lastOperation;
    if (error.Code == 0) NotifySuccess();
    // Reported before the page hears of it, so that its callback can still add its own text.
    const std::shared_ptr<bool> alive = alive_;
    ReportOutcome(lastOperation, error);
    if (!*alive) return;
    // A copy: the page may destroy this object, and with it the callback, from the callback.
    if (const DoneCallback call = done) call(*this, error);
    if (!*alive || !getAgain_ || Busy) return;
    getAgain_ = false;
    try {
        Get();
    } catch (const HvException& e) {
        Abort(e);
    }
}

void HvSNMPRequest2Controls::Abort(const HvException& e) {
    SetBusy(false);
    getAgain_ = false;
    LastOperation = 0;
    ++failureCount_;
    ShowAsyncFailure(e.Text());
}

bool HvSNMPRequest2Controls::Set(bool refreshAfterSet, bool collectFromControls, const std::string& columns,
                                 const std::vector<std::string>* valueSource) {
    if (RefusedWhileBusy(*this)) return Asynchronous != 0;
    std::uint8_t ok = 1;
    LastOperation = 1;
    RefreshAfterSet = refreshAfterSet;
    try {
        DoBeforeSet();
        if (collectFromControls) DoCollectValues();
        SetBusy(true);
        if (Asynchronous) {
            std::weak_ptr<bool> alive = alive_;
            const auto outstanding = Request.Outstanding;
            const HvSNMPError refused = Exchange([&] {
                Request.SetAsync(
                    [this, alive](void*, const HvSNMPError& error, HvSNMPVarList&) {
                        if (auto a = alive.lock(); a && *a && !Dropped()) OnSetReply(error);
                    },
                    nullptr, false, columns, valueSource);
            });
            if (Request.Outstanding == outstanding) {
                SetBusy(false);
                if (refused.Code != 0) ReportOutcome(1, refused);
            }
            return true;
        }
        HvSNMPError outcome;
        {
            const BusyCursor cursor;
            outcome = Exchange([&] { Request.SetVars(ok, false, columns, valueSource); });
        }
        DoAfterSet();
        SetBusy(false);
        if (ok) NotifySuccess();
        if (ok || outcome.Code != 0) ReportOutcome(1, outcome);
        if (Request.VarList.IsTable() && RefreshAfterSet) Get();
    } catch (const HvException&) {
        SetBusy(false);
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

void HvSNMPRequest2Controls::ReportOutcome(int operation, const HvSNMPError& error) {
    LastOperation = operation;
    if (error.Code == 0) {
        reporting_ = int(operation == 0 ? HvStatusBar::Outcome::Read : HvStatusBar::Outcome::Written);
        ReportStatus(error.Message);
        const QString& text = operation == 0 ? Texts.GetOk : Texts.SetOk;
        if (!text.isEmpty()) ShowStatusText(text);
        reporting_ = -1;
        return;
    }
    ++failureCount_;
    const std::shared_ptr<bool> alive = alive_;
    reporting_ = int(HvStatusBar::Outcome::Failed);
    if (operation == 0)
        DoGetError(error);
    else
        DoSetError(error);
    // The message box lets events run; the page may have closed meanwhile.
    if (!*alive) return;
    const QString& text = operation == 0 ? Texts.GetError : Texts.SetError;
    if (!text.isEmpty()) ShowStatusText(text);
    reporting_ = -1;
}

void HvSNMPRequest2Controls::ShowError(int lastOperation, const HvSNMPError& error) {
    LastOperation = lastOperation;
    const std::string message = error.Message.empty() ? MessageText(error.Code) : error.Message;
    ReportStatus(message);
    if (ErrorBox) HvDialogs::FrameworkMessage(Owner, QString::fromStdString(message));
}

void HvSNMPRequest2Controls::DoGetError(const HvSNMPError& error) { ShowError(0, error); }

void HvSNMPRequest2Controls::DoSetError(const HvSNMPError& error) { ShowError(1, error); }

void HvSNMPRequest2Controls::ShowAsyncFailure(const std::string& text) {
    if (StatusControl) {
        reporting_ = int(HvStatusBar::Outcome::Failed);
        ReportStatus(text);
        reporting_ = -1;
    } else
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

    ShowStatusText(QString::fromStdString(line));
}

void HvSNMPRequest2Controls::ShowStatusText(const QString& text) {
    if (!StatusControl) return;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(StatusControl))
        memo->appendPlainText(text);
    else if (auto* bar = qobject_cast<HvStatusBar*>(StatusControl); bar && reporting_ >= 0)
        bar->ShowOutcome(text, HvStatusBar::Outcome(reporting_));
    else if (bar)
        bar->SetSimpleText(text);
    else if (auto* panel = qobject_cast<QLabel*>(StatusControl))
        panel->setText(text);
}
