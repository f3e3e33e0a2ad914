// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimLog.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

// Prints local time to the second plus milliseconds truncated from tv_usec, so 123999 microseconds
// prints as .123, and flushes after every line.
void SimLog(const std::string& line) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    localtime_r(&tv.tv_sec, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    std::fprintf(stderr, "%s.%03ld tarvo-sim: %s\n", stamp, long(tv.tv_usec / 1000), line.c_str());
    std::fflush(stderr);
}
