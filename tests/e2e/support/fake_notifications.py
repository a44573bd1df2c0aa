#!/usr/bin/python3
"""A notification server for the tests: owns org.freedesktop.Notifications on
the session bus (DBUS_SESSION_BUS_ADDRESS) and appends each Notify call to a
file as one JSON line:

  {"app_name": ..., "replaces_id": ..., "app_icon": ..., "summary": ...,
   "body": ..., "actions": [...], "hints": {...}, "expire_timeout": ...}

Usage:
  fake_notifications.py --log FILE [--markup]

--markup      advertise the "body-markup" capability
"""

import argparse

from dbus_service import JsonLines, export, plain, serve, session_bus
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
    args = parser.parse_args()

    log = JsonLines(args.log)
    capabilities = ["body"] + (["body-markup"] if args.markup else [])
    last_id = [0]

    def notify(_sender, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        log.write({
            "app_name": app_name,
            "replaces_id": replaces_id,
            "app_icon": app_icon,
            "summary": summary,
            "body": body,
            "actions": list(actions),
            "hints": plain(hints),
            "expire_timeout": expire_timeout,
        })
        last_id[0] += 1
        return GLib.Variant("(u)", (last_id[0],))

    bus = session_bus()
    export(bus, PATH, INTERFACE, methods={
        "GetCapabilities": lambda _sender: GLib.Variant("(as)", (capabilities,)),
        "Notify": notify,
        "CloseNotification": lambda _sender, _id: None,
        "GetServerInformation": lambda _sender: GLib.Variant("(ssss)", ("fake", "tests", "1", "1.2")),
    })
    serve(bus, NAME)


if __name__ == "__main__":
    main()
