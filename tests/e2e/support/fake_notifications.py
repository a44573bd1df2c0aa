#!/usr/bin/python3
"""A notification server for the tests: owns org.freedesktop.Notifications on
the session bus (DBUS_SESSION_BUS_ADDRESS) and appends each Notify call to a
file as one JSON line:

  {"app_name": ..., "replaces_id": ..., "app_icon": ..., "summary": ...,
   "body": ..., "actions": [...], "hints": {...}, "expire_timeout": ...,
   "id": ...}

and each CloseNotification as {"closed": id}.

Usage:
  fake_notifications.py --log FILE [--markup] [--actions]

--markup      advertise the "body-markup" capability
--actions     advertise the "actions" capability

A line "invoke ID KEY" on standard input emits ActionInvoked for that
notification, as a click on its button (or on it, "default") would; the line
is echoed once the signal is out.
"""

import argparse
import sys

from dbus_service import JsonLines, emit, export, plain, serve, session_bus
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities">
      <arg name="capabilities" type="as" direction="out"/>
    </method>
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <method name="CloseNotification">
      <arg name="id" type="u" direction="in"/>
    </method>
    <method name="GetServerInformation">
      <arg name="name" type="s" direction="out"/>
      <arg name="vendor" type="s" direction="out"/>
      <arg name="version" type="s" direction="out"/>
      <arg name="spec_version" type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed">
      <arg name="id" type="u"/>
      <arg name="reason" type="u"/>
    </signal>
    <signal name="ActionInvoked">
      <arg name="id" type="u"/>
      <arg name="action_key" type="s"/>
    </signal>
  </interface>
</node>
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--log", required=True, help="file that receives one JSON line per Notify call")
    parser.add_argument("--markup", action="store_true", help='advertise the "body-markup" capability')
    parser.add_argument("--actions", action="store_true", help='advertise the "actions" capability')
    args = parser.parse_args()

    log = JsonLines(args.log)
    capabilities = ["body"] + (["body-markup"] if args.markup else []) + (["actions"] if args.actions else [])
    last_id = [0]

    def notify(_sender, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        last_id[0] += 1
        log.write({
            "app_name": app_name,
            "replaces_id": replaces_id,
            "app_icon": app_icon,
            "summary": summary,
            "body": body,
            "actions": list(actions),
            "hints": plain(hints),
            "expire_timeout": expire_timeout,
            "id": last_id[0],
        })
        return GLib.Variant("(u)", (last_id[0],))

    def close(_sender, notification_id):
        log.write({"closed": notification_id})
        emit(bus, PATH, NAME, "NotificationClosed", GLib.Variant("(uu)", (notification_id, 3)))

    def on_stdin(channel, condition):
        if condition & GLib.IOCondition.IN:
            line = channel.readline()
            if line:
                words = line.split()
                if len(words) == 3 and words[0] == "invoke" and words[1].isdigit():
                    emit(bus, PATH, NAME, "ActionInvoked", GLib.Variant("(us)", (int(words[1]), words[2])))
                    bus.flush_sync(None)
                    print(line.strip(), flush=True)
                elif words:
                    print("unknown command: " + line.strip(), file=sys.stderr, flush=True)
                return GLib.SOURCE_CONTINUE
        return GLib.SOURCE_REMOVE

    bus = session_bus()
    export(bus, PATH, INTERFACE, methods={
        "GetCapabilities": lambda _sender: GLib.Variant("(as)", (capabilities,)),
        "Notify": notify,
        "CloseNotification": close,
        "GetServerInformation": lambda _sender: GLib.Variant("(ssss)", ("fake", "tests", "1", "1.2")),
    })
    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
    serve(bus, NAME)


if __name__ == "__main__":
    main()
