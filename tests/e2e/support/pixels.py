"""Looks at a rectangle of the X screen, for what the page cannot report
itself (a window without an automation session).

  pixels.py patch X Y WIDTH HEIGHT RRGGBB TOLERANCE
      where a solid patch of the colour (within TOLERANCE in every channel)
      lies, as JSON {left, top, width, height} in screen coordinates, or
      null. Thin lines of the colour (such as a focus ring) are told apart
      by projection: the patch's columns hold clearly more of the colour
      than most columns do, and its rows hold at least a quarter of the
      patch's width; of each, the longest unbroken run is taken.
  pixels.py at X Y
      the colour of one pixel as JSON [r, g, b].
"""
import json
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402


def grab(x, y, width, height):
    root = Gdk.get_default_root_window()
    pixbuf = Gdk.pixbuf_get_from_window(root, x, y, width, height)
    if pixbuf is None:
        sys.exit("could not read the screen")
    data = pixbuf.get_pixels()
    stride = pixbuf.get_rowstride()
    channels = pixbuf.get_n_channels()
    return lambda px, py: tuple(data[py * stride + px * channels + c] for c in range(3))


def longest_run(flags):
    best, start = None, None
    for index, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = index
        elif not flag and start is not None:
            if best is None or index - start > best[1] - best[0]:
                best = (start, index)
            start = None
    return best


def patch(x, y, width, height, colour, tolerance):
    pixel = grab(x, y, width, height)
    wanted = tuple(int(colour[i : i + 2], 16) for i in (0, 2, 4))
    mask = [
        [all(abs(a - b) <= tolerance for a, b in zip(pixel(px, py), wanted)) for px in range(width)]
        for py in range(height)
    ]
    columns = [sum(mask[py][px] for py in range(height)) for px in range(width)]
    usual = sorted(columns)[width // 2]
    across = longest_run([count >= usual + 3 for count in columns])
    if across is None:
        return None
    left, right = across
    rows = [sum(mask[py][left:right]) for py in range(height)]
    down = longest_run([count * 4 >= right - left for count in rows])
    if down is None:
        return None
    top, bottom = down
    return {"left": x + left, "top": y + top, "width": right - left, "height": bottom - top}


if sys.argv[1] == "patch":
    x, y, width, height = (int(value) for value in sys.argv[2:6])
    print(json.dumps(patch(x, y, width, height, sys.argv[6], int(sys.argv[7]))))
elif sys.argv[1] == "at":
    print(json.dumps(list(grab(int(sys.argv[2]), int(sys.argv[3]), 1, 1)(0, 0))))
else:
    sys.exit(f"unknown request {sys.argv[1]}")
