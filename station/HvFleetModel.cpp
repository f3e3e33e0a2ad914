// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvFleetModel.h"

#include "HvScanTargets.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A silent device is asked again after 1, 2, 4 and at most 6 intervals.
int BackOff(int misses) { return std::min(1 << std::min(misses - 1, 3), 6); }

}  // namespace

// Fleet polling uses a smaller window and rate than a scan: 64 in flight at 200 packets a second.
// Nothing is sent until Start.
HvFleetModel::HvFleetModel(QObject* parent) : QAbstractTableModel(parent) {
    settings_.Retries = 1;
    settings_.TimeoutMs = 1000;
    settings_.Window = 64;
    settings_.Rate = 200;
    settings_.AllAgents = true;  // to tell a device that is no Tarvo any more from a silent one
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, &HvFleetModel::Poll);
}

HvFleetModel::~HvFleetModel() = default;

// Rows start with no answer. Rounds already running keep their address lists and find their rows
// again by address when they finish.
void HvFleetModel::SetFleet(const std::vector<HvFleetEntry>& fleet) {
    beginResetModel();
    rows_.clear();
    for (const HvFleetEntry& e : fleet) {
        Row r;
        r.entry = e;
        rows_.push_back(std::move(r));
    }
    endResetModel();
}

std::vector<HvFleetEntry> HvFleetModel::Fleet() const {
    std::vector<HvFleetEntry> out;
    for (const Row& r : rows_)
        out.push_back(r.entry);
    return out;
}

// Applies to rounds started afterwards. A running timer restarts with the new interval, and a
// stopped one stays stopped.
void HvFleetModel::SetTiming(int intervalMs, int timeoutMs, int retries) {
    interval_ = intervalMs;
    settings_.TimeoutMs = timeoutMs;
    settings_.Retries = retries;
    if (timer_.isActive()) timer_.start(interval_);
}

void HvFleetModel::Start() {
    // Polls at once, then on every tick. Rows not yet due are skipped inside Poll.
    timer_.start(interval_);
    Poll();
}

bool HvFleetModel::AddDevice(const QString& address, const QString& profile, QString& error) {
    // The address is stored in QHostAddress's text form, and the duplicate check compares that
    // form, so two spellings of one address count as the same device.
    const QHostAddress a(address.trimmed());
    if (a.isNull()) {
        error = QStringLiteral("\"%1\" is no IP address").arg(address);
        return false;
    }
    if (RowOf(a.toString()) >= 0) {
        error = QStringLiteral("%1 is already in the fleet").arg(a.toString());
        return false;
    }
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    Row r;
    r.entry = {a.toString(), QString(), profile};
    rows_.push_back(std::move(r));
    endInsertRows();
    // Polls at once, so the new row gets a state without waiting for the next tick.
    Poll();
    return true;
}

// A row removed while its round runs is skipped when the round finishes, because RowOf no longer
// finds it.
void HvFleetModel::RemoveDevice(int row) {
    if (row < 0 || row >= int(rows_.size())) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void HvFleetModel::Rename(int row, const QString& name) {
    if (row < 0 || row >= int(rows_.size())) return;
    rows_[size_t(row)].entry.Name = name;
    Changed(row);
}

int HvFleetModel::RowOf(const QString& address) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].entry.Address == address) return int(i);
    return -1;
}

// Repaints every column of the row.
void HvFleetModel::Changed(int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); }

// The profile a fleet line names ("v2c community #1", "v3 user NAME"), with the secret the
// source gives for it, asked once per run.
bool HvFleetModel::Profile(const QString& label, HvScanProfile& out) {
    if (auto known = profiles_.find(label); known != profiles_.end()) {
        out = known->second;
        return true;
    }
    if (refused_.count(label)) return false;
    static const QRegularExpression community(QStringLiteral("^(v1|v2c) community #(\\d+)$"));
    static const QRegularExpression user(QStringLiteral("^v3 user (.+)$"));
    HvScanProfile p;
    // Stays 1 for a v3 label; a community label takes the number after "#".
    p.Index = 1;
    if (const auto m = community.match(label); m.hasMatch()) {
        p.Version = m.captured(1) == u"v1" ? 0 : 1;
        p.Index = m.captured(2).toInt();
    } else if (const auto u = user.match(label); u.hasMatch()) {
        p.Version = 3;
        p.User.Name = u.captured(1).toStdString();
    } else {
        refused_[label] = true;
        return false;
    }
    // secrets_ fills in the community or the v3 keys. With no callback set, every label is
    // refused.
    if (!secrets_ || !secrets_(p)) {
        refused_[label] = true;
        return false;
    }
    profiles_[label] = p;
    out = p;
    return true;
}

