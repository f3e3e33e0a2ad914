// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a synchronous exchange waits for its end. Without a waiter the calling thread blocks
// in the engine (the command-line tools); a program with windows installs one that keeps its
// event loop running meanwhile, tells the user what it waits for and lets the user give up.
// The caller sees the same either way: the call returns when the exchange has ended.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class HvSnmpWaiter {
public:
    enum class Outcome {
        Finished,   // the exchange ended; its reply stands
        Cancelled,  // the user gave up: the caller fails as after a time-out
        Abandoned,  // the waiting window was closed or the program ends: nobody is left to tell
    };
    // One exchange in progress. The engine's completion sets Done and calls Wake.
    struct Exchange {
        bool Done = false;
        std::function<void()> Wake;
    };
    struct Subject {
        std::string Peer;         // "192.0.2.10", with ":port" when it is not 161
        QPointer<QObject> Owner;  // the page whose call waits, when known
    };

    virtual ~HvSnmpWaiter() = default;
    // True when nobody is left to take a reply for subject: the exchange is not even sent.
    virtual bool Abandons(const Subject& subject) = 0;
    // Returns Finished once exchange.Done holds; earlier only with Cancelled or Abandoned.
    virtual Outcome Wait(const Subject& subject, Exchange& exchange) = 0;

    // The program's waiter; null: synchronous exchanges block.
    static HvSnmpWaiter* Current() { return current_; }
    static void Install(HvSnmpWaiter* waiter) { current_ = waiter; }

private:
    static inline HvSnmpWaiter* current_ = nullptr;
};
