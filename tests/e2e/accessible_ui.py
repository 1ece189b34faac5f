"""Finding and driving the windows of a running program through the accessibility tree.

Controls are found by role and accessible name, never by position in the tree. Pop-up
menus are not children of the application in Qt's tree, so they are caught from the
"showing" events they raise; the GLib main context is pumped while we poll."""

import re

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402  (needs the session's environment, set before this import)
from gi.repository import GLib  # noqa: E402

from polling import StopWaiting, wait_until  # noqa: E402

DESKTOP = pyatspi.DESKTOP_COORDS


def pump_events():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def _fresh(obj):
    try:
        obj.clear_cache()
    except Exception:
        pass
    return obj


def role_of(obj):
    return obj.getRoleName()


def states_of(obj):
    return {pyatspi.stateToString(s) for s in obj.getState().getStates()}


def name_matches(obj, name):
    """name: None (any), a text (whole name, case and surrounding blanks ignored), or a
    compiled regular expression (searched)."""
    if name is None:
        return True
    actual = obj.name or ""
    if isinstance(name, re.Pattern):
        return name.search(actual) is not None
    return actual.strip().casefold() == name.strip().casefold()


def text_of(obj):
    """What a label or text field shows: its text when it offers one, else its name."""
    try:
        text = obj.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return obj.name or ""


def children(obj):
    _fresh(obj)
    result = []
    for i in range(obj.childCount):
        try:
            child = obj.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            result.append(child)
    return result


def find_all(root, role=None, name=None, limit=None, max_nodes=20000, skip_roles=("table cell",)):
    """Breadth-first search below root; table cells are passed over unless asked for,
    because a long list would otherwise dominate the walk."""
    found, queue, seen = [], [root], 0
    while queue and seen < max_nodes:
        obj = queue.pop(0)
        seen += 1
        try:
            obj_role = role_of(obj)
        except Exception:
            continue
        if (role is None or obj_role == role) and name_matches(obj, name) and obj is not root:
            found.append(obj)
            if limit and len(found) >= limit:
                break
        if obj_role in skip_roles and role not in skip_roles:
            continue
        if obj_role in ("tree", "table", "tree table") and role != "table cell" and obj is not root:
            continue
        try:
            queue.extend(children(obj))
        except Exception:
            continue
    return found


def find_one(root, role=None, name=None):
    matches = find_all(root, role, name, limit=1)
    return matches[0] if matches else None


def extents(obj):
    return obj.queryComponent().getExtents(DESKTOP)


def centre(obj):
    box = extents(obj)
    return box.x + box.width // 2, box.y + box.height // 2


def action_names(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def do_action(obj, *names):
    """Runs the first of the named actions the object offers (Press, Toggle, ...)."""
    action = obj.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    for wanted in names:
        if wanted in offered:
            return action.doAction(offered.index(wanted))
    raise AssertionError(f"{role_of(obj)} {obj.name!r} offers no {names}; it offers {offered}")


class Program:
    """The accessible side of one running process."""

    def __init__(self, proc):
        self.proc = proc
        self.popups = []
        self._listener = self._on_event
        pyatspi.Registry.registerEventListener(self._listener, "object:state-changed:showing")

    def close(self):
        try:
            pyatspi.Registry.deregisterEventListener(self._listener, "object:state-changed:showing")
        except Exception:
            pass

    def _on_event(self, event):
        try:
            if event.detail1 and role_of(event.source) in ("popup menu", "menu"):
                self.popups.append(event.source)
        except Exception:
            pass

    def _application_now(self):
        pump_events()
        if self.proc.poll() is not None:
            raise StopWaiting(f"the program ended with exit code {self.proc.returncode}")
        desktop = _fresh(pyatspi.Registry.getDesktop(0))
        for app in children(desktop):
            try:
                if app.get_process_id() == self.proc.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def application(self, timeout=120):
        return wait_until(self._application_now, timeout, f"process {self.proc.pid} on the accessibility bus")

    def windows(self):
        app = self._application_now()
        return children(app) if app is not None else []

    def window(self, name, roles=("frame", "dialog", "window", "alert"), timeout=120):
        """The top-level window whose name matches (text or pattern)."""
        def lookup():
            for win in self.windows():
                if role_of(win) in roles and name_matches(win, name):
                    return win
            return None
        return wait_until(lookup, timeout, f"a window named {name!r}")

    def window_gone(self, name, timeout=120):
        def gone():
            return not any(name_matches(w, name) for w in self.windows())
        wait_until(gone, timeout, f"the window {name!r} to close")

    def control(self, root, role, name, timeout=120):
        return wait_until(lambda: find_one(root, role, name), timeout,
                          f"a {role} named {name!r} in {root.name!r}")

    def popup(self, timeout=120):
        """The pop-up menu that opened last (since the previous call)."""
        def lookup():
            pump_events()
            while self.popups:
                menu = self.popups.pop()
                try:
                    if "showing" in states_of(_fresh(menu)):
                        self.popups.clear()
                        return menu
                except Exception:
                    continue
            return None
        return wait_until(lookup, timeout, "a pop-up menu")


class Table:
    """A list control read through the Table interface: rows by their cells' text."""

    def __init__(self, obj):
        self.obj = obj

    def _iface(self):
        return _fresh(self.obj).queryTable()

    def headings(self):
        table = self._iface()
        return [table.getColumnDescription(c) for c in range(table.nColumns)]

    def column(self, heading):
        headings = self.headings()
        if heading not in headings:
            raise AssertionError(f"no column {heading!r}; the headings are {headings}")
        return headings.index(heading)

    def header(self, heading):
        return self._iface().getColumnHeader(self.column(heading))

    def row_count(self):
        return self._iface().nRows

    def cell(self, row, column):
        return self._iface().getAccessibleAt(row, column)

    def rows(self):
        """Every row as a dict heading -> text."""
        table = self._iface()
        headings = [table.getColumnDescription(c) for c in range(table.nColumns)]
        return [{h: (table.getAccessibleAt(r, c).name or "") for c, h in enumerate(headings)}
                for r in range(table.nRows)]

    def column_texts(self, heading):
        c = self.column(heading)
        table = self._iface()
        return [table.getAccessibleAt(r, c).name or "" for r in range(table.nRows)]

    def find_row(self, heading, text):
        texts = self.column_texts(heading)
        if text not in texts:
            raise AssertionError(f"no row with {heading} {text!r}; the column holds {texts}")
        return texts.index(text)

    def selected_rows(self):
        return list(self._iface().getSelectedRows())

    def select_only(self, row):
        table = self._iface()
        for selected in list(table.getSelectedRows()):
            table.removeRowSelection(selected)
        return table.addRowSelection(row)

    def column_width(self, heading):
        return extents(self.header(heading)).width


def dump_tree(out, roots, max_depth=25, max_children=60):
    """Writes role, name, states and extents of everything below roots, for failures."""
    def walk(obj, depth):
        try:
            box = extents(obj) if "Component" in pyatspi.listInterfaces(obj) else None
            where = f" @{box.x},{box.y} {box.width}x{box.height}" if box else ""
            out.write(f"{'  ' * depth}{role_of(obj)} {obj.name!r}{where} "
                      f"[{', '.join(sorted(states_of(obj)))}]\n")
        except Exception as error:
            out.write(f"{'  ' * depth}(unreadable: {error!r})\n")
            return
        if depth >= max_depth:
            return
        kids = children(obj)
        for child in kids[:max_children]:
            walk(child, depth + 1)
        if len(kids) > max_children:
            out.write(f"{'  ' * (depth + 1)}... {len(kids) - max_children} more\n")
    for root in roots:
        walk(root, 0)
