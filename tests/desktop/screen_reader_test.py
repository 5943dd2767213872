#!/usr/bin/env python3
"""The viewer read from outside its process, as a screen reader reads it over AT-SPI.

Run inside tests/desktop/session.py --window-manager (a session bus with the accessibility bus,
and openbox, so that keys typed with xdotool reach the viewer) by a Python that has the AT-SPI
bindings (Debian's python3-gi and gir1.2-atspi-2.0).

Usage: screen_reader_test.py VIEWER [unittest arguments]
Exits 77 (skipped) when the bindings are missing, and fails instead when
QUILLET_REQUIRE_ACCESSIBILITY says the build was made to be read by screen readers.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_manager_test import CAPTION  # noqa: E402
import unittest_run  # noqa: E402

SKIPPED = 77
TIMEOUT = 20.0
VIEWER = None

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    missing = (f"no AT-SPI bindings for {sys.executable} ({error}); "
               "Debian packages python3-gi and gir1.2-atspi-2.0")
    if os.environ.get("QUILLET_REQUIRE_ACCESSIBILITY"):
        sys.exit("failed: accessibility is required, but there are " + missing)
    print("skipped: " + missing)
    sys.exit(SKIPPED)

from atspi_table import find_table  # noqa: E402


def poll(probe, what):
    deadline = time.monotonic() + TIMEOUT
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {TIMEOUT} s waiting for {what}")
        time.sleep(0.1)


def x(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT,
                          check=True).stdout


class Heard:
    """The events of the kinds given that reach a reader from the process `pid`, in order."""

    def __init__(self, pid, *kinds):
        self.pid = pid
        self.events = []
        self.kinds = kinds
        self.listener = Atspi.EventListener.new(self.hear)
        for kind in kinds:
            self.listener.register(kind)

    def hear(self, event):
        try:
            if event.source.get_process_id() == self.pid:
                self.events.append((event.type, event.source, event.detail1))
        except GLib.Error:
            pass  # an object already gone by the time it is asked

    def wait_for(self, match, what):
        """The first event since the last clear for which match(type, source, detail) holds."""
        context = GLib.MainContext.default()

        def found():
            while context.pending():
                context.iteration(False)
            return next((e for e in self.events if match(*e)), None)

        return poll(found, what)

    def clear(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        self.events.clear()

    def settled(self):
        """The events heard once none has come for a while."""
        context = GLib.MainContext.default()
        count = -1
        while count != len(self.events):
            count = len(self.events)
            time.sleep(0.3)
            while context.pending():
                context.iteration(False)
        return self.events

    def close(self):
        for kind in self.kinds:
            self.listener.deregister(kind)


def place_of(table, node):
    """The row and column a reader works out for a cell from its place among the table's
    children."""
    index = node.get_index_in_parent()
    return Atspi.Table.get_row_at_index(table, index), Atspi.Table.get_column_at_index(table, index)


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
        self.viewer = viewer
        self.addCleanup(self.stop, viewer)
        return poll(lambda: find_table(viewer.pid), "the viewer's table over AT-SPI")

    def alive(self):
        return self.viewer.poll() is None

    def keys(self, *keys):
        """Types `keys` into the viewer's window, made active first."""
        window = poll(lambda: x("xdotool", "search", "--onlyvisible", "--pid",
                                str(self.viewer.pid), "--name", "^" + CAPTION).split(),
                      "the viewer's window")[0]
        x("xdotool", "windowactivate", "--sync", window)
        x("xdotool", "key", "--clearmodifiers", *keys)

    @staticmethod
    def stop(viewer):
        viewer.terminate()
        try:
            viewer.wait(timeout=5)
        except subprocess.TimeoutExpired:
            viewer.kill()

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

    def test_names_the_table_and_places_every_cell(self):
        log = b"QL" + b"".join(b"\xff" + field(1, b"row %d" % row) for row in range(1, 4))
        table = self.start_viewer(definition("device.log", ["Sensor (s01)"]), log)
        # The caption before anything the window adds to it.
        self.assertEqual(table.get_name(), CAPTION)
        for row in range(3):
            for column in range(2):
                cell = Atspi.Table.get_accessible_at(table, row, column)
                self.assertEqual(place_of(table, cell), (row, column))
                self.assertEqual(Atspi.Table.get_index_at(table, row, column),
                                 cell.get_index_in_parent())
        self.assertEqual(Atspi.Table.get_column_header(table, 1).get_name(), "Sensor (s01)")

        # The selection as a reader reads and makes it through the table.
        self.assertEqual(Atspi.Table.get_n_selected_rows(table), 0)
        self.assertTrue(Atspi.Table.add_row_selection(table, 2))
        self.assertEqual(Atspi.Table.get_selected_rows(table), [2])
        self.assertTrue(Atspi.Table.is_row_selected(table, 2))
        self.assertFalse(Atspi.Table.is_row_selected(table, 1))
        states = Atspi.Table.get_accessible_at(table, 2, 0).get_state_set()
        self.assertTrue(states.contains(Atspi.StateType.SELECTED))
        self.assertTrue(Atspi.Table.remove_row_selection(table, 2))
        self.assertEqual(Atspi.Table.get_n_selected_rows(table), 0)

    def test_questions_about_cells_that_do_not_exist_are_answered(self):
        # Qt's bridge asks the table for such cells and uses what it gets: each question once
        # ended the viewer.
        log = b"QL" + b"".join(b"\xff" + field(1, b"row %d" % row) for row in range(1, 4))
        table = self.start_viewer(definition("device.log", ["Sensor (s01)"]), log)
        last_row_cell = Atspi.Table.get_accessible_at(table, 2, 1).get_index_in_parent()
        questions = [
            ("extents at a cell of the last row",
             lambda: Atspi.Table.get_row_column_extents_at_index(table, last_row_cell)),
            ("is selected, past the last row", lambda: Atspi.Table.is_selected(table, 9, 0)),
            ("is selected, before the first row", lambda: Atspi.Table.is_selected(table, -1, 0)),
            ("row extent past the last row", lambda: Atspi.Table.get_row_extent_at(table, 9, 0)),
            ("column extent past the last column",
             lambda: Atspi.Table.get_column_extent_at(table, 0, 9)),
            ("row header past the last row", lambda: Atspi.Table.get_row_header(table, 9)),
        ]
        for what, ask in questions:
            with self.subTest(what):
                try:
                    ask()
                except GLib.Error:
                    pass  # a refusal is an answer
                self.assertTrue(self.alive(), what)
        self.assertFalse(Atspi.Table.is_selected(table, 9, 0))
        self.assertEqual(Atspi.Table.get_accessible_at(table, 1, 1).get_name(), "row 2")

    def test_headings_of_a_table_without_rows_have_their_place_on_screen(self):
        captions = ["Sensor (s01)", "Reading (n05)"]
        table = self.start_viewer(definition("device.log", captions), b"QL")
        self.assertEqual(Atspi.Table.get_n_rows(table), 0)
        self.assertEqual(table.get_child_count(), 3)
        places = []
        for column, caption in enumerate(["#"] + captions):
            header = Atspi.Table.get_column_header(table, column)
            self.assertIsNotNone(header, f"column {column} has no header")
            self.assertEqual(header.get_name(), caption)
            self.assertEqual(table.get_child_at_index(column).get_name(), caption)
            extents = Atspi.Component.get_extents(header, Atspi.CoordType.SCREEN)
            places.append((extents.x, extents.y, extents.width, extents.height))
        table_extents = Atspi.Component.get_extents(table, Atspi.CoordType.SCREEN)
        # Side by side in one line along the top of the table.
        for (left, top, width, height), (right, next_top, _, _) in zip(places, places[1:]):
            self.assertEqual(left + width, right)
            self.assertEqual(top, next_top)
        for left, top, width, height in places:
            self.assertGreater(width, 0)
            self.assertGreater(height, 0)
            self.assertGreaterEqual(left, table_extents.x)
            self.assertGreaterEqual(top, table_extents.y)
            self.assertLessEqual(top + height, table_extents.y + table_extents.height)

    def test_the_row_left_and_the_row_entered_are_both_told(self):
        log = b"QL" + b"".join(b"\xff" + field(1, b"row %d" % row) for row in range(1, 6))
        table = self.start_viewer(definition("device.log", ["Sensor (s01)"]), log)
        heard = Heard(self.viewer.pid, "object:state-changed:selected")
        self.addCleanup(heard.close)
        self.keys("Down")  # with nothing selected, Down selects the first row
        poll(lambda: Atspi.Table.is_row_selected(table, 0), "the first row selected")
        for key, left, entered in [("Down", 0, 1), ("End", 1, 4), ("Home", 4, 0)]:
            with self.subTest(key):
                heard.clear()
                self.keys(key)

                def told(row, selected):
                    return lambda kind, source, detail: (
                        detail == selected and place_of(table, source) == (row, 0))

                heard.wait_for(told(left, 0), f"row {left + 1} told it is no longer selected")
                heard.wait_for(told(entered, 1), f"row {entered + 1} told it is selected")
                self.assertEqual(Atspi.Table.get_selected_rows(table), [entered])

    def test_the_caption_editor_is_named_and_gives_the_focus_back_to_its_cell(self):
        log = b"QL" + b"".join(b"\xff" + field(1, b"row %d" % row) for row in range(1, 4))
        table = self.start_viewer(definition("device.log", ["Sensor (s01)"]), log)
        heard = Heard(self.viewer.pid, "object:state-changed:focused")
        self.addCleanup(heard.close)
        self.keys("Down", "Down")
        poll(lambda: Atspi.Table.is_row_selected(table, 1), "the second row selected")
        for closing_key in ("Escape", "Return"):
            with self.subTest(closing_key):
                heard.clear()
                self.keys("F2")
                _, editor, _ = heard.wait_for(
                    lambda kind, source, detail: detail == 1 and
                    source.get_role() == Atspi.Role.TEXT, "the editor focused")
                self.assertEqual(editor.get_name(), "#, row 2")
                self.assertEqual(Atspi.Text.get_text(editor, 0, -1), "2")
                heard.clear()
                self.keys(closing_key)
                heard.wait_for(lambda kind, source, detail: detail == 1 and
                               source.get_role() != Atspi.Role.TEXT,
                               "the focus back from the editor")
                # Where the reader ends up: the last object focused, the cell the editor was over.
                back = [source for _, source, detail in heard.settled() if detail == 1][-1]
                self.assertEqual(back.get_role(), Atspi.Role.TABLE_CELL)
                self.assertEqual(place_of(table, back), (1, 0))
                self.assertTrue(back.get_state_set().contains(Atspi.StateType.FOCUSED))

    def test_the_chart_tells_its_summary_and_the_row_under_its_cursor(self):
        log = b"QL" + b"".join(b"\xff" + field(5, bytes([value, 0, 0, 0])) for value in (7, 3, 9))
        self.start_viewer(definition("device.log", ["Reading (n05)"]), log)
        self.keys("ctrl+h")
        summary = ("Reading (n05): 3 values, minimum 3 (row 2), maximum 9 (row 3), mean 6.33, "
                   "from 1 to 3")
        chart = poll(lambda: self.find_named(self.viewer.pid, summary),
                     "the chart's summary over AT-SPI")
        self.assertEqual(chart.get_description(), "")
        def chart_window():
            # The search also matches a window of the toolkit's own that bears no such name.
            found = x("xdotool", "search", "--onlyvisible", "--pid", str(self.viewer.pid),
                      "--name", "^Chart").split()
            return [w for w in found
                    if x("xdotool", "getwindowname", w).startswith("Chart \u2013")]
        window = poll(chart_window, "the chart window")[0]
        x("xdotool", "windowactivate", "--sync", window)
        x("xdotool", "key", "--clearmodifiers", "Right", "Right")
        poll(lambda: chart.get_description() == "Row 2, Reading (n05) 3",
             "the cursor's row told")

    @staticmethod
    def find_named(pid, name):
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
                if node.get_name() == name:
                    return node
                if node.get_role() != Atspi.Role.TABLE:
                    pending.extend(node.get_child_at_index(i)
                                   for i in range(node.get_child_count()))
        return None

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
    unittest_run.run(argv=[sys.argv[0]] + sys.argv[2:])


if __name__ == "__main__":
    main()
