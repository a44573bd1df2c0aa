#!/usr/bin/python3
"""A StatusNotifierWatcher for the tests: owns org.kde.StatusNotifierWatcher
on the session bus (DBUS_SESSION_BUS_ADDRESS), accepts tray items and keeps
them until their owner leaves the bus. It also stands in for a host, so items
see IsStatusNotifierHostRegistered true.

Items are listed as "<bus name><object path>", e.g.
"org.kde.StatusNotifierItem-1234-1/StatusNotifierItem", in the property
RegisteredStatusNotifierItems; sni_client.py reads them from there.

Usage:
  sni_watcher.py [--no-host]

--no-host     a watcher without a host: IsStatusNotifierHostRegistered is
              false, so nothing would draw the items
"""

import argparse

from dbus_service import emit, export, serve, session_bus
from gi.repository import Gio, GLib

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
DEFAULT_ITEM_PATH = "/StatusNotifierItem"

INTERFACE = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem">
      <arg name="service" type="s" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg name="service" type="s" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered">
      <arg name="service" type="s"/>
    </signal>
    <signal name="StatusNotifierItemUnregistered">
      <arg name="service" type="s"/>
    </signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--no-host", action="store_true", help="report that no host is registered")
    args = parser.parse_args()
    host = not args.no_host

    bus = session_bus()
    items = {}  # "<name><path>" -> name watch id

    def unregister(item):
        watch = items.pop(item, None)
        if watch is None:
            return
        Gio.bus_unwatch_name(watch)
        emit(bus, PATH, NAME, "StatusNotifierItemUnregistered", GLib.Variant("(s)", (item,)))

    def register_item(sender, service):
        # Either a bus name (the item at its usual path) or a path on the caller.
        if service.startswith("/"):
            name, path = sender, service
        else:
            name, path = service, DEFAULT_ITEM_PATH
        item = name + path
        if item not in items:
            items[item] = Gio.bus_watch_name_on_connection(
                bus, name, Gio.BusNameWatcherFlags.NONE, None, lambda _c, _n: unregister(item))
            emit(bus, PATH, NAME, "StatusNotifierItemRegistered", GLib.Variant("(s)", (item,)))
        return None

    export(bus, PATH, INTERFACE,
           methods={
               "RegisterStatusNotifierItem": register_item,
               "RegisterStatusNotifierHost": lambda _sender, _service: None,
           },
           properties={
               "RegisteredStatusNotifierItems": lambda: GLib.Variant("as", list(items)),
               "IsStatusNotifierHostRegistered": lambda: GLib.Variant("b", host),
               "ProtocolVersion": lambda: GLib.Variant("i", 0),
           })
    serve(bus, NAME)


if __name__ == "__main__":
    main()
