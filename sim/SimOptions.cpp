// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimOptions.h"

#include <charconv>
#include <fstream>
#include <map>

namespace {

// Accepts only a whole, non-negative decimal int. from_chars must consume every character, so
// "12ms", "" and "-5" all fail, and a value beyond int's range fails with result_out_of_range.
bool ToInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// An exact, case-sensitive comparison with each listed name, so "sha" or "aes" is rejected.
bool Member(const std::string& v, std::initializer_list<const char*> set) {
    for (const char* s : set)
        if (v == s) return true;
    return false;
}

}  // namespace

// main prints this for --help and appends it to every command-line error message.
std::string SimOptions::Usage() {
    return R"(Usage: tarvo-sim [options]
A simulated Tarvo wireless access point: an SNMP v1/v2c/v3 agent with the device's
variables and behaviour, and a TFTP client for its file transfers.

  --listen SPEC           UDP address to answer on, repeatable
                          (default udp:127.0.0.1:1161; e.g. udp6:[::1]:1161)
  --read-community TEXT   v1/v2c read community (default "rdcomm")
  --write-community TEXT  v1/v2c read-write community (default "wrcommu")
  --user SPEC             SNMPv3 user NAME[:AUTH:AUTHPASS[:PRIV:PRIVPASS]], repeatable;
                          AUTH MD5|SHA|SHA-224|SHA-256|SHA-384|SHA-512,
                          PRIV DES|AES|AES-192|AES-256|AES-192-C|AES-256-C
                          (the last field may hold ':'; prefer --users-file)
  --users-file FILE       SNMPv3 users, one SPEC a line ('#' comments)
  --context NAME          SNMPv3 context answered besides the default one, repeatable
  --engine-id HEX         fixed SNMPv3 engine ID (default: generated, kept with --state)
  --state DIR             keep configuration, engine ID and engine boots in DIR
  --fleet N               N devices on N consecutive loopback addresses from the one
                          --listen names (udp:A.B.C.D:PORT), each with its own name,
                          MAC address, firmware, clients and lamps
  --model FILE            model to start from (default: the shipped tarvo-model.txt)
  --load FILE             overlay values from FILE (OID|TAG|VALUE lines, e.g. a recorded
                          walk), repeatable
  --control PATH          UNIX socket of the test control channel (default: DIR/control
                          with --state, none otherwise)
  --tftp-port N           UDP port of the PC's TFTP server (default 69)
  --tftp-timeout MS       give up a TFTP transfer after MS (default 30000)
  --apply-quiet MS        silence after "Save and Activate" (default 12000)
  --discard-quiet MS      silence after "Discard Changes" (default 30000)
  --reboot-quiet MS       silence while restarting (default 40000)
  --scan-time MS          time refresh and scan commands take (default 800)
  --install-time MS       time a firmware installation takes (default 4000)
  --help                  show this text
  --version               show the version
)";
}

