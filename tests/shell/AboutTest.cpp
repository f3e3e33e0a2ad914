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
    EXPECT_EQ(about.Label1->text(), "Tarvo Management Module");
    EXPECT_EQ(about.La_FwVer->text(), "v1.20");
    EXPECT_TRUE(about.Label4->isHidden());
    QTest::keyClick(about.BT_Ok, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(about.Label4->isHidden());
    QTest::keyClick(about.BT_Ok, Qt::Key_F3, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(about.Label4->isHidden());
    EXPECT_EQ(about.Label4->text(), "R47(2010/05/11)");
    QTest::mouseClick(about.BT_Ok, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}
}  // namespace
