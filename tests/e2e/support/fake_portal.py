#!/usr/bin/python3
"""A desktop portal for the tests that knows one setting: owns
org.freedesktop.portal.Desktop on the session bus (DBUS_SESSION_BUS_ADDRESS)
and serves org.freedesktop.portal.Settings (Read, ReadOne, ReadAll) with
org.freedesktop.appearance color-scheme (0 no preference, 1 dark, 2 light).

With --shortcuts it also serves org.freedesktop.portal.GlobalShortcuts
(CreateSession, BindShortcuts; the session's Close), printing a line for
each call ("CreateSession", "BindShortcuts ID TRIGGER", "Close"); with
--refuse-shortcuts it binds none of them.

Usage:
  fake_portal.py [--color-scheme N] [--shortcuts] [--refuse-shortcuts]

A line "color-scheme N" on standard input changes the value, which emits
SettingChanged; "activate ID" emits Activated and then Deactivated for the
shortcut ID of the open session, as a press of its keys would, and echoes the
line once both are out.
"""

import argparse
import sys

from dbus_service import DBusError, emit, export, serve, session_bus
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"
KEY = "color-scheme"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"

SHORTCUTS_INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg name="options" type="a{sv}" direction="in"/>
      <arg name="handle" type="o" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg name="session_handle" type="o" direction="in"/>
      <arg name="shortcuts" type="a(sa{sv})" direction="in"/>
      <arg name="parent_window" type="s" direction="in"/>
      <arg name="options" type="a{sv}" direction="in"/>
      <arg name="request_handle" type="o" direction="out"/>
    </method>
    <signal name="Activated">
      <arg name="session_handle" type="o"/>
      <arg name="shortcut_id" type="s"/>
      <arg name="timestamp" type="t"/>
      <arg name="options" type="a{sv}"/>
    </signal>
    <signal name="Deactivated">
      <arg name="session_handle" type="o"/>
      <arg name="shortcut_id" type="s"/>
      <arg name="timestamp" type="t"/>
      <arg name="options" type="a{sv}"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

SESSION_INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>
"""

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg name="namespaces" type="as" direction="in"/>
      <arg name="value" type="a{sa{sv}}" direction="out"/>
    </method>
    <method name="Read">
      <arg name="namespace" type="s" direction="in"/>
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg name="namespace" type="s" direction="in"/>
      <arg name="key" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg name="namespace" type="s"/>
      <arg name="key" type="s"/>
      <arg name="value" type="v"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--color-scheme", type=int, default=0, choices=[0, 1, 2])
    parser.add_argument("--shortcuts", action="store_true", help="serve GlobalShortcuts too")
    parser.add_argument("--refuse-shortcuts", action="store_true", help="bind no shortcut")
    args = parser.parse_args()

    state = {"value": args.color_scheme, "session": None, "session_object": None, "bound": []}
    bus = session_bus()

    def current(namespace, key):
        if namespace != APPEARANCE or key != KEY:
            raise DBusError("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
        return GLib.Variant("u", state["value"])

    def read_all(_sender, namespaces):
        wanted = not namespaces or any(n == APPEARANCE or (n.endswith("*") and APPEARANCE.startswith(n[:-1]))
                                       for n in namespaces)
        values = {}
        if wanted:
            values[APPEARANCE] = {KEY: GLib.Variant("u", state["value"])}
        return GLib.Variant("(a{sa{sv}})", (values,))

    def set_value(value):
        state["value"] = value
        emit(bus, PATH, SETTINGS, "SettingChanged",
             GLib.Variant("(ssv)", (APPEARANCE, KEY, GLib.Variant("u", value))))
        print("color-scheme %d" % value, flush=True)

    def request_path(sender, options):
        token = options.get("handle_token", "t")
        return "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)

    def respond(path, code, results):
        # After the call's own reply, as a real portal answers.
        def send():
            emit(bus, path, "org.freedesktop.portal.Request", "Response", GLib.Variant("(ua{sv})", (code, results)))
            return GLib.SOURCE_REMOVE
        GLib.timeout_add(20, send)

    def close_session(_sender):
        print("Close", flush=True)
        if state["session_object"]:
            bus.unregister_object(state["session_object"])
        state["session"] = state["session_object"] = None
        state["bound"] = []
        return None

    def create_session(sender, options):
        print("CreateSession", flush=True)
        handle = "%s/session/%s/%s" % (PATH, sender[1:].replace(".", "_"), options.get("session_handle_token", "s"))
        state["session"] = handle
        state["session_object"] = export(bus, handle, SESSION_INTERFACE, methods={"Close": close_session})
        path = request_path(sender, options)
        respond(path, 0, {"session_handle": GLib.Variant("s", handle)})
        return GLib.Variant("(o)", (path,))

    def bind_shortcuts(sender, session, shortcuts, _parent, options):
        for shortcut_id, properties in shortcuts:
            print("BindShortcuts %s %s" % (shortcut_id, properties.get("preferred_trigger", "")), flush=True)
        path = request_path(sender, options)
        if args.refuse_shortcuts or session != state["session"]:
            respond(path, 1, {})
        else:
            state["bound"] = [shortcut_id for shortcut_id, _ in shortcuts]
            bound = [(shortcut_id, {"description": GLib.Variant("s", properties.get("description", "")),
                                    "trigger_description": GLib.Variant("s", "Ctrl+Shift+L")})
                     for shortcut_id, properties in shortcuts]
            respond(path, 0, {"shortcuts": GLib.Variant("a(sa{sv})", bound)})
        return GLib.Variant("(o)", (path,))

    def activate(shortcut_id):
        if state["session"] and shortcut_id in state["bound"]:
            for signal_name in ("Activated", "Deactivated"):
                emit(bus, PATH, SHORTCUTS, signal_name,
                     GLib.Variant("(osta{sv})", (state["session"], shortcut_id, 0, {})))
            bus.flush_sync(None)
        print("activate " + shortcut_id, flush=True)

    def on_stdin(channel, condition):
        if condition & GLib.IOCondition.IN:
            line = channel.readline()
            if line:
                words = line.split()
                if len(words) == 2 and words[0] == "activate":
                    activate(words[1])
                elif len(words) == 2 and words[0] == KEY and words[1] in ("0", "1", "2"):
                    set_value(int(words[1]))
                elif words:
                    print("unknown command: " + line.strip(), file=sys.stderr, flush=True)
                return GLib.SOURCE_CONTINUE
        return GLib.SOURCE_REMOVE  # end of input: keep serving, stop reading

    methods = {
        "ReadAll": read_all,
        "Read": lambda _sender, namespace, key: GLib.Variant("(v)", (GLib.Variant("v", current(namespace, key)),)),
        "ReadOne": lambda _sender, namespace, key: GLib.Variant("(v)", (current(namespace, key),)),
    }
    export(bus, PATH, INTERFACE, methods=methods, properties={"version": lambda: GLib.Variant("u", 2)})
    if args.shortcuts:
        export(bus, PATH, SHORTCUTS_INTERFACE,
               methods={"CreateSession": create_session, "BindShortcuts": bind_shortcuts},
               properties={"version": lambda: GLib.Variant("u", 1)})

    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
    serve(bus, NAME)


if __name__ == "__main__":
    main()
