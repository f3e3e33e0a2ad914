// SPDX-License-Identifier: GPL-3.0-or-later
// The station's window offscreen against a simulated fleet: rows with the devices' values,
// states as devices fall silent or refuse, sorting and filtering, and the fleet file
// following the devices added, renamed and removed by hand.
#include "FleetPeer.h"
#include "HvFleetModel.h"
#include "SnmpdAgent.h"
#include "TStationForm.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tarvo::test;
using namespace std::chrono_literals;

namespace {

// A window on a fleet file of its own, polling fast: every 150 ms; silent after two tries of 2 s.
class StationWindow {
public:
    StationWindow(const FleetPeer& fleet, const std::vector<HvFleetEntry>& entries,
                  std::function<bool(HvScanProfile&)> secrets = {}) {
        // The data directory is pointed at this window's own temporary home before the form is
        // built, so the fleet file the form writes and the one FleetFile() reads both live there.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home_.Path()));
        form = std::make_unique<TStationForm>(entries);
        HvFleetModel* m = form->Model();
        // Without a callback from the test, the default source counts each request in asked and
        // fills in one community, so a test can check how often secrets were requested.
        m->SetSecretSource(secrets ? std::move(secrets) : [this](HvScanProfile& p) {
            ++asked;
            p.Community = "rdcomm";
            return true;
        });
        // Port and timing are set before Start(), so the first poll already uses the simulated
        // fleet and the fast timing.
        m->SetPort(fleet.Port());
        m->SetTiming(150, 2000, 1);
        form->Start();
    }
    // The members are destroyed after this body runs, form before home_, so the variable is unset
    // while the form still exists.
    ~StationWindow() { qunsetenv("XDG_DATA_HOME"); }

    HvFleetModel& Model() { return *form->Model(); }
    // Reads the display text of a source-model cell, so the row numbers are the model's and not
    // the sorted view's.
    QString Text(int row, int column) { return Model().data(Model().index(row, column)).toString(); }
    // A linear scan over source rows. It returns -1 when no row carries the address, which the
    // removal test relies on.
    int RowOf(const QString& address) {
        for (int r = 0; r < Model().rowCount(); ++r)
            if (Text(r, HvFleetModel::Address) == address) return r;
        return -1;
    }
    // Reloads the file from disk on every call. A failed load only records a non-fatal failure and
    // returns whatever was read.
    std::vector<HvFleetEntry> FleetFile() {
        std::vector<HvFleetEntry> out;
        QString error;
        EXPECT_TRUE(HvFleetFile::Load(out, error)) << error.toStdString();
        return out;
    }

