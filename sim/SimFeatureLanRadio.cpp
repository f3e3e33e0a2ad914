// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimDevice.h"

#include "SimIds.h"
#include "SimLog.h"

#include <sstream>

using namespace SimIds;

namespace {

const SimOid LanSource = Oid(E + "2.1.1.1.1.1.1");
const SimOid LanAddress = Oid(E + "2.1.1.1.1.2.1");
const SimOid LanMask = Oid(E + "2.1.1.1.1.3.1");
const SimOid LanGateway = Oid(E + "2.1.1.1.1.4.1");
const SimOid Apply = Oid(E + "4.2.3.0");
const std::string R = E + "2.1.3.3.1.1.1.";
const SimOid DataRate = Oid(R + "11.1");
const SimOid AckTimeout = Oid(R + "31.1");
const SimOid Band = Oid(R + "34.1");
const SimOid MulticastListA = Oid(R + "42.1");
const SimOid MulticastListG = Oid(R + "43.1");
const SimOid MulticastRateA = Oid(R + "44.1");
const SimOid MulticastRateG = Oid(R + "45.1");

enum Source { Static = 1, Dhcp = 2 };

// The address a DHCP server on the LAN hands the device: address, mask, gateway.
const std::string kLease[] = {std::string("\xC0\xA8\x00\x78", 4), std::string("\xFF\xFF\xFF\x00", 4),
                              std::string("\xC0\xA8\x00\x01", 4)};

uint32_t Number(const std::string& bytes) {
    uint32_t n = 0;
    for (size_t i = 0; i < 4; ++i)
        n = (n << 8) | (i < bytes.size() ? uint8_t(bytes[i]) : 0);
    return n;
}

std::string Dotted(const std::string& bytes) {
    uint32_t n = Number(bytes);
    return std::to_string(n >> 24) + "." + std::to_string((n >> 16) & 255) + "." + std::to_string((n >> 8) & 255) +
           "." + std::to_string(n & 255);
}

// One to thirty bits of network, the rest host.
bool IsMask(uint32_t m) { return m != 0 && m != 0xFFFFFFFF && (~m & (~m + 1)) == 0 && (m >> 31); }

// A unicast host of the subnet: neither its network nor its broadcast address.
bool IsHostOf(uint32_t a, uint32_t m, uint32_t network) {
    uint32_t first = a >> 24;
    return first >= 1 && first <= 223 && first != 127 && (a & m) == network && (a & ~m) != 0 && (a & ~m) != ~m;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The data rates a radio of the band runs at; the automatic choices come first.
bool IsDataRate(int64_t band, const std::string& rate) {
    static const char* const common[] = {
        "Auto", "Best(up to 54)", "Best(up to 300)", "54", "48", "36", "24", "18", "12", "9", "6"};
    static const char* const only24[] = {"11", "5.5", "2", "1"};
    for (const char* r : common)
        if (rate == r) return true;
    if (band != 0) return false;
    for (const char* r : only24)
        if (rate == r) return true;
    return false;
}

}  // namespace

void SimDevice::AddLanRadioFeature() {
    AddConsistency(&SimDevice::LanRadioConsistency);
    AddRule(&SimDevice::LanRules);
}

// A static LAN address is a host of its subnet and the gateway, when there is one, a host of
// the same subnet. The radio's ACK time-out fits its band, the data rate is one the band
// runs at, and a multicast rate is one of the band's list.
int SimDevice::LanRadioConsistency(const SimProposal& p, size_t& index) const {
    auto refuse = [&](const SimOid& oid, int status) {
        index = size_t(p.Binding(oid));
        return status;
    };
    const SimOid* lan[] = {&LanSource, &LanAddress, &LanMask, &LanGateway};
    const SimOid* writtenLan = nullptr;
    for (const SimOid* o : lan)
        if (!writtenLan && p.Writes(*o)) writtenLan = o;
    if (writtenLan && p.Int(LanSource) == Static) {
        uint32_t a = Number(p.Bytes(LanAddress)), m = Number(p.Bytes(LanMask)), g = Number(p.Bytes(LanGateway));
        auto blame = [&](const SimOid& oid) { return refuse(p.Writes(oid) ? oid : *writtenLan, InconsistentValue); };
        if (!IsMask(m)) return blame(LanMask);
        if (!IsHostOf(a, m, a & m)) return blame(LanAddress);
        if (g != 0 && (!IsHostOf(g, m, a & m) || g == a)) return blame(LanGateway);
    }
    const int64_t band = p.Int(Band);
    if (p.Writes(AckTimeout)) {
        int64_t ack = p.Int(AckTimeout);
        if (ack < (band == 0 ? 64 : 50) || ack > 200) return refuse(AckTimeout, WrongValue);
    }
    if (p.Writes(DataRate) && !IsDataRate(band, p.Bytes(DataRate))) return refuse(DataRate, WrongValue);
    for (const auto& [rate, list] : {std::pair{&MulticastRateA, &MulticastListA}, {&MulticastRateG, &MulticastListG}}) {
        if (!p.Writes(*rate)) continue;
        std::vector<std::string> rates = Words(p.Bytes(*list));
        if (std::find(rates.begin(), rates.end(), p.Bytes(*rate)) == rates.end()) return refuse(*rate, WrongValue);
    }
    return NoError;
}

// The LAN address in use changes only when the settings are activated; a device set to DHCP
// then takes the address its server hands out.
void SimDevice::LanRules(const SimWrite& w) {
    if (!w.Wrote(Apply) || Int(Apply) != 1) return;
    if (Int(LanSource) == Dhcp) {
        SetBytes(LanAddress, kLease[0]);
        SetBytes(LanMask, kLease[1]);
        SetBytes(LanGateway, kLease[2]);
    }
    auto held = [](const SimVariables& vars, const SimOid& oid) {
        auto it = vars.find(oid);
        return it == vars.end() ? std::string() : it->second.value.bytes;
    };
    if (held(active_, LanAddress) == held(pending_, LanAddress) && held(active_, LanMask) == held(pending_, LanMask))
        return;
    const std::string address = Dotted(held(pending_, LanAddress)), how = Int(LanSource) == Dhcp ? "DHCP" : "static";
    SimLog("LAN: answering at " + address + "/" + Dotted(held(pending_, LanMask)) + " (" + how + ")");
    Log("SYSACT", "LAN address " + address + " in use (" + how + ")");
}
