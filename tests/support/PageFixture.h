// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a page test needs: a simulated access point on loopback, a main window started
// against it the way the management station starts the module, scripted message boxes,
// the device's SET log and fast failure paths.
//
//   class InformationTest : public tarvo::test::PageTest {};
//   TEST_F(InformationTest, SavesThreeValues) {
//       auto page = Open<TFM_Information>();
//       ...
//       EXPECT_EQ(sim.SetLogLines(), (std::vector<std::string>{"pdu 3", ...}));
//   }
#include "HvScriptedDialogs.h"
#include "SimPeer.h"
#include "TMainForm.h"
#include "TestSupport.h"

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tarvo::test {

// The per-user and per-machine places of one module inside a scratch folder (an empty home
// directory, as a new account has), and a ".cfg" that points the module at the simulator's
// port. Set as the process environment while it exists.
class ModuleHome {
public:
    explicit ModuleHome(int agentPort);
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
};

// Lowers every SNMP time-out while it exists, so that a test of a silent device ends in a
// fraction of the product's time. Only for failure paths: a healthy exchange on a busy
// machine may need the full time.
class FastTimeouts {
public:
    explicit FastTimeouts(double scale = 0.01);
    ~FastTimeouts();
    FastTimeouts(const FastTimeouts&) = delete;
    FastTimeouts& operator=(const FastTimeouts&) = delete;

private:
    double saved_;
};

// Checks that form has the object name and carries a child of every name given.
void ExpectNames(const QObject* form, const char* formName, std::initializer_list<const char*> names);

// True once no binding has an operation in progress (pumping events until then).
bool BindingsSettle(std::chrono::milliseconds deadline = std::chrono::seconds(30));

class PageTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, started; pages get it as their parent.
    TMainForm& Main();
    // A page of type P created as the main window's menu would, once its opening reads
    // have settled. Not shown; call show() for tests of focus and painting. The fixture
    // destroys it before the main window; Close() destroys it earlier.
    template <typename P>
    P* Open() {
        pages_.push_back(std::make_unique<P>(&Main()));
        EXPECT_TRUE(BindingsSettle());
        return static_cast<P*>(pages_.back().get());
    }
    void Close(QWidget* page);
    // A control of the page by its object name; fails the test when it is missing.
    template <typename W>
    static W* Find(const QObject* page, const char* name) {
        W* w = page->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The private-MIB prefix "1.3.6.1.4.1.171.10.37.35." the device's OIDs start with.
    static const std::string kPrivate;

    SimPeer sim;
    ModuleHome home{sim.Port()};
    HvScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> mainForm;

private:
    std::vector<std::unique_ptr<QWidget>> pages_;
};

}  // namespace tarvo::test
