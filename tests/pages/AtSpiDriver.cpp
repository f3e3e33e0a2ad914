// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the main window and then every registered page, opened from the menu against the
// simulated device, one at a time for tests/pages/atspi_pages.py, which reads them over
// AT-SPI. Each is announced on standard output ("main <title>", "page <title>") once settled;
// a line on standard input closes it and moves on; "done" ends the list.
#include "HvLamp.h"
#include "HvSNMPRequest2Controls.h"
#include "ModulePages.h"
#include "PageFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace tarvo::test;

namespace {

// Announces a window and returns when the reader has answered (or stdin closed).
void AnnounceAndWait(const QString& kind, const QString& title) {
    std::printf("%s %s\n", qPrintable(kind), qPrintable(title));
    std::fflush(stdout);
    QEventLoop loop;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0) input.setEnabled(false);
        loop.quit();
    });
    loop.exec();
}

class AtSpiDriver : public PageTest {};

TEST_F(AtSpiDriver, ShowsEveryPage) {
    TMainForm& window = Main();
    window.show();
    ASSERT_TRUE(BindingsSettle());
    ASSERT_TRUE(WaitUntil([&] { return window.DeviceAlive && window.LED_Power->IsLime(); }));
    AnnounceAndWait(QStringLiteral("main"), window.windowTitle());
    for (const HvPageInfo& info : ModulePages()) {
        SCOPED_TRACE(info.handler.toStdString());
        QAction* action = window.MenuAction(info.handler);
        ASSERT_NE(action, nullptr);
        bool opened = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || HvSNMPRequest2Controls::BusyCount() != 0) return;
            opened = true;
            watch.stop();
            AnnounceAndWait(QStringLiteral("page"), modal->windowTitle());
            modal->reject();
        });
        watch.start(5);
        action->trigger();
        ASSERT_TRUE(opened) << "no page opened";
    }
    std::printf("done\n");
    std::fflush(stdout);
}

}  // namespace
