// tarvo-module: the management module a network-management station starts for one access
// point, e.g. tarvo-module /I192.168.0.50 /Rpublic /Wprivate /v1
#include "HvLaunchParams.h"
#include "ModulePages.h"
#include "TMainForm.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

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
}  // namespace

int main(int argc, char** argv) {
    // Communities and passwords leave ps and /proc/<pid>/cmdline before anything else runs:
    // the program goes on with copies of its arguments.
    std::vector<std::string> copies(argv, argv + argc);
    HvLaunchParams::WipeArguments(argc, argv);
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
        QMessageBox::critical(nullptr, QStringLiteral("TarvoModule"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
