// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An SNMPv1/v2c agent on a loopback port whose every answer a test writes: wrong
// error-status values, other variables than asked for, OIDs that go backwards, endless
// tables. It answers from a thread of its own, so a synchronous request can wait for it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct ScriptedBinding {
    std::string Oid;
    std::uint8_t Type = 0x05;  // BER tag: 0x02 INTEGER, 0x04 OCTET STRING, 0x46 Counter64, 0x82 endOfMibView...
    std::string Content;       // the value's encoded contents

    static ScriptedBinding Integer(const std::string& oid, long long value);
    static ScriptedBinding Text(const std::string& oid, const std::string& value);
    static ScriptedBinding Counter64(const std::string& oid, unsigned long long value);
    static ScriptedBinding EndOfMib(const std::string& oid);
};

struct ScriptedRequest {
    std::uint8_t Command = 0;  // 0xA0 get, 0xA1 get-next, 0xA3 set
    std::vector<std::string> Oids;
};

struct ScriptedReply {
    long long ErrorStatus = 0;
    long long ErrorIndex = 0;
    std::vector<ScriptedBinding> Bindings;
};

class ScriptedAgent {
public:
    using Script = std::function<ScriptedReply(const ScriptedRequest&)>;

    explicit ScriptedAgent(Script script);
    ~ScriptedAgent();
    ScriptedAgent(const ScriptedAgent&) = delete;
    ScriptedAgent& operator=(const ScriptedAgent&) = delete;

    int Port() const { return port_; }
    int Requests() const { return requests_; }

    // The reply as the agent encodes it, for a request datagram; empty when the datagram
    // cannot be read. Public for the fuzz target, which feeds it replies of its own.
    static std::string Answer(const std::string& datagram, const Script& script);
    static std::string EncodeResponse(long long version, const std::string& community, long long requestId,
                                      const ScriptedReply& reply);

private:
    void Run();

    Script script_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
