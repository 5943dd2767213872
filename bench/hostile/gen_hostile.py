#!/usr/bin/env python3
"""Writes a hostile-but-valid log and the definition that reads it.

usage: gen_hostile.py KIND SIZE_MB DIRECTORY

KIND is one of
  markers  nothing but record markers after the header: every byte starts an empty row;
  tags255  marker 0, one record that uses all 255 tags (none has a caption, so 255 automatic
           columns), then nothing but empty records: rows as cheap as they come, in a wide table;
  hex255   records of one 255-byte field shown as hex (765 characters a cell);
  mixed    records of every rendering, as a device would write them.
Writes KIND.log (SIZE_MB megabytes, 1 MB = 2**20 bytes, rounded down to whole records), KIND.def
and KIND.expect, which holds the row and column counts the load must give.
"""
import pathlib
import struct
import sys

HEADER = b"QL"


def field(tag, data):
    return bytes([tag, len(data)]) + data


def layout(kind):
    """(definition lines after the log name, bytes before the repeated part, one record, columns)."""
    if kind == "markers":
        return "2\n81\n76\n255\n", b"", b"\xff", 1
    if kind == "tags255":
        first = b"\x00" + b"".join(field(tag, b"\x07") for tag in range(1, 256))
        return "2\n81\n76\n0\n", first, b"\x00", 256
    if kind == "hex255":
        return "2\n81\n76\n255\n", b"", b"\xff" + field(0x01, bytes(range(255))), 2
    if kind == "mixed":
        record = (b"\xff" + field(0x01, b"pump started")
                  + field(0x02, struct.pack("<6H", 2004, 10, 17, 9, 5, 42))
                  + field(0x03, b"10/17/04") + field(0x04, struct.pack("<i", -123456))
                  + field(0x05, b"\x07") + field(0x06, b"\x01\x02\x03\x04\x05\x06"))
        captions = "Message (s01)\nTime (t02)\nDay (x03)\nCount (n04)\n"
        return "2\n81\n76\n255\n" + captions, b"", record, 7
    raise SystemExit(f"unknown kind {kind}")


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    kind, size_mb, directory = sys.argv[1], int(sys.argv[2]), pathlib.Path(sys.argv[3])
    lines, first, record, columns = layout(kind)
    directory.mkdir(parents=True, exist_ok=True)
    log = directory / f"{kind}.log"
    repeats = (size_mb * 2**20 - len(HEADER) - len(first)) // len(record)
    chunk_repeats = max(1, 2**20 // len(record))
    with open(log, "wb") as out:
        out.write(HEADER + first)
        left = repeats
        chunk = record * chunk_repeats
        while left >= chunk_repeats:
            out.write(chunk)
            left -= chunk_repeats
        out.write(record * left)
    rows = repeats + (1 if first else 0)
    (directory / f"{kind}.def").write_text(f"{log.resolve()}\n{lines}")
    (directory / f"{kind}.expect").write_text(f"rows={rows} columns={columns}\n")


if __name__ == "__main__":
    main()
