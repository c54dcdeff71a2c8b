#!/usr/bin/env python3
"""Draws the MenuBarIcon template image: a window with its close button and a downward
stroke across it, black on transparent, 18x18 points at 1x and 2x.

Run from this folder to regenerate MenuBarIcon.png and MenuBarIcon@2x.png. Only the alpha
channel carries the drawing; the system tints template images itself."""

import struct
import zlib


def rounded_rect_contains(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def covered(x, y):
    """Whether the point (in 18x18 point space) is ink."""
    # Window frame: a rounded outline 1.5 points wide.
    outer = rounded_rect_contains(x, y, 1.5, 2.5, 16.5, 15.5, 3.0)
    inner = rounded_rect_contains(x, y, 3.0, 4.0, 15.0, 14.0, 1.5)
    if outer and not inner:
        return True
    # Title bar rule.
    if 1.5 <= x <= 16.5 and 6.6 <= y <= 7.6:
        return True
    # Close button: a filled dot in the title bar.
    if (x - 4.9) ** 2 + (y - 5.3) ** 2 <= 0.95 ** 2:
        return True
    # The window "going away": a bold chevron in the content area.
    for (ax, ay, bx, by) in ((6.0, 9.0, 9.0, 12.0), (9.0, 12.0, 12.0, 9.0)):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        if (x - px) ** 2 + (y - py) ** 2 <= 0.75 ** 2:
            return True
    return False


def render(scale, samples=6):
    size = 18 * scale
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / scale
                    y = (py + (sy + 0.5) / samples) / scale
                    hits += covered(x, y)
            alpha = round(255 * hits / (samples * samples))
            row += bytes([0, 0, 0, alpha])
        rows.append(bytes(row))
    return size, b"".join(rows)


def png(size, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    for scale, name in ((1, "MenuBarIcon.png"), (2, "MenuBarIcon@2x.png")):
        size, raw = render(scale)
        with open(name, "wb") as f:
            f.write(png(size, raw))
