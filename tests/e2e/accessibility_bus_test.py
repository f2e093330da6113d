"""The real window as a screen reader meets it, read over the AT-SPI accessibility bus.

Starts a private X server (Xvfb), a private D-Bus session bus and the AT-SPI bus launcher, runs
the window from a folder of its own beside a notice_config.json that points at a local notice
service with one long notice, opens every notebook page and the trend, and reads the tree the way
a screen reader does: every selector says what it sets and for which channel and holds no unnamed
entry, the window has one status bar, the notice line is named and reads the whole notice while
it scrolls, without a change event at each step, the trend's drag bar is a splitter that takes the
focus, and the trend's plot is a named chart whose description is the newest reading.

    accessibility_bus_test.py GUI SERIAL_MODULE

Exits with status 0 when everything holds, 1 otherwise; a missing tool is a failure, not a skip.
"""

import collections
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

WAIT_S = 20  # for any one thing to appear
QUIET_S = 1.5  # about four steps of the ticker
# The ticker's path of the notice service.
NOTICE_PATH = "/wp-json/kivo/v1"
NOTICE_TITLE = "设备维护通知"
NOTICE_CONTENT = ("本周六上午九点到十二点停机维护, 期间请勿连接控制器; 维护前请用参数集页保存各通道参数, "
                  "维护后请核对亮度、模式、触发和定时设置, 如有疑问请联系设备组。"
                  "新版固件将在维护时写入, 写入后各通道的去抖和延时会恢复默认, 请按工位记录重新设置; "
                  "风扇状态不写入 Flash, 断电重启后按默认开启。维护结束后通知栏会更新, 请留意本条之后的通知, "
                  "未按要求保存参数造成的停线由工位自行负责。")
NOTICE = NOTICE_TITLE + " " + NOTICE_CONTENT
# Selectors that no channel owns, and the label that names each of those that has one.
SHARED_SELECTORS = {"串口": "串口:", "波特率": "波特率:", "全局模式": "全局模式:", "刷新间隔": None,
                    "显示时长": None}
CHANNEL_SELECTOR = re.compile(r"^CH([1-4]) (\S.*)$")
# Five notebook selectors and the mode of each of four channels.
CHANNEL_SELECTORS = 4 * 6

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def wait_for(what, probe, timeout=WAIT_S):
    """Polls probe until it gives something; a time-out ends the run."""
    deadline = time.monotonic() + timeout
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            raise TimeoutError(f"no {what} within {timeout} s")
        time.sleep(0.1)


def read_line(stream, what, timeout=WAIT_S):
    if not select.select([stream], [], [], timeout)[0]:
        raise TimeoutError(f"no {what} within {timeout} s")
    return stream.readline().decode().strip()


def tool(name, *candidates):
    for path in (*candidates, shutil.which(name)):
        if path and os.access(path, os.X_OK):
            return path
    raise FileNotFoundError(f"{name} is not installed (scripts/test installs it on Debian)")


