#!/usr/bin/env python3
"""The installed viewer started the way its desktop entry starts it, read from outside.

Takes the Exec line of the installed desktop entry, puts the installed example definition in for
%f and runs it from an empty directory, so the log resolves only through the argument. Then reads
the window's table over AT-SPI and holds every heading and cell against what the installed
quillet-dump writes for the same example, checks that the window's class is the entry's
StartupWMClass, closes the window by its title with wmctrl and requires exit status 0.

Run inside tests/desktop/session.py --window-manager, by a Python with the AT-SPI bindings
(Debian's python3-gi and gir1.2-atspi-2.0).

Usage: check_installed_viewer.py [DESKTOP_ENTRY [EXAMPLES_DIR]]
"""
import configparser
import csv
import io
import os
import shlex
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop"))
from atspi_table import find_table  # noqa: E402

TIMEOUT = 30.0


def poll(probe, what):
    deadline = time.monotonic() + TIMEOUT
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            sys.exit(f"check_installed_viewer: timed out after {TIMEOUT} s waiting for {what}")
        time.sleep(0.1)


def expected_table(examples):
    """Headings and rows of the example as the installed quillet-dump writes them, in the texts
    the viewer shows."""
    dump = subprocess.run(["quillet-dump", "--format", "csv", "--encoding", "shown"],
                          cwd=examples, capture_output=True, check=True, timeout=TIMEOUT)
    rows = list(csv.reader(io.StringIO(dump.stdout.decode("utf-8"), newline="")))
    return rows[0], rows[1:]


def shown_table(table):
    columns = Atspi.Table.get_n_columns(table)
    headings = [Atspi.Table.get_column_header(table, column).get_name()
                for column in range(columns)]
    rows = [[Atspi.Table.get_accessible_at(table, row, column).get_name()
             for column in range(columns)] for row in range(Atspi.Table.get_n_rows(table))]
    return headings, rows


def window_of(pid):
    """(id, title) of the process's managed window, as wmctrl lists it."""
    for line in subprocess.run(["wmctrl", "-l", "-p"], capture_output=True, text=True,
                               timeout=TIMEOUT).stdout.splitlines():
        fields = line.split(None, 4)
        if len(fields) == 5 and fields[2] == str(pid):
            return fields[0], fields[4]
    return None


def main():
    entry_path = sys.argv[1] if len(sys.argv) > 1 else \
        "/usr/share/applications/org.quillet.Quillet.desktop"
    examples = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/doc/quillet/examples"
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(entry_path, encoding="utf-8")
    entry = entry["Desktop Entry"]
    definition = os.path.join(examples, "quillet.def")
    command = [definition if word == "%f" else word for word in shlex.split(entry["Exec"])]
    if definition not in command:
        sys.exit(f"check_installed_viewer: Exec={entry['Exec']} takes no file (%f)")
    headings, rows = expected_table(examples)

    with tempfile.TemporaryDirectory() as empty:
        print("+ " + shlex.join(command) + "   (in an empty directory)")
        viewer = subprocess.Popen(command, cwd=empty)
        try:
            table = poll(lambda: find_table(viewer.pid), "the viewer's table over AT-SPI")
            shown = shown_table(table)
            if shown != (headings, rows):
                sys.exit("check_installed_viewer: the window shows\n"
                         f"  {shown}\nwhere quillet-dump gives\n  {(headings, rows)}")
            print(f"the window shows the example's {len(rows)} rows of {len(headings)} columns, "
                  "as quillet-dump decodes them")

            window, title = poll(lambda: window_of(viewer.pid), "the viewer's managed window")
            wm_class = subprocess.run(["xprop", "-id", window, "WM_CLASS"], capture_output=True,
                                      text=True, timeout=TIMEOUT).stdout
            window_class = wm_class.rpartition(",")[2].strip().strip('"')
            if window_class != entry["StartupWMClass"]:
                sys.exit(f"check_installed_viewer: the window's class is {window_class!r}, the "
                         f"desktop entry's StartupWMClass {entry['StartupWMClass']!r}")
            print(f"the window's class {window_class!r} is the entry's StartupWMClass")

            print(f"+ wmctrl -c {shlex.quote(title)}")
            subprocess.run(["wmctrl", "-c", title], check=True, timeout=TIMEOUT)
            status = viewer.wait(timeout=TIMEOUT)
        finally:
            if viewer.poll() is None:
                viewer.kill()
                viewer.wait()
    if status != 0:
        sys.exit(f"check_installed_viewer: the viewer ended with status {status}")
    print("the viewer closed by its title and ended with status 0")


if __name__ == "__main__":
    main()
