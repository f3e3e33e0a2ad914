// SPDX-License-Identifier: GPL-3.0-or-later
// snmp_bench PORT ROWS COLUMNS: times walks of the table 1.3.6.1.4.1.99999.1.1 served by a
// local snmpd (community "bench"): a raw net-snmp get-next chain, the framework's
// synchronous walk, its asynchronous walk, and a 20-item one-row get. Prints the ratios the
// framework is held to: synchronous <= 1.2 x raw, asynchronous <= 1.5 x synchronous.
#include "HvSNMPRequest.h"
#include "HvSNMPSession.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Base OID of the benchmark table. Column n is kTable.n, and the walks use columns 2 through
// columns+1.
const std::string kTable = "1.3.6.1.4.1.99999.1.1";
// Each walk runs this many times and only its fastest run is kept.
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Rows walked, or -1 on a failure.
int RawWalk(int port, int columns) {
    // Calls net-snmp's single-session API directly, one synchronous GETNEXT per row, as the
    // baseline the framework walks are measured against.
    netsnmp_session init;
    snmp_sess_init(&init);
    const std::string peer = "udp:127.0.0.1:" + std::to_string(port);
    init.peername = const_cast<char*>(peer.c_str());
    init.version = SNMP_VERSION_2c;
    static char community[] = "bench";
    init.community = reinterpret_cast<u_char*>(community);
    init.community_len = 5;
    void* s = snmp_sess_open(&init);
    if (!s) return -1;
    // next holds one OID per column and starts at the bare column OID kTable.(c+2). Each GETNEXT
    // asks for the successor of every column at once, and the names in the reply become the next
    // request.
    std::vector<std::vector<oid>> next;
    for (int c = 0; c < columns; ++c)
        next.push_back({1, 3, 6, 1, 4, 1, 99999, 1, 1, static_cast<oid>(c + 2)});
    int rows = 0;
    for (;;) {
        netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GETNEXT);
        for (const auto& o : next)
            snmp_add_null_var(pdu, o.data(), o.size());
        netsnmp_pdu* response = nullptr;
        if (snmp_sess_synch_response(s, pdu, &response) != STAT_SUCCESS || !response) {
            snmp_sess_close(s);
            return -1;
        }
        bool inside = true;
        int c = 0;
        for (netsnmp_variable_list* v = response->variables; v; v = v->next_variable, ++c) {
            // A row stays inside the table only if each returned name has 11 sub-identifiers with
            // the expected column at index 9 and is not endOfMibView. For example,
            // 1.3.6.1.4.1.99999.1.1.2.7 has length 11 and 2 at index 9, so it is column 2, row
            // index 7.
            if (v->name_length != 11 || v->name[9] != static_cast<oid>(c + 2) || v->type == SNMP_ENDOFMIBVIEW)
                inside = false;
            // Reply variables are matched to columns by their position in the reply.
            next[static_cast<size_t>(c)].assign(v->name, v->name + v->name_length);
        }
        snmp_free_pdu(response);
        // The reply that left the table is not counted, so rows equals the number of complete rows
        // read.
        if (!inside) break;
        ++rows;
    }
    snmp_sess_close(s);
    return rows;
}

// Builds the framework's list. Entry 0 is kTable.2 marked not-accessible, followed by one
// read-only integer entry per column, kTable.2 through kTable.(columns+1), and a
// default-constructed entry that ends the list.
HvSNMPVarList TableList(int columns) {
    std::vector<std::string> oids{kTable + ".2"};
    for (int c = 0; c < columns; ++c)
        oids.push_back(kTable + "." + std::to_string(c + 2));
    std::vector<HvSNMPVarDef> defs;
    for (size_t i = 0; i < oids.size(); ++i) {
        HvSNMPVarDef d;
        // defs point into the strings held by oids, which stay alive until this function returns.
        d.Oid = oids[i].c_str();
        d.Name = oids[i].c_str();
        d.Syntax = HvSyntax::integer;
        d.Access = i == 0 ? HvAccess::notaccess : HvAccess::readonly;
        defs.push_back(d);
    }
    defs.push_back(HvSNMPVarDef{});
    return HvSNMPVarList(defs.data(), MVT_FMV, 1);
}

void Prepare(HvSNMPRequest& r, int port) {
    r.Address = "127.0.0.1";
    r.Port = static_cast<std::uint16_t>(port);
    r.Version = 1;
    r.ReadCommunity = "bench";
}

int SyncWalk(int port, int columns) {
    HvSNMPRequest r;
    Prepare(r, port);
    r.VarList.Assign(TableList(columns));
    std::uint8_t ok = 1;
    int rows = 0;
    // The first GetRow call passes true and each later call passes false. The loop counts the
    // calls that returned true, and if ok is 0 at the end the walk is reported as -1.
    for (bool more = r.GetRow(ok, true); more; more = r.GetRow(ok, false))
        ++rows;
    return ok ? rows : -1;
}

