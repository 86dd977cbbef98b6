"""Runs a program on a pseudo-terminal whose reader takes at most RATE bytes a second, as a
terminal on a slow line does, and says how long the run took.

    throttled_pty.py RATE COLSxROWS PROGRAM [ARGUMENT...]

RATE 0 reads as fast as the program writes. Prints one line: the seconds until the program ended,
the seconds until the terminal had read all it was sent, and the bytes it was sent.
"""
import fcntl
import os
import pty
import struct
import sys
import termios
import time

TICK = 0.01


def main():
    rate = int(sys.argv[1])
    columns, rows = (int(n) for n in sys.argv[2].split("x"))
    command = sys.argv[3:]
    start = time.monotonic()
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        os.execv(command[0], command)
    ended = None
    received = 0
    allowance = 0.0
    last = time.monotonic()
    while True:
        now = time.monotonic()
        allowance = min(allowance + rate * (now - last), max(rate / 10.0, 1.0))
        last = now
        want = 65536 if rate == 0 else int(allowance)
        if want > 0:
            try:
                data = os.read(master, want)
            except OSError:  # the terminal's last writer is gone and all is read
                break
            if not data:
                break
            received += len(data)
            allowance -= len(data)
        if ended is None and os.waitpid(pid, os.WNOHANG)[0] == pid:
            ended = time.monotonic() - start
        if rate != 0 and want <= 1:
            time.sleep(TICK)
    drained = time.monotonic() - start
    if ended is None:
        os.waitpid(pid, 0)
        ended = drained
    print("%.3f %.3f %d" % (ended, drained, received))


main()
