// tarvo-snmp: the SNMP framework from the command line, for administrators and scripts.
#include "HvException.h"
#include "HvMessages.h"
#include "HvProgramDirs.h"
#include "HvSNMPRequest.h"
#include "HvSNMPSession.h"
#include "HvSnmpCommand.h"
#include "HvText.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

int Fail(int code, const std::string& message) {
    std::cerr << "tarvo-snmp: " << code << " " << message << "\n";
    return 1;
}

void PrintItems(const HvSNMPVarList& list) {
    for (int i = 0; i < list.Count(); ++i) {
        const HvSNMPVar& item = list.Item(i);
        std::cout << (item.InstanceOid.empty() ? item.Oid : item.InstanceOid) << "\t" << HvPrintableText(item.Value)
                  << "\n";
    }
}

void PrintRow(HvSNMPRequest& request) {
    if (!request.EvaluateCondition(request.RowFilter)) return;
    const HvSNMPVarList& list = request.VarList;
    for (int i = 0; i < list.Count(); ++i)
        std::cout << (i ? "\t" : "") << HvPrintableText(list.Item(i).Value);
    std::cout << "\n";
}

int RunSync(const HvSnmpCommand& command, HvSNMPRequest& request, std::optional<HvSNMPError>& failure) {
    std::uint8_t ok = 1;
    switch (command.Command) {
    case HvSnmpCommand::Kind::Get:
        request.GetRow(ok, true);
        if (ok) PrintItems(request.VarList);
        break;
    case HvSnmpCommand::Kind::Walk:
        for (bool more = request.GetRow(ok, true); more; more = request.GetRow(ok, false))
            PrintRow(request);
        break;
    case HvSnmpCommand::Kind::Set:
        request.SetVars(ok, false);
        break;
    }
    return ok && !failure ? 0 : Fail(failure->Code, failure->Message);
}

int RunAsync(const HvSnmpCommand& command, HvSNMPRequest& request, std::optional<HvSNMPError>& failure) {
    int exitCode = -1;
    HvSNMPRequest::DoneCallback done = [&](void*, const HvSNMPError& e, HvSNMPVarList&) {
        if (e.Code != 0) {
            exitCode = Fail(e.Code, e.Message);
            return;
        }
        if (command.Command == HvSnmpCommand::Kind::Walk) {
            if (!e.Finished) {
                // Nothing may be thrown back into the event loop.
                try {
                    PrintRow(request);
                    request.GetAsync(done, nullptr, false);
                } catch (const HvException& x) {
                    exitCode = Fail(x.Code(), x.Text());
                }
                return;
            }
        } else if (command.Command == HvSnmpCommand::Kind::Get) {
            PrintItems(request.VarList);
        }
        exitCode = 0;
    };
    if (command.Command == HvSnmpCommand::Kind::Set)
        request.SetAsync(done, nullptr, false);
    else
        request.GetAsync(done, nullptr, true);
    // A refusal before sending went to OnError and nothing is outstanding.
    while (exitCode < 0 && !failure && request.Outstanding > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (exitCode >= 0) return exitCode;
    return failure ? Fail(failure->Code, failure->Message) : Fail(-401, MessageText(-401));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    HvSnmpCommand command;
    try {
        command = HvSnmpCommand::Parse(args, &Environment);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tarvo-snmp: " << e.what() << "\n" << HvSnmpCommand::Usage();
        return 2;
    }
    if (command.Help) {
        std::cout << HvSnmpCommand::Usage();
        return 0;
    }
    try {
        // Translated message texts, when installed with the program.
        LoadMessageFiles(HvProgramDirs::MessageDirectory().toStdString());
        OpenSnmpSession("");
        DefaultDevice = command.Device;
        DefaultScope = command.Scope;
        DefaultSecurity = command.Security;
        HvSNMPRequest request;
        if (command.Timeout) request.Timeout = command.Timeout;
        request.Retries = command.Retries;
        request.RowFilter = command.Filter;
        if (command.MaxRows) request.MaxRows = command.MaxRows;
        const HvSNMPVarList list = command.MakeList();
        request.VarList.Assign(list);
        std::optional<HvSNMPError> failure;
        request.OnError = [&](const HvSNMPError& e) { failure = e; };
        return command.Async ? RunAsync(command, request, failure) : RunSync(command, request, failure);
    } catch (const HvException& e) {
        return Fail(e.Code(), e.Text());
    }
}
