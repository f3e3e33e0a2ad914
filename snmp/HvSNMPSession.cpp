// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSNMPSession.h"

#include "HvBootCounter.h"
#include "HvException.h"
#include "HvMessages.h"
#include "HvSnmpEngine.h"
#include "HvSnmpEventProcessor.h"
#include "HvUserDirs.h"

#include <QStandardPaths>

#include <cstdlib>

// Program-wide settings records that requests copy when they are constructed; OpenSnmpSession
// resets them. DefaultTimeout 100 is in hundredths of a second, so one second per try.
HvSNMPDevice DefaultDevice;
HvSNMPScope DefaultScope;
HvSNMPSecurity DefaultSecurity;
std::uint32_t DefaultTimeout = 100;

namespace {

// Falls back when the variable is unset and also when it is set to an empty text, so an empty
// TARVO_READ_COMMUNITY still yields the factory community.
std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

bool sessionOpen = false;

// The catalogue's text, then the file, so the user knows which one to mend or make writable.
[[noreturn]] void RaiseForFile(int code, const std::string& path) {
    throw HvException(MessageText(code) + " (" + path + ")", code);
}

}  // namespace

std::string HvSNMPSecurity::DefaultReadCommunity() { return EnvOr("TARVO_READ_COMMUNITY", "rdcomm"); }
std::string HvSNMPSecurity::DefaultWriteCommunity() { return EnvOr("TARVO_WRITE_COMMUNITY", "wrcommu"); }

std::string HvStateDirectory() {
    const QString folder = HvUserDirs::StateHome() + "/tarvo";
    HvUserDirs::MakeDirectory(folder);
    return folder.toStdString();
}

bool SnmpSessionOpen() { return sessionOpen; }

void OpenSnmpSession(const std::string& directory) {
    const std::string folder = directory.empty() ? HvStateDirectory() : directory;
    // Joins with exactly one slash: "/tmp/x" and "/tmp/x/" both give
    // "/tmp/x/HvSNMP_PP_BootCounter".
    const std::string path =
        folder.back() == '/' ? folder + HvBootCounterFileName : folder + "/" + HvBootCounterFileName;

    int boots = 0;
    // `boots` receives the count the engine starts with. A bad entry raises -507; any other result
    // but Found raises -508, both naming the file.
    const int counted = HvBootCounter::Increment(path, HvLocalEngineId, boots);
    if (counted == HvBootCounter::BadEntry) RaiseForFile(-507, path);
    if (counted != HvBootCounter::Found) RaiseForFile(-508, path);

    HvSnmpEngine& engine = HvSnmpEngine::Instance();
    engine.Initialise(HvLocalEngineId, boots);
    if (!engine.Initialised()) HvRaise(-506);

    // Reached only after the engine has started, so a failed open leaves the earlier settings as
    // they were and sessionOpen false.
    DefaultDevice = HvSNMPDevice();
    DefaultScope = HvSNMPScope();
    DefaultSecurity = HvSNMPSecurity();
    DefaultTimeout = 100;
    HvSnmpEventProcessor::Instance().Start();
    sessionOpen = true;
}

void CloseSnmpSession() {
    // Closing twice, or without a session, does nothing.
    if (!sessionOpen) return;
    HvSnmpEngine::Instance().CloseAll();
    HvSnmpEventProcessor::Instance().Stop();
    sessionOpen = false;
}
