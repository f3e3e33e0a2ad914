// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one program-wide SNMP session and the settings records every request copies.
#include "HvSNMPDevice.h"
#include "HvSNMPScope.h"
#include "HvSNMPSecurity.h"

#include <cstdint>
#include <string>

extern HvSNMPDevice DefaultDevice;
extern HvSNMPScope DefaultScope;
extern HvSNMPSecurity DefaultSecurity;
extern std::uint32_t DefaultTimeout;  // hundredths of a second, copied into new requests

inline constexpr const char* HvLocalEngineId = "RyVIOY_XQ_Xbutfqdqaev";
inline constexpr const char* HvBootCounterFileName = "HvSNMP_PP_BootCounter";

// The per-user state folder ($XDG_STATE_HOME/tarvo, default ~/.local/state/tarvo), created
// with the folders above it, private to the user, when missing; the boot counter lives there
// when no folder is given.
std::string HvStateDirectory();

// Creates the session: engine start-up, boot counter in `directory` (empty: the state
// folder), settings records reset to their defaults, DefaultTimeout 100 and the event
// timer started. Raises -506, -507 or -508.
void OpenSnmpSession(const std::string& directory);
bool SnmpSessionOpen();
// Ends the session with the run: exchanges still outstanding end as for a destroyed
// session (their requests count them off, no completion is called) and the event timer stops.
void CloseSnmpSession();
