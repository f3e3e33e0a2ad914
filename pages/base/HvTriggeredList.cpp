// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTriggeredList.h"

#include "HvSNMPRequest2Edits.h"
#include "HvVisibleList.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

HvTriggeredList::HvTriggeredList(QWidget* page, HvSNMPRequest2Edits* trigger, HvVisibleList& list)
    : QObject(page), page_(page), trigger_(trigger), list_(list) {
    HvSNMPRequest2Edits& table = list_.Table();
    table.Asynchronous = 1;
    // Finish runs after every walk, failed or not. The visible list is rebuilt only from a
    // successful read, so a failure leaves the old rows shown.
    table.OnGetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        if (e.Code == 0) list_.Rebuild();
        Finish(e);
    };
    if (trigger_) {
        trigger_->Asynchronous = 1;
        // A failed trigger write ends the refresh without a walk; OnTriggerDone sees the outcome
        // first in both cases.
        trigger_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
            if (const auto done = OnTriggerDone) done(e);
            if (e.Code != 0) return Finish(e);
            if (const auto triggered = OnTriggered) triggered();
            Walk();
        };
    }
    if (page_) page_->installEventFilter(this);
}

void HvTriggeredList::Start() {
    // A Start during a run only records one more run, and only with QueueStarts; any number of
    // such Starts still gives a single extra run.
    if (busy_) {
        again_ = again_ || QueueStarts;
        return;
    }
    busy_ = true;
    if (!trigger_) return Walk();
    trigger_->Set(1, 1, {}, nullptr);
    // Refused before sending: reported, and no completion comes.
    if (!trigger_->Busy) busy_ = false;
}

void HvTriggeredList::Walk() {
    busy_ = true;
    list_.Table().Get();
    // When the table binding refuses the read before sending, no OnGetDone follows, so busy_ is
    // dropped here; otherwise the page could never close.
    if (!list_.Table().Busy) busy_ = false;
}

void HvTriggeredList::Finish(const HvSNMPError& outcome) {
    busy_ = false;
    // OnDone may destroy this object, for example by closing its parent page; the QPointer shows
    // whether the queued restart can still run.
    QPointer<HvTriggeredList> alive(this);
    if (const auto done = OnDone) done(outcome);
    if (alive && again_) {
        again_ = false;
        Start();
    }
}

bool HvTriggeredList::eventFilter(QObject* watched, QEvent* event) {
    // Only while busy: the close event is ignored and Escape is swallowed, so neither way closes
    // the page.
    if (busy_ && RefuseClose && watched == page_) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    }
    return QObject::eventFilter(watched, event);
}
