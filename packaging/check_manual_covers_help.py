#!/usr/bin/env python3
"""Holds quillet-dump's manual page against its --help: every option, every value an option
takes and every exit status that --help gives must appear in the manual page, so the page cannot
fall behind the program. The help text is the program's own; the manual page is written by hand.

Usage: check_manual_covers_help.py QUILLET_DUMP
(reads the manual page with `man quillet-dump`, as a user would)
"""
import os
import re
import subprocess
import sys


def main():
    program = sys.argv[1]
    help_text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True,
                               timeout=30).stdout
    manual = subprocess.run(["man", "quillet-dump"], capture_output=True, text=True, check=True,
                            timeout=30, env=dict(os.environ, MANWIDTH="200")).stdout
    missing = []
    for option in sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", help_text))):
        if not re.search(re.escape(option) + r"(?![\w-])", manual):
            missing.append(f"option {option}")
    for values in re.findall(r"\{([^}]*)\}", help_text):
        for value in values.split(","):
            if not re.search(r"\b" + re.escape(value) + r"\b", manual):
                missing.append(f"option value {value}")
    statuses = re.search(r"Exit status:(.*?)(?:\n\n|\nUsage:)", help_text, re.S)
    if statuses is None:
        sys.exit("check_manual_covers_help: --help gives no exit status")
    exit_section = manual.partition("EXIT STATUS")[2].partition("\nEXAMPLES")[0]
    for status in re.findall(r"(?:^|[:;])\s*(\d+)\s", statuses.group(1)):
        if not re.search(r"^\s+" + status + r"\s", exit_section, re.M):
            missing.append(f"exit status {status}")
    if missing:
        sys.exit("the manual page of quillet-dump lacks what --help gives: " + ", ".join(missing))
    print("the manual page of quillet-dump covers every option, value and exit status of --help")


if __name__ == "__main__":
    main()
