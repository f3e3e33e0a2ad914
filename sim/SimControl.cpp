// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimControl.h"

#include "SimAgent.h"
#include "SimDevice.h"
#include "SimFleet.h"
#include "SimLog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The reply to any unrecognised command; it starts with "error" like the other failure replies and
// lists the command forms Execute accepts.
std::string Usage() {
    return "error commands: get OID | set OID|TAG|VALUE | activate | delay MS | drop N | error OID STATUS [set] | "
           "stuck PREFIX|off | v1end PREFIX|off | endless PREFIX|off | clearfaults | rows ENTRY N | "
           "reboot [MS] | engineid HEX | engine | setlog | setlog clear | log | quiet";
}

// Accepts only a whole decimal number from 0 to `most`. An empty string fails, and so does
// trailing text ("12x" leaves `end` on 'x'), overflow (strtol sets errno to ERANGE) or a minus
// sign ("-1" fails `out >= 0`).
bool Number(const std::string& s, long& out, long most) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0' && errno == 0 && out >= 0 && out <= most;
}

}  // namespace

SimControl::SimControl(SimDevice& device, SimAgent& agent) : device_(device), agent_(agent) {}

// Removing the socket file on the way out leaves no stale path behind.
SimControl::~SimControl() {
    for (const Client& c : clients_)
        close(c.fd);
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(path_.c_str());
    }
}

