// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvLaunchParams.h"

#include "HvIniFile.h"
#include "HvLogging.h"

#include <QFileInfo>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {
const QString kSection = QStringLiteral("Program Information");

using TextField = std::string& (*)(HvLaunchSettings&);
using NumberField = void (*)(HvLaunchSettings&, int);

struct Number {
    NumberField set;
    int add;  // 1 for the fields the file and switches count from 0
    long long low, high;
    const char* choices = nullptr;  // when only some values in low..high mean something: what they are
    bool (*takes)(long long) = nullptr;
};

constexpr long long kIntLow = INT_MIN, kIntHigh = INT_MAX;

// A whole number, optionally signed and surrounded by blanks, that fits its field after
// the increment.
std::optional<int> WholeNumber(const QString& text, const Number& n) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v + n.add < n.low || v + n.add > n.high || (n.takes && !n.takes(v))) return std::nullopt;
    return static_cast<int>(v + n.add);
}

QString RangeText(const Number& n) {
    if (n.choices) return QString::fromLatin1(n.choices);
    if (n.low == kIntLow) return QStringLiteral("a whole number");
    return QStringLiteral("a whole number from %1 to %2").arg(n.low - n.add).arg(n.high - n.add);
}

// clang-format off
const Number kPort{[](HvLaunchSettings& s, int v) { s.Device.Port = static_cast<std::uint16_t>(v); }, 0, 0, 65535};
// Any other number would reach the session as SNMPv1 without a word.
const Number kVersion{[](HvLaunchSettings& s, int v) { s.Security.Version = static_cast<std::uint8_t>(v); }, 0, 0, 3,
                      "0 (SNMPv1), 1 (SNMPv2c) or 3 (SNMPv3)", [](long long v) { return v != 2; }};
const Number kModel{[](HvLaunchSettings& s, int v) { s.Security.SecurityModel = v; }, 0, kIntLow, kIntHigh};
const Number kLevel{[](HvLaunchSettings& s, int v) { s.Security.SecurityLevel = v; }, 1, kIntLow, kIntHigh};
const Number kAuth{[](HvLaunchSettings& s, int v) { s.Security.AuthProtocol = v; }, 1, kIntLow, kIntHigh};
const Number kPriv{[](HvLaunchSettings& s, int v) { s.Security.PrivProtocol = v; }, 1, kIntLow, kIntHigh};

std::string& ReadCommunity(HvLaunchSettings& s) { return s.Security.ReadCommunity; }
std::string& WriteCommunity(HvLaunchSettings& s) { return s.Security.WriteCommunity; }
std::string& ContextName(HvLaunchSettings& s) { return s.Scope.ContextName; }
std::string& ContextEngineID(HvLaunchSettings& s) { return s.Scope.ContextEngineID; }
std::string& SecurityName(HvLaunchSettings& s) { return s.Security.SecurityName; }
std::string& AuthPassword(HvLaunchSettings& s) { return s.Security.AuthPassword; }
std::string& PrivPassword(HvLaunchSettings& s) { return s.Security.PrivPassword; }

struct Switch {
    const char* name;
    bool version3Only;
    TextField text;        // or
    const Number* number;
};

// In the order they are looked for; the first one found in an argument decides it.
const Switch kSwitches[] = {
    {"/R", false, ReadCommunity, nullptr},
    {"/W", false, WriteCommunity, nullptr},
    {"/v", false, nullptr, &kVersion},
    {"/t", true, nullptr, &kPort},
    {"/c", true, ContextName, nullptr},
    {"/d", true, ContextEngineID, nullptr},
    {"/m", true, nullptr, &kModel},
    {"/l", true, nullptr, &kLevel},
    {"/n", true, SecurityName, nullptr},
    {"/A", true, AuthPassword, nullptr},
    {"/P", true, PrivPassword, nullptr},
    {"/a", true, nullptr, &kAuth},
    {"/p", true, nullptr, &kPriv},
};

enum class When { Always, NotEmpty, NotZero };

struct CfgKey {
    const char* name;
    When when;
    TextField text;
    const Number* number;
};

// In the order they are read. The file counts levels and protocols from 0, the session from 1.
const CfgKey kCfgKeys[] = {
    {"AgentPort", When::Always, nullptr, &kPort},
    {"Version", When::Always, nullptr, &kVersion},
    {"ContextName", When::NotEmpty, ContextName, nullptr},
    {"ContextEngineID", When::Always, ContextEngineID, nullptr},
    {"SecurityModel", When::Always, nullptr, &kModel},
    {"SecurityLevel", When::NotZero, nullptr, &kLevel},
    {"SecurityName", When::Always, SecurityName, nullptr},
    {"AuthProtocol", When::NotZero, nullptr, &kAuth},
    {"PrivProtocol", When::NotZero, nullptr, &kPriv},
    {"AuthPassword", When::NotEmpty, AuthPassword, nullptr},
    {"PrivPassword", When::NotEmpty, PrivPassword, nullptr},
};
// clang-format on

