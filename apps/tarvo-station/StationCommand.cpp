// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationCommand.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// Accepts only text that strtol reads in full as a value within low and high; empty text, trailing
// characters or a value out of range throw invalid_argument. For example, Number("port", "70000",
// 1, 65535) throws "bad port "70000": a number from 1 to 65535".
long Number(const std::string& option, const std::string& text, long low, long high) {
    char* end = nullptr;
    const long v = text.empty() || text[0] == '-' || text[0] == '+' ? -1 : std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < low || v > high)
        throw std::invalid_argument("bad " + option + " \"" + text + "\": a number from " + std::to_string(low) +
                                    " to " + std::to_string(high));
    return v;
}

// Matches the text case-sensitively against the names; on no match the error lists every name,
// comma-separated in the order given, e.g. "bad security level "x": noAuthNoPriv, authNoPriv,
// authPriv".
int Protocol(const std::string& option, const std::string& text,
             std::initializer_list<std::pair<const char*, int>> names) {
    for (const auto& [name, number] : names)
        if (text == name) return number;
    std::string list;
    for (const auto& [name, number] : names)
        list += std::string(list.empty() ? "" : ", ") + name;
    throw std::invalid_argument("bad " + option + " \"" + text + "\": " + list);
}

}  // namespace

// The default version 2c stated here is Parse's initial version value 1.
const char* StationCommand::Usage() {
    return "Usage: tarvo-station scan RANGE... [options]\n"
           "       tarvo-station list\n"
           "       tarvo-station [--port N]\n"
           "Finds the Tarvo access points in the ranges and prints one line per device, in address\n"
           "order: address, name, model, firmware, MAC address (12 hex digits), uptime, separated\n"
           "by tabs. 'list' prints the fleet kept with --add. Without a command, the station's\n"
           "window shows the fleet, polled every 10 seconds (on port 161 or --port N).\n"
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
           "  -v 1|2c|3         SNMP version of the profiles that follow (default 2c)\n"
           "  -c COMMUNITY      v1/v2c profile: a read community (or TARVO_SNMP_COMMUNITY);\n"
           "                    there is no default\n"
           "  -u USER           v3 profile: the user; -l -a -A -x -X after it set its level\n"
           "                    (default: the strongest the passwords given allow), protocols\n"
           "                    and passwords as tarvo-snmp takes them; the passwords may come\n"
           "                    from TARVO_SNMP_AUTH_PASSWORD and TARVO_SNMP_PRIV_PASSWORD\n"
           "                    Profiles (-c, -u) are tried in the order given, per address.\n"
           "  --all             also list agents that are not Tarvos\n"
           "  --add             keep the devices found in the fleet\n"
           "  -h, --help        show this text\n"
           "  -V, --version     show the version\n"
           "\n"
           "Ctrl-C ends a scan early and prints what it found so far.\n"
           "\n"
           "Exit status: 0 something found, 3 nothing found, 2 a mistake on the command line\n"
           "(nothing is sent then), 1 another failure.\n";
}

