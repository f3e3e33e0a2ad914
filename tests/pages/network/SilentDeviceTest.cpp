// SPDX-License-Identifier: GPL-3.0-or-later
// The network pages against a device that does not answer: the first read that goes
// unanswered ends the opening (each further read would hold the window just as long and
// report again), the page says so, and it can be closed.
#include "NetworkPageTest.h"
#include "TFM_DHCP.h"
#include "TFM_QosSetting.h"
#include "TFM_VlanSetting.h"

#include <QDialog>

#include <functional>

using namespace tarvo::test;

namespace {

class SilentDeviceTest : public NetworkPageTest {};

TEST_F(SilentDeviceTest, TheFirstUnansweredReadEndsTheOpening) {
    struct Case {
        const char* page;
        std::function<QDialog*()> open;
        const char* bar;
    } cases[] = {
        {"DHCP", [this] { return Open<TFM_DHCP>(); }, "StatusBar1"},
        {"VLAN", [this] { return Open<TFM_VlanSetting>(); }, "StatusBar"},
        {"QoS", [this] { return Open<TFM_QosSetting>(); }, "StatusBar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        dialogs.Clear();
        QDialog* page = nullptr;
        {
            const FastTimeouts fast;
            ASSERT_EQ(sim.Control("drop 1"), "ok");
            page = c.open();
            ASSERT_EQ(sim.Control("drop 0"), "ok");
        }
        EXPECT_TRUE(Status(page, c.bar).endsWith("The device does not answer; the other settings were not read."))
            << Status(page, c.bar).toStdString();
        // The unanswered read's report (VLAN reads its AP mode on the side), not one per read.
        EXPECT_GE(dialogs.Boxes().size(), 1);
        EXPECT_LE(dialogs.Boxes().size(), 2) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(dialogs.Texts().value(0), "(SNMPClass) SNMP request timed out!");
        page->show();
        page->reject();
        EXPECT_FALSE(page->isVisible());
        Close(page);
    }
}

}  // namespace