// The text after the first "/I", or nothing when the argument holds none.
std::optional<QString> AddressIn(const QString& argument) {
    const qsizetype at = argument.indexOf(QStringLiteral("/I"));
    if (at < 0) return std::nullopt;
    return argument.mid(at + 2);
}
}  // namespace

QString HvLaunchParams::Parse(const QStringList& arguments, HvLaunchSettings& settings) {
    // The address becomes part of the ".cfg" file name: refuse anything that would make it a
    // path elsewhere before the first file is read. No IP address or host name holds these.
    for (const QString& argument : arguments) {
        const std::optional<QString> address = AddressIn(argument);
        if (!address) continue;
        if (address->trimmed().isEmpty())
            return QStringLiteral("The launch switch \"/I\" needs an IP address or host name; it is empty.");
        if (address->contains(u'/') || address->contains(u'\\') || address->contains(QStringLiteral("..")))
            return QStringLiteral(
                "The launch switch \"/I\" needs an IP address or host name; "
                "\"/\", \"\\\" and \"..\" are not allowed in it.");
    }
    for (const QString& argument : arguments) {
        if (const std::optional<QString> address = AddressIn(argument)) {
            agentAddressText_ = *address;
            settings.Device.Address = agentAddressText_.toStdString();
            continue;
        }
        if (QString error = ApplyCfgFile(settings); !error.isEmpty()) return error;
        if (QString error = ApplySwitch(argument, settings); !error.isEmpty()) return error;
    }
    // An SNMPv3 exchange without a user name is nothing the device can answer, and the
    // engine must never see one.
    if (settings.Security.Version == 3 && settings.Security.SecurityName.empty()) {
        if (securityNameFrom_.isEmpty())
            return QStringLiteral(
                       "SNMPv3 needs a user name: give it with the launch switch \"/n\" or the key "
                       "\"SecurityName\" in \"%1\".")
                .arg(CfgFileName());
        return QStringLiteral("SNMPv3 needs a user name, but %1 is empty.").arg(securityNameFrom_);
    }
    // What start-up made of the switches and the file; communities and passwords stay out.
    const HvSNMPSecurity& s = settings.Security;
    qCDebug(lcShell, "device file \"%s\": %s", qUtf8Printable(CfgFileName()),
            QFileInfo(CfgFileName()).isFile() ? "present" : "not found");
    qCDebug(lcShell, "agent %s port %u, version %u (0 SNMPv1, 1 SNMPv2c, 3 SNMPv3)", settings.Device.Address.c_str(),
            settings.Device.Port, s.Version);
    if (s.Version == 3 || cfgVersionText_ == u"3")
        qCDebug(lcShell, "SNMPv3 user \"%s\", level %d, authentication %d, privacy %d, context \"%s\"",
                s.SecurityName.c_str(), s.SecurityLevel, s.AuthProtocol, s.PrivProtocol,
                settings.Scope.ContextName.c_str());
    return {};
}

QString HvLaunchParams::ApplyCfgFile(HvLaunchSettings& settings) {
    const HvIniFile cfg(CfgFileName());
    if (!cfg.Error().isEmpty())
        return QStringLiteral("The configuration file \"%1\" cannot be read: %2.").arg(CfgFileName(), cfg.Error());
    if (!cfg.Exists()) return {};
    for (const CfgKey& key : kCfgKeys) {
        const QString value = cfg.Value(kSection, QString::fromLatin1(key.name));
        if ((key.when == When::NotEmpty && value.isEmpty()) || (key.when == When::NotZero && value == u"0")) continue;
        if (key.text) {
            key.text(settings) = value.toStdString();
            if (key.text == SecurityName)
                securityNameFrom_ = QStringLiteral("the key \"SecurityName\" in \"%1\"").arg(CfgFileName());
            continue;
        }
        const auto number = WholeNumber(value, *key.number);
        if (!number)
            return QStringLiteral("The key \"%1\" in \"%2\" is missing or does not hold %3.")
                .arg(QString::fromLatin1(key.name), CfgFileName(), RangeText(*key.number));
        key.number->set(settings, *number);
        if (key.number == &kVersion) cfgVersionText_ = QString::number(*number);
    }
    return {};
}

QString HvLaunchParams::ApplySwitch(const QString& argument, HvLaunchSettings& settings) {
    for (const Switch& sw : kSwitches) {
        if (sw.version3Only && cfgVersionText_ != u"3" && settings.Security.Version != 3)
            break;  // the remaining switches are all version-3 only
        const QString name = QString::fromLatin1(sw.name);
        const qsizetype at = argument.indexOf(name);
        if (at < 0) continue;
        const QString value = argument.mid(at + name.size());
        if (sw.text) {
            sw.text(settings) = value.toStdString();
            if (sw.text == SecurityName) securityNameFrom_ = QStringLiteral("the launch switch \"/n\"");
            return {};
        }
        const auto number = WholeNumber(value, *sw.number);
        if (!number) return QStringLiteral("The launch switch \"%1\" needs %2.").arg(name, RangeText(*sw.number));
        sw.number->set(settings, *number);
        return {};
    }
    return {};
}

void HvLaunchParams::WipeArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i]) std::memset(argv[i], 0, std::strlen(argv[i]));
}
