// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvFrontPanel.h"
#include "TAboutForm.h"

#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
TEST(About, ShiftAltF3OnOkShowsTheBuildTag) {
    TAboutForm about;
    about.show();
    EXPECT_EQ(about.windowTitle(), "Help\\About");
    EXPECT_EQ(about.findChild<QLabel*>("Label1")->text(), "Tarvo Management Module");
    EXPECT_EQ(about.findChild<QLabel*>("La_FwVer")->text(), "v1.20");
    EXPECT_TRUE(about.findChild<QLabel*>("Label4")->isHidden());
    QTest::keyClick(about.findChild<QPushButton*>("BT_Ok"), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(about.findChild<QLabel*>("Label4")->isHidden());
    QTest::keyClick(about.findChild<QPushButton*>("BT_Ok"), Qt::Key_F3, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(about.findChild<QLabel*>("Label4")->isHidden());
    EXPECT_EQ(about.findChild<QLabel*>("Label4")->text(), "R47(2010/05/11)");
    QTest::mouseClick(about.findChild<QPushButton*>("BT_Ok"), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

// Centred on a main window at the screen's corner, the box still lies wholly on the screen.
TEST(About, StaysOnTheScreenBesideAWindowInItsCorner) {
    QWidget owner;
    owner.setGeometry(0, 0, 120, 60);
    owner.show();
    TAboutForm about(&owner);
    about.show();
    const QRect screen = about.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(about.frameGeometry()))
        << about.frameGeometry().x() << "," << about.frameGeometry().y();
}

// The front panel's surround takes the palette's window colour, so it is dark on a dark desktop.
TEST(FrontPanel, SurroundFollowsThePalette) {
    HvFrontPanel panel;
    QPalette dark = panel.palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    panel.setPalette(dark);
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0x2b, 0x2b, 0x2b));
}
}  // namespace
