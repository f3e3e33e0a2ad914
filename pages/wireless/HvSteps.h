// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page's exchanges one after the other, without holding the window: each step makes one
// asynchronous get or set of a binding, and the next step starts once it has completed.
// A failed write ends the run (later writes often only make sense after it) unless it is
// one whose result does not count; a failed read ends it only when the device did not
// answer at all, since then the next reads would wait just as long. The bindings report
// every failure themselves.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class HvSNMPRequest2Controls;
class HvSNMPRequest2Edits;
class QWidget;
struct HvSNMPError;

class HvSteps : public QObject {
    Q_OBJECT
public:
    struct Step {
        QString group;                                  // what a write carries, named in the report of a partial write
        std::function<HvSNMPRequest2Edits*()> request;  // chosen when the step is reached
        bool write = false;
        bool counts = true;  // a write whose failure ends the run and the result
        bool refreshAfterSet = true;
        std::function<void()> before;  // just before the exchange: accesses, control values
        std::function<void()> after;   // after a successful exchange
        // Page work between exchanges; runs when reached, with no exchange of its own.
        std::function<void()> work;
    };
    struct Outcome {
        bool ok = true;
        bool silent = false;  // a read went unanswered: the device does not answer
        QString failed;       // the write that failed
        QStringList written;  // writes that succeeded before it
    };

    explicit HvSteps(QWidget* page);
    ~HvSteps() override;

    void Read(HvSNMPRequest2Edits& request, std::function<void()> after = {});
    void Read(std::function<HvSNMPRequest2Edits*()> request, std::function<void()> after = {});
    void Write(const QString& group, HvSNMPRequest2Edits& request, std::function<void()> before = {},
               bool refreshAfterSet = true);
    // A write whose failure is reported but neither ends the run nor its result.
    void WriteAside(HvSNMPRequest2Edits& request, std::function<void()> before = {});
    void Then(std::function<void()> work);

    // Starts the steps added so far; ignored while running. The page hears the end through
    // OnDone, after which the list is empty again.
    void Start();
    bool Running() const { return running_; }
    bool Empty() const { return steps_.empty(); }
    // Forgets the remaining steps without a report (the page is closing).
    void Cancel();
    std::function<void(const Outcome&)> OnDone;

private:
    void Next();
    void Completed(bool ok, bool timedOut);
    void GiveBack();
    void Finish();

    QPointer<QWidget> page_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    // The request of the step in progress, and the completion it had before the step took it.
    HvSNMPRequest2Edits* current_ = nullptr;
    bool currentWrites_ = false;
    std::function<void(HvSNMPRequest2Controls&, const HvSNMPError&)> taken_;
    bool running_ = false;
    Outcome outcome_;
};
