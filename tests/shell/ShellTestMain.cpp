// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the shell suites inside a QApplication (offscreen in CI) and keeps the process
// arguments for the test that wipes them.
#include <QApplication>
#include <gtest/gtest.h>

#include <vector>

int g_argc = 0;
char** g_argv = nullptr;

int main(int argc, char** argv) {
    // gtest reorders argv as it takes its flags out; keep the original list.
    static std::vector<char*> original(argv, argv + argc + 1);
    g_argc = argc;
    g_argv = original.data();
    testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the binary without the ctest environment, and without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
