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
}

void HvSnmpEventProcessor::Start() {
    RefreshSockets();
    timer_.start();
}

void HvSnmpEventProcessor::Stop() {
    timer_.stop();
    notifiers_.clear();
}

void HvSnmpEventProcessor::Tick() {
    // The timer is off while the engine works, so a completion that processes events
    // itself cannot re-enter this tick.
    timer_.stop();
    HvSnmpEngine::Instance().ProcessEvents();
    timer_.start();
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
