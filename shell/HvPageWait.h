// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The module's waiter for synchronous exchanges: the event loop runs while a page waits, so
// windows repaint, the window system gets its answers, timers fire and asynchronous replies
// arrive. User input to every window is dropped meanwhile (a page's handler must not start
// again under itself), except for the note that, after NoteDelayMs, tells what the page
// waits for and offers Cancel, and for a message box that opened during the wait. Cancel
// ends the wait as a time-out does. A page closed while it waits gets nothing more: its
// waits end at once until it is shown again.
#include "HvSnmpWait.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <string>

#include <vector>

class HvPageWait : public QObject, public HvSnmpWaiter {
public:
    static constexpr int NoteAfterMs = 1000;
    // Tests shorten it; the program never changes it.
    static inline int NoteDelayMs = NoteAfterMs;

    // Installs itself as the program's waiter; the destructor takes it out again.
    HvPageWait();
    ~HvPageWait() override;
    HvPageWait(const HvPageWait&) = delete;
    HvPageWait& operator=(const HvPageWait&) = delete;

    bool Abandons(const Subject& subject) override;
    Outcome Wait(const Subject& subject, Exchange& exchange) override;

    // Waits in progress, innermost last.
    int Depth() const { return static_cast<int>(frames_.size()); }
    // The innermost wait's note, null before it shows.
    QWidget* Note() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Frame;
    void ShowNote(Frame& frame);
    bool InNote(const QObject* object) const;
    bool Closed(const QWidget* window);
    static QWidget* WindowOf(const Subject& subject);

    std::vector<Frame*> frames_;
    // Windows closed while they waited, until they are shown again.
    std::vector<QPointer<QWidget>> closed_;
};
