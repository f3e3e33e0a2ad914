// SPDX-License-Identifier: GPL-3.0-or-later
// mainwindow_bench: how the main window behaves when the access point is silent, and what an
// idle module costs.
//
//   mainwindow_bench silent [SECONDS]
//     Starts the main window against a silent device (a held loopback port that never
//     answers) with the product's own time-outs, opens the waiting dialog after five seconds
//     as after a restart, and prints the time from start to the first painted window and the
//     longest time the event loop was held, seen by a 10 ms probe timer (goals: 1 s and
//     50 ms). The default 70 s cover the first poll's time-out (2 x 30 s).
//
//   mainwindow_bench idle TARVO_MODULE TARVO_SIM [MODULES] [SECONDS]
//     Starts a simulated access point, MODULES copies of the module against it and as many
//     minimal Qt pollers that send the same three reads every 2 s through net-snmp; measures
//     CPU time and wakeups (context switches) of each process over SECONDS after a warm-up,
//     and prints the module's figures as ratios to the poller's (goals: CPU <= 2x, wakeups
//     <= 5/s per module). Two runs: the device as shipped, whose 2.4 GHz lamp blinks (a
//     redraw twice a second the poller does not do), and the same device with its wireless
//     lamps off. The first run adds pollers that blink the same lamp every 500 ms, to show
//     what the blink alone costs a minimal program.
//
//   mainwindow_bench pages [HANDLER...]
//     Starts the main window against a silent device and opens every registered page (or
//     the ones named) through its menu item, with the product's time-outs. Per page it
//     prints the longest time the event loop was held, seen by the 10 ms probe timer, from
//     the click until the page is closed again (goal 200 ms), and when the first "Waiting
//     for ..." note showed (goal 1.5 s). Each note is answered with Cancel as soon as it
//     shows, so the page goes on to its next read; once the page is up it is closed.
//
//   mainwindow_bench poller PORT [blink]    (the minimal poller, run by "idle")
#include "HvFrontPanel.h"
#include "HvLamp.h"
#include "HvPageWait.h"
#include "HvScriptedDialogs.h"
#include "ModulePages.h"
#include "HvStatusBar.h"
#include "TFM_Waiting.h"
#include "TMainForm.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

