// SPDX-License-Identifier: GPL-3.0-or-later
// tarvo-module as the management station starts it: clears the switches from the process's
// command line at once and hands them to the module itself (libexec/tarvo/tarvo-module-bin)
// through an inherited memory file, so that communities and passwords are readable in ps or
// /proc/<pid>/cmdline only for the moment this small program takes to start. The module's
// own libraries would keep them there for hundreds of milliseconds before its main runs.
// Only the C library: nothing else to load first.
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

int main(int argc, char** argv) {
    size_t total = 0;
    for (int i = 1; i < argc; ++i)
        total += strlen(argv[i]) + 1;
    // The switches, each ending in a NUL, as the module reads them back.
    char* copy = malloc(total + 1);
    if (!copy) {
        fputs("tarvo-module: out of memory\n", stderr);
        return 1;
    }
    size_t at = 0;
    for (int i = 1; i < argc; ++i) {
        const size_t n = strlen(argv[i]) + 1;
        memcpy(copy + at, argv[i], n);
        memset(argv[i], 0, n - 1);
        at += n;
    }

    // Without MFD_CLOEXEC: the module inherits it.
    const int fd = memfd_create("tarvo-module-arguments", 0);
    if (fd < 0 || WriteAll(fd, copy, total) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        fprintf(stderr, "tarvo-module: cannot hand the switches on: %s\n", strerror(errno));
        return 1;
    }
    explicit_bzero(copy, total);
    free(copy);

    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        fprintf(stderr, "tarvo-module: cannot find its own folder: %s\n", strerror(errno));
        return 1;
    }
    self[length] = '\0';
    char* slash = strrchr(self, '/');
    if (slash) *slash = '\0';
    char module[PATH_MAX + 64];
    snprintf(module, sizeof module, "%s/../libexec/tarvo/tarvo-module-bin", self);
    char handed[64];
    snprintf(handed, sizeof handed, "--arguments-from-fd=%d", fd);
    char* const args[] = {argv[0], handed, NULL};
    execv(module, args);
    fprintf(stderr, "tarvo-module: cannot start %s: %s\n", module, strerror(errno));
    return 127;
}
