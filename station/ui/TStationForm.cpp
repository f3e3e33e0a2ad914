// SPDX-License-Identifier: GPL-3.0-or-later
#include "TStationForm.h"

#include "HvLamp.h"
#include "ui_TStationForm.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The four lamps as the front panel draws them: filled rectangles without outline, lime when
// lit, black when dark, nothing for a wireless lamp that is off. The tooltip says the same.
class LampDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // In pixels. Lamp i starts at left + 8 + i * 26, so four lamps end 112 pixels in, which is the
    // width sizeHint asks for.
    static constexpr int W = 18, H = 8, Gap = 8;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base class draws the background and selection first, so the lamps are painted over
        // them.
        QStyledItemDelegate::paint(painter, option, index);
        const QVariantList lamps = index.data(HvFleetModel::LampsRole).toList();
        // Centred vertically: in a 24-pixel row the lamps start 8 pixels down.
        const int top = option.rect.top() + (option.rect.height() - H) / 2;
        for (int i = 0; i < lamps.size(); ++i) {
            // A -1 lamp leaves its slot empty, so the lamps after it keep their places.
            if (lamps[i].toInt() < 0) continue;
            painter->fillRect(QRect(option.rect.left() + Gap + i * (W + Gap), top, W, H),
                              lamps[i].toInt() > 0 ? HvLamp::Lime : HvLamp::Black);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // At least 8 + 4 * 26 = 112 by 12 pixels, and never smaller than the base size.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(Gap + 4 * (W + Gap), H + 4));
    }
};

}  // namespace

TStationForm::TStationForm(const std::vector<HvFleetEntry>& fleet, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::StationForm>()) {
    ui_->setupUi(this);
    // The fleet is loaded before the proxy and the view are attached.
    model_.SetFleet(fleet);
    // The model asks through this for each profile's secret, once per profile.
    model_.SetSecretSource([this](HvScanProfile& p) { return AskSecret(p); });
    proxy_.setSourceModel(&model_);
    // Sorting uses the model's SortRole values, so addresses sort as numbers and not as text.
    proxy_.setSortRole(HvFleetModel::SortRole);
    // -1 matches the filter text against every column.
    proxy_.setFilterKeyColumn(-1);
    proxy_.setFilterCaseSensitivity(Qt::CaseInsensitive);
    ui_->FleetView->setModel(&proxy_);
    // The delegate is parented to the view, which deletes it.
    ui_->FleetView->setItemDelegateForColumn(HvFleetModel::Lamps, new LampDelegate(ui_->FleetView));
    ui_->FleetView->sortByColumn(HvFleetModel::Address, Qt::AscendingOrder);
    ui_->FleetView->horizontalHeader()->setStretchLastSection(true);
    ui_->FleetView->verticalHeader()->hide();
    ui_->FleetView->resizeColumnsToContents();
    // The filter text is matched literally, not as a pattern.
    connect(ui_->FilterEdit, &QLineEdit::textChanged, &proxy_, &QSortFilterProxyModel::setFilterFixedString);
    connect(ui_->AddButton, &QPushButton::clicked, this, &TStationForm::OnAdd);
    connect(ui_->RenameButton, &QPushButton::clicked, this, &TStationForm::OnRename);
    connect(ui_->RemoveButton, &QPushButton::clicked, this, &TStationForm::RemoveSelected);
    connect(&model_, &HvFleetModel::PollFinished, this,
            [this] { ui_->StatusBar->showMessage(QStringLiteral("%1 devices").arg(model_.rowCount())); });
}

TStationForm::~TStationForm() = default;

bool TStationForm::AskSecret(HvScanProfile& profile) {
    // Declining returns false, the same answer a cancelled dialog gives.
    if (profile.Version == 3) {
        // SNMPv3 users need protocols and levels the fleet does not keep yet.
        ui_->StatusBar->showMessage(QStringLiteral("%1: SNMPv3 users are not polled yet").arg(profile.Label()));
        return false;
    }
    bool ok = false;
    const QString community = QInputDialog::getText(
        this, QStringLiteral("Credentials"),
        QStringLiteral("Read community of %1 (kept in memory for this run only):").arg(profile.Label()),
        QLineEdit::Password, QString(), &ok);
    // Cancel and an empty community both count as no secret.
    if (!ok || community.isEmpty()) return false;
    profile.Community = community.toStdString();
    return true;
}

int TStationForm::SelectedRow() const {
    const QModelIndexList rows = ui_->FleetView->selectionModel()->selectedRows();
    // Selection indexes belong to the sorted, filtered proxy. mapToSource turns the first one into
    // the model's row, which Rename and RemoveDevice need. The result is -1 when nothing is
    // selected.
    return rows.isEmpty() ? -1 : proxy_.mapToSource(rows.first()).row();
}

bool TStationForm::Save() {
    QString error;
    // The whole fleet is written after every change. On failure the change stays in the model and
    // only the status bar reports it.
    if (HvFleetFile::Save(model_.Fleet(), error)) return true;
    ui_->StatusBar->showMessage(error);
    return false;
}

void TStationForm::OnAdd() {
    bool ok = false;
    const QString address = QInputDialog::getText(this, QStringLiteral("Add a device"), QStringLiteral("IP address:"),
                                                  QLineEdit::Normal, QString(), &ok);
    // Cancel adds nothing. An empty address given with OK reaches the model, which rejects it.
    if (ok) AddDevice(address);
}

bool TStationForm::AddDevice(const QString& address) {
    // A device added by hand answers to the fleet's first profile.
    const std::vector<HvFleetEntry> fleet = model_.Fleet();
    // An empty fleet has no profile to copy, so a fixed label is used.
    const QString profile = fleet.empty() ? QStringLiteral("v2c community #1") : fleet.front().Profile;
    QString error;
    if (!model_.AddDevice(address, profile, error)) {
        ui_->StatusBar->showMessage(error);
        return false;
    }
    // True only when the model accepted the device and the file was written.
    return Save();
}

void TStationForm::OnRename() {
    const int row = SelectedRow();
    if (row < 0) return;
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Rename"), QStringLiteral("Name in this station:"),
                              QLineEdit::Normal, model_.data(model_.index(row, HvFleetModel::Name)).toString(), &ok);
    if (ok) RenameSelected(name);
}

bool TStationForm::RenameSelected(const QString& name) {
    // The selection is read again, since this is also called directly, without OnRename.
    const int row = SelectedRow();
    if (row < 0) return false;
    // simplified trims both ends and collapses inner runs of whitespace into single spaces.
    model_.Rename(row, name.simplified());
    return Save();
}

bool TStationForm::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0) return false;
    model_.RemoveDevice(row);
    return Save();
}
