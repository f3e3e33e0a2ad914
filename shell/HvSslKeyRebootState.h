// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program-wide: 0 at start, 1 after an SSL key upload, 2 after a restart the program ordered.
inline int SslKeyRebootState = 0;
