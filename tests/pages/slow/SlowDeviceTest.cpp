// SPDX-License-Identifier: GPL-3.0-or-later
// An impatient user against a device that answers slowly: clicks repeated before the answer
// and pages closed while their exchanges are still out.
#include "HvPage.h"
#include "HvSNMPRequest2Controls.h"
#include "HvStatusBar.h"
#include "ModulePages.h"
#include "PageFixture.h"

#include <QAbstractButton>
#include <QDialog>

#include <memory>

using namespace tarvo::test;

namespace {

class SlowDeviceTest : public PageTest {
protected:
    static const HvPageInfo* Page(const char* handler) {
        for (const HvPageInfo& info : ModulePages())
            if (info.handler == QLatin1String(handler)) return &info;
        return nullptr;
    }
    static int Pdus(const std::vector<std::string>& log) {
        return int(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("pdu "); }));
    }
};

TEST_F(SlowDeviceTest, ASecondClickBeforeTheAnswerSendsNothingMore) {
    Main();
    struct Case {
        const char* handler;
        const char* button;
        int pdus;          // SET PDUs the device receives for both clicks; -1: not checked
        bool noteRemains;  // the busy note is still shown once the second click returns
    } cases[] = {
        {"Information1Click", "Btn_Sa", 1, true},
        {"Information1Click", "Btn_Re", 0, false},
        // The list's write is followed by a walk: two of them at once mixed their rows. A
        // refresh asked for while one runs comes after it.
        {"Mac1Click", "Bt_Apply", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.handler) + " " + c.button);
        const HvPageInfo* info = Page(c.handler);
        ASSERT_NE(info, nullptr);
        std::unique_ptr<QDialog> page(info->create(&Main()));
        ASSERT_TRUE(BindingsSettle());
        auto* button = Find<QAbstractButton>(page.get(), c.button);
        ASSERT_TRUE(button && button->isEnabled());
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        ASSERT_EQ(sim.Control("delay 300"), "ok");
        dialogs.Clear();
        const int failures = HvSNMPRequest2Controls::FailureCount();
        button->click();
        button->click();
        if (c.noteRemains) {
            EXPECT_EQ(static_cast<HvPage*>(page.get())->StatusBar->SimpleText().toStdString(),
                      "Busy: still waiting for the device's answer.");
        }
        EXPECT_TRUE(BindingsSettle());
        ASSERT_EQ(sim.Control("delay 0"), "ok");
        if (c.pdus >= 0) {
            EXPECT_EQ(Pdus(sim.SetLogLines()), c.pdus);
        }
        EXPECT_EQ(HvSNMPRequest2Controls::FailureCount(), failures);
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_FALSE(static_cast<HvPage*>(page.get())->StatusBar->SimpleText().contains("Busy"));
    }
}

// A page is taken apart binding by binding, each waiting for its own replies: what the others
// receive meanwhile must not reach the half-destroyed page.
TEST_F(SlowDeviceTest, EveryPageClosedBeforeItsAnswersArriveLeavesNothingBehind) {
    // The device's LAN on loopback, so that pages moving a file at opening find the PC.
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    Main();
    ASSERT_EQ(sim.Control("delay 100"), "ok");
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        dialogs.Clear();
        const int failures = HvSNMPRequest2Controls::FailureCount();
        std::unique_ptr<QDialog>(info.create(&Main())).reset();
        EXPECT_TRUE(BindingsSettle());
        EXPECT_EQ(HvSNMPRequest2Controls::FailureCount(), failures);
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    }
}

}  // namespace
