#!/usr/bin/env python3
"""Writes the hand-made seed inputs of both fuzz targets into the directories beside this file.

Run it again after changing a seed here; crashers the fuzzer found are kept as separate files
(crash-*) and are not written by this script.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent

# --- definition files -------------------------------------------------------------------------

VALID = b"events.log\n16\n1\n0\n255\nName (s01)\nStamp (t02)\nCount (n03)\n"

DEFINITIONS = {
    "valid": VALID,
    "crlf": VALID.replace(b"\n", b"\r\n"),
    "ctrl_z_ends": VALID + b"\x1aafter the end\n",
    "ctrl_z_mid_line": b"events.log\n16\n1\n0\n255\nNa\x1ame (s01)\n",
    "stray_cr": b"ev\rents.log\n1\r6\n1\n0\n255\nNa\rme (s01)\n",
    "five_lines": b"events.log\n16\n1\n0\n255\n",
    "empty_caption": b"events.log\n16\n1\n0\n255\n\n(s01)\n",
    "no_final_line_feed": b"events.log\n16\n1\n0\n255\nName (s01)",
    "caption_254": b"events.log\n16\n1\n0\n255\n" + b"c" * 250 + b"(s01)"[:4] + b"\n",
    "caption_255": b"events.log\n16\n1\n0\n255\n" + b"c" * 255 + b"\n",
    "overlong_name": b"n" * 300 + b"\n16\n1\n0\n255\n",
    "zero_byte_caption": b"events.log\n16\n1\n0\n255\nNa\x00me (s01)\n",
    "zero_byte_number": b"events.log\n1\x006\n1\n0\n255\n",
    "numbers_hex": b"events.log\n$10\nx1\nX0\n0xFF\n0XfF (s01)\n",
    "numbers_spaces_signs": b"events.log\n  16\n+1\n-0\n-1\n",
    "numbers_limits": b"events.log\n2147483647\n-2147483648\n$FFFFFFFF\n0x00000000FF\n",
    "number_too_big": b"events.log\n2147483648\n1\n0\n255\n",
    "hex_nine_digits": b"events.log\n$123456789\n1\n0\n255\n",
    "trailing_space": b"events.log\n16 \n1\n0\n255\n",
    "leading_tab": b"events.log\n\t16\n1\n0\n255\n",
    "lone_sign_prefix": b"events.log\n16\n-\n$\n0x\n",
    "header_one": b"events.log\n1\n1\n0\n255\n",
    "marker_256": b"events.log\n16\n1\n0\n256\n",
    "missing_lines": b"events.log\n16\n",
    "empty": b"",
    "only_line_feeds": b"\n\n\n\n\n\n\n",
}

# --- load inputs: row limit, column limit, definition length, definition lines, log -----------

BUILT_IN_HEADER = b"QL\x00\x00"  # the built-in definition: header 4, version "QL", marker FF


def load_input(log, lines=b"", max_rows=0, max_columns=0):
    assert len(lines) < 256
    return bytes([max_rows, max_columns, len(lines)]) + lines + log


def field(tag, data):
    return bytes([tag, len(data)]) + data


DATE_TIME = struct.pack("<6H", 2004, 10, 17, 9, 5, 42)
EVERY_RENDERING = (b"\xff" + field(1, b"hello") + field(2, DATE_TIME) + field(3, b"10/17/04")
                   + field(4, b"\xff\xff\xff\xff") + field(4, b"\x07") + field(0x1A, b"abc")
                   + field(5, b"\x01\x02") + field(0x0A, b"\x01\xab\x00") + field(6, b"\x00\x01\x00\x00")
                   + b"\xff\xff")

LOADS = {
    "every_rendering": load_input(BUILT_IN_HEADER + EVERY_RENDERING),
    "wrong_version": load_input(b"QX\x00\x00" + EVERY_RENDERING),
    "one_byte_log": load_input(b"Q"),
    "empty_log": load_input(b""),
    "ends_in_header": load_input(b"QL\x00"),
    "only_header": load_input(BUILT_IN_HEADER),
    "only_fillers": load_input(BUILT_IN_HEADER + b"\x00" * 16),
    "cut_in_length": load_input(BUILT_IN_HEADER + b"\xff" + field(1, b"ab") + b"\x04"),
    "cut_in_data": load_input(BUILT_IN_HEADER + b"\xff" + field(1, b"ab") + b"\x04\x04\x01\x02"),
    "length_zero": load_input(BUILT_IN_HEADER + b"\xff\x01\x00" + field(2, b"") + b"\x7f\x00"
                              + field(4, b"\x07")),
    "length_255_text": load_input(BUILT_IN_HEADER + b"\xff" + field(1, bytes(range(1, 256)))),
    "length_255_hex": load_input(BUILT_IN_HEADER + b"\xff" + field(0x7F, bytes(range(255)))),
    "field_before_record": load_input(BUILT_IN_HEADER + field(1, b"ab") + b"\xff"),
    "automatic_columns": load_input(BUILT_IN_HEADER + b"\xff" + field(0x7F, b"\x01") + b"\xff"
                                    + field(0x80, b"\x01\x02\x03") + field(0x7F, b"\x02")),
    "tag_twice": load_input(BUILT_IN_HEADER + b"\xff" + field(1, b"first") + field(1, b"second")),
    "short_dates": load_input(BUILT_IN_HEADER + b"\xff" + field(2, b"\xd4\x07\x0a\x00")
                              + field(3, b"10") + field(1, b"a\x00b")),
    "high_bytes": load_input(BUILT_IN_HEADER + b"\xff" + field(1, b"\xe9t\xe9 \"q\" \\")
                             + field(0xFE, b"\x80")),
    "row_limit": load_input(BUILT_IN_HEADER + b"\xff" * 5 + field(1, b"x"), max_rows=3),
    "column_limit": load_input(BUILT_IN_HEADER + b"\xff" + field(0x70, b"\x01") + field(0x71, b"\x01"),
                               max_columns=12),
    "definition_column_limit": load_input(BUILT_IN_HEADER + b"\xff", max_columns=4),
    "marker_zero": load_input(b"\x01\x00" + b"\x00" + field(1, b"\x07") + b"\x00",
                              lines=b"2\n1\n0\n0\n(n01)\n"),
    "marker_256": load_input(b"\x01\x00\xff" + field(1, b"\x07"), lines=b"2\n1\n0\n256\n"),
    "marker_minus_one": load_input(b"\x01\x00\xff\xff", lines=b"2\n1\n0\n-1\n"),
    "version_256": load_input(b"\x00\x00", lines=b"2\n256\n0\n255\n"),
    "header_300": load_input(b"\x01\x00" + b"\xaa" * 298 + b"\xff" + field(1, b"x"),
                             lines=b"300\n1\n0\n255\nText (s01)\n"),
    "crlf_definition": load_input(b"\x01\x00\xff" + field(1, b"x"),
                                  lines=b"2\r\n1\r\n0\r\n255\r\nText (s01)\r\n"),
    "ctrl_z_definition": load_input(b"\x01\x00\xff" + field(1, b"x"),
                                    lines=b"2\n1\n0\n255\nText (s01)\n\x1a(n01)\n"),
    "caption_without_line_feed": load_input(b"\x01\x00\xff", lines=b"2\n1\n0\n255\n(s01)"),
    "zero_byte_definition": load_input(b"\x01\x00\xff", lines=b"2\n1\n0\n2\x0055\n"),
    "malformed_definition": load_input(b"\x01\x00\xff", lines=b"x\n"),
    "caption_widths": load_input(b"\x01\x00\xff" + field(0x1A, b"\x01\x02\x03") + field(0x2B, b"\x05"),
                                 lines=b"2\n1\n0\n255\nFlags 1A) (s\n21A)\n(n2B)\nAbout ten (n2C)\n"),
}


def write(directory, seeds, suffix):
    directory.mkdir(exist_ok=True)
    for name, data in seeds.items():
        (directory / f"{name}{suffix}").write_bytes(data)


if __name__ == "__main__":
    write(HERE / "definition", DEFINITIONS, ".def")
    write(HERE / "load", LOADS, ".bin")
