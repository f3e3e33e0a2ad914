#include "HvLaunchParams.h"

#include "HvIniFile.h"

#include <climits>
#include <cstring>
#include <optional>

namespace {
const QString kSection = QStringLiteral("Program Information");

// A whole number in int range, optionally signed and surrounded by blanks; the increment
// of the "counted from 0" fields must stay in range too.
std::optional<int> WholeNumber(const QString& text, int add = 0) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v + add < INT_MIN || v + add > INT_MAX)
        return std::nullopt;
    return static_cast<int>(v + add);
}

QString SwitchError(const QString& sw) {
    return QStringLiteral("The launch switch \"%1\" needs a whole number.").arg(sw);
}

enum class Kind { Text, Number, NumberPlusOne };

struct Switch {
    const char* name;
    Kind kind;
    bool version3Only;
    QString HvLaunchSettings::* text;
    int HvLaunchSettings::* number;
};

// In the order they are looked for; the first one found in an argument decides it.
const Switch kSwitches[] = {
    {"/R", Kind::Text, false, &HvLaunchSettings::ReadCommunity, nullptr},
    {"/W", Kind::Text, false, &HvLaunchSettings::WriteCommunity, nullptr},
    {"/v", Kind::Number, false, nullptr, &HvLaunchSettings::Version},
    {"/t", Kind::Number, true, nullptr, &HvLaunchSettings::Port},
    {"/c", Kind::Text, true, &HvLaunchSettings::ContextName, nullptr},
    {"/d", Kind::Text, true, &HvLaunchSettings::ContextEngineID, nullptr},
    {"/m", Kind::Number, true, nullptr, &HvLaunchSettings::SecurityModel},
    {"/l", Kind::NumberPlusOne, true, nullptr, &HvLaunchSettings::SecurityLevel},
    {"/n", Kind::Text, true, &HvLaunchSettings::SecurityName, nullptr},
    {"/A", Kind::Text, true, &HvLaunchSettings::AuthPassword, nullptr},
    {"/P", Kind::Text, true, &HvLaunchSettings::PrivPassword, nullptr},
    {"/a", Kind::NumberPlusOne, true, nullptr, &HvLaunchSettings::AuthProtocol},
    {"/p", Kind::NumberPlusOne, true, nullptr, &HvLaunchSettings::PrivProtocol},
};

enum class When { Always, NotEmpty, NotZero };

struct CfgKey {
    const char* name;
    Kind kind;
    When when;
    QString HvLaunchSettings::* text;
    int HvLaunchSettings::* number;
};

// In the order they are read. The file counts levels and protocols from 0, the session from 1.
const CfgKey kCfgKeys[] = {
    {"AgentPort", Kind::Number, When::Always, nullptr, &HvLaunchSettings::Port},
    {"Version", Kind::Number, When::Always, nullptr, &HvLaunchSettings::Version},
    {"ContextName", Kind::Text, When::NotEmpty, &HvLaunchSettings::ContextName, nullptr},
    {"ContextEngineID", Kind::Text, When::Always, &HvLaunchSettings::ContextEngineID, nullptr},
    {"SecurityModel", Kind::Number, When::Always, nullptr, &HvLaunchSettings::SecurityModel},
    {"SecurityLevel", Kind::NumberPlusOne, When::NotZero, nullptr, &HvLaunchSettings::SecurityLevel},
    {"SecurityName", Kind::Text, When::Always, &HvLaunchSettings::SecurityName, nullptr},
    {"AuthProtocol", Kind::NumberPlusOne, When::NotZero, nullptr, &HvLaunchSettings::AuthProtocol},
    {"PrivProtocol", Kind::NumberPlusOne, When::NotZero, nullptr, &HvLaunchSettings::PrivProtocol},
    {"AuthPassword", Kind::Text, When::NotEmpty, &HvLaunchSettings::AuthPassword, nullptr},
    {"PrivPassword", Kind::Text, When::NotEmpty, &HvLaunchSettings::PrivPassword, nullptr},
};
}  // namespace

QString HvLaunchParams::Parse(const QStringList& arguments, HvLaunchSettings& settings) {
    for (const QString& argument : arguments) {
        const qsizetype at = argument.indexOf(QStringLiteral("/I"));
        if (at >= 0) {
            agentAddressText_ = argument.mid(at + 2);
            settings.Address = agentAddressText_;
            continue;
        }
        if (QString error = ApplyCfgFile(settings); !error.isEmpty())
            return error;
        if (QString error = ApplySwitch(argument, settings); !error.isEmpty())
            return error;
    }
    return {};
}

QString HvLaunchParams::ApplyCfgFile(HvLaunchSettings& settings) {
    const HvIniFile cfg(CfgFileName());
    if (!cfg.Exists())
        return {};
    for (const CfgKey& key : kCfgKeys) {
        const QString value = cfg.Value(kSection, QString::fromLatin1(key.name));
        if ((key.when == When::NotEmpty && value.isEmpty()) || (key.when == When::NotZero && value == u"0"))
            continue;
        if (key.kind == Kind::Text) {
            settings.*key.text = value;
            continue;
        }
        const auto number = WholeNumber(value, key.kind == Kind::NumberPlusOne ? 1 : 0);
        if (!number)
            return QStringLiteral("The key \"%1\" in \"%2\" is missing or holds no whole number.")
                .arg(QString::fromLatin1(key.name), CfgFileName());
        settings.*key.number = *number;
        if (key.number == &HvLaunchSettings::Version)
            cfgVersionText_ = QString::number(*number);
    }
    return {};
}

QString HvLaunchParams::ApplySwitch(const QString& argument, HvLaunchSettings& settings) {
    for (const Switch& sw : kSwitches) {
        if (sw.version3Only && cfgVersionText_ != u"3" && settings.Version != 3)
            break;  // the remaining switches are all version-3 only
        const QString name = QString::fromLatin1(sw.name);
        const qsizetype at = argument.indexOf(name);
        if (at < 0)
            continue;
        const QString value = argument.mid(at + name.size());
        if (sw.kind == Kind::Text) {
            settings.*sw.text = value;
        } else {
            const auto number = WholeNumber(value, sw.kind == Kind::NumberPlusOne ? 1 : 0);
            if (!number)
                return SwitchError(name);
            settings.*sw.number = *number;
        }
        return {};
    }
    return {};
}

void HvLaunchParams::WipeArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i])
            std::memset(argv[i], 0, std::strlen(argv[i]));
}