int AsyncWalk(int port, int columns) {
    HvSNMPRequest r;
    Prepare(r, port);
    r.VarList.Assign(TableList(columns));
    int rows = 0;
    bool done = false;
    bool failed = false;
    // The callback drives the walk. Each successful step counts a row and asks for the next one
    // from inside the callback, until an error or e.Finished sets done. step captures itself by
    // reference, so it must outlive the event loop below, which it does because both live in this
    // function.
    HvSNMPRequest::DoneCallback step = [&](void*, const HvSNMPError& e, HvSNMPVarList&) {
        if (e.Code != 0) failed = true;
        if (e.Finished || e.Code != 0) {
            done = true;
            return;
        }
        ++rows;
        r.GetAsync(step, nullptr, false);
    };
    r.GetAsync(step, nullptr, true);
    // Blocks on the Qt event queue until the callback sets done; WaitForMoreEvents sleeps between
    // replies instead of spinning.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return failed ? -1 : rows;
}

// Times one GET of the 20 cells kTable.2.1 through kTable.2.20 and averages it over repeats.
// Returns seconds per GET, or -1 at the first failed GET.
double TwentyItemGets(int port, int repeats) {
    std::vector<std::string> oids;
    for (int i = 1; i <= 20; ++i)
        oids.push_back(kTable + ".2." + std::to_string(i));
    std::vector<HvSNMPVarDef> defs;
    for (const std::string& o : oids) {
        HvSNMPVarDef d;
        d.Oid = o.c_str();
        d.Name = o.c_str();
        d.Syntax = HvSyntax::integer;
        d.Access = HvAccess::readonly;
        defs.push_back(d);
    }
    defs.push_back(HvSNMPVarDef{});
    HvSNMPRequest r;
    Prepare(r, port);
    r.VarList.Assign(HvSNMPVarList(defs.data(), MVT_SV, 0));
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        std::uint8_t ok = 1;
        r.GetRow(ok, true);
        if (!ok) return -1;
    }
    return Seconds(start) / repeats;
}

// Rounds interleave the three walks so that a change in the machine's load hits them alike.
struct Timing {
    const char* name;
    std::function<int()> walk;
    // The 1e9 s starting value is replaced by any measured time.
    double best = 1e9;
};

// Runs every walk kRounds times, in turn. Any row count other than expectedRows, including -1,
// ends the process with status 1. For each walk it then prints the best time overall and per row;
// for example, 0.05 s over 1000 rows prints 50.0 ms and 50.0 us per row.
void Measure(std::vector<Timing>& timings, int expectedRows) {
    for (int round = 0; round < kRounds; ++round) {
        for (Timing& t : timings) {
            const auto start = Clock::now();
            const int rows = t.walk();
            const double seconds = Seconds(start);
            if (rows != expectedRows) {
                std::fprintf(stderr, "%s walked %d rows, expected %d\n", t.name, rows, expectedRows);
                std::exit(1);
            }
            t.best = std::min(t.best, seconds);
        }
    }
    for (const Timing& t : timings)
        std::printf("%-22s %8.1f ms  (%.1f us per row)\n", t.name, t.best * 1000, t.best * 1e6 / expectedRows);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: snmp_bench PORT ROWS COLUMNS\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int port = std::atoi(argv[1]);
    const int rows = std::atoi(argv[2]);
    const int columns = std::atoi(argv[3]);
    OpenSnmpSession("");

    std::printf("table of %d rows x %d columns, best of %d\n", rows, columns, kRounds);
    // The order of this vector fixes the indices read below: 0 is raw, 1 is sync and 2 is async.
    std::vector<Timing> timings{{"raw get-next chain", [&] { return RawWalk(port, columns); }},
                                {"framework sync walk", [&] { return SyncWalk(port, columns); }},
                                {"framework async walk", [&] { return AsyncWalk(port, columns); }}};
    Measure(timings, rows);
    const double raw = timings[0].best;
    const double sync = timings[1].best;
    const double async = timings[2].best;
    // The 20-item get runs 200 times after the walks, outside the interleaved rounds.
    const double get = TwentyItemGets(port, 200);
    std::printf("%-22s %8.3f ms per get\n", "20-item get", get * 1000);
    // The ratios use best times; for example, raw 40 ms and sync 46 ms give 1.15, within the 1.2
    // goal. They are only printed, and the exit status is 0 either way.
    std::printf("sync / raw   = %.2f (goal <= 1.2)\n", sync / raw);
    std::printf("async / sync = %.2f (goal <= 1.5)\n", async / sync);
    return 0;
}