    TempDir home_;
    std::unique_ptr<TStationForm> form;
    int asked = 0;
};

// Both ends are included: from 1 to 4 gives four entries. Each entry has an empty name and the
// same profile text.
std::vector<HvFleetEntry> Entries(const FleetPeer& fleet, int from, int to, const QString& profile) {
    std::vector<HvFleetEntry> out;
    for (int k = from; k <= to; ++k)
        out.push_back({fleet.Address(k), QString(), profile});
    return out;
}

TEST(StationWindowTest, RowsShowTheDevicesAndASilentDeviceTurnsSilentUntilItAnswers) {
    FleetPeer fleet(4);
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    StationWindow w(fleet, Entries(fleet, 1, 4, QStringLiteral("v2c community #1")));
    w.form->show();
    HvFleetModel& m = w.Model();
    // It is true for an empty model too. The wait below therefore only means something because
    // four rows were given.
    const auto all = [&](HvFleetModel::Status s) {
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.StatusOf(r) != s) return false;
        return true;
    };
    ASSERT_TRUE(WaitUntil([&] { return all(HvFleetModel::Status::Answering); }, 20s));
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const int r = w.RowOf(fleet.Address(k));
        ASSERT_GE(r, 0);
        // The number is zero-padded to three digits, so k=4 gives tarvo-ap-004.
        EXPECT_EQ(w.Text(r, HvFleetModel::Name), QStringLiteral("tarvo-ap-%1").arg(k, 3, 10, QChar(u'0')));
        EXPECT_EQ(w.Text(r, HvFleetModel::Location), "Server room 2");
        EXPECT_EQ(w.Text(r, HvFleetModel::Model), "AP-3690");
        // The simulated firmware varies with k: k=4 gives 10+4%7=14, that is 2.10.014, and k=7
        // wraps back to 2.10.010.
        EXPECT_EQ(w.Text(r, HvFleetModel::Firmware), QStringLiteral("2.10.%1").arg(10 + k % 7, 3, 10, QChar(u'0')));
        EXPECT_TRUE(w.Text(r, HvFleetModel::UpTime).contains(u':'));
        EXPECT_FALSE(w.Text(r, HvFleetModel::LastAnswer).isEmpty());
        EXPECT_EQ(w.Text(r, HvFleetModel::State), "answering");
        // Power and AP status lit; a wireless lamp drawn (lit) only when its mode blinks.
        const QVariantList lamps = m.data(m.index(r, HvFleetModel::Lamps), HvFleetModel::LampsRole).toList();
        // The last two lamps follow the bits of k. k=1 gives {1,1,1,-1}, k=2 gives {1,1,-1,1}, k=3
        // gives {1,1,1,1} and k=4 gives {1,1,-1,-1}.
        EXPECT_EQ(lamps, (QVariantList{1, 1, k % 2 ? 1 : -1, k / 2 % 2 ? 1 : -1}));
    }
    EXPECT_EQ(w.asked, 1);  // one profile, asked once

    ASSERT_EQ(fleet.Control("fault " + fleet.Address(2).toStdString() + " silent"), "ok 1\n");
    // The row found here is reused through the whole wait. This works because source rows are not
    // reordered, and a later test checks that the model is never reset.
    const int silent = w.RowOf(fleet.Address(2));
    ASSERT_TRUE(WaitUntil([&] { return m.StatusOf(silent) == HvFleetModel::Status::Silent; }, 20s));
    EXPECT_TRUE(w.Text(silent, HvFleetModel::State).startsWith("silent since "))
        << w.Text(silent, HvFleetModel::State).toStdString();
    EXPECT_EQ(m.data(m.index(silent, HvFleetModel::Lamps), HvFleetModel::LampsRole).toList(),
              (QVariantList{0, 0, 0, 0}));
    // The last answer's values stay.
    EXPECT_EQ(w.Text(silent, HvFleetModel::Name), "tarvo-ap-002");
    EXPECT_EQ(m.StatusOf(w.RowOf(fleet.Address(1))), HvFleetModel::Status::Answering);

    ASSERT_EQ(fleet.Control("fault " + fleet.Address(2).toStdString() + " off"), "ok 1\n");
    EXPECT_TRUE(WaitUntil([&] { return m.StatusOf(silent) == HvFleetModel::Status::Answering; }, 20s));
    // The device recovered without a second request, so the secret from the first request is kept
    // for the profile.
    EXPECT_EQ(w.asked, 1);
    EXPECT_NE(w.form->findChild<QLabel*>("SecretsLabel")->text().indexOf("in memory for this run only"), -1);
}

TEST(StationWindowTest, RefusedCredentialsAndMissingSecretsAreToldApart) {
    // The agent knows one v3 user. The callback below gives it the right privacy password but a
    // wrong authentication password, so only authentication should fail.
    FleetPeer fleet(3, {"--user", "admin:SHA-256:authpass1:AES-256:privpass1"});
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    std::vector<HvFleetEntry> entries = {{fleet.Address(1), QString(), QStringLiteral("v3 user admin")},
                                         {fleet.Address(2), QString(), QStringLiteral("v1 community #1")},
                                         {fleet.Address(3), QString(), QStringLiteral("v2c community #2")}};
    StationWindow w(fleet, entries, [](HvScanProfile& p) {
        if (p.Version == 3) {
            p.User.Level = 3;
            p.User.AuthProtocol = 5;   // SHA-256
            p.User.PrivProtocol = 21;  // AES-256
            p.User.AuthPassword = "wrongpass1";
            p.User.PrivPassword = "privpass1";
            return true;
        }
        if (p.Version == 0) return false;  // the user cancelled
        p.Community = "rdcomm";
        return true;
    });
    HvFleetModel& m = w.Model();
    // Row 2 answering shows that polling is running before the test waits on the refused v3 row.
    ASSERT_TRUE(WaitUntil([&] { return m.StatusOf(2) == HvFleetModel::Status::Answering; }, 20s));
    ASSERT_TRUE(WaitUntil([&] { return m.StatusOf(0) == HvFleetModel::Status::WrongCredentials; }, 20s));
    EXPECT_EQ(w.Text(0, HvFleetModel::State), "wrong credentials");
    EXPECT_EQ(m.StatusOf(1), HvFleetModel::Status::NoSecret);
    EXPECT_EQ(w.Text(1, HvFleetModel::State), "no credentials for v1 community #1");
}