bool SimControl::Listen(const std::string& path, std::string& error) {
    sockaddr_un addr{};
    // `sun_path` must keep room for the terminating NUL, which the zero-initialised `addr` already
    // supplies, so the path may be at most one byte shorter than the array.
    if (path.size() >= sizeof addr.sun_path) {
        error = "control socket path too long: " + path;
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // A socket file left from an earlier run would make bind fail with EADDRINUSE.
    unlink(path.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Whoever reaches the socket can change anything on the device: owner only.
    mode_t old = umask(077);
    bool ok = listenFd_ >= 0 && bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              listen(listenFd_, 8) == 0;
    // The umask applies to the file bind creates, so it is restored right after, before anything
    // else creates files.
    umask(old);
    if (!ok) {
        error = "cannot open control socket " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    SimLog("control channel on " + path);
    return true;
}

// The listening socket comes first, then one entry per client in `clients_` order. Reading is not
// requested once a client has ended or its unsent replies reach MaxPendingOutput. Writing is
// requested only while replies are pending.
void SimControl::AddPollFds(std::vector<pollfd>& fds) const {
    if (listenFd_ < 0) return;
    fds.push_back({listenFd_, POLLIN, 0});
    for (const Client& c : clients_) {
        short events = 0;
        if (!c.ended && c.output.size() < MaxPendingOutput) events |= POLLIN;
        if (!c.output.empty()) events |= POLLOUT;
        fds.push_back({c.fd, events, 0});
    }
}

// Poll entries are matched to clients by descriptor. Accept runs only after the client pass, so
// clients it adds wait for the next poll round.
void SimControl::Process(const pollfd* fds, size_t count) {
    if (listenFd_ < 0) return;
    for (size_t i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == listenFd_) continue;
        auto c = std::find_if(clients_.begin(), clients_.end(), [&](const Client& x) { return x.fd == fds[i].fd; });
        if (c == clients_.end()) continue;
        // POLLNVAL means the descriptor is no longer open, so the client is dropped without a
        // read.
        bool keep = (fds[i].revents & POLLNVAL) == 0;
        if (keep && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) keep = Read(*c);
        if (keep) keep = Flush(*c);
        // Commands held back while the replies were full run once there is room again.
        while (keep) {
            RunCommands(*c);
            keep = Flush(*c);
            // The loop stops while replies are still unsent (the socket is full) or when no
            // complete line is left. Otherwise the lines held back earlier run now.
            if (!c->output.empty() || c->input.find('\n') == std::string::npos) break;
        }
        // A client that closed its sending side stays until every reply has been sent.
        if (!keep || (c->ended && c->output.empty())) {
            close(c->fd);
            clients_.erase(c);
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (fds[i].fd == listenFd_ && (fds[i].revents & POLLIN)) Accept();
}

void SimControl::Accept() {
    // A bounded number at a time, so a flood of connections does not hold up SNMP.
    for (int i = 0; i < 64; ++i) {
        // The listening socket is non-blocking, so accept4 returns -1 once the queue is empty,
        // ending the batch.
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        // Over the limit, the connection gets a best-effort one-line error and is closed at once.
        if (clients_.size() >= MaxClients) {
            static const char busy[] = "error too many control clients\n";
            send(fd, busy, sizeof busy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            close(fd);
            continue;
        }
        clients_.push_back({fd, {}, {}});
    }
}

// Performs one recv per call and returns false when the client must be dropped.
bool SimControl::Read(Client& c) {
    char buf[4096];
    const ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    // Only transient errors keep the client; any other error, such as a reset connection, drops
    // it.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (n == 0) {
        c.ended = true;  // what it sent is still answered, a last line without its line end too
        if (!c.input.empty() && c.input.back() != '\n') c.input += '\n';
        return true;
    }
    c.input.append(buf, size_t(n));
    // A line this long is no command.
    return c.input.size() <= (1u << 20) || c.input.find('\n') != std::string::npos;
}

// Runs complete lines in order and stops once MaxPendingOutput bytes of replies are waiting. The
// remaining lines stay in `input` until Process calls again. A trailing '\r' is stripped so CRLF
// clients work.
void SimControl::RunCommands(Client& c) {
    size_t from = 0, eol;
    while (c.output.size() < MaxPendingOutput && (eol = c.input.find('\n', from)) != std::string::npos) {
        std::string line = c.input.substr(from, eol - from);
        from = eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        c.output += Execute(line) + '\n';
    }
    // The consumed prefix is erased once, not once per line.
    c.input.erase(0, from);
}

// Partial sends trim only what was sent. MSG_NOSIGNAL turns a closed peer into an EPIPE error
// instead of SIGPIPE, which returns false and drops the client.
bool SimControl::Flush(Client& c) {
    while (!c.output.empty()) {
        const ssize_t w = send(c.fd, c.output.data(), c.output.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (w < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        c.output.erase(0, size_t(w));
    }
    return true;
}

// A fleet, when set, gets the first chance at the line; its reply wins. Otherwise up to four
// whitespace-separated words are read, and missing ones stay empty.
std::string SimControl::Execute(const std::string& line) {
    if (fleet_)
        if (std::optional<std::string> reply = fleet_->Execute(line, agent_)) return *reply;
    std::istringstream in(line);
    std::string cmd, a, b, c;
    in >> cmd >> a >> b >> c;
    SimFaults& faults = device_.Faults();
    // Shared by stuck, v1end and endless: "off" clears that fault, anything else must parse as an
    // OID.
    auto prefix = [&](std::optional<SimOid>& target) -> std::string {
        if (a == "off") {
            target.reset();
            return "ok";
        }
        SimOid o;
        if (!SimModelFile::ParseOid(a, o)) return "error bad OID";
        target = o;
        return "ok";
    };
    long n = 0;
    if (cmd == "get") {
        SimOid o;
        if (!SimModelFile::ParseOid(a, o)) return "error bad OID";
        const SimVariable* var = device_.Peek(o);
        return var ? "ok " + SimModelFile::FormatLine(o, *var) : "error no such variable";
    }
    if (cmd == "set") {
        std::string rest = line.substr(line.find("set") + 3);
        size_t p1 = rest.find('|'), p2 = p1 == std::string::npos ? p1 : rest.find('|', p1 + 1);
        SimOid o;
        SimValue v;
        std::string error;
        if (p2 == std::string::npos || !SimModelFile::ParseOid(rest.substr(0, p1), o))
            return "error expected set OID|TAG|VALUE";
        if (!SimModelFile::ParseValue(rest.substr(p1 + 1, p2 - p1 - 1), rest.substr(p2 + 1), v, error))
            return "error " + error;
        device_.Poke(o, v);
        return "ok";
    }
    if (cmd == "delay") {
        if (!Number(a, n, MaxQuietMs)) return "error expected delay MS, MS from 0 to " + std::to_string(MaxQuietMs);
        faults.delayMs = int(n);
        return "ok";
    }
    if (cmd == "drop") {
        if (!Number(a, n, INT_MAX)) return "error expected drop N, N from 0 to " + std::to_string(INT_MAX);
        faults.dropEvery = int(n);
        return "ok";
    }
    if (cmd == "error") {
        SimOid o;
        if (!SimModelFile::ParseOid(a, o) || !Number(b, n, 255) || (!c.empty() && c != "set"))
            return "error expected error OID STATUS [set], STATUS from 0 to 255";
        // A trailing "set" picks the map used for sets; status 0 removes the OID's entry instead
        // of storing it.
        auto& errors = c == "set" ? faults.setErrors : faults.errors;
        if (n == 0)
            errors.erase(o);
        else
            errors[o] = int(n);
        return "ok";
    }
    if (cmd == "stuck") return prefix(faults.stuckWalk);
    if (cmd == "v1end") return prefix(faults.v1End);
    if (cmd == "endless") return prefix(faults.endless);
    if (cmd == "clearfaults") {
        // Every fault returns to its default-constructed state at once.
        faults = SimFaults{};
        return "ok";
    }
    if (cmd == "rows") {
        SimOid o;
        std::string error;
        if (!SimModelFile::ParseOid(a, o) || !Number(b, n, MaxTableRows))
            return "error expected rows ENTRY N, N from 0 to " + std::to_string(MaxTableRows);
        return device_.ResizeTable(o, size_t(n), error) ? "ok" : "error " + error;
    }
    if (cmd == "activate") {
        device_.ActivatePending();
        return "ok";
    }
    if (cmd == "reboot") {
        // With no argument the reboot lasts 3000 ms.
        long ms = 3000;
        if (!a.empty() && !Number(a, ms, MaxQuietMs))
            return "error expected reboot [MS], MS from 0 to " + std::to_string(MaxQuietMs);
        device_.Reboot(int(ms), "control channel");
        return "ok";
    }
    if (cmd == "engineid") {
        std::string error;
        return agent_.SetEngineId(a, error) ? "ok" : "error " + error;
    }
    if (cmd == "engine") return "ok " + agent_.EngineIdHex() + " " + std::to_string(agent_.EngineBoots());
    if (cmd == "quiet") return "ok " + std::to_string(device_.QuietLeftMs());
    // Must be checked before plain "setlog", which would otherwise match first.
    if (cmd == "setlog" && a == "clear") {
        device_.SetLog().clear();
        return "ok";
    }
    if (cmd == "setlog") {
        std::string out;
        size_t lines = 0;
        // The count after "ok" is the number of lines that follow: one "pdu K" header per logged
        // PDU plus one line per binding. Two PDUs with 1 and 2 bindings give "ok 5".
        for (const auto& pdu : device_.SetLog()) {
            out += "\npdu " + std::to_string(pdu.size());
            ++lines;
            for (const SimVarBind& vb : pdu) {
                SimVariable var;
                var.value = vb.value;
                std::string l = SimModelFile::FormatLine(vb.oid, var);
                // FormatLine ends with an access field after the last '|', which is cut off.
                out += '\n' + l.substr(0, l.rfind('|'));  // access is not part of a binding
                ++lines;
            }
        }
        return "ok " + std::to_string(lines) + out;
    }
    if (cmd == "log") {
        std::string out;
        for (const std::string& l : device_.DeviceLog())
            out += '\n' + l;
        // As with setlog, the count tells the client how many following lines to read.
        return "ok " + std::to_string(device_.DeviceLog().size()) + out;
    }
    return Usage();
}
