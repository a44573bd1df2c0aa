#!/usr/bin/python3
"""A desktop portal for the tests that knows one setting: owns
org.freedesktop.portal.Desktop on the session bus (DBUS_SESSION_BUS_ADDRESS)
and serves org.freedesktop.portal.Settings (Read, ReadOne, ReadAll) with
org.freedesktop.appearance color-scheme (0 no preference, 1 dark, 2 light).

Usage:
  fake_portal.py [--color-scheme N]

A line "color-scheme N" on standard input changes the value, which emits
SettingChanged.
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
    args = parser.parse_args()

    state = {"value": args.color_scheme}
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

    def on_stdin(channel, condition):
        if condition & GLib.IOCondition.IN:
            line = channel.readline()
            if line:
                words = line.split()
                if len(words) == 2 and words[0] == KEY and words[1] in ("0", "1", "2"):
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

    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
    serve(bus, NAME)


if __name__ == "__main__":
    main()
