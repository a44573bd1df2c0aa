"""Plumbing shared by the fake session-bus services of the end-to-end tests.

Each service talks on the bus named by DBUS_SESSION_BUS_ADDRESS, owns one
well-known name, and says it is ready once the name is its own: a line
"READY <name>" on standard output. SIGTERM and SIGINT end it cleanly.
"""

import json
import os
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


class DBusError(Exception):
    """Raised by a method handler to answer the caller with a D-Bus error."""

    def __init__(self, name, message):
        super().__init__(message)
        self.name = name
        self.message = message


def session_bus():
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("DBUS_SESSION_BUS_ADDRESS is not set")
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def export(bus, path, introspection_xml, methods=None, properties=None):
    """Exports the first interface of `introspection_xml` at `path`.

    `methods` maps a method name to a function called with the sender and the
    call's arguments and returning a GLib.Variant tuple or None. `properties`
    maps a property name to a function returning its GLib.Variant.
    """
    methods = methods or {}
    properties = properties or {}
    info = Gio.DBusNodeInfo.new_for_xml(introspection_xml).interfaces[0]

    def on_call(_connection, sender, _path, _interface, method, parameters, invocation):
        handler = methods.get(method)
        if handler is None:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", "No method " + method)
            return
        try:
            result = handler(sender, *parameters.unpack())
        except DBusError as error:
            invocation.return_dbus_error(error.name, error.message)
            return
        invocation.return_value(result)

    def on_get_property(_connection, _sender, _path, _interface, name):
        getter = properties.get(name)
        return getter() if getter else None

    return bus.register_object(path, info, on_call, on_get_property, None)


def emit(bus, path, interface, signal_name, parameters):
    bus.emit_signal(None, path, interface, signal_name, parameters)


def serve(bus, name, on_ready=None):
    """Owns `name` and runs the main loop until SIGTERM or SIGINT."""
    loop = GLib.MainLoop()

    def acquired(_connection, owned):
        print("READY " + owned, flush=True)
        if on_ready:
            on_ready()

    outcome = {"code": 0}

    def lost(_connection, lost_name):
        print("could not own " + lost_name, file=sys.stderr, flush=True)
        outcome["code"] = 1
        loop.quit()

    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, acquired, lost)
    for signum in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signum, _quit, loop)
    loop.run()
    sys.exit(outcome["code"])


def _quit(loop):
    loop.quit()
    return GLib.SOURCE_REMOVE


class JsonLines:
    """Appends one JSON object per line to a file, flushed at once."""

    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8") if path else None

    def write(self, record):
        if self._file:
            self._file.write(json.dumps(record, ensure_ascii=False) + "\n")
            self._file.flush()


def plain(value):
    """A value unpacked from a GLib.Variant, made fit for JSON."""
    if isinstance(value, GLib.Variant):
        return plain(value.unpack())
    if isinstance(value, dict):
        return {str(key): plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value]
    if isinstance(value, bytes):
        return list(value)
    return value
