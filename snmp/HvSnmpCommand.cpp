#include "HvSnmpCommand.h"

#include "HvOptionList.h"
#include "HvValueText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

struct Named {
    const char* name;
    int number;
};

const Named kVersions[] = {{"1", 0}, {"2c", 1}, {"3", 3}};
const Named kLevels[] = {{"noAuthNoPriv", 1}, {"authNoPriv", 2}, {"authPriv", 3}};
const Named kAuth[] = {{"MD5", 2},  {"SHA", 3},    {"SHA-224", 4}, {"SHA-256", 5}, {"SHA-384", 6}, {"SHA-512", 7},
                       {"SHA1", 3}, {"SHA224", 4}, {"SHA256", 5},  {"SHA384", 6},  {"SHA512", 7}};
const Named kPriv[] = {{"DES", 2},        {"AES", 4},        {"AES-128", 4},  {"AES128", 4},
                       {"AES-192", 20},   {"AES-256", 21},   {"AES192", 20},  {"AES256", 21},
                       {"AES-192-C", 23}, {"AES-256-C", 24}, {"AES192C", 23}, {"AES256C", 24}};

bool SameText(const std::string& a, const char* b) {
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(),
                                                  [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

bool IsNumber(const std::string& s) {
    return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A protocol by name, or by its number for the ones the names do not reach.
template <size_t N>
int Lookup(const Named (&table)[N], const std::string& text, const char* what, bool numbers) {
    for (const auto& n : table)
        if (SameText(text, n.name)) return n.number;
    if (numbers && IsNumber(text)) return std::atoi(text.c_str());
    // Not echoed: a password typed after -x instead of -X would land here.
    throw std::invalid_argument(std::string("unknown ") + what);
}

std::uint32_t SyntaxCode(const std::string& name) {
    if (HvSyntaxNames.IndexOfText(name) < 0) throw std::invalid_argument("unknown syntax \"" + name + "\"");
    return static_cast<std::uint32_t>(std::atoi(HvSyntaxNames.ValueOf(name).c_str()));
}

std::string HexBytes(std::string text) {
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    if (text.size() % 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        throw std::invalid_argument("the context engine ID must be hexadecimal digits");
    return HvReadHex(text);
}

void SplitAgent(const std::string& agent, HvSNMPDevice& device) {
    std::string host = agent;
    std::string port;
    if (!agent.empty() && agent[0] == '[') {
        const auto close = agent.find(']');
        if (close == std::string::npos) throw std::invalid_argument("bad agent address \"" + agent + "\"");
        host = agent.substr(1, close - 1);
        if (close + 1 < agent.size()) {
            if (agent[close + 1] != ':') throw std::invalid_argument("bad agent address \"" + agent + "\"");
            port = agent.substr(close + 2);
        }
    } else if (std::count(agent.begin(), agent.end(), ':') == 1) {
        const auto colon = agent.find(':');
        host = agent.substr(0, colon);
        port = agent.substr(colon + 1);
    }
    if (host.empty()) throw std::invalid_argument("missing agent address");
    device.Address = host;
    if (!port.empty()) {
        if (!IsNumber(port) || std::atoi(port.c_str()) < 1 || std::atoi(port.c_str()) > 65535)
            throw std::invalid_argument("bad port \"" + port + "\"");
        device.Port = static_cast<std::uint16_t>(std::atoi(port.c_str()));
    }
}

HvSnmpCommand::Item ParseItem(const std::string& text, bool withValue, std::uint32_t access) {
    HvSnmpCommand::Item item;
    const auto colon = text.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("expected OID:SYNTAX, got \"" + text + "\"");
    item.Oid = text.substr(0, colon);
    std::string syntax = text.substr(colon + 1);
    if (withValue) {
        const auto eq = syntax.find('=');
        if (eq == std::string::npos) throw std::invalid_argument("expected OID:SYNTAX=VALUE, got \"" + text + "\"");
        item.Value = syntax.substr(eq + 1);
        syntax.erase(eq);
    }
    std::vector<std::uint32_t> ids;
    if (!HvParseOid(item.Oid, ids) || ids.empty()) throw std::invalid_argument("bad OID \"" + item.Oid + "\"");
    if (item.Oid[0] == '.') item.Oid.erase(0, 1);
    item.Syntax = SyntaxCode(syntax);
    item.Access = access;
    return item;
}

}  // namespace

const char* HvSnmpCommand::Usage() {
    return "usage: tarvo-snmp [options] AGENT[:PORT] COMMAND ...\n"
           "  get [--row] OID:SYNTAX ...                         read scalars (or one row)\n"
           "  walk [--keys N KEYSYNTAX...] [--filter COND] [--max-rows N] COLUMN:SYNTAX ...   read a table\n"
           "                                                     (at most N rows, default 10000)\n"
           "  set [--row] OID:SYNTAX=VALUE ...                   write in one set request\n"
           "options: -v 1|2c|3  -c COMMUNITY  -C WRITE-COMMUNITY  -u USER\n"
           "         -l noAuthNoPriv|authNoPriv|authPriv  -a MD5|SHA|SHA-224|SHA-256|SHA-384|SHA-512  -A PASSWORD\n"
           "         -x DES|AES|AES-192|AES-256|AES-192-C|AES-256-C  -X PASSWORD  -n CONTEXT  -E ENGINE-ID-HEX\n"
           "         -t SECONDS  -r RETRIES  --async  -h\n"
           "secrets may come from TARVO_SNMP_COMMUNITY, TARVO_SNMP_AUTH_PASSWORD, TARVO_SNMP_PRIV_PASSWORD\n"
           "syntaxes: integer displaystr octetstr macaddress ipaddress objectid timeticks counter guage\n"
           "          uinteger counter64 boolean double datetime bcdatetime null bitstr opaque nsapaddr\n";
}

HvSnmpCommand HvSnmpCommand::Parse(const std::vector<std::string>& args, std::string (*environment)(const char*)) {
    HvSnmpCommand c;
    c.Security.Version = 1;
    bool readGiven = false, writeGiven = false, levelGiven = false, authGiven = false, privGiven = false;
    bool authPassGiven = false, privPassGiven = false;
    size_t i = 0;
    auto value = [&](const std::string& option) -> std::string {
        if (i + 1 >= args.size()) throw std::invalid_argument("option " + option + " needs a value");
        return args[++i];
    };
    // Options, up to the agent.
    std::string agent;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            c.Help = true;
            return c;
        }
        if (a == "--async") {
            c.Async = true;
        } else if (a == "-v") {
            c.Security.Version = static_cast<std::uint8_t>(Lookup(kVersions, value(a), "version", false));
        } else if (a == "-c") {
            c.Security.ReadCommunity = value(a);
            readGiven = true;
        } else if (a == "-C") {
            c.Security.WriteCommunity = value(a);
            writeGiven = true;
        } else if (a == "-u") {
            c.Security.SecurityName = value(a);
        } else if (a == "-l") {
            c.Security.SecurityLevel = Lookup(kLevels, value(a), "security level", false);
            levelGiven = true;
        } else if (a == "-a") {
            c.Security.AuthProtocol = Lookup(kAuth, value(a), "authentication protocol", true);
            authGiven = true;
        } else if (a == "-A") {
            c.Security.AuthPassword = value(a);
            authPassGiven = true;
        } else if (a == "-x") {
            c.Security.PrivProtocol = Lookup(kPriv, value(a), "privacy protocol", true);
            privGiven = true;
        } else if (a == "-X") {
            c.Security.PrivPassword = value(a);
            privPassGiven = true;
        } else if (a == "-n") {
            c.Scope.ContextName = value(a);
        } else if (a == "-E") {
            c.Scope.ContextEngineID = HexBytes(value(a));
        } else if (a == "-t") {
            const std::string t = value(a);
            char* end = nullptr;
            const double seconds = std::strtod(t.c_str(), &end);
            if (t.empty() || *end || !(seconds > 0) || seconds > 4e7)
                throw std::invalid_argument("bad time-out \"" + t + "\"");
            c.Timeout = static_cast<std::uint32_t>(std::max(1.0, std::round(seconds * 100)));
        } else if (a == "-r") {
            const std::string r = value(a);
            if (!IsNumber(r)) throw std::invalid_argument("bad retry count \"" + r + "\"");
            c.Retries = std::atoi(r.c_str());
        } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
            throw std::invalid_argument("unknown option " + a);
        } else {
            agent = a;
            ++i;
            break;
        }
    }
    if (agent.empty()) throw std::invalid_argument("missing agent address");
    SplitAgent(agent, c.Device);
    if (i >= args.size()) throw std::invalid_argument("missing command");

    if (environment) {
        if (!readGiven && !environment("TARVO_SNMP_COMMUNITY").empty()) {
            c.Security.ReadCommunity = environment("TARVO_SNMP_COMMUNITY");
            readGiven = true;
        }
        if (!authPassGiven) c.Security.AuthPassword = environment("TARVO_SNMP_AUTH_PASSWORD");
        if (!privPassGiven) c.Security.PrivPassword = environment("TARVO_SNMP_PRIV_PASSWORD");
    }
    // Like net-snmp's tools, one community serves both directions unless -C is given.
    if (readGiven && !writeGiven) c.Security.WriteCommunity = c.Security.ReadCommunity;
    if (c.Security.Version == 3) {
        c.Security.SecurityModel = 3;
        if (!levelGiven) c.Security.SecurityLevel = privGiven ? 3 : authGiven ? 2 : 1;
        if (c.Security.SecurityLevel >= 2 && !authGiven) c.Security.AuthProtocol = 3;
        if (c.Security.SecurityLevel >= 3 && !privGiven) c.Security.PrivProtocol = 4;
    }

    const std::string command = args[i++];
    if (command == "get")
        c.Command = Kind::Get;
    else if (command == "walk")
        c.Command = Kind::Walk;
    else if (command == "set")
        c.Command = Kind::Set;
    else
        throw std::invalid_argument("unknown command \"" + command + "\"");

    std::vector<std::pair<std::uint32_t, bool>> keys;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--async") {
            c.Async = true;
        } else if (a == "--row" && c.Command != Kind::Walk) {
            c.Row = true;
        } else if (a == "--filter" && c.Command == Kind::Walk) {
            c.Filter = value(a);
        } else if (a == "--max-rows" && c.Command == Kind::Walk) {
            const std::string n = value(a);
            if (!IsNumber(n) || std::atoi(n.c_str()) < 1) throw std::invalid_argument("bad row count \"" + n + "\"");
            c.MaxRows = static_cast<std::uint32_t>(std::atoi(n.c_str()));
        } else if (a == "--keys" && c.Command == Kind::Walk) {
            const std::string n = value(a);
            if (!IsNumber(n) || std::atoi(n.c_str()) > 32) throw std::invalid_argument("bad key count \"" + n + "\"");
            c.Keys = std::atoi(n.c_str());
            for (int k = 0; k < c.Keys; ++k) {
                std::string syntax = value("--keys");
                bool implied = false;
                if (syntax.size() > 8 && syntax.compare(syntax.size() - 8, 8, "/implied") == 0) {
                    implied = true;
                    syntax.erase(syntax.size() - 8);
                }
                keys.emplace_back(SyntaxCode(syntax), implied);
            }
        } else {
            const std::uint32_t access = c.Command == Kind::Set ? HvAccess::readwrite : HvAccess::readonly;
            c.Items.push_back(ParseItem(a, c.Command == Kind::Set, access));
        }
    }
    if (c.Items.empty()) throw std::invalid_argument("no variables given");
    if (c.Command == Kind::Walk) {
        std::vector<Item> keyItems;
        for (const auto& [syntax, implied] : keys) {
            Item key;
            key.Oid = c.Items.front().Oid;
            key.Syntax = syntax;
            key.Access = HvAccess::notaccess | (implied ? HvAccess::implied : 0u);
            keyItems.push_back(key);
        }
        c.Items.insert(c.Items.begin(), keyItems.begin(), keyItems.end());
    }
    return c;
}

HvSNMPVarList HvSnmpCommand::MakeList() const {
    std::vector<HvSNMPVarDef> defs;
    for (const Item& item : Items) {
        HvSNMPVarDef d;
        d.Oid = item.Oid.c_str();
        d.Name = item.Oid.c_str();
        d.Syntax = item.Syntax;
        d.Access = item.Access;
        d.InitialValue = item.Value.c_str();
        defs.push_back(d);
    }
    defs.push_back(HvSNMPVarDef{});
    const std::uint8_t type = Command == Kind::Walk ? MVT_FMV : Row ? MVT_SV : SVT_SV;
    return HvSNMPVarList(defs.data(), type, Command == Kind::Walk ? Keys : 0);
}