TEST(StationWindowTest, AnAgentThatIsNoTarvoIsToldFromASilentOne) {
    SnmpdAgent snmpd;  // net-snmp's own agent now answers at a Tarvo's address
    ASSERT_TRUE(snmpd.Running()) << snmpd.Log();
    TempDir home;
    // No StationWindow is used here, because the entry needs a fixed name and the loopback
    // address. The environment is set by hand and unset at the end.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.Path()));
    TStationForm form(
        {{QStringLiteral("127.0.0.1"), QStringLiteral("tarvo-ap-001"), QStringLiteral("v2c community #1")}});
    HvFleetModel& m = *form.Model();
    m.SetSecretSource([](HvScanProfile& p) {
        p.Community = "pubro";
        return true;
    });
    m.SetPort(snmpd.Port());
    m.SetTiming(150, 2000, 1);
    form.Start();
    // The agent answers with the given community, so the state must become NotTarvo and not
    // Silent.
    EXPECT_TRUE(WaitUntil([&] { return m.StatusOf(0) == HvFleetModel::Status::NotTarvo; }, 20s));
    EXPECT_EQ(m.data(m.index(0, HvFleetModel::State)).toString(), "not a Tarvo any more");
    EXPECT_EQ(m.data(m.index(0, HvFleetModel::Lamps), HvFleetModel::LampsRole).toList(), (QVariantList{0, 0, 0, 0}));
    EXPECT_EQ(m.data(m.index(0, HvFleetModel::Name)).toString(), "tarvo-ap-001");  // the station's own label
    // This is reached even when the EXPECTs above fail, because they are non-fatal. An ASSERT
    // failure at the start returns before the variable is set.
    qunsetenv("XDG_DATA_HOME");
}

TEST(StationWindowTest, TheProxySortsByValueAndFiltersOnEveryColumn) {
    FleetPeer fleet(12);
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    StationWindow w(fleet, Entries(fleet, 1, 12, QStringLiteral("v2c community #1")));
    // rfind at position 0 tests whether the reply starts with "ok".
    ASSERT_TRUE(fleet.Control("fault " + fleet.Address(7).toStdString() + " silent").rfind("ok", 0) == 0);
    HvFleetModel& m = w.Model();
    // The test waits for the silent device and the last device, so rows carry real values before
    // sorting and filtering.
    ASSERT_TRUE(WaitUntil([&] { return m.StatusOf(w.RowOf(fleet.Address(7))) == HvFleetModel::Status::Silent; }, 20s));
    ASSERT_TRUE(
        WaitUntil([&] { return m.StatusOf(w.RowOf(fleet.Address(12))) == HvFleetModel::Status::Answering; }, 20s));
    QSortFilterProxyModel* proxy = w.form->Proxy();
    auto* view = w.form->findChild<QTableView*>("FleetView");
    // Reads a column in proxy order, which is the order the view shows after sorting and
    // filtering.
    const auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < proxy->rowCount(); ++r)
            out << proxy->data(proxy->index(r, c)).toString();
        return out;
    };
    // Addresses in numeric order (.10 after .9), both ways.
    view->sortByColumn(HvFleetModel::Address, Qt::AscendingOrder);
    // Index 8 is the ninth address. With numeric sorting .9 sits here and .10 follows, where a
    // text sort would put .10 before .9.
    EXPECT_EQ(column(HvFleetModel::Address).at(8), fleet.Address(9));
    EXPECT_EQ(column(HvFleetModel::Address).at(9), fleet.Address(10));
    view->sortByColumn(HvFleetModel::Address, Qt::DescendingOrder);
    EXPECT_EQ(column(HvFleetModel::Address).first(), fleet.Address(12));

    auto* filter = w.form->findChild<QLineEdit*>("FilterEdit");
    // The name is tarvo-ap-005, so this match ignores case.
    filter->setText("AP-005");  // the name, whatever the case
    EXPECT_EQ(column(HvFleetModel::Address), QStringList{fleet.Address(5)});
    filter->setText("silent");  // the state
    EXPECT_EQ(column(HvFleetModel::Address), QStringList{fleet.Address(7)});
    // The firmware is 2.10.(10+k%7). It gives 011 for k=1 and for k=8, since 8%7=1.
    filter->setText("2.10.011");  // the firmware: devices 1 and 8
    // The order is set back to ascending because the last sort was descending, and the expected
    // list assumes ascending order.
    view->sortByColumn(HvFleetModel::Address, Qt::AscendingOrder);
    EXPECT_EQ(column(HvFleetModel::Address), (QStringList{fleet.Address(1), fleet.Address(8)}));
    filter->clear();
    EXPECT_EQ(proxy->rowCount(), 12);
    // Rows stay in place while polls update them: the model is never reset.
    int resets = 0;
    // The counters are connected after filtering, so only the polls that follow are observed.
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    int polls = 0;
    QObject::connect(&m, &HvFleetModel::PollFinished, [&] { ++polls; });
    ASSERT_TRUE(WaitUntil([&] { return polls >= 2; }, 30s));
    EXPECT_EQ(resets, 0);
}

