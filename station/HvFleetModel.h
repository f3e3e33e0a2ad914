// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fleet as a table: one row per known device, polled in the background. Every device
// due is read through one HvDiscovery per credential profile (a socket per address family,
// whatever the fleet's size); an answering device is polled every Interval, a silent one
// less often the longer it stays silent. Rows are updated in place, never rebuilt.
#include "HvDiscovery.h"
#include "HvFleetFile.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class HvFleetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, Name, Location, Model, Firmware, UpTime, Lamps, LastAnswer, State, ColumnCount };
    enum class Status { NotPolled, Answering, Silent, WrongCredentials, NotTarvo, NoSecret };
    // Lamps column: a QVariantList of four ints, power, AP status, 2.4 GHz, 5 GHz: 1 lit,
    // 0 dark, -1 not drawn.
    static constexpr int LampsRole = Qt::UserRole + 1;
    // The value to sort by (numbers for addresses, uptimes and times).
    static constexpr int SortRole = Qt::UserRole + 2;

    // Asked once per profile and run for the profile's secret; false when the user gives none.
    using SecretSource = std::function<bool(HvScanProfile& profile)>;

    explicit HvFleetModel(QObject* parent = nullptr);
    ~HvFleetModel() override;

    void SetFleet(const std::vector<HvFleetEntry>& fleet);
    std::vector<HvFleetEntry> Fleet() const;
    void SetSecretSource(SecretSource source) { secrets_ = std::move(source); }
    // Polling: every `intervalMs` (10 s), `port` and the time-out of one try.
    void SetTiming(int intervalMs, int timeoutMs, int retries);
    void SetPort(quint16 port) { settings_.Port = port; }
    void Start();

    // False with `error` for a bad address or one already known.
    bool AddDevice(const QString& address, const QString& profile, QString& error);
    void RemoveDevice(int row);
    void Rename(int row, const QString& name);
    Status StatusOf(int row) const { return rows_[size_t(row)].status; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString UpTimeText(quint32 ticks);

signals:
    void PollFinished();

private:
    struct Row {
        HvFleetEntry entry;
        HvFoundAgent last;  // the last answer's values
        Status status = Status::NotPolled;
        QDateTime lastAnswer, silentSince;
        int misses = 0;
        qint64 due = 0;  // when to poll next, on the model's clock
        bool polling = false;
    };
    struct Round {
        std::unique_ptr<HvDiscovery> discovery;
        std::vector<QString> addresses;
    };
    void Poll();
    void Finish(const QString& profile);
    bool Profile(const QString& label, HvScanProfile& out);
    int RowOf(const QString& address) const;
    void Changed(int row);

    std::vector<Row> rows_;
    std::map<QString, HvScanProfile> profiles_;  // with their secrets, for this run only
    std::map<QString, bool> refused_;            // profiles the user gave no secret for
    std::map<QString, Round> rounds_;
    SecretSource secrets_;
    HvScanSettings settings_;
    int interval_ = 10000;
    QTimer timer_;
    QElapsedTimer clock_;
};
