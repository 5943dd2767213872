#!/usr/bin/env python3
"""Runs a command inside a desktop session of its own and returns its status.

The session is an Xvfb screen, a session D-Bus (which starts the accessibility bus when a
program asks for it) and, with --window-manager, openbox. The command sees DISPLAY,
DBUS_SESSION_BUS_ADDRESS, QT_QPA_PLATFORM=xcb and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, so Qt
programs in it talk to screen readers. Exits 77 (skipped) when a program the session needs is
missing.

Usage: session.py [--window-manager] -- COMMAND [ARGUMENTS...]
"""
import os
import shutil
import subprocess
import sys
import time

SKIPPED = 77


def started(arguments, env=None):
    return subprocess.Popen(arguments, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()


def read_line(fd):
    with os.fdopen(fd) as stream:
        return stream.readline().strip()


def main():
    arguments = sys.argv[1:]
    window_manager = arguments[:1] == ["--window-manager"]
    if window_manager:
        arguments = arguments[1:]
    if arguments[:1] == ["--"]:
        arguments = arguments[1:]
    if not arguments:
        sys.exit("usage: session.py [--window-manager] -- COMMAND [ARGUMENTS...]")
    needed = ["Xvfb", "dbus-daemon", "dbus-send"] + (["openbox"] if window_manager else [])
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        print("skipped: the desktop session needs " + ", ".join(missing))
        sys.exit(SKIPPED)

    running = []
    try:
        read_end, write_end = os.pipe()
        running.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
             "-screen", "0", "1280x1024x24"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        display = read_line(read_end)
        if not display:
            sys.exit("session.py: Xvfb did not start")

        read_end, write_end = os.pipe()
        running.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=" + str(write_end)],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        bus = read_line(read_end)
        if not bus:
            sys.exit("session.py: the session bus did not start")

        env = dict(os.environ, DISPLAY=":" + display, DBUS_SESSION_BUS_ADDRESS=bus,
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("WAYLAND_DISPLAY", None)
        # Qt waits for the accessibility bus to appear rather than starting it, as a desktop's
        # session manager would; asking the bus for its address starts it.
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                       env=env, stdout=subprocess.DEVNULL, timeout=30, check=True)
        if window_manager:
            running.append(started(["openbox", "--sm-disable"], env))
        return subprocess.run(arguments, env=env).returncode
    finally:
        for process in reversed(running):
            stop(process)


if __name__ == "__main__":
    sys.exit(main())