TEST(StationWindowTest, DevicesAddedRenamedAndRemovedByHandReachTheFleetFile) {
    FleetPeer fleet(3);
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    StationWindow w(fleet, Entries(fleet, 1, 2, QStringLiteral("v2c community #1")));
    HvFleetModel& m = w.Model();
    auto* view = w.form->findChild<QTableView*>("FleetView");
    // The view shows the proxy, so the source row is mapped to a proxy row before it is selected.
    const auto select = [&](const QString& address) {
        const int r = w.form->Proxy()->mapFromSource(m.index(w.RowOf(address), 0)).row();
        view->selectRow(r);
    };

    // An octet of 300 is not a valid IPv4 address, so the add is refused.
    EXPECT_FALSE(w.form->AddDevice("10.0.0.300"));
    EXPECT_FALSE(w.form->AddDevice(fleet.Address(1)));  // already known
    // Neither refused add created a row.
    EXPECT_EQ(m.rowCount(), 2);
    ASSERT_TRUE(w.form->AddDevice(fleet.Address(3)));
    const int added = w.RowOf(fleet.Address(3));
    ASSERT_TRUE(WaitUntil([&] { return m.StatusOf(added) == HvFleetModel::Status::Answering; }, 20s));
    EXPECT_EQ(w.Text(added, HvFleetModel::Name), "tarvo-ap-003");
    // The added device is written as the third entry, after the two it started with.
    ASSERT_EQ(w.FleetFile().size(), 3u);
    EXPECT_EQ(w.FleetFile()[2].Profile, "v2c community #1");

    select(fleet.Address(2));
    // Outer spaces are trimmed and the tab becomes a single space, so the stored name is "Hall
    // north".
    ASSERT_TRUE(w.form->RenameSelected("  Hall\tnorth "));
    EXPECT_EQ(w.Text(w.RowOf(fleet.Address(2)), HvFleetModel::Name), "Hall north");
    EXPECT_EQ(w.FleetFile()[1].Name, "Hall north");

    select(fleet.Address(1));
    ASSERT_TRUE(w.form->RemoveSelected());
    EXPECT_EQ(w.RowOf(fleet.Address(1)), -1);
    const std::vector<HvFleetEntry> kept = w.FleetFile();
    ASSERT_EQ(kept.size(), 2u);
    // Removing the first entry keeps the others in their order.
    EXPECT_EQ(kept[0].Address, fleet.Address(2));
    EXPECT_EQ(kept[1].Address, fleet.Address(3));
    // No secret reaches the file.
    EXPECT_EQ(ReadFile(w.home_.File("tarvo-station/fleet")).find("rdcomm"), std::string::npos);
}

// A fleet of fifty, two of them silent; scripts/demo --shots keeps the picture.
TEST(StationWindowTest, ShotOfAFleetOfFifty) {
    FleetPeer fleet(50);
    ASSERT_TRUE(fleet.Up()) << fleet.Output();
    // Devices 7 and 31 are silenced before the window starts, so they never answer it.
    for (int k : {7, 31})
        ASSERT_EQ(fleet.Control("fault " + fleet.Address(k).toStdString() + " silent"), "ok 1\n");
    StationWindow w(fleet, Entries(fleet, 1, 50, QStringLiteral("v2c community #1")));
    w.form->resize(1200, 860);
    w.form->show();
    HvFleetModel& m = w.Model();
    const auto count = [&](HvFleetModel::Status s) {
        int n = 0;
        for (int r = 0; r < m.rowCount(); ++r)
            n += m.StatusOf(r) == s;
        return n;
    };
    // 48 answering plus 2 silent accounts for all fifty rows.
    ASSERT_TRUE(WaitUntil(
        [&] { return count(HvFleetModel::Status::Answering) == 48 && count(HvFleetModel::Status::Silent) == 2; }, 30s));
    w.form->findChild<QTableView*>("FleetView")->resizeColumnsToContents();
    // The picture is saved only when the directory variable is set. Otherwise the test checks just
    // the state counts.
    const QString shots = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(w.form->grab().save(shots + "/station-fleet.png"));
    }
}

}  // namespace
