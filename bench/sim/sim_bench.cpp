// SPDX-License-Identifier: GPL-3.0-or-later
// GET throughput and memory of tarvo-sim: sim_bench <path of tarvo-sim> [seconds]
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads the VmRSS line of the child's /proc status file and returns its value in kB; atol skips
// the blanks after the label and stops at " kB". Returns -1 when the file cannot be opened, for
// example once the process is gone, or when it has no such line.
long RssKb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Binds a UDP socket to port 0 on loopback so the kernel picks an unused port, reads that port
// back and closes the socket, leaving the port free for the simulator to bind.
int FreePort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// State shared with OnReply. answered counts replies received and inFlight counts sent requests
// whose callback has not run yet; both change only inside pump, on this thread.
long answered = 0;
int inFlight = 0;

// net-snmp calls this once per request, both for a reply and for a timeout. inFlight drops in
// either case, but only a received message counts as answered.
int OnReply(int op, netsnmp_session*, int, netsnmp_pdu*, void*) {
    --inFlight;
    if (op == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE) ++answered;
    return 1;
}

// If the send fails, this code still owns the PDU and frees it; a failed send does not raise
// inFlight.
void SendGet(netsnmp_session* ss) {
    static const oid descr[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
    static const oid lan[] = {1, 3, 6, 1, 4, 1, 171, 10, 37, 35, 2, 1, 1, 1, 1, 2, 1};
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(pdu, descr, OID_LENGTH(descr));
    snmp_add_null_var(pdu, lan, OID_LENGTH(lan));
    if (snmp_async_send(ss, pdu, OnReply, nullptr))
        ++inFlight;
    else
        snmp_free_pdu(pdu);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sim_bench <tarvo-sim> [seconds]\n");
        return 2;
    }
    // A non-numeric seconds argument gives 0, and the timed loop then ends at once.
    int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    int port = FreePort();
    std::string listen = "udp:127.0.0.1:" + std::to_string(port);
    // The child turns into the simulator listening on the chosen port, or exits with 127 if exec
    // fails.
    pid_t pid = fork();
    if (pid == 0) {
        execl(argv[1], argv[1], "--listen", listen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    init_snmp("sim_bench");
    netsnmp_session setup;
    snmp_sess_init(&setup);
    setup.version = SNMP_VERSION_2c;
    setup.peername = strdup(listen.c_str());
    setup.community = reinterpret_cast<u_char*>(strdup("rdcomm"));
    setup.community_len = 6;
    // The timeout is in microseconds: 1 s with no retries, so a lost reply frees its window slot
    // after one second.
    setup.timeout = 1000000;
    setup.retries = 0;
    netsnmp_session* ss = snmp_open(&setup);
    if (!ss) {
        std::fprintf(stderr, "cannot open an SNMP session\n");
        return 1;
    }
    // Runs one turn of the net-snmp event loop. It waits up to usec microseconds and reads a reply
    // if one arrives, otherwise it lets the library expire overdue requests. tv is set again after
    // snmp_select_info because that call may lower it to the next request timeout.
    auto pump = [&](long usec) {
        int maxfd = 0, block = 0;
        fd_set fds;
        FD_ZERO(&fds);
        timeval tv{0, usec};
        snmp_select_info(&maxfd, &fds, &tv, &block);
        tv = {0, usec};
        if (select(maxfd, &fds, nullptr, nullptr, &tv) > 0)
            snmp_read(&fds);
        else
            snmp_timeout();
    };
    using Clock = std::chrono::steady_clock;
    // Warm-up: one request at a time for up to 10 s until the simulator answers. This keeps the
    // child's start-up out of the timing and takes the first memory reading while it is serving.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (answered == 0 && Clock::now() < deadline) {
        if (inFlight == 0) SendGet(ss);
        pump(100000);
    }
    long rssStart = RssKb(pid);

    // The window keeps 16 requests outstanding. After each pump, one new request is sent for each
    // reply or timeout that freed a slot.
    const int window = 16;
    answered = 0;
    auto start = Clock::now(), end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        while (inFlight < window)
            SendGet(ss);
        pump(200000);
    }
    // The loop can overrun end by up to one 200 ms pump, so the rate is divided by the measured
    // duration rather than by seconds.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    long rssEnd = RssKb(pid);
    std::printf("tarvo-sim GET requests (2 variables each): %.0f per second over %.1f s\n", double(answered) / elapsed,
                elapsed);
    std::printf("tarvo-sim resident memory: %ld kB at start, %ld kB after %ld requests\n", rssStart, rssEnd, answered);
    snmp_close(ss);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 0;
}
