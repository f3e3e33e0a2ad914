// Every registered page opens from the main window's menu against the simulated device and
// settles without an error box, a failed exchange or an error in its status line.
#include "HvLamp.h"
#include "HvPage.h"
#include "HvSNMPRequest2Controls.h"
#include "HvStatusBar.h"
#include "ModulePages.h"
#include "PageFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>

using namespace tarvo::test;

namespace {

class SmokeTest : public PageTest {};

TEST_F(SmokeTest, EveryRegisteredPageOpensFromTheMenuWithoutAnError) {
    // The device's LAN on loopback, as for a PC on the device's network: pages that have the
    // device move a file at opening find the PC's address.
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.2.1|64|127.0.0.1"), "ok");
    ASSERT_EQ(sim.Control("set " + kPrivate + "2.1.1.1.1.3.1|64|255.0.0.0"), "ok");
    TMainForm& window = Main();
    window.show();
    ASSERT_TRUE(BindingsSettle());
    const QString shots = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        WaitUntil([&] { return window.DeviceAlive && window.LED_Power->IsLime(); });
        window.grab().save(shots + "/main-window.png");
    }
    ASSERT_FALSE(ModulePages().empty());
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        QAction* action = window.MenuAction(info.handler);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        dialogs.Clear();
        const int failures = HvSNMPRequest2Controls::FailureCount();

        QPointer<QDialog> page;
        QString name, status;
        bool settled = false;
        QElapsedTimer clock;
        clock.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || modal == page) return;
            if (HvSNMPRequest2Controls::BusyCount() != 0 && clock.elapsed() < 30000) return;
            settled = HvSNMPRequest2Controls::BusyCount() == 0;
            page = modal;
            name = modal->objectName().isEmpty() ? QStringLiteral("(unnamed)") : modal->objectName();
            if (auto* p = qobject_cast<HvPage*>(modal)) status = p->StatusBar->SimpleText();
            if (!shots.isEmpty()) modal->grab().save(shots + u'/' + modal->objectName() + ".png");
            modal->reject();
        });
        watch.start(5);
        action->trigger();
        watch.stop();

        ASSERT_FALSE(name.isEmpty()) << "no page opened";
        EXPECT_NE(name, "(unnamed)");
        EXPECT_TRUE(settled);
        EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(HvSNMPRequest2Controls::FailureCount(), failures);
        EXPECT_FALSE(status.contains("Error", Qt::CaseInsensitive)) << status.toStdString();
    }
}

}  // namespace
