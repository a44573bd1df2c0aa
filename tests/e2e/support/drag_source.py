"""A small window in the screen's top-left corner from which the given files
can be dragged as a text/uri-list: drag_source.py PATH... With --link URL
TITLE it offers a web address as a browser does instead: text/uri-list,
text/x-moz-url (UTF-16, the address and the page title) and text/plain.
With --text TEXT it offers plain text alone, in every form GTK offers it
or, with --text TEXT FORM, in that one form alone. Prints "ready" once it is shown
"refused" when the drop was refused, and "ended" once a drag from it is over."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

link = sys.argv[2:4] if len(sys.argv) >= 4 and sys.argv[1] == "--link" else None
text = sys.argv[2] if len(sys.argv) >= 3 and sys.argv[1] == "--text" else None
form = sys.argv[3] if text is not None and len(sys.argv) >= 4 else None
uris = [link[0]] if link else [] if text is not None else [GLib.filename_to_uri(path, None) for path in sys.argv[1:]]

window = Gtk.Window(title="e2e drag source")
window.set_decorated(False)
window.set_default_size(120, 80)
window.move(0, 0)
source = Gtk.EventBox()
source.add(Gtk.Label(label="drag me"))
window.add(source)

MOZ_URL = 100
source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
if form is not None:
    source.drag_source_set_target_list(Gtk.TargetList.new([Gtk.TargetEntry.new(form, 0, 0)]))
elif text is not None:
    source.drag_source_add_text_targets()
else:
    source.drag_source_add_uri_targets()
if link:
    targets = source.drag_source_get_target_list()
    targets.add(Gdk.Atom.intern("text/x-moz-url", False), 0, MOZ_URL)
    targets.add_text_targets(0)


def on_get(_widget, _context, data, info, _time):
    if form is not None:
        data.set(data.get_target(), 8, text.encode("latin-1" if form == "STRING" else "utf-8"))
    elif text is not None:
        data.set_text(text, -1)
    elif info == MOZ_URL:
        data.set(data.get_target(), 8, f"{link[0]}\n{link[1]}".encode("utf-16-le"))
    elif link and data.get_target().name() != "text/uri-list":
        data.set_text(link[0], -1)
    else:
        data.set_uris(uris)


source.connect("drag-data-get", on_get)
source.connect("drag-failed", lambda _widget, _context, _result: print("refused", flush=True) or False)
source.connect("drag-end", lambda _widget, _context: print("ended", flush=True))


def on_mapped(*_args):
    print("ready", flush=True)
    return False


window.connect("map-event", on_mapped)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
