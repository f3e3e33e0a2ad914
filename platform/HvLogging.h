// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Diagnostic categories of the programs. All are off by default; QT_LOGGING_RULES turns them
// on, e.g. QT_LOGGING_RULES="tarvo.snmp.debug=true" or "tarvo.*.debug=true". Messages go to
// standard error and never carry a community, password, key or written value.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSnmp)   // "tarvo.snmp": requests, answers, retries, time-outs
Q_DECLARE_LOGGING_CATEGORY(lcTftp)   // "tarvo.tftp": the TFTP server's sessions
Q_DECLARE_LOGGING_CATEGORY(lcShell)  // "tarvo.shell": start-up settings and files
