#!/usr/bin/env python3
"""Writes quillet.ico, the Windows application icon, from the two XPM icons beside it: 32x32 and
16x16 at 4 bits per pixel in the 16-colour VGA palette, which is the palette the XPMs use.
Run it again after editing either XPM."""
import pathlib
import re
import struct

VGA = ["#000000", "#800000", "#008000", "#808000", "#000080", "#800080", "#008080", "#C0C0C0",
       "#808080", "#FF0000", "#00FF00", "#FFFF00", "#0000FF", "#FF00FF", "#00FFFF", "#FFFFFF"]
HERE = pathlib.Path(__file__).resolve().parent


def read_xpm(path):
    strings = re.findall(r'"([^"]*)"', path.read_text())
    width, height, count, _ = map(int, strings[0].split())
    colours = {}
    for entry in strings[1:1 + count]:
        value = entry[1:].split()[1]
        colours[entry[0]] = None if value == "None" else VGA.index(value.upper())
    return width, height, [[colours[c] for c in row] for row in strings[1 + count:1 + count + height]]


def icon_image(path):
    width, height, pixels = read_xpm(path)
    colour_stride = ((width * 4 + 31) // 32) * 4
    mask_stride = ((width + 31) // 32) * 4
    colour, mask = b"", b""
    for row in reversed(pixels):  # bitmaps are stored bottom-up
        indices = [0 if p is None else p for p in row]
        packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, width, 2))
        colour += packed.ljust(colour_stride, b"\0")
        bits = bytearray()
        for i in range(0, width, 8):
            bits.append(sum((1 if row[i + j] is None else 0) << (7 - j) for j in range(8)))
        mask += bytes(bits).ljust(mask_stride, b"\0")
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, len(colour) + len(mask),
                         0, 0, 16, 0)
    palette = b"".join(bytes([int(c[5:7], 16), int(c[3:5], 16), int(c[1:3], 16), 0]) for c in VGA)
    return width, height, header + palette + colour + mask


def main():
    images = [icon_image(HERE / "quillet-32.xpm"), icon_image(HERE / "quillet-16.xpm")]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for width, height, blob in images:
        directory += struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(blob), offset + len(data))
        data += blob
    (HERE / "quillet.ico").write_bytes(directory + data)


if __name__ == "__main__":
    main()
