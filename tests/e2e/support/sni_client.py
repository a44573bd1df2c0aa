#!/usr/bin/python3
"""Acts as the tray host for the tests: finds the item registered with the
StatusNotifierWatcher (sni_watcher.py) on the session bus
(DBUS_SESSION_BUS_ADDRESS), reads it, clicks it and its menu.

Usage:
  sni_client.py [--timeout SECONDS] [--item ITEM] COMMAND [ARGS]

Commands:
  props                 print the item's properties as one JSON object; pixmaps
                        are shown as {"width", "height", "valid"} ("valid": the
                        byte count is width * height * 4)
  activate [X Y]        Activate: what a host does on a left click
  context-menu [X Y]    ContextMenu: asks the item to show its own menu
  menu                  print the menu's entries as a JSON list of
                        {"id", "type", "label", "enabled", "visible", "shortcut", "children"}
                        ("type" is "standard" or "separator")
  click LABEL           send the event "clicked" to the menu entry with that label

ITEM is an entry of the watcher's RegisteredStatusNotifierItems ("<bus
name><path>"); by default the first. The item is waited for up to --timeout
seconds (default 10). Exit status 0 on success, 1 with a message otherwise.
"""

import argparse
import json
import sys
import time

from dbus_service import plain, session_bus
from gi.repository import Gio, GLib

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
CALL_TIMEOUT_MS = 5000


class Failure(Exception):
    pass


def call(bus, name, path, interface, method, parameters=None, reply_type=None):
    try:
        reply = bus.call_sync(name, path, interface, method, parameters,
                              GLib.VariantType(reply_type) if reply_type else None,
                              Gio.DBusCallFlags.NO_AUTO_START, CALL_TIMEOUT_MS, None)
    except GLib.Error as error:
        raise Failure("%s.%s failed: %s" % (interface, method, error.message)) from error
    return reply.unpack() if reply is not None else None


def registered_items(bus):
    try:
        (value,) = call(bus, WATCHER_NAME, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (WATCHER_NAME, "RegisteredStatusNotifierItems")), "(v)")
    except Failure:
        return []
    return list(value)


def find_item(bus, wanted, timeout):
    deadline = time.monotonic() + timeout
    while True:
        items = registered_items(bus)
        if wanted is None and items:
            return items[0]
        if wanted is not None and wanted in items:
            return wanted
        if time.monotonic() >= deadline:
            raise Failure("no tray item registered within %s s (registered: %s)" % (timeout, items))
        time.sleep(0.1)


def split_item(item):
    slash = item.index("/")
    return item[:slash], item[slash:]


def pixmaps(value):
    return [{"width": w, "height": h, "valid": len(data) == w * h * 4} for (w, h, data) in value]


def properties(bus, name, path):
    (values,) = call(bus, name, path, "org.freedesktop.DBus.Properties", "GetAll",
                     GLib.Variant("(s)", (ITEM_INTERFACE,)), "(a{sv})")
    result = {}
    for key, value in values.items():
        if key in ("IconPixmap", "OverlayIconPixmap", "AttentionIconPixmap"):
            result[key] = pixmaps(value)
        elif key == "ToolTip":
            icon_name, icon_pixmaps, title, description = value
            result[key] = {"icon_name": icon_name, "pixmaps": pixmaps(icon_pixmaps),
                           "title": title, "description": description}
        else:
            result[key] = plain(value)
    return result


def menu_location(bus, name, path):
    (menu_path,) = call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (ITEM_INTERFACE, "Menu")), "(v)")
    return name, menu_path


def menu_entries(bus, name, menu_path):
    _revision, layout = call(bus, name, menu_path, MENU_INTERFACE, "GetLayout",
                             GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")

    def entry(node):
        entry_id, props, children = node
        return {
            "id": entry_id,
            "type": props.get("type", "standard"),
            "label": props.get("label"),
            "enabled": props.get("enabled", True),
            "visible": props.get("visible", True),
            "shortcut": plain(props.get("shortcut")),
            "children": [entry(child) for child in children],
        }

    return entry(layout)["children"]


def click(bus, name, menu_path, label):
    matches = [e for e in menu_entries(bus, name, menu_path) if e["label"] == label]
    if not matches:
        raise Failure("no menu entry labelled %r" % label)
    call(bus, name, menu_path, MENU_INTERFACE, "Event",
         GLib.Variant("(isvu)", (matches[0]["id"], "clicked", GLib.Variant("i", 0), int(time.time()) & 0xFFFFFFFF)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("--item")
    parser.add_argument("command", choices=["props", "activate", "context-menu", "menu", "click"])
    parser.add_argument("args", nargs="*")
    args = parser.parse_args()

    bus = session_bus()
    try:
        item = find_item(bus, args.item, args.timeout)
        name, path = split_item(item)
        if args.command == "props":
            print(json.dumps(properties(bus, name, path), ensure_ascii=False))
        elif args.command in ("activate", "context-menu"):
            x, y = (int(v) for v in args.args) if len(args.args) == 2 else (0, 0)
            method = "Activate" if args.command == "activate" else "ContextMenu"
            call(bus, name, path, ITEM_INTERFACE, method, GLib.Variant("(ii)", (x, y)))
        elif args.command == "menu":
            print(json.dumps(menu_entries(bus, *menu_location(bus, name, path)), ensure_ascii=False))
        elif args.command == "click":
            if len(args.args) != 1:
                raise Failure("click needs the entry's label")
            click(bus, *menu_location(bus, name, path), args.args[0])
    except Failure as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
