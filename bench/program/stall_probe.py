#!/usr/bin/python3
"""The main-loop stall probe of the program benchmark: asks the program's
tray item (a StatusNotifierItem, answered by the GTK main thread) for one of
its properties, again and again, for as long as the file named by --until
does not exist, and prints one JSON line: how many answers came and the
slowest and the 99th percentile of their times in milliseconds. A call the
main thread cannot take because it is busy waits until it is free, so the
slowest answer bounds the longest time the main thread was kept busy.

Usage: stall_probe.py --item BUSNAME/PATH --until FILE
"""

import argparse
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "support"))
from dbus_service import session_bus  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--item", required=True)
    parser.add_argument("--until", required=True)
    args = parser.parse_args()
    name, _, path = args.item.partition("/")
    bus = session_bus()
    times = []
    print("READY", flush=True)
    while not os.path.exists(args.until):
        started = time.monotonic()
        bus.call_sync(name, "/" + path, "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Title")),
                      GLib.VariantType("(v)"), Gio.DBusCallFlags.NO_AUTO_START, 30000, None)
        times.append((time.monotonic() - started) * 1000)
        time.sleep(0.002)
    times.sort()
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))] if times else 0
    print(json.dumps({"calls": len(times), "max_ms": round(times[-1], 1) if times else 0, "p99_ms": round(p99, 1)}),
          flush=True)


if __name__ == "__main__":
    main()
