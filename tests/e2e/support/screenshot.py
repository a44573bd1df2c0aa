"""Saves the X screen, or a rectangle of it, as a PNG file:
screenshot.py PATH [X Y WIDTH HEIGHT]."""
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

root = Gdk.get_default_root_window()
if len(sys.argv) == 6:
    x, y, width, height = (int(value) for value in sys.argv[2:6])
else:
    x, y, width, height = 0, 0, root.get_width(), root.get_height()
pixbuf = Gdk.pixbuf_get_from_window(root, x, y, width, height)
if pixbuf is None:
    sys.exit("could not read the screen")
pixbuf.savev(sys.argv[1], "png", [], [])
