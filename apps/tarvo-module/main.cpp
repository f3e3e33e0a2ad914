// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-module: the management module a network-management station starts for one access
// point, e.g. tarvo-module /I192.168.0.50 /Rpublic /Wprivate /v1
#include "HvDialogs.h"
#include "HvLaunchParams.h"
#include "ModulePages.h"
#include "TMainForm.h"

#include <QApplication>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace {
const char* kUsage =
    "Usage: tarvo-module /I<agent address> [/R<read community>] [/W<write community>] [/v<0|1|3>]\n"
    "                    [/t<port>] [/c<context name>] [/d<context engine ID>] [/m<security model>]\n"
    "                    [/l<security level 0-2>] [/n<security name>] [/A<auth password>]\n"
    "                    [/P<priv password>] [/a<auth protocol>] [/p<priv protocol>]\n"
    "       tarvo-module --help | --version\n"
    "Started by the network-management station for one access point. /v chooses the SNMP\n"
    "version: /v0 SNMPv1 (the default), /v1 SNMPv2c, /v3 SNMPv3. The switches from /t on are\n"
    "taken for SNMPv3 only; with SNMPv1 and SNMPv2c the port comes from the \"AgentPort\" key of\n"
    "the device's file <CfgDirectory><address>.cfg (default 161).\n"
    "/l counts from 0 (0 noAuthNoPriv, 1 authNoPriv, 2 authPriv); /a 0 none, 1 MD5, 2 SHA,\n"
    "3 to 6 SHA-224 to SHA-512;\n"
    "/p 0 none, 1 DES, 3 AES-128, 19 AES-192, 20 AES-256.\n"
    "The registry file is $TARVO_REGISTRY (default /etc/tarvo/registry.ini).\n"
    "Diagnostics: QT_LOGGING_RULES=\"tarvo.*.debug=true\" writes the SNMP requests, the TFTP\n"
    "sessions and the start-up settings to standard error.\n";
const char kHanded[] = "--arguments-from-fd=";

// The switches as the launcher hands them on: NUL-terminated texts in an inherited file,
// read once and closed. False when the file cannot be read.
bool ReadHandedArguments(const char* fdText, std::vector<std::string>& arguments) {
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(fdText, &end, 10);
    if (errno != 0 || end == fdText || *end != '\0' || fd < 0 || fd > INT_MAX) return false;
    std::string all;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(int(fd), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(int(fd));
            return false;
        }
        if (n == 0) break;
        all.append(buffer, size_t(n));
    }
    close(int(fd));
    for (size_t at = 0; at < all.size();) {
        const size_t nul = all.find('\0', at);
        const size_t stop = nul == std::string::npos ? all.size() : nul;
        arguments.push_back(all.substr(at, stop - at));
        at = stop + 1;
    }
    explicit_bzero(all.data(), all.size());
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    // Communities and passwords leave ps and /proc/<pid>/cmdline before anything else runs:
    // the program goes on with copies of its arguments. Started through the launcher, they
    // never were on this program's command line.
    std::vector<std::string> copies(argv, argv + argc);
    HvLaunchParams::WipeArguments(argc, argv);
    if (argc == 2 && copies[1].rfind(kHanded, 0) == 0) {
        const std::string fdText = copies[1].substr(sizeof kHanded - 1);
        copies.resize(1);
        if (!ReadHandedArguments(fdText.c_str(), copies)) {
            std::fprintf(stderr, "tarvo-module: cannot read the switches handed on: %s\n", std::strerror(errno));
            return 1;
        }
        argc = int(copies.size());
        // ps, top and killall know the module by the name the station started.
        prctl(PR_SET_NAME, "tarvo-module", 0, 0, 0);
    }
    std::vector<char*> copyPointers;
    for (std::string& copy : copies)
        copyPointers.push_back(copy.data());
    copyPointers.push_back(nullptr);
    argv = copyPointers.data();

    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tarvo-module %s (release v1.20)\n", TARVO_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TarvoModule"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    try {
        RegisterModulePages();
        TMainForm form(arguments);
        if (!form.Started()) return 1;
        form.show();
        return app.exec();
    } catch (const std::exception& e) {
        HvDialogs::Message(nullptr, QStringLiteral("TarvoModule"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
