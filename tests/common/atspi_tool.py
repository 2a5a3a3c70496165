#!/usr/bin/env python3
"""Reads and drives a running program through the accessibility bus.

    atspi_tool.py tree <pid> [--cells]       every showing object, one JSON line each
    atspi_tool.py find <pid> <role> <name>   the first showing match (JSON), exit 1 if none
    atspi_tool.py press <pid> <role> <name>  runs the match's first action, exit 1 if none
    atspi_tool.py focused <pid>              the focused object (JSON), exit 1 if none

An object is {"role", "name", "x", "y", "w", "h", "path"}: the role as AT-SPI
names it ("push button", "text", "combo box"...), the accessible name, the
extents on the screen and its path of child indexes from the application.
Table cells are left out of "tree" unless --cells is given (grids have many).
"""
import json
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def describe(acc, path):
    try:
        ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        box = {"x": ext.x, "y": ext.y, "w": ext.width, "h": ext.height}
    except Exception:
        box = {"x": 0, "y": 0, "w": 0, "h": 0}
    return dict(role=acc.getRoleName(), name=acc.name or "", path=path, **box)


def walk(acc, path, cells, out):
    """Showing objects below acc, depth first in child order."""
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        role = child.getRole()
        if not cells and role in (pyatspi.ROLE_TABLE_CELL,):
            continue
        out.append((child, path + [i], states))
        walk(child, path + [i], cells, out)


def objects(pid, cells=False):
    app = application(pid)
    if app is None:
        return []
    out = []
    walk(app, [], cells, out)
    return out


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    command, pid = argv[1], int(argv[2])
    if command == "tree":
        for acc, path, _ in objects(pid, "--cells" in argv):
            print(json.dumps(describe(acc, path), ensure_ascii=False))
        return 0
    if command == "focused":
        # Qt says the current tab of a tab bar, and the current cell of a
        # table, is focused whether the bar or the table has the focus or
        # not: they count only when nothing else is focused.
        focused = [(acc, path) for acc, path, states in objects(pid, True)
                   if states.contains(pyatspi.STATE_FOCUSED)]
        focused.sort(key=lambda f: f[0].getRole() in (pyatspi.ROLE_PAGE_TAB,
                                                       pyatspi.ROLE_TABLE_CELL))
        if not focused:
            return 1
        print(json.dumps(describe(*focused[0]), ensure_ascii=False))
        return 0
    if command in ("find", "press") and len(argv) >= 5:
        role, name = argv[3], argv[4]
        for acc, path, _ in objects(pid, role == "table cell"):
            if acc.getRoleName() == role and (acc.name or "") == name:
                if command == "press":
                    action = acc.queryAction()
                    if action.nActions < 1 or not action.doAction(0):
                        return 1
                print(json.dumps(describe(acc, path), ensure_ascii=False))
                return 0
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