bool SimOptions::ParseUser(const std::string& text, SimUser& user, std::string& error) {
    std::vector<std::string> f;
    size_t start = 0;
    // Splits at no more than four colons, so the fifth field keeps any further ':' characters. For
    // example, "u:SHA:pw:AES:a:b" yields the name u, SHA, pw, AES and the privacy passphrase
    // "a:b".
    while (f.size() < 4) {
        size_t colon = text.find(':', start);
        if (colon == std::string::npos) break;
        f.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    f.push_back(text.substr(start));
    SimUser u;
    u.name = f[0];
    // One, three or five fields mean no authentication, authentication only, or authentication and
    // privacy. Two or four fields would be a protocol without its passphrase. An empty name is
    // refused even when the rest is valid.
    if (u.name.empty() || (f.size() != 1 && f.size() != 3 && f.size() != 5)) {
        error = "a user is NAME[:AUTH:AUTHPASS[:PRIV:PRIVPASS]]";
        return false;
    }
    if (f.size() >= 3) {
        u.authProtocol = f[1];
        u.authPassphrase = f[2];
        if (!Member(u.authProtocol, {"MD5", "SHA", "SHA-224", "SHA-256", "SHA-384", "SHA-512"})) {
            error = "unknown authentication protocol for user " + u.name;
            return false;
        }
        // The eight-character minimum counts bytes in the std::string, so each byte of a multibyte
        // character counts separately.
        if (u.authPassphrase.size() < 8) {
            error = "authentication passphrase of user " + u.name + " is shorter than 8 characters";
            return false;
        }
    }
    if (f.size() == 5) {
        u.privProtocol = f[3];
        u.privPassphrase = f[4];
        if (!Member(u.privProtocol, {"DES", "AES", "AES-128", "AES-192", "AES-256", "AES-192-C", "AES-256-C"})) {
            error = "unknown privacy protocol for user " + u.name;
            return false;
        }
        if (u.privPassphrase.size() < 8) {
            error = "privacy passphrase of user " + u.name + " is shorter than 8 characters";
            return false;
        }
    }
    // `user` is assigned only after every check has passed, so a failed parse leaves the caller's
    // object unchanged.
    user = std::move(u);
    return true;
}

// Arguments are read left to right. A repeated single-valued option keeps its last value, while
// --listen, --user, --users-file, --context and --load accumulate. --help and --version end
// parsing at once, so anything after them is ignored, even if it is invalid.
bool SimOptions::Parse(int argc, char** argv, std::string& error, bool& help) {
    help = false;
    // These are the millisecond options whose only check is ToInt's non-negative test, so they
    // share one branch through this table.
    const std::map<std::string, int*> numbers = {{"--tftp-timeout", &tftpTimeoutMs},
                                                 {"--apply-quiet", &timings.applyQuietMs},
                                                 {"--discard-quiet", &timings.discardQuietMs},
                                                 {"--reboot-quiet", &timings.rebootQuietMs},
                                                 {"--scan-time", &timings.scanMs},
                                                 {"--install-time", &timings.installMs}};
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            help = true;
            return true;
        }
        if (opt == "--version" || opt == "-V") {
            version = true;
            return true;
        }
        // Every option except --help and --version takes a value. A trailing unknown option
        // therefore gets this message rather than "unknown option".
        if (i + 1 >= argc) {
            error = "unknown option or missing value: " + opt;
            return false;
        }
        // The value is consumed before the option is recognised. An unknown option therefore
        // swallows the next argument, but parsing still stops with an error.
        std::string value = argv[++i];
        int n = 0;
        // Stores into the target only when the text is a valid number. Otherwise `error` names the
        // option and the target keeps its value.
        auto number = [&](int& target) {
            if (!ToInt(value, n)) {
                error = opt + " needs a number";
                return false;
            }
            target = n;
            return true;
        };
        if (opt == "--listen") {
            listen.push_back(value);
        } else if (opt == "--read-community") {
            readCommunity = value;
        } else if (opt == "--write-community") {
            writeCommunity = value;
        } else if (opt == "--user") {
            SimUser u;
            if (!ParseUser(value, u, error)) return false;
            users.push_back(u);
        } else if (opt == "--users-file") {
            std::ifstream f(value);
            if (!f) {
                error = "cannot read " + value;
                return false;
            }
            std::string line;
            while (std::getline(f, line)) {
                // Drops the carriage return of CRLF files so that the last field, a passphrase,
                // does not keep it.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.empty() || line[0] == '#') continue;
                SimUser u;
                // The first bad line stops the whole parse. Users from earlier lines of the file
                // stay in `users`.
                if (!ParseUser(line, u, error)) return false;
                users.push_back(u);
            }
        } else if (opt == "--context") {
            contexts.push_back(value);
        } else if (opt == "--engine-id") {
            // An optional leading "0x" is dropped. The rest must be an even number of 10 to 64 hex
            // digits, which is 5 to 32 bytes. For example, "0x80001f8880" keeps 10 digits, which
            // is 5 bytes.
            std::string hex = value.rfind("0x", 0) == 0 ? value.substr(2) : value;
            if (hex.size() < 10 || hex.size() > 64 || hex.size() % 2 ||
                hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                error = "--engine-id needs 5 to 32 bytes in hex";
                return false;
            }
            engineId = hex;
        } else if (opt == "--state") {
            stateDir = value;
        } else if (opt == "--fleet") {
            // number() has already stored the value before the zero test. Zero is refused because
            // fleet 0 stands for a single device.
            if (!number(fleet) || fleet == 0) {
                error = "--fleet needs a number of devices";
                return false;
            }
        } else if (opt == "--model") {
            modelFile = value;
        } else if (opt == "--load") {
            loadFiles.push_back(value);
        } else if (opt == "--control") {
            controlPath = value;
        } else if (opt == "--tftp-port") {
            // The port must lie in 1..65535. ToInt has already excluded negative values.
            if (!number(tftpPort) || tftpPort == 0 || tftpPort > 65535) {
                error = "--tftp-port needs a port number";
                return false;
            }
        } else if (numbers.count(opt)) {
            if (!number(*numbers.at(opt))) return false;
        } else {
            error = "unknown option: " + opt;
            return false;
        }
    }
    // The default address is added only after parsing, so any --listen replaces it rather than
    // adding to it.
    if (listen.empty()) listen.push_back("udp:127.0.0.1:1161");
    return true;
}
