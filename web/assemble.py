#!/usr/bin/env python3
"""Completes the web site: copies the page's files next to the built wasm, draws the icons, and writes the
service worker's list of files and a version that changes with any of them."""
import hashlib
import json
import math
import shutil
import struct
import sys
import zlib
from pathlib import Path


def png(path, size, rgba):
    """Writes an RGBA picture of size x size, given as a function of (x, y) in [0, 1)."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(rgba((x + 0.5) / size, (y + 0.5) / size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


BACK = (18, 21, 28)
AMBER = (255, 176, 48)
RED = (240, 70, 60)


def icon(safe):
    """A sight over a bullet's bounce: an amber ring with a cross, a red zig-zag line. `safe` is the part of
    the picture a maskable icon keeps (launchers crop the rest)."""

    def shade(x, y):
        u, v = (x - 0.5) / safe, (y - 0.5) / safe
        r = math.hypot(u, v)
        colour = BACK
        # The bounce: two segments meeting at the bottom edge of the sight.
        for (ax, ay, bx, by) in ((-0.42, -0.3, 0.0, 0.3), (0.0, 0.3, 0.42, -0.3)):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
            if math.hypot(u - ax - t * dx, v - ay - t * dy) < 0.035:
                colour = RED
        if abs(r - 0.34) < 0.045 or (r < 0.46 and (abs(u) < 0.022 or abs(v) < 0.022) and r > 0.14):
            colour = AMBER
        return (*colour, 255)

    return shade


def main():
    page, site = Path(sys.argv[1]), Path(sys.argv[2])
    for f in page.iterdir():
        if f.name != "sw.js":
            shutil.copy2(f, site / f.name)
    png(site / "icon-192.png", 192, icon(1.0))
    png(site / "icon-512.png", 512, icon(1.0))
    png(site / "icon-maskable-512.png", 512, icon(0.8))

    files = sorted(p.name for p in site.iterdir() if p.is_file() and p.name != "sw.js")
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    worker = (page / "sw.js").read_text()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + files))
    (site / "sw.js").write_text(worker)


if __name__ == "__main__":
    main()
