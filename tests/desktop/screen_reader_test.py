#!/usr/bin/env python3
"""The viewer read from outside its process, as a screen reader reads it over AT-SPI.

Run inside tests/desktop/session.py (a session bus with the accessibility bus) by a Python
that has the AT-SPI bindings (Debian's python3-gi and gir1.2-atspi-2.0).

Usage: screen_reader_test.py VIEWER [unittest arguments]
Exits 77 (skipped) when the bindings are missing, and fails instead when
QUILLET_REQUIRE_ACCESSIBILITY says the build was made to be read by screen readers.
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

SKIPPED = 77
TIMEOUT = 20.0
VIEWER = None

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError) as error:
    missing = (f"no AT-SPI bindings for {sys.executable} ({error}); "
               "Debian packages python3-gi and gir1.2-atspi-2.0")
    if os.environ.get("QUILLET_REQUIRE_ACCESSIBILITY"):
        sys.exit("failed: accessibility is required, but there are " + missing)
    print("skipped: " + missing)
    sys.exit(SKIPPED)


def poll(probe, what):
    deadline = time.monotonic() + TIMEOUT
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {TIMEOUT} s waiting for {what}")
        time.sleep(0.1)


def definition(log_name, captions):
    return f"{log_name}\n2\n81\n76\n255\n" + "".join(c + "\n" for c in captions)


def field(tag, data):
    return bytes([tag, len(data)]) + data


class ScreenReaderTest(unittest.TestCase):
    def start_viewer(self, definition_text, log_bytes):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        name = os.path.basename(VIEWER)
        with open(os.path.join(folder.name, name + ".def"), "w", encoding="latin-1") as f:
            f.write(definition_text)
        with open(os.path.join(folder.name, "device.log"), "wb") as f:
            f.write(log_bytes)
        viewer = subprocess.Popen([VIEWER], cwd=folder.name, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, viewer)
        return poll(lambda: self.find_table(viewer.pid), "the viewer's table over AT-SPI")

    @staticmethod
    def stop(viewer):
        viewer.terminate()
        try:
            viewer.wait(timeout=5)
        except subprocess.TimeoutExpired:
            viewer.kill()

    @staticmethod
    def find_table(pid):
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(index)
            if application is None or application.get_process_id() != pid:
                continue
            pending = [application]
            while pending:
                node = pending.pop()
                if node is None:
                    continue
                if node.get_role() == Atspi.Role.TABLE:
                    return node
                # Never walk into a table's cells: a log may have millions.
                pending.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
        return None

    def test_reads_captions_widths_and_every_cell_of_a_small_log(self):
        captions = ["Sensor (s01)", "Reading (n05)", "A rather long caption (n07)"]
        log = (b"QL" + b"\xff" + field(1, b"Hi there") + field(5, b"\xe8\x03\x00\x00")
               + b"\xff" + field(1, b"second") + field(7, b"\x01\x02\x03") + b"\xff")
        table = self.start_viewer(definition("device.log", captions), log)
        self.assertEqual(Atspi.Table.get_n_columns(table), 4)
        self.assertEqual(Atspi.Table.get_n_rows(table), 3)
        headers = []
        widths = []
        for column in range(4):
            header = Atspi.Table.get_column_header(table, column)
            self.assertIsNotNone(header, f"column {column} has no header")
            headers.append(header.get_name())
            widths.append(Atspi.Component.get_extents(header, Atspi.CoordType.SCREEN).width)
        self.assertEqual(headers, ["#"] + captions)
        # 8 pixels a character of the longer of caption and text, 50 at least.
        self.assertEqual(widths, [50, 96, 104, 216])
        cells = [[Atspi.Table.get_accessible_at(table, row, column).get_name()
                  for column in range(4)] for row in range(3)]
        self.assertEqual(cells, [["1", "Hi there", "1000", ""],
                                 ["2", "second", "", "01 02 03 "],
                                 ["3", "", "", ""]])

    def test_reads_a_cell_far_down_a_large_log(self):
        rows = 200_000
        log = bytearray(b"QL")
        for row in range(1, rows + 1):
            log += b"\xff" + field(1, b"sensor %d" % row)
        table = self.start_viewer(definition("device.log", ["Sensor (s01)"]), bytes(log))
        self.assertEqual(Atspi.Table.get_n_rows(table), rows)
        for row in (rows - 1, 123_456):
            cell = Atspi.Table.get_accessible_at(table, row, 1)
            self.assertEqual(cell.get_name(), f"sensor {row + 1}")
            self.assertEqual(Atspi.Table.get_accessible_at(table, row, 0).get_name(),
                             str(row + 1))


def main():
    global VIEWER
    if len(sys.argv) < 2:
        sys.exit("usage: screen_reader_test.py VIEWER [unittest arguments]")
    VIEWER = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
