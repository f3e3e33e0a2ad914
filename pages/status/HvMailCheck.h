// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check of an e-mail address the log settings accept for sender and recipient: letters,
// digits and "@._-" only; a local part and the first two labels of the domain that are
// non-empty and keep the label rule (no "..", "--", ".-", "-.", no "." or "-" at either end).
// Labels after the second are not examined.
#include <QString>

bool IsValidMailAddress(const QString& text);