std::string MakeTempDir() {
    char pattern[] = "/tmp/tarvo-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return dir;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The per-user and per-machine places of one module inside dir, and the ".cfg" that points
// it at the device's port, as the network-management station would prepare them.
std::vector<std::string> ModuleEnvironment(const std::string& dir, int port) {
    for (const char* sub : {"run", "data", "state"})
        mkdir((dir + "/" + sub).c_str(), 0700);
    WriteFile(dir + "/registry.ini", "[SOFTWARE\\Halvek\\Pellis5.1\\MibFile]\nPath=" + dir + "/\n");
    WriteFile(dir + "/127.0.0.1.cfg", "[Program Information]\nAgentPort=" + std::to_string(port) +
                                          "\nVersion=1\nContextName=\nContextEngineID=\nSecurityModel=1\n"
                                          "SecurityLevel=0\nSecurityName=\nAuthProtocol=0\nPrivProtocol=0\n");
    return {"XDG_RUNTIME_DIR=" + dir + "/run", "XDG_DATA_HOME=" + dir + "/data", "XDG_STATE_HOME=" + dir + "/state",
            "TARVO_REGISTRY=" + dir + "/registry.ini", "QT_QPA_PLATFORM=offscreen"};
}

qint64 ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A UDP port on loopback that takes requests and never answers, until closed.
int SilentDevice(sockaddr_in& addr) {
    const int device = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (device < 0 || bind(device, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(device, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::perror("silent device");
        std::exit(1);
    }
    return device;
}

// Notes the first paint of a widget.
class FirstPaint : public QObject {
public:
    qint64 at = -1;
    const QElapsedTimer* clock = nullptr;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && at < 0) at = clock->nsecsElapsed();
        return false;
    }
};

int Silent(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 70;
    sockaddr_in addr{};
    const int device = SilentDevice(addr);
    const std::string dir = MakeTempDir();
    for (const std::string& setting : ModuleEnvironment(dir, ntohs(addr.sin_port)))
        putenv(strdup(setting.c_str()));

    QApplication app(argc, argv);
    const qint64 appReady = sinceMain.nsecsElapsed();
    FirstPaint paint;
    paint.clock = &sinceMain;
    TMainForm form(QStringList{"/I127.0.0.1", "/Rrdcomm", "/Wwrcommu"});
    if (!form.Started()) {
        std::fprintf(stderr, "the module did not start\n");
        return 1;
    }
    form.FrontPanel->installEventFilter(&paint);
    form.show();
    const qint64 constructed = sinceMain.nsecsElapsed();

    // A 10 ms probe timer: how late it fires is how long the event loop could not run, and
    // the thread's CPU time between two of its ticks is how much of that was this program's
    // own work rather than other processes taking the machine.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceProbe;
    qint64 cpuBefore = 0;
    qint64 longest = 0, longestCpu = 0;
    long ticks = 0, overGoal = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 cpu = ThreadCpuNs();
        if (sinceProbe.isValid()) {
            const qint64 late = sinceProbe.nsecsElapsed() - 10'000'000;
            ++ticks;
            if (late > 50'000'000) ++overGoal;
            longest = std::max(longest, late);
            longestCpu = std::max(longestCpu, cpu - cpuBefore);
        }
        cpuBefore = cpu;
        sinceProbe.start();
    });
    probe.start(10);
    TFM_Waiting* countdown = nullptr;
    QTimer::singleShot(5000, &form, [&form, &countdown] {
        TFM_Waiting waiting(&form);
        waiting.OwnReboot = false;
        waiting.CountDown = 60;
        countdown = &waiting;
        waiting.exec();  // until the end of the run
        countdown = nullptr;
    });
    QTimer::singleShot(seconds * 1000, &app, [&countdown, &app] {
        if (countdown) {
            countdown->CountDown = 0;
            countdown->done(0);
        }
        app.quit();
    });
    app.exec();

    const double startMs = paint.at < 0 ? -1 : (paint.at - appReady) / 1e6;
    const double windowMs = (constructed - appReady) / 1e6;
    const double longestMs = longest / 1e6;
    std::printf("silent device, %d s with the product's time-outs (countdown open from 5 s on)\n", seconds);
    std::printf(
        "  start to first painted window: %8.1f ms  (%.3f of the 1 s goal; window built in %.1f ms,"
        " process start to application %.1f ms)\n",
        startMs, startMs / 1000.0, windowMs, appReady / 1e6);
    std::printf(
        "  longest the event loop was held: %6.1f ms  (%.3f of the 50 ms goal; %ld ticks of a 10 ms probe,"
        " %ld over 50 ms late)\n",
        longestMs, longestMs / 50.0, ticks, overGoal);
    std::printf(
        "  of it the program's own work:    %6.1f ms  (%.3f of the 50 ms goal; the rest is the machine's load)\n",
        longestCpu / 1e6, longestCpu / 1e6 / 50.0);
    std::printf("  lamps: %s; status: %s\n", qPrintable(form.LED_Power->accessibleName()),
                qPrintable(form.MainStatusBar->SimpleText()));
    close(device);
    return 0;
}

