// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSnmpEventProcessor.h"

#include "HvSnmpEngine.h"

#include <algorithm>

HvSnmpEventProcessor& HvSnmpEventProcessor::Instance() {
    static HvSnmpEventProcessor* processor = new HvSnmpEventProcessor;
    return *processor;
}

HvSnmpEventProcessor::HvSnmpEventProcessor() {
    timer_.setInterval(IntervalMs);
    connect(&timer_, &QTimer::timeout, this, &HvSnmpEventProcessor::Tick);
    HvSnmpEngine::Instance().SetSocketsChangedHandler([this] { RefreshSockets(); });
    HvSnmpEngine::Instance().SetWorkChangedHandler([this] { FollowWork(); });
}

void HvSnmpEventProcessor::Start() {
    started_ = true;
    RefreshSockets();
    FollowWork();
}

void HvSnmpEventProcessor::Stop() {
    started_ = false;
    timer_.stop();
    notifiers_.clear();
}

void HvSnmpEventProcessor::FollowWork() {
    // Inside a tick the tick itself decides when it ends, unless a wait runs the event loop.
    if (tickDepth_ > 0 && waits_ == 0) return;
    if (started_ && HvSnmpEngine::Instance().HasAsyncWork()) {
        if (!timer_.isActive()) timer_.start();
    } else {
        timer_.stop();
    }
}

void HvSnmpEventProcessor::Tick() {
    // The timer is off while the engine works, so a completion that processes events
    // itself cannot re-enter this tick.
    timer_.stop();
    ++tickDepth_;
    HvSnmpEngine::Instance().ProcessEvents();
    --tickDepth_;
    FollowWork();
}

void HvSnmpEventProcessor::BeginWait() {
    ++waits_;
    FollowWork();
}

void HvSnmpEventProcessor::EndWait() {
    --waits_;
    FollowWork();
}

void HvSnmpEventProcessor::RefreshSockets() {
    const std::vector<int> fds = HvSnmpEngine::Instance().AsyncSockets();
    for (auto it = notifiers_.begin(); it != notifiers_.end();) {
        if (std::find(fds.begin(), fds.end(), it->first) == fds.end()) {
            // The change may come from inside this notifier's own signal.
            it->second->setEnabled(false);
            it->second.release()->deleteLater();
            it = notifiers_.erase(it);
        } else
            ++it;
    }
    for (int fd : fds) {
        if (notifiers_.count(fd)) continue;
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, [fd] { HvSnmpEngine::Instance().ReadSocket(fd); });
        notifiers_.emplace(fd, std::move(notifier));
    }
}
