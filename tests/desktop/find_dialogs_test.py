#!/usr/bin/env python3
"""Find, go to and the filter in the real viewer under a window manager (openbox on Xvfb),
driven from outside with the keyboard as a user drives them, and read back from outside: the
selected row through the clipboard (Ctrl+C), the filter through the window's caption.

Usage: find_dialogs_test.py VIEWER EXAMPLES_DIR [unittest arguments]
Exits 77 (skipped) when Xvfb, openbox or the X tools it drives are missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_manager_test import CAPTION, Desktop, desktop_main, poll  # noqa: E402

VIEWER = None
EXAMPLES = None


class FindDialogsTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        for name in os.listdir(EXAMPLES):
            shutil.copy(os.path.join(EXAMPLES, name), folder.name)
        self.viewer = subprocess.Popen([VIEWER], cwd=folder.name, env=self.desktop.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_viewer)
        self.window = poll(lambda: self.window_named("^" + re.escape(CAPTION)),
                           "the viewer's window")
        self.desktop.x("xdotool", "windowactivate", "--sync", self.window)

    def stop_viewer(self):
        self.viewer.terminate()
        try:
            self.viewer.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.viewer.kill()

    def window_named(self, pattern):
        found = self.desktop.x("xdotool", "search", "--onlyvisible", "--name", pattern).split()
        return found[0] if found else None

    def keys(self, *keys):
        self.desktop.x("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.desktop.x("xdotool", "type", "--delay", "20", text)

    def caption(self):
        return self.desktop.x("xdotool", "getwindowname", self.window).strip()

    def in_dialog(self, title, *steps):
        """Waits for the dialog `title`, then gives it `steps` (text to type, or keys)."""
        dialog = poll(lambda: self.window_named("^" + title + "$"), f"the {title} dialog")
        self.desktop.x("xdotool", "windowactivate", "--sync", dialog)
        for step in steps:
            if isinstance(step, tuple):
                self.keys(*step)
            else:
                self.type(step)
        return dialog

    def selected_number(self):
        """The first cell of the selected row as Ctrl+C copies it; None when nothing is."""
        marker = "nothing copied"
        subprocess.run(["xclip", "-selection", "clipboard"], input=marker, text=True,
                       env=self.desktop.env, check=True, timeout=10)
        self.desktop.x("xdotool", "windowactivate", "--sync", self.window)
        self.keys("ctrl+c")

        def copied():
            text = self.desktop.x("xclip", "-selection", "clipboard", "-o")
            return text if text != marker else None

        try:
            text = poll(copied, "a copied row", timeout=3)
        except AssertionError:
            return None
        return text.split("\t")[0]

    def test_find_next_previous_go_to_and_the_filter(self):
        self.keys("ctrl+f")
        find = self.in_dialog("Find", "valve", ("Return",))
        poll(lambda: self.selected_number() == "3", "row 3, the first VALVE")
        self.desktop.x("xdotool", "windowactivate", "--sync", find)
        self.keys("Escape")
        poll(lambda: self.window_named("^Find$") is None, "Esc to close the Find window")
        self.keys("F3")
        self.assertEqual(self.selected_number(), "5", "F3: the next VALVE")
        self.keys("F3")
        self.assertEqual(self.selected_number(), "3", "round the end")
        self.keys("shift+F3")
        self.assertEqual(self.selected_number(), "5", "Shift+F3 goes up, round the start")

        self.keys("ctrl+g")
        self.in_dialog("Go To Row", "11", ("Return",))
        poll(lambda: self.selected_number() == "11", "row 11")

        self.keys("ctrl+l")
        self.in_dialog("Filter", "OUTLET", ("Return",))
        poll(lambda: self.caption() == CAPTION + " [OUTLET: 4 of 12 rows]", "the filter's caption")
        self.assertEqual(self.selected_number(), "11", "the selected row stays shown")
        self.keys("ctrl+shift+l")
        poll(lambda: self.caption() == CAPTION, "the caption without the filter")
        self.assertEqual(self.selected_number(), "11")


def take(viewer, examples):
    global VIEWER, EXAMPLES
    VIEWER, EXAMPLES = viewer, examples


def main():
    desktop_main("find test", ["VIEWER", "EXAMPLES_DIR"], take, ["xclip"])


if __name__ == "__main__":
    main()