class Processes:
    """Every process the test starts, each in a session of its own, so ending its group also ends
    what it started (the launcher's bus and registry, services the session bus activated)."""

    def __init__(self):
        self._started = []

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        self._started.append(process)
        return process

    def end_all(self):
        for process in reversed(self._started):
            for sig, grace in ((signal.SIGTERM, 3), (signal.SIGKILL, 3)):
                try:
                    os.killpg(process.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    process.wait(grace)
                    break
                except subprocess.TimeoutExpired:
                    continue


class NoticeService(BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith(NOTICE_PATH + "/ping"):
            answer = {"ok": True}
        elif self.path.startswith(NOTICE_PATH + "/notices"):
            answer = {"ok": True, "notices": [
                {"id": 1, "title": NOTICE_TITLE, "content": NOTICE_CONTENT, "level": "warning"}]}
        else:
            self.send_error(404)
            return
        body = json.dumps(answer, ensure_ascii=False).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def start_desktop(processes, home):
    """Xvfb, a session bus and the AT-SPI bus launcher; gives the environment that reaches them."""
    read_end, write_end = os.pipe()
    processes.start([tool("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "1400x1000x24",
                     "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as display:
        number = read_line(display, "X display")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "DISPLAY": ":" + number,
           "XDG_RUNTIME_DIR": os.path.join(home, "run"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
           "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
           "TMPDIR": home, "LANG": "C.UTF-8"}
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    bus = processes.start([tool("dbus-daemon"), "--session", "--nofork", "--print-address=1"],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    env["DBUS_SESSION_BUS_ADDRESS"] = read_line(bus.stdout, "session bus address")
    processes.start([tool("at-spi-bus-launcher", "/usr/libexec/at-spi-bus-launcher",
                          "/usr/lib/at-spi2-core/at-spi-bus-launcher"), "--launch-immediately"],
                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    from gi.repository import Gio, GLib
    connection = Gio.DBusConnection.new_for_address_sync(
        env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

    def launcher_up():
        reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)),
                                     GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 2000)
        return reply.unpack()[0]

    wait_for("AT-SPI bus launcher", launcher_up)
    return env


def descendants(node):
    stack = [node]
    while stack:
        node = stack.pop()
        yield node
        try:
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        except Exception:  # an object that went away while being read
            continue


def by_role(node, role):
    return [found for found in descendants(node) if found and found.getRole() == role]


def do_action(node, *names):
    action = node.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    for name in names:
        if name in offered:
            return action.doAction(offered.index(name))
    raise AssertionError(f"{node.name!r} offers {offered}, none of {names}")


def labels_of(node, pyatspi):
    return [relation.getTarget(i).name for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def check_selectors(frame, pyatspi):
    expected = len(SHARED_SELECTORS) + CHANNEL_SELECTORS

    def every_selector():
        found = by_role(frame, pyatspi.ROLE_COMBO_BOX)
        return found if len(found) >= expected else None

    selectors = wait_for("selector of every page and the trend", every_selector)
    purposes = collections.defaultdict(set)
    print("Selectors (name = text shown | description | labelled by):")
    for selector in selectors:
        description = selector.description
        labels = labels_of(selector, pyatspi)
        print(f"  {selector.name!r:>12} | {description} | {', '.join(labels)}")
        entries = [node for node in descendants(selector)
                   if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT)]
        check(not entries, f"selector {description!r} holds entries {[e.name for e in entries]}")
        if description in SHARED_SELECTORS:
            label = SHARED_SELECTORS[description]
            check(label is None or label in labels,
                  f"selector {description!r} not labelled by {label!r}: {labels}")
            purposes[description].add(None)
            continue
        match = CHANNEL_SELECTOR.match(description)
        if not check(match, f"selector {selector.name!r} does not say what it sets and for which channel: "
                            f"{description!r}"):
            continue
        check(int(match.group(1)) not in purposes[match.group(2)], f"two selectors say {description!r}")
        purposes[match.group(2)].add(int(match.group(1)))
        if match.group(2) == "模式":
            check("模式:" in labels, f"selector {description!r} not labelled by '模式:': {labels}")
    check(len(selectors) == expected, f"{len(selectors)} selectors, not {expected}")
    for purpose, channels in purposes.items():
        check(channels in ({None}, {1, 2, 3, 4}), f"selectors for {purpose!r} cover channels {channels}")
    # The trigger page's four inversion selectors, all showing "0000", told apart by channel.
    check(purposes.get("电平反转") == {1, 2, 3, 4}, f"inversion selectors: {purposes.get('电平反转')}")


# What would tell a screen reader that the notice line says something new.
CHANGE_EVENTS = ("object:property-change:accessible-name", "object:text-changed")


def listen(pyatspi, seconds, until=lambda: False):
    """Runs the event loop, so the events listened for come in, for the time or until `until`."""
    from gi.repository import GLib
    deadline = time.monotonic() + seconds

    def poll():
        if until() or time.monotonic() > deadline:
            pyatspi.Registry.stop()
            return False
        return True

    GLib.timeout_add(100, poll)
    pyatspi.Registry.start()


def check_status_bar_and_notice(frame, pyatspi, events):
    bars = by_role(frame, pyatspi.ROLE_STATUS_BAR)
    if not check(len(bars) == 1, f"{len(bars)} status bars"):
        return
    held = {node.name: node for node in descendants(bars[0])}
    check("连接状态" in held, f"status bar holds {sorted(held)}")
    if not check("通知" in held, f"no notice line named 通知 in the status bar: {sorted(held)}"):
        return
    line = held["通知"]
    text = line.queryText()
    listen(pyatspi, WAIT_S, until=lambda: text.getText(0, -1) == NOTICE)
    check(text.getText(0, -1) == NOTICE, f"notice line reads {text.getText(0, -1)!r}")
    check(any(event.source == line for event in events), "no change event told of the notice")
    # Far wider than the line: it scrolls while the test listens.
    width = line.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
    check(0 < width < 8 * len(NOTICE), f"notice line {width} px wide: the notice would not scroll")
    events.clear()
    listen(pyatspi, QUIET_S)
    steps = [event.type for event in events if event.source == line]
    check(not steps, f"{len(steps)} change events while the notice scrolled: {steps[:4]}")
    check(line.name == "通知" and text.getText(0, -1) == NOTICE,
          f"notice line after the scroll: {line.name!r}, {text.getText(0, -1)!r}")
    print(f"Notice line: name {line.name!r}, text {text.getText(0, -1)!r}")


def run(gui, module):
    home = tempfile.mkdtemp(prefix="lc-a11y-")
    processes = Processes()
    service = ThreadingHTTPServer(("127.0.0.1", 0), NoticeService)
    threading.Thread(target=service.serve_forever, daemon=True).start()
    try:
        env = start_desktop(processes, home)
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = env[key]
        import pyatspi  # reaches the bus through the environment just set

        # The ticker reads its configuration beside the executable: a folder of the window's own.
        app_dir = os.path.join(home, "app")
        os.mkdir(app_dir)
        for path in (gui, module):
            shutil.copy2(path, app_dir)
        with open(os.path.join(app_dir, "notice_config.json"), "w", encoding="utf-8") as config:
            json.dump({"base_url": f"http://127.0.0.1:{service.server_port}", "read_key": "key",
                       "app_id": "light-controller", "version": "2.0", "timeout": 5}, config)
        log_path = os.path.join(home, "window.log")
        with open(log_path, "wb") as log:
            window = processes.start([os.path.join(app_dir, os.path.basename(gui))],
                                     env=dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                                              QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                                     stdout=log, stderr=subprocess.STDOUT)

        def window_on_bus():
            if window.poll() is not None:
                raise RuntimeError(f"the window ended with status {window.returncode}")
            for app in pyatspi.Registry.getDesktop(0):
                if app and app.get_process_id() == window.pid:
                    frames = [child for child in app if child and child.getRole() == pyatspi.ROLE_FRAME]
                    return frames[0] if frames else None
            return None

        try:
            frame = wait_for("window on the accessibility bus", window_on_bus)
            # From the start, so the notice's arrival is heard whenever it comes.
            events = []
            pyatspi.Registry.registerEventListener(events.append, *CHANGE_EVENTS)
            for tab in by_role(frame, pyatspi.ROLE_PAGE_TAB):
                do_action(tab, "Press")
            # Opened as a screen reader opens it: its toggle action turns the button without a click.
            trend = [node for node in by_role(frame, pyatspi.ROLE_CHECK_BOX) if node.name == "电流趋势"]
            if check(len(trend) == 1, "no trend button"):
                do_action(trend[0], "Toggle")
            bar = wait_for("trend's drag bar shown", lambda: [
                node for node in by_role(frame, pyatspi.ROLE_SPLIT_PANE)
                if node.name == "趋势图高度" and node.getState().contains(pyatspi.STATE_SHOWING)])[0]
            check(bar.getState().contains(pyatspi.STATE_FOCUSABLE), "the trend's drag bar takes no focus")
            # Not connected, the window has recorded nothing yet; the description says so.
            plot = [node for node in by_role(frame, pyatspi.ROLE_CHART) if node.name == "电流趋势图"]
            if check(len(plot) == 1, "no chart named 电流趋势图"):
                check(plot[0].description == "尚无电流记录",
                      f"the trend's chart describes {plot[0].description!r}")
            check_selectors(frame, pyatspi)
            check_status_bar_and_notice(frame, pyatspi, events)
        except Exception:
            with open(log_path, "rb") as log:
                sys.stderr.write(log.read()[-4000:].decode(errors="replace"))
            raise
    finally:
        service.shutdown()
        processes.end_all()
        shutil.rmtree(home, ignore_errors=True)


def give_up(*_):
    raise TimeoutError("the test took over 90 s")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    # A hang anywhere still ends the run, through the cleanup in run().
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(90)
    started = time.monotonic()
    run(*sys.argv[1:])
    for failure in failures:
        print("FAIL:", failure)
    print(f"{'FAILED' if failures else 'PASSED'} in {time.monotonic() - started:.1f} s")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
