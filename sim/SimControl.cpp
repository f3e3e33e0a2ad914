#include "SimControl.h"

#include "SimAgent.h"
#include "SimDevice.h"
#include "SimLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string Usage() {
    return "error commands: get OID | set OID|TAG|VALUE | activate | delay MS | drop N | error OID STATUS [set] | "
           "stuck PREFIX|off | v1end PREFIX|off | endless PREFIX|off | clearfaults | rows ENTRY N | "
           "reboot [MS] | engineid HEX | engine | setlog | setlog clear | log | quiet";
}

bool Number(const std::string& s, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0' && errno == 0 && out >= 0;
}

}  // namespace

SimControl::SimControl(SimDevice& device, SimAgent& agent) : device_(device), agent_(agent) {}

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
    if (path.size() >= sizeof addr.sun_path) {
        error = "control socket path too long: " + path;
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    unlink(path.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Whoever reaches the socket can change anything on the device: owner only.
    mode_t old = umask(077);
    bool ok = listenFd_ >= 0 && bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              listen(listenFd_, 8) == 0;
    umask(old);
    if (!ok) {
        error = "cannot open control socket " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    SimLog("control channel on " + path);
    return true;
}

void SimControl::AddFds(fd_set& fds, int& maxfd) const {
    if (listenFd_ < 0) return;
    FD_SET(listenFd_, &fds);
    maxfd = std::max(maxfd, listenFd_ + 1);
    for (const Client& c : clients_) {
        FD_SET(c.fd, &fds);
        maxfd = std::max(maxfd, c.fd + 1);
    }
}

void SimControl::Process(const fd_set& fds) {
    if (listenFd_ < 0) return;
    if (FD_ISSET(listenFd_, &fds)) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) clients_.push_back({fd, {}});
    }
    for (size_t i = 0; i < clients_.size();) {
        Client& c = clients_[i];
        bool closed = false;
        if (FD_ISSET(c.fd, &fds)) {
            char buf[4096];
            ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR)))
                closed = true;
            else if (n > 0)
                c.input.append(buf, size_t(n));
            if (c.input.size() > (1u << 20)) closed = true;
            size_t eol;
            while (!closed && (eol = c.input.find('\n')) != std::string::npos) {
                std::string line = c.input.substr(0, eol);
                c.input.erase(0, eol + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::string reply = Execute(line) + '\n';
                // Replies are small; a blocking write keeps their order simple.
                size_t off = 0;
                while (off < reply.size()) {
                    ssize_t w = send(c.fd, reply.data() + off, reply.size() - off, MSG_NOSIGNAL);
                    if (w <= 0) {
                        closed = true;
                        break;
                    }
                    off += size_t(w);
                }
            }
        }
        if (closed) {
            close(c.fd);
            clients_.erase(clients_.begin() + long(i));
        } else {
            ++i;
        }
    }
}

std::string SimControl::Execute(const std::string& line) {
    std::istringstream in(line);
    std::string cmd, a, b, c;
    in >> cmd >> a >> b >> c;
    SimFaults& faults = device_.Faults();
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
    if (cmd == "delay" && Number(a, n)) {
        faults.delayMs = int(n);
        return "ok";
    }
    if (cmd == "drop" && Number(a, n)) {
        faults.dropEvery = int(n);
        return "ok";
    }
    if (cmd == "error") {
        SimOid o;
        if (!SimModelFile::ParseOid(a, o) || !Number(b, n) || n > 255 || (!c.empty() && c != "set"))
            return "error expected error OID STATUS [set]";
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
        faults = SimFaults{};
        return "ok";
    }
    if (cmd == "rows") {
        SimOid o;
        std::string error;
        if (!SimModelFile::ParseOid(a, o) || !Number(b, n)) return "error expected rows ENTRY N";
        return device_.ResizeTable(o, size_t(n), error) ? "ok" : "error " + error;
    }
    if (cmd == "activate") {
        device_.ActivatePending();
        return "ok";
    }
    if (cmd == "reboot") {
        long ms = 3000;
        if (!a.empty() && !Number(a, ms)) return "error expected reboot [MS]";
        device_.Reboot(int(ms), "control channel");
        return "ok";
    }
    if (cmd == "engineid") {
        std::string error;
        return agent_.SetEngineId(a, error) ? "ok" : "error " + error;
    }
    if (cmd == "engine") return "ok " + agent_.EngineIdHex() + " " + std::to_string(agent_.EngineBoots());
    if (cmd == "quiet") return "ok " + std::to_string(device_.QuietLeftMs());
    if (cmd == "setlog" && a == "clear") {
        device_.SetLog().clear();
        return "ok";
    }
    if (cmd == "setlog") {
        std::string out;
        size_t lines = 0;
        for (const auto& pdu : device_.SetLog()) {
            out += "\npdu " + std::to_string(pdu.size());
            ++lines;
            for (const SimVarBind& vb : pdu) {
                SimVariable var;
                var.value = vb.value;
                std::string l = SimModelFile::FormatLine(vb.oid, var);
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
        return "ok " + std::to_string(device_.DeviceLog().size()) + out;
    }
    return Usage();
}
