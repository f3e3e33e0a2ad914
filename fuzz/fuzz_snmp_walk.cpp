// SPDX-License-Identifier: GPL-3.0-or-later
// A table walk against an agent whose every answer the input writes: error-status, how many
// bindings, where each OID lies (ahead, behind, the same, outside the column, past the MIB)
// and what value it carries. Whatever comes, the walk ends, within its row cap.
#include "HvException.h"
#include "HvSNMPRequest.h"
#include "HvSNMPSession.h"
#include "ScriptedAgent.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

// The two table columns the walk asks for; Answer also uses them to place OIDs inside a column,
// and the first stands in for bindings beyond those asked.
const char* kColumns[] = {"1.3.6.1.4.1.171.10.37.35.9.1.2", "1.3.6.1.4.1.171.10.37.35.9.1.3"};
constexpr std::uint32_t kMaxRows = 20;

// Holds the current input; Answer consumes it byte by byte for each request the agent receives,
// under the lock shared with the target.
struct Script {
    std::mutex lock;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    // Once the input runs out every byte reads as 0, so each reply then has no error, one integer
    // 0 per asked OID, and each OID is the asked one plus ".1".
    std::uint8_t Next() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }

    ScriptedReply Answer(const ScriptedRequest& q) {
        std::lock_guard<std::mutex> hold(lock);
        ScriptedReply reply;
        // Bit 0x80 adds an error status, 0x40 scales it by 1000 (byte 0xFF gives -1000), and 0x20
        // replaces the binding count with 0 to 3.
        const std::uint8_t head = Next();
        // Mostly no error; otherwise any status, in or out of SNMP's range.
        if (head & 0x80) reply.ErrorStatus = static_cast<std::int8_t>(Next()) * ((head & 0x40) ? 1000 : 1);
        std::size_t count = q.Oids.size();
        if (head & 0x20) count = Next() % 4;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t how = Next();
            // Extra bindings beyond those asked answer as if the first column had been asked.
            const std::string asked = i < q.Oids.size() ? q.Oids[i] : kColumns[0];
            std::string oid;
            // The low three bits place the OID; 5 to 7 append any sub-identifier from 0 to 255.
            switch (how & 7) {
            case 0:
            case 1:
                oid = asked + "." + std::to_string(Next() % 4 + 1);  // ahead
                break;
            case 2:
                oid = asked;  // standing still
                break;
            case 3:
                oid = std::string(kColumns[i % 2]) + "." + std::to_string(Next() % 8);  // anywhere in a column
                break;
            case 4:
                oid = "1.3.6.1.4.1.171.10.37.35.9.2." + std::to_string(Next());  // past the table
                break;
            default:
                oid = asked + "." + std::to_string(Next());
            }
            // Bits 3 and 4 choose the value; 3 reports the end of the MIB at the asked OID.
            switch ((how >> 3) & 3) {
            case 0:
                reply.Bindings.push_back(ScriptedBinding::Integer(oid, static_cast<std::int8_t>(Next())));
                break;
            case 1:
                reply.Bindings.push_back(
                    ScriptedBinding::Text(oid, std::string(Next() % 8, static_cast<char>(Next()))));
                break;
            case 2:
                // A power of two from 1 to 2^63.
                reply.Bindings.push_back(ScriptedBinding::Counter64(oid, 1ull << (Next() % 64)));
                break;
            default:
                reply.Bindings.push_back(ScriptedBinding::EndOfMib(asked));
            }
        }
        return reply;
    }
};

// A single script shared by the agent's callback and the target.
Script& TheScript() {
    static Script script;
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_snmp_walk";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Runs once: a temporary folder becomes XDG_STATE_HOME before the session opens, and is
    // removed at exit.
    static const std::string state = [] {
        char tmpl[] = "/tmp/fuzz-snmp-walk-XXXXXX";
        static std::string dir = mkdtemp(tmpl);
        std::atexit([] { std::filesystem::remove_all(dir); });
        setenv("XDG_STATE_HOME", dir.c_str(), 1);
        OpenSnmpSession("");
        return dir;
    }();
    static ScriptedAgent agent([](const ScriptedRequest& q) { return TheScript().Answer(q); });

    {
        // The agent reads the script under the same lock, so it never sees the pointer and size
        // half set.
        std::lock_guard<std::mutex> hold(TheScript().lock);
        TheScript().data = data;
        TheScript().size = size;
    }
    HvSNMPRequest r;
    r.Address = "127.0.0.1";
    r.Port = static_cast<std::uint16_t>(agent.Port());
    r.Version = 1;
    r.ReadCommunity = "public";
    // No retries and a short timeout, so an unanswered request ends the walk quickly.
    r.Timeout = 100;
    r.Retries = 0;
    r.MaxRows = kMaxRows;
    const HvSNMPVarDef defs[] = {{kColumns[0], "key", HvSyntax::integer, HvAccess::notaccess},
                                 {kColumns[0], "a", HvSyntax::integer, HvAccess::readonly},
                                 {kColumns[1], "b", HvSyntax::displaystr, HvAccess::readonly},
                                 {}};
    r.VarList.Assign(HvSNMPVarList(defs, MVT_FMV, 1));
    std::uint8_t ok = 1;
    std::uint32_t rows = 0;
    try {
        // The first call starts the walk and later calls continue it; more than kMaxRows rows
        // aborts.
        for (bool more = r.GetRow(ok, true); more; more = r.GetRow(ok, false))
            if (++rows > kMaxRows) std::abort();
    } catch (const HvException&) {}
    return 0;
}
