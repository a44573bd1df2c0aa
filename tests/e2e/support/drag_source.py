"""A small window in the screen's top-left corner from which the given files
can be dragged as a text/uri-list: drag_source.py PATH... Prints "ready" once
it is shown and "ended" once a drag from it is over."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

uris = [GLib.filename_to_uri(path, None) for path in sys.argv[1:]]

window = Gtk.Window(title="e2e drag source")
window.set_decorated(False)
window.set_default_size(120, 80)
window.move(0, 0)
source = Gtk.EventBox()
source.add(Gtk.Label(label="drag me"))
window.add(source)

source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
source.drag_source_add_uri_targets()
source.connect("drag-data-get", lambda _widget, _context, data, _info, _time: data.set_uris(uris))
source.connect("drag-end", lambda _widget, _context: print("ended", flush=True))


def on_mapped(*_args):
    print("ready", flush=True)
    return False


window.connect("map-event", on_mapped)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
