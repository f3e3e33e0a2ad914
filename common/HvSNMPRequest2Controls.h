// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the get and set sequences of one request for a page: synchronous or asynchronous,
// with hooks the binding subclasses fill in and a status line for the page.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HvException.h"
#include "HvSNMPRequest.h"

class HvSNMPRequest2Controls {
public:
    // Object-bound completion: the receiver is carried by the function itself.
    using DoneCallback = std::function<void(HvSNMPRequest2Controls& sender, const HvSNMPError& error)>;

    explicit HvSNMPRequest2Controls(QWidget* owner);
    virtual ~HvSNMPRequest2Controls();
    HvSNMPRequest2Controls(const HvSNMPRequest2Controls&) = delete;
    HvSNMPRequest2Controls& operator=(const HvSNMPRequest2Controls&) = delete;

    // False when the synchronous exchange failed; always true when asynchronous.
    // Framework failures are raised as HvException with Busy cleared. An asynchronous binding
    // that still awaits an answer reads once more after it, and refuses a set with a note
    // in its status control.
    bool Get();
    bool Set(bool refreshAfterSet = true, bool collectFromControls = true, const std::string& columns = {},
             const std::vector<std::string>* valueSource = nullptr);

    // A QPlainTextEdit (memo) gets a line appended, an HvStatusBar its simple text, any
    // other QLabel (a status-bar panel) its text. Every get and set then reports its outcome
    // there by itself: the request log line, followed by the page's own text when one is set.
    void SetStatusControl(QObject* control) { StatusControl = control; }
    void ReportStatus(const std::string& message);
    // Puts a page text into the status control as it is.
    void ShowStatusText(const QString& text);

    // The page's own result texts ("Get OK!", "Setting Error!" ...), shown in the status
    // control after the log line of the operation; empty ones leave the log line.
    struct ResultTexts {
        QString GetOk, GetError, SetOk, SetError;
    };
    ResultTexts Texts;
    // A failed get or set also shows the framework's message box. Reads that repeat in the
    // background turn it off; the status line still reports.
    bool ErrorBox = true;

    // Bindings that have an operation in progress, and failures reported, program-wide:
    // tests wait for a page to settle and check that nothing failed.
    static int BusyCount() { return busyCount_; }
    static int FailureCount() { return failureCount_; }

private:
    // Held from the destructor until the request has waited for its replies (it is destroyed
    // after the request): the owner's other bindings drop what arrives meanwhile, since the
    // page around them is being taken apart.
    struct DrainMark {
        const QWidget* owner = nullptr;
        ~DrainMark();
    } drainMark_;

public:
    HvSNMPRequest Request;
    DoneCallback OnGetDone;
    DoneCallback OnSetDone;
    std::uint8_t Asynchronous = 1;
    std::uint8_t Busy = 0;
    QPointer<QWidget> Owner;
    QPointer<QObject> StatusControl;
    std::int32_t LastOperation = 0;
    std::uint8_t RefreshAfterSet = 1;
    HvSNMPRequest* FilterSource = nullptr;
    std::string Filter;

    // Report a failed get or set the standard way: the status line and, with ErrorBox, a
    // message box. The binding calls them itself after every failed exchange.
    virtual void DoGetError(const HvSNMPError& error);
    virtual void DoSetError(const HvSNMPError& error);

protected:
    virtual void DoBeforeGet() {}
    virtual void DoBeforeSet() {}
    virtual void DoRow() = 0;
    virtual void DoCollectValues() {}
    virtual void DoAfterGet() {}
    virtual void DoAfterSet() {}

    // A failure with no caller to raise it to: to the status control, or else a message box.
    void ShowAsyncFailure(const std::string& text);

private:
    std::string FilterText();
    bool RowPasses(const std::string& filter);
    void NotifySuccess();
    void StartGetStep(bool first, const std::string& filter);
    void OnGetReply(const HvSNMPError& error, const std::string& filter);
    void OnSetReply(const HvSNMPError& error);
    // Ends an asynchronous exchange: Busy cleared, success notified, the page's callback.
    void Complete(int lastOperation, const DoneCallback& done, const HvSNMPError& error);
    // A framework failure while an asynchronous reply was taken in.
    void Abort(const HvException& e);
    void ShowError(int lastOperation, const HvSNMPError& error);
    // The outcome of a get (0) or set (1): log line, page text, and for failures the hooks.
    void ReportOutcome(int operation, const HvSNMPError& error);
    void SetBusy(bool busy);
    // True when a reply must not reach this binding's page (see DrainMark); Busy is cleared.
    bool Dropped();
    template <typename F>
    HvSNMPError Exchange(F&& send);

    // Cleared on destruction; replies that arrive while the request drains see it and stop.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool getAgain_ = false;  // a get asked for while busy
    // The outcome whose lines are being reported (an HvStatusBar::Outcome), -1 for a page's
    // own note: a status bar keeps the gravest outcome of a round in view.
    int reporting_ = -1;
    static inline int busyCount_ = 0;
    static inline int failureCount_ = 0;
};
