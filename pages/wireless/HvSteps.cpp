// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSteps.h"

#include "HvException.h"
#include "HvMessages.h"
#include "HvPage.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSnmpEngine.h"

namespace {
// The framework's code of an exchange that got no answer.
int TimedOut() {
    // The status is translated once, on first use, and kept; Completed compares each error code
    // with it to tell an unanswered exchange from other failures.
    static const int code = TranslateStatus(HvSnmpEngine::StatusTimeout);
    return code;
}
}  // namespace

HvSteps::HvSteps(QWidget* page) : QObject(page), page_(page) {}

// Cancel puts back the completion of any request still in progress, so that request no longer
// holds a callback into this destroyed object.
HvSteps::~HvSteps() { Cancel(); }

// The request's own completion back, as it was before the step.
void HvSteps::GiveBack() {
    // With no exchange in progress there is nothing to restore, so Cancel and Completed can call
    // this at any point.
    if (!current_) return;
    (currentWrites_ ? current_->OnSetDone : current_->OnGetDone) = std::move(taken_);
    taken_ = nullptr;
    current_ = nullptr;
}

void HvSteps::Cancel() {
    GiveBack();
    steps_.clear();
    next_ = 0;
    running_ = false;
}

void HvSteps::Read(HvSNMPRequest2Edits& request, std::function<void()> after) {
    // The request is wrapped in a chooser that always returns it, so both overloads queue the same
    // kind of step.
    Read([r = &request] { return r; }, std::move(after));
}

void HvSteps::Read(std::function<HvSNMPRequest2Edits*()> request, std::function<void()> after) {
    Step s;
    s.request = std::move(request);
    s.after = std::move(after);
    steps_.push_back(std::move(s));
}

void HvSteps::Write(const QString& group, HvSNMPRequest2Edits& request, std::function<void()> before,
                    bool refreshAfterSet) {
    Step s;
    s.group = group;
    s.request = [r = &request] { return r; };
    s.write = true;
    s.before = std::move(before);
    s.refreshAfterSet = refreshAfterSet;
    steps_.push_back(std::move(s));
}

void HvSteps::WriteAside(HvSNMPRequest2Edits& request, std::function<void()> before) {
    Write({}, request, std::move(before));
    // With counts false, Completed moves past a failure of this write and never lists it in
    // outcome_.written.
    steps_.back().counts = false;
}

void HvSteps::Then(std::function<void()> work) {
    Step s;
    s.work = std::move(work);
    steps_.push_back(std::move(s));
}

void HvSteps::Start() {
    if (running_) return;
    running_ = true;
    next_ = 0;
    // Each run reports only its own result, since Finish leaves outcome_ as it was.
    outcome_ = {};
    Next();
}

void HvSteps::Next() {
    // Work steps run in place; an exchange continues from its completion.
    while (next_ < steps_.size()) {
        Step& step = steps_[next_];
        if (step.work) {
            // next_ moves past a work step before it runs; an exchange step advances only in
            // Completed, once its answer is in.
            ++next_;
            try {
                step.work();
            } catch (const HvException& e) {
                if (auto* page = qobject_cast<HvPage*>(page_.data())) page->ShowError(e);
                outcome_.ok = false;
                return Finish();
            }
            continue;
        }
        // A chooser that returns null skips its step without an exchange.
        HvSNMPRequest2Edits* chosen = step.request ? step.request() : nullptr;
        if (!chosen) {
            ++next_;
            continue;
        }
        HvSNMPRequest2Edits& r = *chosen;
        current_ = chosen;
        currentWrites_ = step.write;
        // The request's own completion is saved so GiveBack can restore it once this step's
        // callback has fired.
        taken_ = step.write ? r.OnSetDone : r.OnGetDone;
        r.Asynchronous = 1;
        // The failure count taken before the call lets a refused exchange be judged by whether it
        // recorded a new failure.
        const int failures = HvSNMPRequest2Controls::FailureCount();
        auto done = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
            Completed(e.Code == 0, e.Code == TimedOut());
        };
        try {
            if (step.before) step.before();
            if (step.write) {
                r.OnSetDone = done;
                r.Set(step.refreshAfterSet);
            } else {
                r.OnGetDone = done;
                r.Get();
            }
        } catch (const HvException& e) {
            if (auto* page = qobject_cast<HvPage*>(page_.data())) page->ShowError(e);
            return Completed(false, false);
        }
        // Refused before anything was sent: no completion comes.
        if (!r.Busy) return Completed(HvSNMPRequest2Controls::FailureCount() == failures, false);
        return;
    }
    Finish();
}

void HvSteps::Completed(bool ok, bool timedOut) {
    // A completion arriving after Cancel or Finish has emptied the list is ignored.
    if (next_ >= steps_.size()) return;
    Step& step = steps_[next_++];
    GiveBack();
    if (!ok) {
        // For a counted failure: a write ends the run and is named in failed; a read ends it only
        // on a timeout, which also sets silent; any other read failure goes on to the next step.
        if (step.write && !step.counts) return Next();
        outcome_.ok = false;
        outcome_.silent = outcome_.silent || timedOut;
        if (step.write) outcome_.failed = step.group;
        if (step.write || timedOut) return Finish();
        return Next();
    }
    // Only counted writes are listed as written, in the order they succeeded.
    if (step.write && step.counts) outcome_.written << step.group;
    try {
        if (step.after) step.after();
    } catch (const HvException& e) {
        if (auto* page = qobject_cast<HvPage*>(page_.data())) page->ShowError(e);
        outcome_.ok = false;
        return Finish();
    }
    Next();
}

void HvSteps::Finish() {
    steps_.clear();
    next_ = 0;
    running_ = false;
    if (OnDone) {
        // OnDone is copied before the call so the callback can reassign OnDone; the state is
        // already cleared, so it may also queue steps and call Start again.
        const auto call = OnDone;
        call(outcome_);
    }
}
