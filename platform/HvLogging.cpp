// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvLogging.h"

// Warnings stay on by default; every diagnostic is written at debug level.
Q_LOGGING_CATEGORY(lcSnmp, "tarvo.snmp", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTftp, "tarvo.tftp", QtWarningMsg)
Q_LOGGING_CATEGORY(lcShell, "tarvo.shell", QtWarningMsg)
