// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailureText.h"

#include "HvMessages.h"
#include "HvSnmpEngine.h"

#include <cstdio>

namespace {

constexpr int kTimeout = -405;
constexpr int kDecryptionError = -306;
constexpr int kUnknownUser = -304;
constexpr int kAuthenticationFailure = -308;
constexpr int kUnavailableContext = -215;
constexpr int kUnknownContext = -216;

std::string Seconds(std::uint32_t hundredths) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", hundredths / 100.0);
    return buf;
}

// The OID of the error index's binding: the items went out in list order, keys of a walk and
// items the command does not send left out.
std::string FailedObject(const HvSNMPError& error, const HvSnmpCommand& command, const HvSNMPRequest& request) {
    const HvSNMPVarList& list = request.VarList;
    int binding = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const bool sent = command.Command == HvSnmpCommand::Kind::Set ? list.IsWritable(i) : list.IsReadable(i);
        if (!sent || ++binding != error.ErrorIndex) continue;
        const HvSNMPVar& item = list.Item(i);
        if (command.Command == HvSnmpCommand::Kind::Walk) return item.InstanceOid.empty() ? item.Oid : item.InstanceOid;
        return command.Row ? item.Oid : item.Oid + ".0";
    }
    return {};
}

}  // namespace

std::string PeerText(const std::string& address, std::uint16_t port) {
    const std::string host = address.find(':') == std::string::npos ? address : "[" + address + "]";
    return host + ":" + std::to_string(port);
}

std::string FailureText(const HvSNMPError& error, const HvSnmpCommand& command, const HvSNMPRequest& request,
                        int unreadableBefore) {
    const std::string peer = PeerText(request.Address, request.Port);
    const int count = request.Retries < 0 ? 1 : request.Retries + 1;
    const std::string tries =
        std::to_string(count) + (count == 1 ? " try of " : " tries of ") + Seconds(request.Timeout);
    const std::string framework = std::to_string(error.Code) + " " + error.Message;
    const HvSnmpEngine& engine = HvSnmpEngine::Instance();
    const std::string user = "user \"" + request.SecurityName + "\" at " + peer;
    switch (error.Code) {
    case kTimeout:
        // Something came back, but nothing this side could read: no time-out.
        if (engine.UnreadableReplies() > unreadableBefore)
            return "bad reply from " + peer + ": what came back is no SNMP message this program can read (" + tries +
                   ")";
        // An agent that answers the unauthenticated discovery but stays silent to the request
        // could not decrypt it.
        if (request.Version == 3 && request.SecurityLevel == 3 &&
            engine.AnsweredDiscovery(request.Address, request.Port))
            return std::to_string(kDecryptionError) + " " + MessageText(kDecryptionError) + " (" + peer +
                   " answers, but not to the encrypted request: check the privacy password -X and protocol -x)";
        return framework + " (no answer from " + peer + ": " + tries + ")";
    case kUnknownUser:
        return framework + " (" + user + ")";
    case kAuthenticationFailure:
        return framework + " (" + user + ": check the authentication password -A and protocol -a)";
    case kUnavailableContext:
    case kUnknownContext:
        return framework + " (context \"" + request.ContextName + "\" at " + peer + ")";
    default:
        break;
    }
    // The agent's error-status: name the variable it refers to, as net-snmp's tools do.
    if (error.Code <= -101 && error.Code >= -119 && error.ErrorIndex > 0) {
        const std::string oid = FailedObject(error, command, request);
        if (!oid.empty()) return framework + " (failed object: " + oid + ")";
    }
    return framework;
}