int PagesRun(int argc, char** argv) {
    sockaddr_in addr{};
    const int device = SilentDevice(addr);
    const std::string dir = MakeTempDir();
    for (const std::string& setting : ModuleEnvironment(dir, ntohs(addr.sin_port)))
        putenv(strdup(setting.c_str()));
    QApplication app(argc, argv);
    HvScriptedDialogs dialogs;  // failure boxes answer at once
    RegisterModulePages();
    TMainForm form(QStringList{"/I127.0.0.1", "/Rrdcomm", "/Wwrcommu"});
    if (!form.Started()) {
        std::fprintf(stderr, "the module did not start\n");
        return 1;
    }
    form.show();
    auto* waiter = dynamic_cast<HvPageWait*>(HvSnmpWaiter::Current());

    QStringList handlers;
    for (int i = 2; i < argc; ++i)
        handlers << QString::fromLocal8Bit(argv[i]);
    if (handlers.isEmpty())
        for (const HvPageInfo& info : ModulePages())
            handlers << info.handler;

    struct Result {
        QString handler;
        double noteMs = -1;  // first note after the click; -1: the page never waited a second
        double openMs = -1;  // the page shown
        double longestMs = 0;
        int notes = 0;
    };
    std::vector<Result> results;
    Result* current = nullptr;
    QElapsedTimer sinceClick;
    QPointer<QWidget> lastNote;

    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceProbe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (sinceProbe.isValid() && current)
            current->longestMs = std::max(current->longestMs, (sinceProbe.nsecsElapsed() - 10'000'000) / 1e6);
        sinceProbe.start();
        if (!current) return;
        if (QWidget* note = waiter ? waiter->Note() : nullptr; note && note->isVisible() && note != lastNote) {
            if (current->noteMs < 0) current->noteMs = sinceClick.nsecsElapsed() / 1e6;
            ++current->notes;
            lastNote = note;
            note->findChild<QPushButton*>(QStringLiteral("WaitNoteCancel"))->click();
            return;
        }
        auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (page && page->parentWidget() == &form && page->isVisible()) {
            if (current->openMs < 0) current->openMs = sinceClick.nsecsElapsed() / 1e6;
            page->reject();
        }
    });
    probe.start(10);

    results.reserve(static_cast<size_t>(handlers.size()));
    std::function<void(int)> open = [&](int index) {
        if (index >= handlers.size()) return app.quit();
        results.push_back({handlers[index]});
        current = &results.back();
        QAction* action = form.MenuAction(handlers[index]);
        sinceProbe.invalidate();
        sinceClick.start();
        if (action && action->isEnabled()) action->trigger();  // returns once the page is closed
        current = nullptr;
        QTimer::singleShot(0, &form, [&open, index] { open(index + 1); });
    };
    QTimer::singleShot(0, &form, [&open] { open(0); });
    app.exec();

    std::printf(
        "every page opened from its menu against a silent device, product time-outs (goals: held <= 200 ms,"
        " note <= 1500 ms)\n");
    std::printf("  %-28s %10s %10s %10s %6s\n", "menu item", "held [ms]", "note [ms]", "shown [ms]", "notes");
    double worstHeld = 0, worstNote = 0;
    for (const Result& r : results) {
        std::printf("  %-28s %10.1f %10.1f %10.1f %6d\n", qPrintable(r.handler), r.longestMs, r.noteMs, r.openMs,
                    r.notes);
        worstHeld = std::max(worstHeld, r.longestMs);
        worstNote = std::max(worstNote, r.noteMs);
    }
    std::printf(
        "  worst: held %.1f ms (%.3f of the 200 ms goal), first note %.1f ms (%.3f of the 1.5 s goal);"
        " %zu pages\n",
        worstHeld, worstHeld / 200.0, worstNote, worstNote / 1500.0, results.size());
    close(device);
    return 0;
}

