#!/usr/bin/env python3
"""The viewer's window under a real window manager (openbox on Xvfb).

The window must have its designed outer size, frame included, and be centred once the window
manager has framed it; and the first maximize, move, resize or title-bar drag a user or another
program asks for must take effect and stay. Every check polls the window's geometry with a
timeout and then requires it to hold for a while, so a later undo is caught too.

Usage: window_manager_test.py VIEWER EXAMPLES_DIR [unittest arguments]
Exits 77 (skipped) when Xvfb, openbox or the X tools it drives are missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import unittest_run  # noqa: E402

SKIPPED = 77
TOOLS = ["Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo"]
CAPTION = "Tessaro's QM4100 Log Viewer"
OUTER_SIZE = (427, 238)
SCREEN = (1280, 1024)
TIMEOUT = 30.0  # an upper bound for a loaded machine; polls end as soon as they can
HOLD = 0.6
POLL = 0.05

VIEWER = None
EXAMPLES = None


def run(*args, check=True):
    return subprocess.run(args, check=check, capture_output=True, text=True,
                          timeout=TIMEOUT).stdout


def poll(probe, what, timeout=TIMEOUT):
    """The first truthy value of probe(), or a failure naming what was waited for."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(POLL)


class Desktop:
    """An Xvfb screen with openbox on it, for the length of one test."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
             "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display_number:
            number = display_number.readline().strip()
        if not number:
            self.server.kill()
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        poll(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
             "openbox to manage the screen")

    def x(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT).stdout

    def close(self):
        for process in (self.manager, self.server):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()


class WindowManagerTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        for name in os.listdir(EXAMPLES):
            shutil.copy(os.path.join(EXAMPLES, name), folder.name)
        self.viewer = subprocess.Popen([VIEWER], cwd=folder.name, env=self.desktop.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_viewer)
        self.window = poll(self.find_window, "the viewer's window")
        poll(self.extents, "the window manager to frame the window")

    def stop_viewer(self):
        self.viewer.terminate()
        try:
            self.viewer.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.viewer.kill()

    def find_window(self):
        found = self.desktop.x("xdotool", "search", "--onlyvisible", "--name",
                               "^" + re.escape(CAPTION) + "$").split()
        return found[0] if found else None

    def extents(self):
        """(left, right, top, bottom) of the frame, as the window manager states it now."""
        text = self.desktop.x("xprop", "-id", self.window, "_NET_FRAME_EXTENTS")
        numbers = re.findall(r"\d+", text.partition("=")[2])
        return tuple(map(int, numbers)) if len(numbers) == 4 else None

    def client(self):
        text = self.desktop.x("xwininfo", "-id", self.window)
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", text).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def frame(self):
        """The outer geometry (x, y, width, height), frame included."""
        left, right, top, bottom = self.extents()
        x, y, width, height = self.client()
        return (x - left, y - top, width + left + right, height + top + bottom)

    def assert_settles(self, geometry, expected, what):
        """geometry() reaches `expected` and then holds it."""
        try:
            poll(lambda: geometry() == expected, what)
        except AssertionError as error:
            self.fail(f"{error}; expected {expected}, the window is at {geometry()}")
        deadline = time.monotonic() + HOLD
        while time.monotonic() < deadline:
            now = geometry()
            self.assertEqual(now, expected, f"{what} was undone")
            time.sleep(POLL)

    def test_initial_outer_size_and_centring(self):
        width, height = OUTER_SIZE
        expected = (max(0, (SCREEN[0] - width) // 2), max(0, (SCREEN[1] - height) // 2),
                    width, height)
        self.assert_settles(self.frame, expected, "the designed outer size, centred")

    def test_first_maximize(self):
        self.assert_settles(lambda: self.frame()[2:], OUTER_SIZE, "the window to settle")
        self.desktop.x("wmctrl", "-i", "-r", self.window, "-b",
                       "add,maximized_vert,maximized_horz")
        work_area = tuple(map(int, re.findall(r"\d+", self.desktop.x(
            "xprop", "-root", "_NET_WORKAREA").partition("=")[2])[:4]))
        self.assert_settles(self.frame, work_area, "the maximized window")
        state = self.desktop.x("xprop", "-id", self.window, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_MAXIMIZED_HORZ", state)
        self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", state)

    def test_first_move(self):
        self.assert_settles(lambda: self.frame()[2:], OUTER_SIZE, "the window to settle")
        # The window's gravity places its frame's corner where a move asks it to be.
        self.desktop.x("xdotool", "windowmove", self.window, "100", "120")
        self.assert_settles(self.frame, (100, 120) + OUTER_SIZE, "the moved window")

    def test_first_resize(self):
        self.assert_settles(lambda: self.frame()[2:], OUTER_SIZE, "the window to settle")
        corner = self.frame()[:2]
        # A resize asks for the size inside the frame; the frame's corner stays put.
        self.desktop.x("xdotool", "windowsize", self.window, "700", "400")
        self.assert_settles(lambda: self.client()[2:], (700, 400), "the resized window")
        self.assertEqual(self.frame()[:2], corner)

    def test_first_title_bar_drag(self):
        self.assert_settles(lambda: self.frame()[2:], OUTER_SIZE, "the window to settle")
        x, y, width, height = self.frame()
        top = self.extents()[2]
        grab = (x + width // 2, y + top // 2)
        drag = (150, -120)
        self.desktop.x("xdotool", "mousemove", str(grab[0]), str(grab[1]), "mousedown", "1")
        for step in range(1, 11):
            self.desktop.x("xdotool", "mousemove", str(grab[0] + drag[0] * step // 10),
                           str(grab[1] + drag[1] * step // 10))
        self.desktop.x("xdotool", "mouseup", "1")
        self.assert_settles(self.frame, (x + drag[0], y + drag[1], width, height),
                            "the dragged window")


def desktop_main(what, names, take, extra_tools=()):
    """The start of a desktop test script: checks that its arguments `names` are there, gives
    them to `take` as absolute paths, and runs the script's tests with the rest of the command
    line, unless an X tool the test needs is missing: then it exits 77 (skipped), naming it."""
    script = os.path.basename(sys.argv[0])
    count = len(names)
    if len(sys.argv) < 1 + count:
        sys.exit(f"usage: {script} {' '.join(names)} [unittest arguments]")
    take(*(os.path.abspath(argument) for argument in sys.argv[1:1 + count]))
    tools = TOOLS + list(extra_tools)
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        packages = ["xvfb", "openbox", "xdotool", "wmctrl", "x11-utils"] + list(extra_tools)
        print(f"skipped: the {what} needs " + ", ".join(missing) +
              " (Debian packages " + ", ".join(packages) + ")")
        sys.exit(SKIPPED)
    unittest_run.run(argv=[sys.argv[0]] + sys.argv[1 + count:])


def main():
    def take(viewer, examples):
        global VIEWER, EXAMPLES
        VIEWER, EXAMPLES = viewer, examples

    desktop_main("window-manager test", ["VIEWER", "EXAMPLES_DIR"], take)


if __name__ == "__main__":
    main()
