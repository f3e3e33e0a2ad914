// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the suites inside a QCoreApplication with the SNMP session open, its state folder in
// a scratch directory so no test writes into the home folder.
#include "HvSNMPSession.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tarvo::test::TempDir state;
    setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    QCoreApplication app(argc, argv);
    OpenSnmpSession("");
    return RUN_ALL_TESTS();
}