// The minimal poller: a window, a 2 s timer and three asynchronous gets through net-snmp's
// own single-session API, replies read when the socket is readable. With "blink", a lamp in
// the window also changes every 500 ms, as a blinking wireless lamp does.
int Poller(int argc, char** argv) {
    const int port = std::atoi(argv[2]);
    const bool blink = argc > 3 && std::strcmp(argv[3], "blink") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(520, 170);
    HvLamp lamp("2.4 GHz", &window);
    lamp.setGeometry(20, 20, 14, 14);
    lamp.setVisible(blink);
    window.show();
    QTimer blinker;
    QObject::connect(&blinker, &QTimer::timeout,
                     [&lamp] { lamp.SetColor(lamp.IsLime() ? HvLamp::Black : HvLamp::Lime); });
    if (blink) blinker.start(500);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    setenv("MIBS", "", 1);
    netsnmp_set_mib_directory("/nonexistent");
    snmp_disable_log();
    init_snmp("tarvo-bench-poller");
    netsnmp_session init;
    snmp_sess_init(&init);
    const std::string peer = "udp:127.0.0.1:" + std::to_string(port);
    init.peername = const_cast<char*>(peer.c_str());
    init.version = SNMP_VERSION_2c;
    static char community[] = "rdcomm";
    init.community = reinterpret_cast<u_char*>(community);
    init.community_len = sizeof community - 1;
    init.callback = [](int, netsnmp_session*, int, netsnmp_pdu*, void*) { return 1; };
    void* session = snmp_sess_open(&init);
    if (!session) return 1;
    QSocketNotifier reader(snmp_sess_transport(session)->sock, QSocketNotifier::Read);
    QObject::connect(&reader, &QSocketNotifier::activated, [session] {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(snmp_sess_transport(session)->sock, &fds);
        snmp_sess_read(session, &fds);
    });
    const std::vector<std::vector<std::string>> reads = {
        {"1.3.6.1.2.1.1.1.0"},
        {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.2.1", "1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.3.1",
         "1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.4.1"},
        {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.6.1", "1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.7.1"},
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        snmp_sess_timeout(session);
        for (const auto& oids : reads) {
            netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
            for (const std::string& text : oids) {
                oid name[MAX_OID_LEN];
                size_t length = MAX_OID_LEN;
                read_objid(text.c_str(), name, &length);
                snmp_add_null_var(pdu, name, length);
            }
            if (!snmp_sess_send(session, pdu)) snmp_free_pdu(pdu);
        }
    });
    tick.start(2000);
    return app.exec();
}

struct Usage {
    double cpuSeconds = 0;
    long switches = 0;
};

Usage Sample(pid_t pid) {
    Usage u;
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ns = 0;
    sched >> ns;
    u.cpuSeconds = ns / 1e9;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            u.switches += std::atol(line.substr(line.find(':') + 1).c_str());
    }
    return u;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// One idle run: MODULES modules and as many pollers against one simulated access point.
