#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the main window and every page over AT-SPI, as a screen reader does, and fails on a
# control without a name, on two access keys alike in one window, and on a lamp, chart or
# schedule without a description. Runs the pages' driver (AtSpiDriver.cpp) on a private
# Xvfb display inside a private D-Bus session, with its own accessibility bus:
#
#   /usr/bin/python3 atspi_pages.py build/tests/pages_atspi_driver
import ctypes
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

DEADLINE = 60.0  # seconds for any one step on a busy machine

# Controls a user operates: each needs a name.
CONTROLS = {
    Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
    Atspi.Role.COMBO_BOX, Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.PASSWORD_TEXT,
    Atspi.Role.SPIN_BUTTON, Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.TREE,
    Atspi.Role.TREE_TABLE, Atspi.Role.TABLE, Atspi.Role.SLIDER, Atspi.Role.PAGE_TAB,
    Atspi.Role.MENU, Atspi.Role.MENU_ITEM,
}
# Their content (rows, choices) is not walked.
CONTAINERS = {Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.TREE, Atspi.Role.TREE_TABLE,
              Atspi.Role.TABLE, Atspi.Role.COMBO_BOX}


def wait_for(what, check):
    """Runs check until it returns something true, handling D-Bus traffic in between."""
    context = GLib.MainContext.default()
    end = time.monotonic() + DEADLINE
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise TimeoutError("no " + what + " within %d s" % DEADLINE)
        # Wake at the latest after 50 ms to look again; bus messages wake it sooner.
        source = GLib.timeout_add(50, lambda: False)
        context.iteration(True)
        if context.find_source_by_id(source) is not None:
            GLib.source_remove(source)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def access_key(action, index):
    """The Alt+letter key of an action; other bindings (Down opens a choice list) are not."""
    for key in (action.get_key_binding(index) or "").split(";"):
        key = key.strip().lower()
        if "alt" in key:
            return key
    return ""


def walk(node, found, keys):
    """Collects unnamed controls and access keys among the shown parts of a window."""
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None or not showing(child):
            continue
        role = child.get_role()
        name = (child.get_name() or "").strip()
        if role in CONTROLS and not name:
            found.add("unnamed %s (in %s)" % (child.get_role_name(), node.get_name() or node.get_role_name()))
        action = child.get_action_iface()
        if action is not None and role != Atspi.Role.MENU_ITEM:
            for a in range(action.get_n_actions()):
                key = access_key(action, a)
                if key:
                    keys.setdefault(key, set()).add("%s %r" % (child.get_role_name(), name))
        if role not in CONTAINERS:
            walk(child, found, keys)


def tabs_of(node, out):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_role() == Atspi.Role.PAGE_TAB:
            out.append(child)
        elif child.get_role() not in CONTAINERS:
            tabs_of(child, out)
    return out


def check_window(window):
    """Problems of one window, every tab page shown in turn."""
    found, keys = set(), {}
    window.clear_cache()
    walk(window, found, keys)
    for tab in tabs_of(window, []):
        action = tab.get_action_iface()
        if action is None or action.get_n_actions() == 0:
            found.add("tab %r cannot be chosen" % tab.get_name())
            continue
        action.do_action(0)
        window.clear_cache()
        walk(window, found, keys)
    problems = sorted(found)
    for key, owners in sorted(keys.items()):
        if len(owners) > 1:
            problems.append("access key %s used by %s" % (key, ", ".join(sorted(owners))))
    return problems


def menu_entries(node):
    """The items of a menu bar or menu; the menu an item opens is looked through."""
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None or child.get_role() == Atspi.Role.SEPARATOR:
            continue
        if child.get_role() in (Atspi.Role.MENU, Atspi.Role.POPUP_MENU) and not child.get_name():
            yield from menu_entries(child)
        else:
            yield child


def menu_problems(menu, where):
    problems, keys = [], {}
    for item in menu_entries(menu):
        name = item.get_name() or ""
        action = item.get_action_iface()
        key = access_key(action, 0) if action is not None and action.get_n_actions() > 0 else ""
        if not name:
            problems.append("%s: unnamed item" % where)
        if not key:
            problems.append("%s: %r has no access key" % (where, name))
        keys.setdefault(key, []).append(name)
        if item.get_child_count() > 0:
            problems += menu_problems(item, name)
    problems += ["%s: access key %s used by %s" % (where, k, ", ".join(v))
                 for k, v in keys.items() if k and len(v) > 1]
    return problems


def find(node, predicate):
    if predicate(node):
        return node
    if node.get_role() in CONTAINERS:
        return None
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            hit = find(child, predicate)
            if hit is not None:
                return hit
    return None


