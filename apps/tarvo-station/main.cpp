// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-station: finds the Tarvo access points on the administrator's networks and keeps
// the fleet they make up.
#include "HvDiscovery.h"
#include "HvFleetFile.h"
#include "HvScanTargets.h"
#include "HvText.h"
#include "StationCommand.h"
#include "TStationForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Exit statuses: 1 when the fleet file or the discovery fails, 2 for a mistake on the command
// line, 3 when a scan ends without finding any agent.
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kNothingFound = 3;

// Given to StationCommand::Parse for looking up secrets; an unset variable comes back as an empty
// string, the same as one set to nothing.
std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Names, models and firmware come from the devices, so every field goes through HvPrintableText
// before it reaches the terminal or the tab-separated output.
std::string Field(const QByteArray& bytes) {
    return HvPrintableText(std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::string MacHex(const QByteArray& mac) { return mac.toHex().toUpper().toStdString(); }

// "12d 03:04:05" from hundredths of a second.
std::string UpTime(quint32 ticks) {
    // Example: 1234567800 ticks give s = 12345678, printed as "142d 21:21:18".
    const quint32 s = ticks / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ud %02u:%02u:%02u", s / 86400, s / 3600 % 24, s / 60 % 60, s % 60);
    return buf;
}

// Ctrl-C or SIGTERM ends a scan early with what it found so far: the handler only writes a
// byte, the event loop does the rest.
int signalPipe[2] = {-1, -1};

// Only write() runs in the handler; its result is ignored because a handler has nothing useful to
// do about a failed write.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

int Usage(const std::string& message) {
    std::cerr << "tarvo-station: " << message << "\nTry 'tarvo-station --help' for more information.\n";
    return kUsage;
}

// Prints one tab-separated line per fleet entry: address, name and profile label.
int List() {
    std::vector<HvFleetEntry> fleet;
    QString error;
    if (!HvFleetFile::Load(fleet, error)) {
        std::cerr << "tarvo-station: " << error.toStdString() << "\n";
        return kFailed;
    }
    for (const HvFleetEntry& e : fleet)
        std::cout << Field(e.Address.toUtf8()) << "\t" << Field(e.Name.toUtf8()) << "\t" << Field(e.Profile.toUtf8())
                  << "\n";
    return 0;
}

// Targets are collected first, discovery is started, the event loop runs until Finished or a
// signal cancels it, and then whatever was found is printed and, with --add, merged into the
// fleet.
int Scan(const StationCommand& command) {
    HvScanTargets targets;
    QString error;
    for (const std::string& t : command.Targets)
        if (!targets.Add(QString::fromStdString(t), error)) return Usage(error.toStdString());
    for (const std::string& f : command.Files)
        if (!targets.AddFile(QString::fromStdString(f), error)) return Usage(error.toStdString());
    HvDiscovery discovery;
    // Queued, so quit reaches the application through the event loop instead of being called from
    // inside the code that emits Finished.
    QObject::connect(&discovery, &HvDiscovery::Finished, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!discovery.Start(targets.Addresses(), command.Profiles, command.Settings, error)) {
        std::cerr << "tarvo-station: " << error.toStdString() << "\n";
        return kFailed;
    }
    std::unique_ptr<QSocketNotifier> stop;
    // When socketpair fails, the scan still runs, but Ctrl-C and SIGTERM keep their default action
    // and end the process without printing what was found.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        stop = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(stop.get(), &QSocketNotifier::activated, &discovery, &HvDiscovery::Cancel);
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }
    // The loop is entered only while discovery is still running, since Finished may not come again
    // once it has stopped.
    if (discovery.Running()) QCoreApplication::exec();
    const std::vector<HvFoundAgent> found = discovery.Found();
    std::vector<HvFleetEntry> keep;
    for (const HvFoundAgent& f : found) {
        std::cout << f.Address.toString().toStdString() << "\t" << Field(f.Name) << "\t" << Field(f.Model()) << "\t"
                  << Field(f.Firmware) << "\t" << MacHex(f.Mac) << "\t" << UpTime(f.UpTime) << "\n";
        // f.Profile is an index into command.Profiles, and that profile's label is what the fleet
        // entry records.
        keep.push_back({f.Address.toString(), QString::fromUtf8(f.Name), command.Profiles[size_t(f.Profile)].Label()});
    }
    // Flushed before a Merge error can go to standard error, so the found lines are out even when
    // the fleet cannot be saved.
    std::cout.flush();
    // The fleet file is written only with --add and only when something answered, so an empty scan
    // leaves it untouched.
    if (command.Add && !keep.empty() && !HvFleetFile::Merge(keep, error)) {
        std::cerr << "tarvo-station: " << error.toStdString() << "\n";
        return kFailed;
    }
    // A cancelled scan that found something still ends with 0.
    return found.empty() ? kNothingFound : 0;
}

int Window(const StationCommand& command, int argc, char** argv) {
    // Checked before the QApplication is built, so a machine without a display gets a plain
    // message and status 1 rather than Qt's failure to open a platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::cerr << "tarvo-station: no display for the window; 'scan' and 'list' work without one\n";
        return kFailed;
    }
    QApplication app(argc, argv);
    std::vector<HvFleetEntry> fleet;
    QString error;
    if (!HvFleetFile::Load(fleet, error)) {
        std::cerr << "tarvo-station: " << error.toStdString() << "\n";
        return kFailed;
    }
    TStationForm form(fleet);
    form.Model()->SetPort(command.Settings.Port);
    form.show();
    form.Start();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    StationCommand command;
    try {
        // argv + 1 skips the program name, as Parse expects.
        command = StationCommand::Parse(std::vector<std::string>(argv + 1, argv + argc), &Environment);
    } catch (const std::invalid_argument& e) {
        return Usage(e.what());
    }
    if (command.Help) {
        std::cout << StationCommand::Usage();
        return 0;
    }
    if (command.Version) {
        std::cout << "tarvo-station " << TARVO_VERSION << "\n";
        return 0;
    }
    // Handled before the QCoreApplication below because Window builds its own QApplication, and a
    // process has only one application object.
    if (command.Command == StationCommand::Kind::Window) return Window(command, argc, argv);
    QCoreApplication app(argc, argv);
    return command.Command == StationCommand::Kind::List ? List() : Scan(command);
}