// With blinking false the device's wireless lamps are off, so no lamp blinks.
int IdleRun(const std::string& module, const std::string& sim, int count, int seconds, bool blinking) {
    const std::string self = "/proc/self/exe";
    char path[4096] = {};
    if (readlink(self.c_str(), path, sizeof path - 1) < 0) return 1;
    const std::string root = MakeTempDir();
    const int port = FreeUdpPort();
    std::vector<pid_t> all;
    std::vector<std::string> simArgs = {sim, "--listen", "udp:127.0.0.1:" + std::to_string(port), "--state",
                                        root + "/sim"};
    if (!blinking) {
        WriteFile(root + "/lamps-off.txt",
                  "1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.6.1|2|0\n"
                  "1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.7.1|2|0\n");
        simArgs.insert(simArgs.end(), {"--load", root + "/lamps-off.txt"});
    }
    const pid_t simPid = Spawn(simArgs, {});
    all.push_back(simPid);
    sleep(2);  // the simulator binds before the first request
    std::vector<pid_t> modules, pollers, blinkers;
    for (int i = 0; i < count; ++i) {
        const std::string dir = root + "/module" + std::to_string(i);
        mkdir(dir.c_str(), 0700);
        modules.push_back(Spawn({module, "/I127.0.0.1", "/Rrdcomm", "/Wwrcommu"}, ModuleEnvironment(dir, port)));
        pollers.push_back(Spawn({path, "poller", std::to_string(port)}, {"QT_QPA_PLATFORM=offscreen"}));
        if (blinking)
            blinkers.push_back(Spawn({path, "poller", std::to_string(port), "blink"}, {"QT_QPA_PLATFORM=offscreen"}));
    }
    all.insert(all.end(), modules.begin(), modules.end());
    all.insert(all.end(), pollers.begin(), pollers.end());
    all.insert(all.end(), blinkers.begin(), blinkers.end());
    sleep(10);  // start-up and first reads done
    std::vector<Usage> before;
    for (pid_t p : all)
        before.push_back(Sample(p));
    sleep(static_cast<unsigned>(seconds));
    std::vector<Usage> after;
    for (pid_t p : all)
        after.push_back(Sample(p));
    bool allAlive = true;
    for (pid_t p : all)
        allAlive &= kill(p, 0) == 0;
    for (pid_t p : all)
        kill(p, SIGTERM);
    for (pid_t p : all)
        waitpid(p, nullptr, 0);
    std::string cleanup = "rm -rf '" + root + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root.c_str());
    if (!allAlive) {
        std::fprintf(stderr, "a process ended during the run\n");
        return 1;
    }

    auto sum = [&](size_t from, size_t n, double& cpu, double& wake) {
        cpu = wake = 0;
        for (size_t i = from; i < from + n; ++i) {
            cpu += after[i].cpuSeconds - before[i].cpuSeconds;
            wake += static_cast<double>(after[i].switches - before[i].switches);
        }
        cpu /= static_cast<double>(n) * seconds;
        wake /= static_cast<double>(n) * seconds;
    };
    double moduleCpu, moduleWake, pollerCpu, pollerWake;
    sum(1, static_cast<size_t>(count), moduleCpu, moduleWake);
    sum(1 + static_cast<size_t>(count), static_cast<size_t>(count), pollerCpu, pollerWake);
    std::printf("idle against a simulated access point, %s: %d modules and %d minimal pollers, %d s\n",
                blinking ? "2.4 GHz lamp blinking" : "no lamp blinking", count, count, seconds);
    std::printf("  %-16s %12s %14s\n", "", "CPU [%core]", "wakeups [1/s]");
    std::printf("  %-16s %12.3f %14.2f\n", "module", moduleCpu * 100, moduleWake);
    std::printf("  %-16s %12.3f %14.2f\n", "minimal poller", pollerCpu * 100, pollerWake);
    std::printf("  module / poller: CPU %.2fx (goal <= 2x), wakeups %.2fx; %.2f wakeups/s per module (goal <= 5)\n",
                moduleCpu / pollerCpu, moduleWake / pollerWake, moduleWake);
    if (blinking) {
        double blinkerCpu, blinkerWake;
        sum(1 + 2 * static_cast<size_t>(count), static_cast<size_t>(count), blinkerCpu, blinkerWake);
        std::printf("  %-16s %12.3f %14.2f\n", "poller + lamp", blinkerCpu * 100, blinkerWake);
        std::printf(
            "  the poller with the same lamp blinking every 500 ms: CPU %.2fx the poller;"
            " module / poller + lamp: CPU %.2fx, wakeups %.2fx\n",
            blinkerCpu / pollerCpu, moduleCpu / blinkerCpu, moduleWake / blinkerWake);
    }
    return 0;
}

int Idle(int argc, char** argv) {
    if (argc < 4) return 2;
    const int count = argc > 4 ? std::atoi(argv[4]) : 5;
    const int seconds = argc > 5 ? std::atoi(argv[5]) : 60;
    // The blinking lamp is a redraw twice a second that the poller does not do: both cases.
    for (bool blinking : {true, false})
        if (const int rc = IdleRun(argv[2], argv[3], count, seconds, blinking)) return rc;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "silent") return Silent(argc, argv);
    if (mode == "poller" && argc > 2) return Poller(argc, argv);
    if (mode == "idle") return Idle(argc, argv);
    if (mode == "pages") return PagesRun(argc, argv);
    std::fprintf(stderr,
                 "usage: mainwindow_bench silent [SECONDS]\n"
                 "       mainwindow_bench idle TARVO_MODULE TARVO_SIM [MODULES] [SECONDS]\n"
                 "       mainwindow_bench pages [HANDLER...]\n");
    return 2;
}
