#!/usr/bin/env python3
"""Reads a program's output from a FIFO into a log until asked to stall, then fills the pipe and stops
reading, as a paused terminal does: the program's next write blocks."""
import os
import select
import sys
import time

fifo, log, stall_request, stalled = sys.argv[1:5]

reader = os.open(fifo, os.O_RDONLY)  # waits for the program to open its end
# A writer of our own keeps the pipe open and fills it when the stall comes.
writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)


def drain(out):
    while select.select([reader], [], [], 0)[0]:
        out.write(os.read(reader, 65536))
    out.flush()


with open(log, "ab") as out:
    while not os.path.exists(stall_request):
        if select.select([reader], [], [], 0.05)[0]:
            out.write(os.read(reader, 65536))
            out.flush()
    drain(out)
    for size in (4096, 1):
        try:
            while True:
                os.write(writer, b"." * size)
        except BlockingIOError:
            pass
open(stalled, "w").close()
while True:
    time.sleep(1)
