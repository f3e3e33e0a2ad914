// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

using namespace SimIds;

// Registers the system commands and carries them out; each acts only on the value 1 and otherwise
// returns NoError. Apply activates the pending settings, lights Led24 and stays quiet for
// applyQuietMs. Discard and restart reboot with their own quiet times. Factory default copies the
// shipped settings over the pending ones, activates them and reboots. Language clear empties the
// language pack.
void SimDevice::AddSystemFeature() {
    AddCommand("4.2.3.0", &SimDevice::DoApply, 0);
    AddCommand("4.2.4.0", &SimDevice::DoDiscard, 0);
    AddCommand("4.2.1.0", &SimDevice::DoRestart, 0);
    AddCommand("4.2.2.0", &SimDevice::DoFactoryDefault, 0);
    AddCommand("4.2.5.0", &SimDevice::DoLanguageClear, 0);
}

int SimDevice::DoApply(const SimValue& v) {
    if (v.number != 1) return NoError;
    SetInt(Led24, 1);
    Activate();
    // The quiet period is counted from now, so a second apply pushes its end further out.
    quietUntilMs_ = NowMs() + timings_.applyQuietMs;
    SimLog("apply: settings activated, silent for " + std::to_string(timings_.applyQuietMs) + " ms");
    Log("SYSACT", "Settings saved and activated");
    return NoError;
}

int SimDevice::DoDiscard(const SimValue& v) {
    if (v.number == 1) Reboot(timings_.discardQuietMs, "changes discarded");
    return NoError;
}

int SimDevice::DoRestart(const SimValue& v) {
    if (v.number == 1) Reboot(timings_.rebootQuietMs, "restart command");
    return NoError;
}

int SimDevice::DoFactoryDefault(const SimValue& v) {
    if (v.number != 1) return NoError;
    pending_ = shipped_;
    Activate();
    Reboot(timings_.rebootQuietMs, "factory default");
    return NoError;
}

int SimDevice::DoLanguageClear(const SimValue& v) {
    if (v.number == 1) {
        languagePack_.clear();
        SimLog("language pack removed");
    }
    return NoError;
}
