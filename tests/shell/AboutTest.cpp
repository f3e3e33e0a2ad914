#include "TAboutForm.h"

#include <QLabel>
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
}  // namespace
