// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A failed request in words: the framework's code and message, and what a user needs to act
// on it (the agent and the tries that went unanswered, the variable the agent refused, the
// option that is wrong).
#include "HvSNMPError.h"
#include "HvSNMPRequest.h"
#include "HvSnmpCommand.h"

#include <string>

// `unreadableBefore` is the engine's count of unreadable replies before the request started.
std::string FailureText(const HvSNMPError& error, const HvSnmpCommand& command, const HvSNMPRequest& request,
                        int unreadableBefore);

// "192.0.2.10:161" or "[2001:db8::1]:161".
std::string PeerText(const std::string& address, std::uint16_t port);
