#!/usr/bin/env python3
"""Writes a device log and the definition file that describes it.

The log is of the kind the bundled example shows: a 16-byte header, then records that each start
with the marker byte 0xFF and hold fields of every rendering (text, date and time, date as
characters, one-byte number, signed 32-bit integer, hex dump), a tag that no caption names,
filler zero bytes and now and then a field of length 0. The same seed always gives the same bytes.
"""

import argparse
import os
import random
import re
import struct
import sys
import time

MARKER = 0xFF
VERSION = (0x01, 0x04)
HEADER = bytes(VERSION) + b"UNIT-0042".ljust(14, b"\x00")

TAG_NAME = 0x01
TAG_STAMP = 0x02
TAG_DATE = 0x03
TAG_CHANNEL = 0x04
TAG_VALUE = 0x05
TAG_RAW = 0x06
TAG_MESSAGE = 0x07
TAG_UNNAMED = 0x08  # no caption names it, so the viewer adds a column "(n08)"
TAG_EMPTY = 0x09  # only ever sent with length 0: it must add no column

CAPTIONS = [
    "Sensor (s01)",
    "Logged at (t02)",
    "Calibrated (x03)",
    "Channel (n04)",
    "Reading (n05)",
    "Status (n06)",
    "Message (s07)",
]

SENSORS = [b"PUMP", b"VALVE-A", b"VALVE-B", b"T1", b"INLET TEMP", b"OUTLET PRESSURE",
           b"FLOW", b"LEVEL SWITCH 3", b"DOOR", b"MAIN SUPPLY VOLTAGE"]
MESSAGES = [b"OK", b"started", b"stopped by operator", b"limit exceeded",
            b"sensor not responding, retrying", b"calibration due",
            b"power restored after an interruption of more than ten seconds", b"reset"]
# A text field may carry bytes after a zero: the viewer shows the part before it.
TRAILERS = [b"\x00\x17\x02", b"\x00junk", b"\x00"]

START_TIME = 1_097_971_200  # 17 October 2004, 00:00:00 UTC


def field(tag, data):
    return bytes((tag, len(data))) + data


STAMP_FIELD = struct.Struct("<BB6H")  # tag, length, year, month, day, hour, minute, second
VALUE_FIELD = struct.Struct("<BBi")
RECORD_START = bytes((MARKER,))
NAME_FIELDS = [field(TAG_NAME, name) for name in SENSORS]
TRAILED_NAME_FIELDS = [[field(TAG_NAME, name + trailer) for name in SENSORS]
                       for trailer in TRAILERS]
MESSAGE_FIELDS = [field(TAG_MESSAGE, message) for message in MESSAGES]


class Generator:
    """Builds records one after the other; record n's layout follows n, its values the seed."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.clock = START_TIME
        self.count = 0

    def record(self):
        rng = self.rng
        uniform = rng.random

        def below(limit):  # random.randrange is several times slower, and speed matters here
            return int(uniform() * limit)

        n = self.count
        self.count += 1
        self.clock += 1 + below(3599)
        stamp = time.gmtime(self.clock)

        parts = [RECORD_START]
        names = TRAILED_NAME_FIELDS[n // 5 % len(TRAILERS)] if n % 5 == 3 else NAME_FIELDS
        parts.append(names[below(len(names))])
        parts.append(STAMP_FIELD.pack(TAG_STAMP, 12, stamp.tm_year, stamp.tm_mon, stamp.tm_mday,
                                      stamp.tm_hour, stamp.tm_min, stamp.tm_sec))
        if n % 4 != 2:
            # Calibration dates from 1960 to 2059, stored as month/day/year characters.
            year = 60 + below(40) if n % 2 == 0 else below(60)
            text = "%02d/%02d/%02d" % (1 + below(12), 1 + below(28), year)
            parts.append(field(TAG_DATE, text.encode("ascii")))
        if n % 3 == 0:
            parts.append(b"\x00" * (1 + below(3)))  # filler
        parts.append(bytes((TAG_CHANNEL, 1, below(256))))
        value = below(1_100_000) - 100_000 if n % 4 != 1 else -1 - below(2**31)
        parts.append(VALUE_FIELD.pack(TAG_VALUE, 4, value))
        if n % 2 == 1:
            parts.append(field(TAG_RAW, rng.randbytes((2, 3, 6, 8)[below(4)])))
        if n % 7 == 4:
            parts.append(field(TAG_EMPTY, b""))
        if n % 3 == 2:
            parts.append(field(TAG_UNNAMED, rng.randbytes((1, 2, 4)[below(3)])))
        if n % 2 == 0:
            parts.append(MESSAGE_FIELDS[below(len(MESSAGE_FIELDS))])
        return b"".join(parts)


def parse_size(text):
    match = re.fullmatch(r"(\d+)([KMG]?)", text.strip().upper())
    if not match:
        raise argparse.ArgumentTypeError("not a size: %r (use e.g. 4096, 64K, 10M, 1G)" % text)
    scale = {"": 1, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30}[match.group(2)]
    return int(match.group(1)) * scale


def write_log(path, generator, size, records):
    """Writes whole records until `records` are written or the next would pass `size`; a log of
    a given size is then padded to it exactly with filler bytes."""
    written = len(HEADER)
    count = 0
    chunk = []
    chunk_bytes = 0
    with open(path, "wb") as out:
        out.write(HEADER)
        while records is None or count < records:
            record = generator.record()
            if size is not None and written + len(record) > size:
                break
            count += 1
            chunk.append(record)
            chunk_bytes += len(record)
            written += len(record)
            if chunk_bytes >= 1 << 22:
                out.write(b"".join(chunk))
                chunk, chunk_bytes = [], 0
        out.write(b"".join(chunk))
        if size is not None and written < size:
            out.write(bytes(size - written))
            written = size
    return written, count


def write_definition(path, log_name):
    lines = [log_name, str(len(HEADER)), str(VERSION[0]), str(VERSION[1]), str(MARKER)]
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines + CAPTIONS) + "\n")


def main(argv):
    parser = argparse.ArgumentParser(
        description="Write a generated device log and a definition file that names it. "
                    "The definition names the log by its bare file name, so it works when the "
                    "viewer or quillet-dump runs in the log's directory.")
    amount = parser.add_mutually_exclusive_group(required=True)
    amount.add_argument("--size", type=parse_size,
                        help="log size in bytes, with an optional K, M or G (powers of 1024); "
                             "whole records, then filler bytes up to the exact size")
    amount.add_argument("--records", type=int, help="number of records")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    parser.add_argument("--log", required=True, help="path of the log to write")
    parser.add_argument("--definition",
                        help="path of the definition to write (default: quillet.def in the "
                             "log's directory)")
    args = parser.parse_args(argv)
    if args.records is not None and args.records < 0:
        parser.error("--records must not be negative")
    if args.size is not None and args.size < len(HEADER):
        parser.error("--size must be at least the header's %d bytes" % len(HEADER))

    definition = args.definition or os.path.join(os.path.dirname(args.log), "quillet.def")
    generator = Generator(args.seed)
    size, records = write_log(args.log, generator, args.size, args.records)
    write_definition(definition, os.path.basename(args.log))
    print("%s: %d bytes, %d records; %s" % (args.log, size, records, definition))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