// Help and version win wherever they appear, before any other check; otherwise the first argument
// picks the window, list or scan. environment may be null, in which case no variable is read and a
// scan without -c or -u fails.
StationCommand StationCommand::Parse(const std::vector<std::string>& args, std::string (*environment)(const char*)) {
    StationCommand c;
    size_t i = 0;
    // Advances the shared index i past the value, so the calling loop skips it; an option given as
    // the last argument throws.
    auto value = [&](const std::string& option) -> std::string {
        if (i + 1 >= args.size()) throw std::invalid_argument("option " + option + " needs a value");
        return args[++i];
    };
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
    // No arguments, or a first argument that is an option, selects the window; i is still 0 here,
    // so that first argument is checked too.
    if (args.empty() || args[0].rfind("-", 0) == 0) {
        // The window: the agents' port is its only option.
        c.Command = Kind::Window;
        // Only --port followed by a value is accepted; when --port repeats, the last value wins.
        for (; i < args.size(); ++i) {
            if (args[i] != "--port")
                throw std::invalid_argument("the window takes only --port, not \"" + args[i] + "\"");
            c.Settings.Port = quint16(Number("port", value(args[i]), 1, 65535));
        }
        return c;
    }
    if (args[0] == "list") {
        if (args.size() > 1) throw std::invalid_argument("list takes nothing more: \"" + args[1] + "\"");
        c.Command = Kind::List;
        return c;
    }
    if (args[0] != "scan") throw std::invalid_argument("unknown command \"" + args[0] + "\": scan or list");
    // Version codes as stored in profiles: -v 1 gives 0, 2c gives 1, 3 gives 3. The value applies
    // only to -c and -u options that follow it, so earlier profiles keep theirs.
    int version = 1;
    struct Given {
        bool level = false, authPassword = false, privPassword = false;
    };
    // One slot per profile, indexed by profile position; sizing it to the argument count is
    // enough, because each profile uses up at least one argument.
    std::vector<Given> given(args.size());
    // -l, -a, -x, -A and -X modify the most recent profile, which must be an SNMPv3 user.
    auto user = [&](const std::string& option) -> HvScanUser& {
        if (c.Profiles.empty() || c.Profiles.back().Version != 3)
            throw std::invalid_argument("option " + option + " belongs to a -u USER before it");
        return c.Profiles.back().User;
    };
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
            // The time-out is kept in milliseconds, rounded and at least 1: "-t 1.5" gives 1500,
            // "-t 0.0004" rounds to 0 and becomes 1. The test !(seconds > 0) also rejects NaN.
            c.Settings.TimeoutMs = int(std::max(1.0, std::round(seconds * 1000)));
        } else if (a == "-r") {
            c.Settings.Retries = int(Number("retry count", value(a), 0, 10));
        } else if (a == "-v") {
            const std::string v = value(a);
            if (v == "1")
                version = 0;
            else if (v == "2c")
                version = 1;
            else if (v == "3")
                version = 3;
            else
                throw std::invalid_argument("bad version \"" + v + "\": 1, 2c or 3");
        } else if (a == "-c") {
            const std::string community = value(a);
            if (community.empty()) throw std::invalid_argument("an empty community");
            // A community under -v 3 is refused rather than stored as a v3 profile.
            if (version == 3) throw std::invalid_argument("-c needs -v 1 or 2c before it; SNMPv3 takes -u USER");
            HvScanProfile p;
            p.Version = version;
            p.Community = community;
            // Index is the profile's 1-based position on the command line, the order in which
            // profiles are tried.
            p.Index = int(c.Profiles.size()) + 1;
            c.Profiles.push_back(p);
        } else if (a == "-u") {
            if (version != 3) throw std::invalid_argument("-u needs -v 3 before it");
            HvScanProfile p;
            p.Version = 3;
            p.User.Name = value(a);
            if (p.User.Name.empty()) throw std::invalid_argument("an empty user name");
            // Defaults in the same numbering as the -a and -x tables; the post-pass resets them
            // when the level does not use them.
            p.User.AuthProtocol = 3;  // SHA
            p.User.PrivProtocol = 4;  // AES
            p.Index = int(c.Profiles.size()) + 1;
            c.Profiles.push_back(p);
        } else if (a == "-l") {
            HvScanUser& u = user(a);
            u.Level = Protocol("security level", value(a), {{"noAuthNoPriv", 1}, {"authNoPriv", 2}, {"authPriv", 3}});
            // Records that the level was given explicitly, so the post-pass does not derive it
            // from the passwords.
            given[c.Profiles.size() - 1].level = true;
        } else if (a == "-a") {
            HvScanUser& u = user(a);
            u.AuthProtocol =
                Protocol("authentication protocol", value(a),
                         {{"MD5", 2}, {"SHA", 3}, {"SHA-224", 4}, {"SHA-256", 5}, {"SHA-384", 6}, {"SHA-512", 7}});
        } else if (a == "-x") {
            HvScanUser& u = user(a);
            u.PrivProtocol = Protocol(
                "privacy protocol", value(a),
                {{"DES", 2}, {"AES", 4}, {"AES-192", 20}, {"AES-256", 21}, {"AES-192-C", 23}, {"AES-256-C", 24}});
        } else if (a == "-A") {
            HvScanUser& u = user(a);
            u.AuthPassword = value(a);
            given[c.Profiles.size() - 1].authPassword = true;
        } else if (a == "-X") {
            HvScanUser& u = user(a);
            u.PrivPassword = value(a);
            given[c.Profiles.size() - 1].privPassword = true;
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
    // Post-pass over the v3 profiles once all options are known. Environment passwords fill in
    // only the passwords not given with -A or -X, and the same variable serves every user that
    // lacks one.
    for (size_t k = 0; k < c.Profiles.size(); ++k) {
        if (c.Profiles[k].Version != 3) continue;
        HvScanUser& u = c.Profiles[k].User;
        if (!given[k].authPassword && environment) u.AuthPassword = environment("TARVO_SNMP_AUTH_PASSWORD");
        if (!given[k].privPassword && environment) u.PrivPassword = environment("TARVO_SNMP_PRIV_PASSWORD");
        // Derives the strongest level the passwords allow: both passwords give 3 (authPriv), an
        // authentication password alone gives 2, none gives 1 (noAuthNoPriv).
        if (!given[k].level)
            u.Level = !u.PrivPassword.empty() && !u.AuthPassword.empty() ? 3 : !u.AuthPassword.empty() ? 2 : 1;
        const std::string who = "user \"" + u.Name + "\": ";
        // Levels that authenticate need an authentication password of at least 8 characters, and
        // authPriv also needs a privacy password of that length, whether the level was given or
        // derived.
        if (u.Level >= 2 && u.AuthPassword.size() < 8)
            throw std::invalid_argument(who + (u.AuthPassword.empty()
                                                   ? "no authentication password (-A or TARVO_SNMP_AUTH_PASSWORD)"
                                                   : "the authentication password is shorter than 8 characters"));
        if (u.Level == 3 && u.PrivPassword.size() < 8)
            throw std::invalid_argument(who + (u.PrivPassword.empty()
                                                   ? "no privacy password (-X or TARVO_SNMP_PRIV_PASSWORD)"
                                                   : "the privacy password is shorter than 8 characters"));
        // Below authPriv or authNoPriv the unused protocols become 1, which neither table offers,
        // and unused passwords are cleared, so an explicit -l overrides passwords that were
        // supplied.
        if (u.Level < 2) u.AuthProtocol = 1;
        if (u.Level < 3) u.PrivProtocol = 1;
        if (u.Level < 2) u.AuthPassword.clear();
        if (u.Level < 3) u.PrivPassword.clear();
    }
    // -v 3 without any -u cannot fall back to a community.
    if (c.Profiles.empty() && version == 3) throw std::invalid_argument("no user: give -u USER");
    // Without any profile, one community profile is built from TARVO_SNMP_COMMUNITY with the last
    // version given.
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
    // A --file alone counts as a range, since its contents are read later.
    if (c.Targets.empty() && c.Files.empty()) throw std::invalid_argument("scan needs at least one range");
    return c;
}
