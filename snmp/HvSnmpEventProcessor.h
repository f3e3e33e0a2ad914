// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program-wide 20 ms event timer of the SNMP session: it lets the engine handle
// time-outs and retries and delivers asynchronous replies on the UI thread. Replies are
// also read as soon as a session's socket becomes readable, so a walk step does not wait
// for the next tick; the same thread runs the same callbacks in the same order.
//
// The timer ticks only while asynchronous exchanges are outstanding: an idle module must not
// wake up fifty times a second for nothing.
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

#include <QSocketNotifier>

class HvSnmpEventProcessor : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 20;

    static HvSnmpEventProcessor& Instance();
    void Start();
    void Stop();
    // Started and not stopped since: replies will be delivered.
    bool Active() const { return started_; }
    // The timer itself is running (only while exchanges are outstanding).
    bool Ticking() const { return timer_.isActive(); }
    // A synchronous exchange waits with the event loop running, perhaps inside a tick (from
    // a completion): time-outs and retries must go on meanwhile, so ticks may nest until
    // the wait ends.
    void BeginWait();
    void EndWait();

private:
    HvSnmpEventProcessor();
    void Tick();
    void RefreshSockets();
    void FollowWork();

    QTimer timer_;
    bool started_ = false;
    int tickDepth_ = 0;
    int waits_ = 0;
    std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
};
