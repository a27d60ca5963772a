#!/usr/bin/env python3
"""tirvo.exe at a console under wine: while it runs the console's output code page is 1252, and
the code page it found (850) is back when it ends, after a whole session and after Ctrl-C.

console_code_page_probe.exe sets 850, runs tirvo.exe in the same console and reports the code
page during and after the run; wine makes a console of the pseudo-terminal this test opens.

Usage: windows_console_test.py EMULATOR PROBE TIRVO_EXE
"""
import os
import pty
import re
import select
import signal
import sys
import termios
import time
import tty

TIMEOUT = 120  # seconds; wine can take a while to start
REPORT = re.compile(rb"code page while running (\d+), after (\d+)[\r\n]")


def readable(raw):
    """The text of wine's console output: a cursor step forward is a blank, other controls go."""
    text = re.sub(rb"\x1b\[(\d*)C", lambda m: b" " * int(m.group(1) or b"1"), raw)
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", text)


def run(emulator, probe, program, act):
    """Runs the probe on the program at a pseudo-terminal; act(write) answers the first question.
    Returns the code pages the probe reports."""
    windows_path = "Z:" + os.path.abspath(program).replace("/", "\\")
    pid, terminal = pty.fork()
    if pid == 0:
        # Keys reach wine's console as typed, Enter as a carriage return, whether or not the
        # console has set up the terminal yet; Ctrl-C stays a signal, as wine turns that into the
        # console's Ctrl-C event at once.
        tty.setraw(0)
        attributes = termios.tcgetattr(0)
        attributes[3] |= termios.ISIG
        termios.tcsetattr(0, termios.TCSANOW, attributes)
        os.execvp(emulator, [emulator, probe, windows_path])
    output = b""
    acted = False
    found = None
    deadline = time.monotonic() + TIMEOUT
    try:
        while not found and time.monotonic() < deadline:
            ready, _, _ = select.select([terminal], [], [], 0.2)
            if not ready:
                continue
            try:
                data = os.read(terminal, 65536)
            except OSError:  # the terminal closes when every program in it has ended
                break
            if not data:
                break
            output += data
            if not acted and b"pignoncino" in readable(output):
                act(lambda keys: os.write(terminal, keys))
                acted = True
            # Wine's own services may hold the terminal open, so the report ends the reading.
            found = REPORT.search(readable(output))
    finally:
        if not found:  # a program still waiting: closing the terminal alone may not end it
            os.kill(pid, signal.SIGKILL)
        os.close(terminal)
        os.waitpid(pid, 0)
    if not acted or not found:
        sys.exit(f"no report from the probe; the console showed:\n{readable(output)!r}")
    return int(found.group(1)), int(found.group(2))


def main():
    emulator, probe, program = sys.argv[1:4]
    cases = [
        ("a whole session", lambda write: write(b"14 65 i 0 n q\r")),
        ("Ctrl-C at the first question", lambda write: write(b"\x03")),
    ]
    failed = False
    for name, act in cases:
        during, after = run(emulator, probe, program, act)
        if (during, after) != (1252, 850):
            print(f"{name}: code page {during} while running, {after} after; expected 1252, 850")
            failed = True
        else:
            print(f"{name}: 1252 while running, 850 back after")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
