#!/usr/bin/env python3
"""A definition dragged from another program and dropped on the real viewer under a window
manager (openbox on Xvfb): the pointer is moved with xdotool, the drag goes over the desktop's
own drag protocol, and the table is read back through the clipboard.

Usage: drop_test.py VIEWER EXAMPLES_DIR DRAG_SOURCE [unittest arguments]
Exits 77 (skipped) when Xvfb, openbox or the X tools it drives are missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import find_dialogs_test  # noqa: E402
from live_log_test import LiveLogTest, record  # noqa: E402
from window_manager_test import CAPTION, desktop_main, poll  # noqa: E402

DRAG_SOURCE = None


class DropTest(LiveLogTest):
    def centre(self, window):
        geometry = dict(line.split("=") for line in
                        self.desktop.x("xdotool", "getwindowgeometry", "--shell",
                                       window).split())
        return (int(geometry["X"]) + int(geometry["WIDTH"]) // 2,
                int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2)

    def drag(self, source, target):
        """Presses the mouse on `source`, moves it over `target` in steps, and lets go."""
        start, end = self.centre(source), self.centre(target)
        self.desktop.x("xdotool", "mousemove", "--sync", *map(str, start))
        self.desktop.x("xdotool", "mousedown", "1")
        steps = 12
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            self.desktop.x("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.05)
        time.sleep(0.3)  # the target answers the last position before the drop
        self.desktop.x("xdotool", "mouseup", "1")

    def test_a_definition_dropped_from_another_program_opens_in_its_own_folder(self):
        self.assertEqual(self.last_row(), "12")
        other = tempfile.TemporaryDirectory()
        self.addCleanup(other.cleanup)
        with open(os.path.join(self.folder, "device.log"), "rb") as log:
            grown = log.read() + record("DROPPED") + record("ANOTHER")
        with open(os.path.join(other.name, "device.log"), "wb") as log:
            log.write(grown)
        # Any name will do for a dropped definition; its log is found in its own folder.
        definition = os.path.join(other.name, "bench.def")
        shutil.copy(os.path.join(self.folder, "quillet.def"), definition)

        source = subprocess.Popen([DRAG_SOURCE, definition], env=self.desktop.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(source.kill)
        window = poll(lambda: self.window_named("^Drag source$"), "the drag source's window")
        self.desktop.x("xdotool", "windowmove", "--sync", window, "40", "40")
        self.drag(window, self.window)
        self.assertEqual(source.stdout.readline().strip(), "dropped", "the viewer took the drop")
        poll(lambda: self.last_row() == "14", "the dropped definition's rows")
        self.assertEqual(self.caption(), CAPTION)

    test_following_shows_new_records_and_f5_reads_the_log_again = None


def main():
    def take(viewer, examples, drag_source):
        global DRAG_SOURCE
        find_dialogs_test.take(viewer, examples)
        DRAG_SOURCE = drag_source

    desktop_main("drop test", ["VIEWER", "EXAMPLES_DIR", "DRAG_SOURCE"], take, ["xclip"])


if __name__ == "__main__":
    main()
