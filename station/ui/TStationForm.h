// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The station's main window: the fleet, one row per device, polled in the background,
// sorted and filtered through a proxy. Devices are added, removed and renamed here; the
// fleet file follows. Secrets are asked once per run and kept in memory only.
#include "HvFleetModel.h"

#include <QMainWindow>
#include <QSortFilterProxyModel>

#include <memory>

namespace Ui {
class StationForm;
}

class TStationForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TStationForm(const std::vector<HvFleetEntry>& fleet, QWidget* parent = nullptr);
    ~TStationForm() override;

    HvFleetModel* Model() { return &model_; }
    QSortFilterProxyModel* Proxy() { return &proxy_; }
    void Start() { model_.Start(); }

    // What the buttons do once their dialog is answered; false with the reason on the status bar.
    bool AddDevice(const QString& address);
    bool RenameSelected(const QString& name);
    bool RemoveSelected();

private:
    void OnAdd();
    void OnRename();
    bool Save();
    int SelectedRow() const;
    // The dialog asking for a profile's secret; false when cancelled.
    bool AskSecret(HvScanProfile& profile);

    std::unique_ptr<Ui::StationForm> ui_;
    HvFleetModel model_;
    QSortFilterProxyModel proxy_;
};