def check_main(window):
    problems = check_window(window)
    bar = find(window, lambda n: n.get_role() == Atspi.Role.MENU_BAR)
    problems += menu_problems(bar, "menu bar") if bar else ["no menu bar"]
    for lamp in ("Power", "AP status", "2.4 GHz", "5 GHz"):
        node = find(window, lambda n: (n.get_name() or "").startswith(lamp + ": "))
        if node is None:
            problems.append("no lamp named %r" % lamp)
        elif not node.get_description():
            problems.append("lamp %r has no description" % node.get_name())
    panel = find(window, lambda n: n.get_name() == "Front panel")
    if panel is None or not panel.get_description():
        problems.append("the front panel has no description")
    return problems


def described(window, names):
    """Charts and the schedule grid: present on the page with a description."""
    problems = []
    for name in names:
        node = find(window, lambda n: n.get_name() == name)
        if node is not None and not node.get_description():
            problems.append("%r has no description" % name)
    return problems


def die_with_this_script():
    """Ends a child with the script, however the script ends (prctl PR_SET_PDEATHSIG)."""
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)


def display_in_use(number):
    """A lock file, or an X server answering on the abstract socket, which other network
    namespaces' servers share while their lock files are out of sight."""
    if os.path.exists("/tmp/.X%d-lock" % number):
        return True
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect("\0/tmp/.X11-unix/X%d" % number)
        return True
    except OSError:
        return False
    finally:
        probe.close()


def start_xvfb():
    first = 100 + os.getpid() % 800
    for number in range(first, first + 100):
        if display_in_use(number):
            continue
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp", "-noreset"], pass_fds=[write_end],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=die_with_this_script)
        os.close(write_end)
        # The number comes, ending in a newline, when the server listens; nothing comes when it
        # gave up. The pipe stays open until the whole line is in: the server ends on a write
        # that fails.
        answer = b""
        end = time.monotonic() + DEADLINE
        while not answer.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
            chunk = os.read(read_end, 32) if ready else b""
            if not chunk:
                break
            answer += chunk
        os.close(read_end)
        if answer.decode().strip() == str(number):
            return xvfb, ":%d" % number
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError("no free X display")


def in_private_session():
    """Runs this script again inside its own D-Bus session. The accessibility bus the session
    starts keeps its socket in XDG_RUNTIME_DIR, so each run gets its own; without a display
    the bus is found through the session alone, never through another run's X server."""
    runtime = tempfile.mkdtemp(prefix="tarvo-atspi-")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS")}
    env.update(XDG_RUNTIME_DIR=runtime, TARVO_ATSPI_SESSION="1")
    try:
        return subprocess.run(["dbus-run-session", "--", sys.executable] + sys.argv, env=env).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1")
    driver = subprocess.Popen([sys.argv[1]], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              bufsize=0, preexec_fn=die_with_this_script)
    failures, pages = [], 0
    try:
        Atspi.init()
        desktop = Atspi.get_desktop(0)

        def application():
            desktop.clear_cache()
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == driver.pid:
                    return app
            return None

        lines = b""
        while True:
            ready, _, _ = select.select([driver.stdout], [], [], DEADLINE * 3)
            if not ready:
                raise TimeoutError("the driver announced nothing")
            chunk = os.read(driver.stdout.fileno(), 4096)
            if not chunk:
                raise RuntimeError("the driver ended early")
            lines += chunk
            while b"\n" in lines:
                line, lines = lines.split(b"\n", 1)
                text = line.decode()
                if text == "done":
                    return failures, pages
                if not (text.startswith("main ") or text.startswith("page ")):
                    continue  # the test framework's own lines
                kind, title = text.split(" ", 1)
                app = wait_for("application on the accessibility bus", application)

                def window():
                    app.clear_cache()
                    for i in range(app.get_child_count()):
                        w = app.get_child_at_index(i)
                        if w is not None and w.get_name() == title and showing(w):
                            return w
                    return None

                w = wait_for("window %r" % title, window)
                problems = check_main(w) if kind == "main" else (
                    check_window(w) + described(w, ("Traffic chart", "Week schedule", "Networks per channel")))
                failures += ["%s: %s" % (title, p) for p in problems]
                pages += 1
                driver.stdin.write(b"next\n")
    finally:
        driver.stdin.close()
        try:
            driver.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            driver.kill()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: atspi_pages.py <pages_atspi_driver>")
    if "TARVO_ATSPI_SESSION" not in os.environ:
        sys.exit(in_private_session())
    failures, pages = main()
    for f in failures:
        print("FAIL " + f)
    print("%d windows read over AT-SPI, %d problems" % (pages, len(failures)))
    sys.exit(1 if failures or pages < 2 else 0)
