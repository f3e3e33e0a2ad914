#include "StationCommand.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

long Number(const std::string& option, const std::string& text, long low, long high) {
    char* end = nullptr;
    const long v = text.empty() || text[0] == '-' || text[0] == '+' ? -1 : std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < low || v > high)
        throw std::invalid_argument("bad " + option + " \"" + text + "\": a number from " + std::to_string(low) +
                                    " to " + std::to_string(high));
    return v;
}

}  // namespace

const char* StationCommand::Usage() {
    return "Usage: tarvo-station scan RANGE... [options]\n"
           "       tarvo-station list\n"
           "Finds the Tarvo access points in the ranges and prints one line per device, in address\n"
           "order: address, name, model, firmware, MAC address (12 hex digits), uptime, separated\n"
           "by tabs. 'list' prints the fleet kept with --add.\n"
           "\n"
           "Ranges: A.B.C.D/BITS (at most a /20, 4096 addresses), A.B.C.D-A.B.C.D (at most 4096),\n"
           "  single addresses and host names.\n"
           "\n"
           "Options:\n"
           "  --file FILE       more ranges, addresses and names from FILE ('#' comments)\n"
           "  --port N          UDP port of the agents (default 161)\n"
           "  --rate N          packets a second at most (default 500)\n"
           "  --window N        requests in flight at most (default 256)\n"
           "  -t SECONDS        time-out of one try (default 1)\n"
           "  -r RETRIES        tries after the first, per community (default 1)\n"
           "  -v 1|2c           SNMP version of the communities that follow (default 2c)\n"
           "  -c COMMUNITY      read community; repeat to try several in order (or\n"
           "                    TARVO_SNMP_COMMUNITY); there is no default\n"
           "  --all             also list agents that are not Tarvos\n"
           "  --add             keep the devices found in the fleet\n"
           "  -h, --help        show this text\n"
           "  -V, --version     show the version\n"
           "\n"
           "Exit status: 0 something found, 3 nothing found, 2 a mistake on the command line\n"
           "(nothing is sent then), 1 another failure.\n";
}

StationCommand StationCommand::Parse(const std::vector<std::string>& args, std::string (*environment)(const char*)) {
    StationCommand c;
    size_t i = 0;
    auto value = [&](const std::string& option) -> std::string {
        if (i + 1 >= args.size()) throw std::invalid_argument("option " + option + " needs a value");
        return args[++i];
    };
    if (args.empty()) throw std::invalid_argument("a command is needed: scan or list");
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            c.Help = true;
            return c;
        }
        if (a == "-V" || a == "--version") {
            c.Version = true;
            return c;
        }
    }
    if (args[0] == "list") {
        if (args.size() > 1) throw std::invalid_argument("list takes nothing more: \"" + args[1] + "\"");
        c.Command = Kind::List;
        return c;
    }
    if (args[0] != "scan") throw std::invalid_argument("unknown command \"" + args[0] + "\": scan or list");
    int version = 1;
    for (i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--file") {
            c.Files.push_back(value(a));
        } else if (a == "--port") {
            c.Settings.Port = quint16(Number("port", value(a), 1, 65535));
        } else if (a == "--rate") {
            c.Settings.Rate = int(Number("rate", value(a), 1, 100000));
        } else if (a == "--window") {
            c.Settings.Window = int(Number("window", value(a), 1, 65536));
        } else if (a == "-t") {
            const std::string t = value(a);
            char* end = nullptr;
            const double seconds = std::strtod(t.c_str(), &end);
            if (t.empty() || *end || !(seconds > 0) || seconds > 600)
                throw std::invalid_argument("bad time-out \"" + t + "\": seconds, more than 0 and at most 600");
            c.Settings.TimeoutMs = int(std::max(1.0, std::round(seconds * 1000)));
        } else if (a == "-r") {
            c.Settings.Retries = int(Number("retry count", value(a), 0, 10));
        } else if (a == "-v") {
            const std::string v = value(a);
            if (v == "1")
                version = 0;
            else if (v == "2c")
                version = 1;
            else
                throw std::invalid_argument("bad version \"" + v + "\": 1 or 2c");
        } else if (a == "-c") {
            const std::string community = value(a);
            if (community.empty()) throw std::invalid_argument("an empty community");
            HvScanProfile p;
            p.Version = version;
            p.Community = community;
            p.Index = int(c.Profiles.size()) + 1;
            c.Profiles.push_back(p);
        } else if (a == "--all") {
            c.Settings.AllAgents = true;
        } else if (a == "--add") {
            c.Add = true;
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            throw std::invalid_argument("unknown option " + a);
        } else {
            c.Targets.push_back(a);
        }
    }
    if (c.Profiles.empty()) {
        const std::string community = environment ? environment("TARVO_SNMP_COMMUNITY") : std::string();
        if (community.empty())
            throw std::invalid_argument("no community: give -c COMMUNITY or set TARVO_SNMP_COMMUNITY");
        HvScanProfile p;
        p.Version = version;
        p.Community = community;
        p.Index = 1;
        c.Profiles.push_back(p);
    }
    if (c.Targets.empty() && c.Files.empty()) throw std::invalid_argument("scan needs at least one range");
    return c;
}
