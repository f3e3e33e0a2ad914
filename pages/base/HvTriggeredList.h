// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device list that is refreshed on request: write the refresh trigger (when the table has
// one), walk the table once the write has completed, then rebuild the visible list from the
// hidden one. While it runs the page refuses to close (close button and Escape).
//
// Both bindings run asynchronously; the list takes over the trigger's OnSetDone and the
// table's OnGetDone and reports the end through OnDone. The trigger writes what its controls
// hold, so the page selects the trigger value in its hidden combo box once.
#include <QObject>
#include <QPointer>

#include <functional>

class HvSNMPRequest2Edits;
class HvVisibleList;
class QWidget;
struct HvSNMPError;

class HvTriggeredList : public QObject {
    Q_OBJECT
public:
    // trigger may be null: Start then walks at once.
    HvTriggeredList(QWidget* page, HvSNMPRequest2Edits* trigger, HvVisibleList& list);

    // While a refresh runs: ignored, or with QueueStarts run once more after it.
    void Start();
    // Reads the list as the device holds it, without the trigger (a page's first read).
    void Walk();
    bool Busy() const { return busy_; }

    // A running refresh refuses to close the page (the default) or lets it close.
    bool RefuseClose = true;
    // Starts while a refresh runs are not lost: one more refresh follows the running one.
    bool QueueStarts = false;

    // The trigger's outcome, before the walk starts (or, after a failed write, before OnDone).
    std::function<void(const HvSNMPError& outcome)> OnTriggerDone;
    // After every refresh; a failure has already been reported by the binding.
    std::function<void(const HvSNMPError& outcome)> OnDone;
    // Once the device has taken the trigger, before the walk: for other lists the trigger
    // refreshes too.
    std::function<void()> OnTriggered;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Finish(const HvSNMPError& outcome);

    QPointer<QWidget> page_;
    HvSNMPRequest2Edits* trigger_;
    HvVisibleList& list_;
    bool busy_ = false;
    bool again_ = false;
};
