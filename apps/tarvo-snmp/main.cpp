// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-snmp: the SNMP framework from the command line, for administrators and scripts.
#include "CheckedRequest.h"
#include "FailureText.h"
#include "HvException.h"
#include "HvMessages.h"
#include "HvProgramDirs.h"
#include "HvSNMPRequest.h"
#include "HvSNMPSession.h"
#include "HvSnmpCommand.h"
#include "HvSnmpEngine.h"
#include "HvText.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

// Exit statuses besides 0 (success) and 2 (command line), documented in the usage text.
constexpr int kFailed = 1;
// Findings returns 3 ahead of 4 when a run has both missing values and values of another type.
constexpr int kMissing = 3;
constexpr int kOtherType = 4;

// The framework's code for an agent's noSuchName error-status, the only error Fail turns into exit
// status 3.
constexpr int kNoSuchName = -102;

// An unset variable gives an empty string, so the parser never receives a null pointer.
std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Holds references to the parsed command, the request and the slot that the request's OnError
// fills, so all three must outlive it. unreadableBefore is the engine's count taken before
// anything was sent, and rows counts every row a walk delivered.
struct Run {
    const HvSnmpCommand& command;
    CheckedRequest& request;
    std::optional<HvSNMPError>& failure;
    int unreadableBefore = 0;
    int rows = 0;

    // Prints the explained failure and chooses the exit status: 3 only for a get refused with
    // noSuchName, otherwise 1.
    int Fail(const HvSNMPError& e) {
        std::cerr << "tarvo-snmp: " << FailureText(e, command, request, unreadableBefore) << "\n";
        // SNMPv1 has no exception values: a get of a variable the agent lacks fails as a whole.
        return command.Command == HvSnmpCommand::Kind::Get && e.Code == kNoSuchName ? kMissing : kFailed;
    }

    // Writes one line per item: the instance OID when the reply set one (else the item's OID), a
    // tab, then the value made printable.
    void PrintItems() const {
        const HvSNMPVarList& list = request.VarList;
        for (int i = 0; i < list.Count(); ++i) {
            const HvSNMPVar& item = list.Item(i);
            std::cout << (item.InstanceOid.empty() ? item.Oid : item.InstanceOid) << "\t" << HvPrintableText(item.Value)
                      << "\n";
        }
    }

    // Counts the row before the filter is applied, so a walk whose rows all fail the filter is not
    // reported as an empty table.
    void PrintRow() {
        ++rows;
        if (!request.EvaluateCondition(request.RowFilter)) return;
        const HvSNMPVarList& list = request.VarList;
        for (int i = 0; i < list.Count(); ++i)
            std::cout << (i ? "\t" : "") << HvPrintableText(list.Item(i).Value);
        std::cout << "\n";
    }

    // What the agent answered with, once the request itself succeeded.
    int Findings() const {
        for (const auto& f : request.Missing)
            std::cerr << "tarvo-snmp: " << f.Oid << ": " << f.Problem << "\n";
        for (const auto& f : request.OtherType)
            std::cerr << "tarvo-snmp: " << f.Oid << ": " << f.Problem << "\n";
        // A walk that delivered no rows exits 3 even without findings; the message names the item
        // at index PKeyCount, the first one after the key items.
        if (command.Command == HvSnmpCommand::Kind::Walk && rows == 0) {
            std::cerr << "tarvo-snmp: no rows under " << request.VarList.Item(request.VarList.PKeyCount).Oid
                      << " (an empty table, or one the agent does not have)\n";
            return kMissing;
        }
        // Missing values take precedence: 3 when any were missing, else 4 when any had another
        // type, else 0.
        return !request.Missing.empty() ? kMissing : !request.OtherType.empty() ? kOtherType : 0;
    }

    // The framework clears ok on failure, and an error may also arrive through OnError; findings
    // are reported only when neither signals a failure, and a cleared ok with no recorded error
    // exits 1.
    int Sync() {
        std::uint8_t ok = 1;
        switch (command.Command) {
        case HvSnmpCommand::Kind::Get:
            request.GetRow(ok, true);
            if (ok) PrintItems();
            break;
        case HvSnmpCommand::Kind::Walk:
            // Only the first call passes true and every later one passes false; the loop ends as
            // soon as GetRow returns false.
            for (bool more = request.GetRow(ok, true); more; more = request.GetRow(ok, false))
                PrintRow();
            break;
        case HvSnmpCommand::Kind::Set:
            request.SetVars(ok, false);
            break;
        }
        if (ok && !failure) return Findings();
        return failure ? Fail(*failure) : kFailed;
    }

