#!/usr/bin/env python3
"""Following a growing log and reading it again in the real viewer under a window manager
(openbox on Xvfb), driven from outside with the keyboard and read back from outside: the rows
through the clipboard (End, then Ctrl+C copies the last row), following through the caption.

Usage: live_log_test.py VIEWER EXAMPLES_DIR [unittest arguments]
Exits 77 (skipped) when Xvfb, openbox or the X tools it drives are missing.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import find_dialogs_test  # noqa: E402
from find_dialogs_test import FindDialogsTest  # noqa: E402
from window_manager_test import CAPTION, desktop_main, poll  # noqa: E402


def record(sensor):
    """One record of the example's definition: the marker, then a sensor text (tag 1)."""
    data = sensor.encode("ascii")
    return bytes([0xFF, 0x01, len(data)]) + data


class LiveLogTest(FindDialogsTest):
    def append(self, data):
        with open(os.path.join(self.folder, "device.log"), "ab") as log:
            log.write(data)

    def last_row(self):
        """The last row's number, as Ctrl+C after End copies it."""
        self.desktop.x("xdotool", "windowactivate", "--sync", self.window)
        self.keys("End")
        return self.selected_number()

    def test_following_shows_new_records_and_f5_reads_the_log_again(self):
        self.assertEqual(self.last_row(), "12")
        self.keys("ctrl+t")
        poll(lambda: self.caption() == CAPTION + " [following]", "the caption of following")
        self.append(record("NEW SENSOR") + record("ANOTHER"))
        poll(lambda: self.last_row() == "14", "the new rows while following")
        self.keys("ctrl+t")
        poll(lambda: self.caption() == CAPTION, "the caption without following")
        # Not following: the table stays, until F5 reads the log again.
        self.append(record("LATER"))
        self.assertEqual(self.last_row(), "14")
        self.keys("F5")
        poll(lambda: self.last_row() == "15", "the rows after F5")

    test_find_next_previous_go_to_and_the_filter = None


def main():
    desktop_main("live-log test", ["VIEWER", "EXAMPLES_DIR"], find_dialogs_test.take, ["xclip"])


if __name__ == "__main__":
    main()