void HvFleetModel::Poll() {
    // Groups the due rows by profile label and starts one discovery per label. A label whose round
    // is still running is skipped entirely, so each label has at most one round at a time.
    const qint64 now = clock_.elapsed();
    std::map<QString, std::vector<QString>> due;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& r = rows_[i];
        if (r.polling || r.due > now || rounds_.count(r.entry.Profile)) continue;
        HvScanProfile p;
        if (!Profile(r.entry.Profile, p)) {
            if (r.status != Status::NoSecret) {
                r.status = Status::NoSecret;
                Changed(int(i));
            }
            continue;
        }
        due[r.entry.Profile].push_back(r.entry.Address);
    }
    for (auto& [label, addresses] : due) {
        Round round;
        round.discovery = std::make_unique<HvDiscovery>();
        std::vector<QHostAddress> targets;
        for (const QString& a : addresses)
            targets.emplace_back(a);
        const QString profile = label;
        connect(
            round.discovery.get(), &HvDiscovery::Finished, this, [this, profile] { Finish(profile); },
            Qt::QueuedConnection);
        QString error;
        // On a failed start the round is destroyed at the end of this iteration. Its rows are not
        // marked polling, so they are tried again on the next tick.
        if (!round.discovery->Start(targets, {profiles_[label]}, settings_, error)) continue;
        for (const QString& a : addresses)
            rows_[size_t(RowOf(a))].polling = true;
        round.addresses = addresses;
        rounds_[label] = std::move(round);
    }
}

void HvFleetModel::Finish(const QString& profile) {
    const auto it = rounds_.find(profile);
    if (it == rounds_.end()) return;
    const std::vector<HvFoundAgent> found = it->second.discovery->Found();
    const std::vector<QHostAddress> refused = it->second.discovery->Refused();
    const qint64 now = clock_.elapsed();
    // Every address of the round gets a result: a matched answer resets the back-off, and any
    // other outcome counts a miss.
    for (const QString& address : it->second.addresses) {
        const int row = RowOf(address);
        if (row < 0) continue;  // removed while polled
        Row& r = rows_[size_t(row)];
        r.polling = false;
        const QHostAddress a(address);
        const auto answer = std::find_if(found.begin(), found.end(), [&](const HvFoundAgent& f) {
            return f.Address.isEqual(a, QHostAddress::TolerantConversion);
        });
        if (answer != found.end()) {
            r.last = *answer;
            r.lastAnswer = QDateTime::currentDateTime();
            // settings_.AllAgents is set, so a device that is no longer a Tarvo still appears in
            // found and is told apart from a silent one.
            r.status = answer->Tarvo ? Status::Answering : Status::NotTarvo;
            r.misses = 0;
            r.silentSince = {};
            r.due = now + interval_;
        } else {
            const bool wrong = std::any_of(refused.begin(), refused.end(), [&](const QHostAddress& x) {
                return x.isEqual(a, QHostAddress::TolerantConversion);
            });
            // Stamped only at the first miss, so it shows when the silence began.
            if (r.misses++ == 0) r.silentSince = QDateTime::currentDateTime();
            r.status = wrong ? Status::WrongCredentials : Status::Silent;
            // With an interval of 60000 ms, misses 1 to 5 set the next poll 60, 120, 240, 360 and
            // 360 s ahead.
            r.due = now + qint64(interval_) * BackOff(r.misses);
        }
        Changed(row);
    }
    // The discovery is deleted later: this runs from its own signal.
    it->second.discovery.release()->deleteLater();
    rounds_.erase(it);
    emit PollFinished();
}

int HvFleetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int HvFleetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString HvFleetModel::UpTimeText(quint32 ticks) {
    // Ticks are hundredths of a second: 9000000 ticks are 90000 s, shown as "1d 01:00:00".
    const quint32 s = ticks / 100;
    return QStringLiteral("%1d %2:%3:%4")
        .arg(s / 86400)
        .arg(s / 3600 % 24, 2, 10, QChar(u'0'))
        .arg(s / 60 % 60, 2, 10, QChar(u'0'))
        .arg(s % 60, 2, 10, QChar(u'0'));
}

QVariant HvFleetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[size_t(index.row())];
    const bool seen = r.lastAnswer.isValid();
    const auto text = [](const QByteArray& b) { return QString::fromUtf8(b); };
    // Four values. Power and AP status are 1 while the device is answering and 0 otherwise. Each
    // wireless lamp is 1 when answering in mode 1, -1 when answering in any other mode, and 0 when
    // not answering.
    if (role == LampsRole && index.column() == Lamps) {
        const bool alive = r.status == Status::Answering;
        const auto wireless = [&](int mode) { return alive && mode == 1 ? 1 : alive ? -1 : 0; };
        return QVariantList{alive ? 1 : 0, alive ? 1 : 0, wireless(r.last.Lamp24Mode), wireless(r.last.Lamp5Mode)};
    }
    // IPv4 addresses sort as numbers and up time as a number. IPv6 addresses sort as text, and the
    // other columns by their display text.
    if (role == SortRole) {
        switch (index.column()) {
        case Address: {
            const QHostAddress a(r.entry.Address);
            return a.protocol() == QAbstractSocket::IPv4Protocol ? QVariant(qulonglong(a.toIPv4Address()))
                                                                 : QVariant(r.entry.Address);
        }
        case UpTime:
            return seen ? QVariant(qulonglong(r.last.UpTime)) : QVariant(qulonglong(0));
        case LastAnswer:
            return r.lastAnswer;
        default:
            return data(index, Qt::DisplayRole);
        }
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
    case Address:
        return r.entry.Address;
    case Name:
        // A name set by hand wins. With none, the name the device last reported is shown.
        return r.entry.Name.isEmpty() && seen ? text(r.last.Name) : r.entry.Name;
    case Location:
        return text(r.last.Location);
    case Model:
        return text(r.last.Model());
    case Firmware:
        return text(r.last.Firmware);
    case UpTime:
        return seen ? UpTimeText(r.last.UpTime) : QString();
    case Lamps: {
        const QVariantList lamps = data(index, LampsRole).toList();
        static const char* names[] = {"power", "AP status", "2.4 GHz", "5 GHz"};
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts << QStringLiteral("%1 %2").arg(QLatin1String(names[i]), lamps[i].toInt() > 0 ? QStringLiteral("lit")
                                                                          : lamps[i].toInt() == 0
                                                                              ? QStringLiteral("dark")
                                                                              : QStringLiteral("off"));
        // The cell has no display text, only the tooltip, for example "power lit, AP status lit,
        // 2.4 GHz off, 5 GHz lit".
        return role == Qt::ToolTipRole ? parts.join(QStringLiteral(", ")) : QVariant();
    }
    case LastAnswer:
        return seen ? r.lastAnswer.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    case State:
        switch (r.status) {
        case Status::NotPolled:
            return QStringLiteral("not polled yet");
        case Status::Answering:
            return QStringLiteral("answering");
        case Status::Silent:
            return QStringLiteral("silent since %1").arg(r.silentSince.toString(QStringLiteral("HH:mm:ss")));
        case Status::WrongCredentials:
            return QStringLiteral("wrong credentials");
        case Status::NotTarvo:
            return QStringLiteral("not a Tarvo any more");
        case Status::NoSecret:
            return QStringLiteral("no credentials for %1").arg(r.entry.Profile);
        }
    }
    return {};
}

QVariant HvFleetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* titles[] = {"Address", "Name",  "Location",    "Model", "Firmware",
                                   "Up time", "Lamps", "Last answer", "State"};
    // Everything except the horizontal display titles goes to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(titles[section]);
}
