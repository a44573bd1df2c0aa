"""Prints, as JSON, what assistive technology reads of one program through
the accessibility bus: atspi_tree.py PID ROLE [ROLE...]

Walks the windows of the program whose process id is PID and prints a list
of {"role", "name", "attributes", "parent", "focused"} for each object whose role name
is one of ROLE (as AT-SPI names roles: "list item", "list", "push button").
Exits 3 when the program is not on the bus yet, so that the caller can
wait and ask again."""
import json
import sys

import pyatspi

# A realistic library's window holds a few thousand objects: far below this.
MOST_OBJECTS = 50000


def attributes(node):
    pairs = {}
    try:
        for entry in node.getAttributes() or []:
            key, _, value = entry.partition(":")
            pairs[key] = value
    except Exception:  # an object gone while it was read
        pass
    return pairs


def walk(root, roles, found):
    stack = [(root, None)]
    seen = 0
    while stack and seen < MOST_OBJECTS:
        node, parent = stack.pop()
        seen += 1
        try:
            role = node.getRoleName()
            name = node.name or ""
            focused = node.getState().contains(pyatspi.STATE_FOCUSED)
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            continue
        if role in roles:
            found.append({"role": role, "name": name, "attributes": attributes(node), "parent": parent, "focused": focused})
        for child in reversed(children):
            if child is not None:
                stack.append((child, role))


def main():
    pid = int(sys.argv[1])
    roles = set(sys.argv[2:])
    desktop = pyatspi.Registry.getDesktop(0)
    apps = []
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                apps.append(app)
        except Exception:
            continue
    if not apps:
        sys.exit(3)
    found = []
    for app in apps:
        walk(app, roles, found)
    json.dump(found, sys.stdout)


if __name__ == "__main__":
    main()
