// tarvo-station: finds the Tarvo access points on the administrator's networks and keeps
// the fleet they make up.
#include "HvDiscovery.h"
#include "HvFleetFile.h"
#include "HvScanTargets.h"
#include "HvText.h"
#include "StationCommand.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kNothingFound = 3;

std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Field(const QByteArray& bytes) {
    return HvPrintableText(std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::string MacHex(const QByteArray& mac) { return mac.toHex().toUpper().toStdString(); }

// "12d 03:04:05" from hundredths of a second.
std::string UpTime(quint32 ticks) {
    const quint32 s = ticks / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ud %02u:%02u:%02u", s / 86400, s / 3600 % 24, s / 60 % 60, s % 60);
    return buf;
}

int Usage(const std::string& message) {
    std::cerr << "tarvo-station: " << message << "\nTry 'tarvo-station --help' for more information.\n";
    return kUsage;
}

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

int Scan(const StationCommand& command) {
    HvScanTargets targets;
    QString error;
    for (const std::string& t : command.Targets)
        if (!targets.Add(QString::fromStdString(t), error)) return Usage(error.toStdString());
    for (const std::string& f : command.Files)
        if (!targets.AddFile(QString::fromStdString(f), error)) return Usage(error.toStdString());
    HvDiscovery discovery;
    QObject::connect(&discovery, &HvDiscovery::Finished, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!discovery.Start(targets.Addresses(), command.Profiles, command.Settings, error)) {
        std::cerr << "tarvo-station: " << error.toStdString() << "\n";
        return kFailed;
    }
    if (discovery.Running()) QCoreApplication::exec();
    const std::vector<HvFoundAgent> found = discovery.Found();
    std::vector<HvFleetEntry> keep;
    for (const HvFoundAgent& f : found) {
        std::cout << f.Address.toString().toStdString() << "\t" << Field(f.Name) << "\t" << Field(f.Model()) << "\t"
                  << Field(f.Firmware) << "\t" << MacHex(f.Mac) << "\t" << UpTime(f.UpTime) << "\n";
        keep.push_back({f.Address.toString(), QString::fromUtf8(f.Name), command.Profiles[size_t(f.Profile)].Label()});
    }
    std::cout.flush();
    if (command.Add && !keep.empty() && !HvFleetFile::Merge(keep, error)) {
        std::cerr << "tarvo-station: " << error.toStdString() << "\n";
        return kFailed;
    }
    return found.empty() ? kNothingFound : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    StationCommand command;
    try {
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
    return command.Command == StationCommand::Kind::List ? List() : Scan(command);
}
