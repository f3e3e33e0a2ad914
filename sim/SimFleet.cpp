// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimFleet.h"

#include "SimControl.h"
#include "SimIds.h"
#include "SimLog.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <sstream>

using namespace SimIds;

namespace {

const SimOid SysName = Oid("1.3.6.1.2.1.1.5.0");
const SimOid LanMac = Oid(E + "2.1.1.1.1.5.1");
const SimOid PrimaryMac = Oid(E + "5.1.2.1.1.5.1");
const SimOid Led5 = Oid(E + "5.1.2.1.1.7.1");

bool ParseIpv4(const std::string& text, uint32_t& out) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    out = ntohl(a.s_addr);
    return true;
}

std::string FormatIpv4(uint32_t host) {
    in_addr a{htonl(host)};
    char buf[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

// Only rewrites a variable already in the model; a missing OID is not added.
void SetText(SimVariables& model, const SimOid& oid, const std::string& text) {
    auto it = model.find(oid);
    if (it != model.end()) it->second.value.bytes = text;
}

// Keeps the first `rows` rows of a table whose instances are a single index.
void KeepRows(SimVariables& model, const SimOid& entry, uint32_t rows, uint32_t device) {
    // Matches entry.column.index instances and erases every column of rows whose index exceeds
    // rows. erase returns the next iterator, so ++it is skipped after it.
    for (auto it = model.begin(); it != model.end();) {
        const SimOid& o = it->first;
        if (Under(o, entry) && o.size() == entry.size() + 2) {
            if (o.back() > rows) {
                it = model.erase(it);
                continue;
            }
            SimValue& v = it->second.value;
            if (v.hex && v.bytes.size() == 6) v.bytes[4] = char(device);  // clients differ between devices
        }
        ++it;
    }
}

}  // namespace

// Needs exactly one listen entry starting "udp:" with a dotted IPv4 address before the last colon.
// colon <= 4 rejects an empty address, as in "udp::161".
bool SimFleet::ExpandListen(SimOptions& options, std::string& error) {
    if (options.fleet < 1 || options.fleet > MaxDevices) {
        error = "--fleet needs a number from 1 to " + std::to_string(MaxDevices);
        return false;
    }
    const std::string endpoint = options.listen.size() == 1 ? options.listen.front() : std::string();
    const size_t colon = endpoint.rfind(':');
    uint32_t first = 0;
    if (endpoint.rfind("udp:", 0) != 0 || colon <= 4 || !ParseIpv4(endpoint.substr(4, colon - 4), first)) {
        error = "--fleet needs one --listen udp:A.B.C.D:PORT";
        return false;
    }
    if (first >> 24 != 127 || (first & 0xffffff) + uint64_t(options.fleet) > 0xffffff) {
        error = "--fleet needs N loopback addresses from " + endpoint.substr(4, colon - 4);
        return false;
    }
    // port keeps its colon, e.g. ":1161", so it is appended as is.
    const std::string port = endpoint.substr(colon);
    options.listen.clear();
    for (int i = 0; i < options.fleet; ++i)
        options.listen.push_back("udp:" + FormatIpv4(first + uint32_t(i)) + port);
    return true;
}

// Expects options.listen to be non-empty and in ExpandListen's form. Each member gets its own copy
// of the model, changed according to its number n = i + 1.
SimFleet::SimFleet(const SimVariables& model, const SimOptions& options) {
    for (size_t i = 0; i < options.listen.size(); ++i) {
        const std::string& endpoint = options.listen[i];
        Member m;
        m.address = endpoint.substr(4, endpoint.rfind(':') - 4);
        const uint32_t n = uint32_t(i + 1);
        SimVariables own = model;
        char text[32];
        std::snprintf(text, sizeof text, "tarvo-ap-%03u", n);
        SetText(own, SysName, text);
        // 00AD24 followed by the device's number: unique, a station (not group) address.
        std::string mac = MacBytes("00AD24000000");
        // The last three bytes carry n big-endian, so device 258 ends in 00 01 02.
        mac[3] = char(n >> 16);
        mac[4] = char(n >> 8);
        mac[5] = char(n);
        SetText(own, LanMac, mac);
        SetText(own, PrimaryMac, mac);
        // n % 7 cycles the last part from 011 to 016 and back to 010: device 1 reports 2.10.011,
        // and device 7 reports 2.10.010.
        std::snprintf(text, sizeof text, "2.10.%03u", 10 + n % 7);
        SetText(own, FirmwareVersion, text);
        // Led24 is n % 2 and Led5 the next bit: device 1 is 1/0, 2 is 0/1, 3 is 1/1 and 4 is 0/0.
        // Unlike SetText, operator[] adds a missing variable.
        own[Led24].value.number = n % 2;
        own[Led5].value.number = n / 2 % 2;
        // Keeps between one and four client rows: device 4 keeps 1, device 1 keeps 2, and device 3
        // keeps 4.
        KeepRows(own, ClientTable, 1 + n % 4, n);
        m.device = std::make_unique<SimDevice>(std::move(own), options.timings,
                                               SimTftp(options.tftpPort, options.tftpTimeoutMs), std::string());
        members_.push_back(std::move(m));
    }
    SimLog("fleet of " + std::to_string(members_.size()) + " devices from " + members_.front().address);
}

bool SimFleet::Select(const std::string& which, std::vector<Member*>& out) const {
    out.clear();
    uint32_t low = 0, high = 0;
    const size_t dash = which.find('-');
    if (which == "all") {
        low = 0;
        high = UINT32_MAX;
    } else if (dash == std::string::npos
                   ? !ParseIpv4(which, low)
                   : !ParseIpv4(which.substr(0, dash), low) || !ParseIpv4(which.substr(dash + 1), high)) {
        return false;
    }
    if (dash == std::string::npos && which != "all") high = low;
    for (const Member& m : members_) {
        uint32_t a = 0;
        ParseIpv4(m.address, a);
        // The const_cast hands back non-const members so callers can set their faults.
        if (a >= low && a <= high) out.push_back(const_cast<Member*>(&m));
    }
    return !out.empty();
}

// cmd and which are the first two words and rest is the remaining text; what and ms are the first
// two words of rest.
std::optional<std::string> SimFleet::Execute(const std::string& line, SimAgent& agent) {
    std::istringstream in(line);
    std::string cmd, which, rest, what, ms;
    in >> cmd >> which;
    std::getline(in >> std::ws, rest);
    std::istringstream(rest) >> what >> ms;
    std::vector<Member*> chosen;
    if (cmd == "devices") {
        std::string out = "ok " + std::to_string(members_.size());
        for (const Member& m : members_) {
            const SimVariable* name = m.device->Peek(SysName);
            out += '\n' + m.address + ' ' + (name ? name->value.bytes : std::string()) + (m.silent ? " silent" : "") +
                   (m.refuse ? " refuse" : "") +
                   (m.device->Faults().delayMs ? " slow " + std::to_string(m.device->Faults().delayMs) : "");
        }
        return out;
    }
    if (cmd == "at") {
        // A range or "all" that matches more than one device is refused. rest goes unchanged to a
        // SimControl bound to that device.
        if (!Select(which, chosen) || chosen.size() != 1) return "error no device at " + which;
        SimControl one(*chosen.front()->device, agent);
        return one.Execute(rest);
    }
    if (cmd == "fault") {
        if (!Select(which, chosen)) return "error no device at " + which;
        long delay = 0;
        if (what == "slow") {
            char* end = nullptr;
            delay = std::strtol(ms.c_str(), &end, 10);
            // end must reach the string's end, so "10ms" is refused. Every check runs before any
            // member changes.
            if (ms.empty() || *end || delay <= 0 || delay > SimControl::MaxQuietMs)
                return "error expected fault WHICH slow MS, MS from 1 to " + std::to_string(SimControl::MaxQuietMs);
        } else if (what != "silent" && what != "refuse" && what != "off") {
            return std::string("error expected fault A.B.C.D[-A.B.C.D]|all silent|slow MS|refuse|off");
        }
        for (Member* m : chosen) {
            // silent and refuse each add a flag without clearing others, and slow sets only the
            // delay. off clears both flags and sets the delay back to zero.
            if (what == "silent") m->silent = true;
            if (what == "refuse") m->refuse = true;
            if (what == "slow" || what == "off") m->device->Faults().delayMs = int(delay);
            if (what == "off") m->silent = m->refuse = false;
        }
        SimLog("fault " + what + " on " + std::to_string(chosen.size()) + " devices");
        return "ok " + std::to_string(chosen.size());
    }
    return std::nullopt;
}