    int Async() {
        int exitCode = -1;
        // The callback refers to itself by reference to re-issue the next walk step, so done must
        // stay alive until the event loop below has finished, which it does as a local of Async.
        HvSNMPRequest::DoneCallback done = [&](void*, const HvSNMPError& e, HvSNMPVarList&) {
            if (e.Code != 0) {
                exitCode = Fail(e);
                return;
            }
            if (command.Command == HvSnmpCommand::Kind::Walk) {
                if (!e.Finished) {
                    // Nothing may be thrown back into the event loop.
                    try {
                        PrintRow();
                        // Requests the next row with the same callback; the walk ends when a call
                        // arrives with Finished set, which falls through to the findings.
                        request.GetAsync(done, nullptr, false);
                    } catch (const HvException& x) {
                        std::cerr << "tarvo-snmp: " << x.Code() << " " << x.Text() << "\n";
                        exitCode = kFailed;
                    }
                    return;
                }
            } else if (command.Command == HvSnmpCommand::Kind::Get) {
                PrintItems();
            }
            exitCode = Findings();
        };
        // A set goes out once; a get or the first step of a walk passes true, later walk steps
        // false, mirroring Sync.
        if (command.Command == HvSnmpCommand::Kind::Set)
            request.SetAsync(done, nullptr, false);
        else
            request.GetAsync(done, nullptr, true);
        // A refusal before sending went to OnError and nothing is outstanding.
        while (exitCode < 0 && !failure && request.Outstanding > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Only the callback sets exitCode, so a value still below 0 means the loop stopped on an
        // OnError failure or with nothing outstanding.
        if (exitCode >= 0) return exitCode;
        // When the loop stopped without either the callback or OnError, the run is reported as
        // code -401 with the framework's text for it.
        HvSNMPError lost;
        lost.Code = -401;
        lost.Message = MessageText(-401);
        return Fail(failure ? *failure : lost);
    }
};

}  // namespace

// A command-line mistake exits 2 before any message file is loaded or any SNMP session is opened.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    HvSnmpCommand command;
    try {
        command = HvSnmpCommand::Parse(args, &Environment);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tarvo-snmp: " << e.what() << "\nTry 'tarvo-snmp --help' for more information.\n";
        return 2;
    }
    if (command.Help) {
        std::cout << HvSnmpCommand::Usage();
        return 0;
    }
    if (command.Version) {
        std::cout << "tarvo-snmp " << TARVO_VERSION << "\n";
        return 0;
    }
    try {
        // Translated message texts, when installed with the program.
        LoadMessageFiles(HvProgramDirs::MessageDirectory().toStdString());
        // The session is opened and the process-wide device, scope and security defaults are
        // assigned before the request is built and its list made from the command.
        OpenSnmpSession("");
        DefaultDevice = command.Device;
        DefaultScope = command.Scope;
        DefaultSecurity = command.Security;
        CheckedRequest request;
        // A zero time-out or row limit from the command leaves the request's own default in place;
        // the retry count is always copied.
        if (command.Timeout) request.Timeout = command.Timeout;
        request.Retries = command.Retries;
        request.RowFilter = command.Filter;
        if (command.MaxRows) request.MaxRows = command.MaxRows;
        const HvSNMPVarList list = command.MakeList();
        request.VarList.Assign(list);
        std::optional<HvSNMPError> failure;
        request.OnError = [&](const HvSNMPError& e) { failure = e; };
        // The count of unreadable replies is sampled here, before sending, so FailureText can tell
        // whether bad replies arrived during this request.
        Run run{command, request, failure, HvSnmpEngine::Instance().UnreadableReplies()};
        return command.Async ? run.Async() : run.Sync();
    } catch (const HvException& e) {
        std::cerr << "tarvo-snmp: " << e.Code() << " " << e.Text() << "\n";
        return kFailed;
    }
}
