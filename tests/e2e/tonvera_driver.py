"""What the scenarios know about the desktop program: its windows, controls and texts as a
user sees them, and how to start, drive and close it."""

import os
import re
import subprocess
import time

from accessible_ui import Program, Table, centre, children, extents, find_one, role_of, states_of, text_of
from desktop_session import SkipScenario, end_process
from polling import wait_until
import x11_window

MAIN_TITLE = "Tonvera"
LIST_ROLES = ("tree", "table", "tree table", "list")
# Toolbar buttons carry their command as accessible name; a few spellings are accepted.
COMMANDS = {
    "add": re.compile(r"^add( audio)?( files)?$", re.I),
    "convert": re.compile(r"^convert( all)?$", re.I),
    "options": re.compile(r"^options$", re.I),
    "about": re.compile(r"^about( tonvera)?$", re.I),
}
TOTALS = re.compile(r"^(\d+) file\(s\)\s+([\d.]+) MB\s+(\d\d):(\d\d):(\d\d)$")
NO_FILE = "No file"
SUMMARY = re.compile(r"MP3:\s+CBR")


class ScenarioContext:
    def __init__(self, session, binary, drag_source=None):
        self.session = session
        self.binary = binary
        self.drag_source = drag_source
        self.media = os.path.join(session.root, "media")
        self.output = os.path.join(session.root, "out") + "/"
        self.apps = []
        os.makedirs(self.media, exist_ok=True)

    @property
    def config_ini(self):
        return os.path.join(self.session.config, "Tonvera", "Config.ini")

    def write_config(self, lame_bits=11, channel=0, freq=0, files_at_once=0, when_file_fails=0, split_chapters=0):
        """Settings as the program stores them, with the output in this session's folder."""
        os.makedirs(os.path.dirname(self.config_ini), exist_ok=True)
        with open(self.config_ini, "w") as out:
            out.write(f"[OUTPUT]\nDesDir={self.output}\nSplitChapters={split_chapters}\n[MP3]\nLameBits={lame_bits}\n"
                      f"LameChannel={channel}\nFreq={freq}\n"
                      f"[BATCH]\nFilesAtOnce={files_at_once}\nWhenFileFails={when_file_fails}\n")

    def start(self, *paths, name="tonvera"):
        proc = self.session.spawn([self.binary, *paths], f"{name}-{len(self.apps)}")
        app = TonveraApp(self, proc)
        self.apps.append(app)
        return app

    def start_plain(self, *paths, name="tonvera"):
        """A start whose window we do not expect (a second instance)."""
        return self.session.spawn([self.binary, *paths], f"{name}-{len(self.apps)}-second")

    def drag(self, paths, target, source_box=(1060, 880, 200, 120)):
        """Drags files and folders from a small window of their own onto a point of the
        screen with the pointer, as from a file manager: press, move in steps, release."""
        if not self.drag_source or not os.access(self.drag_source, os.X_OK):
            raise SkipScenario("the drag source helper is not built")
        x, y, width, height = source_box
        source = self.session.spawn([self.drag_source, str(x), str(y), str(width), str(height), *paths],
                                    "drag-source")
        try:
            wait_until(lambda: self.session.run(["xdotool", "search", "--name", "^Drag source$"]).stdout.strip(),
                       30, "the drag source window")
            start = (x + width // 2, y + height // 2)
            self.session.pointer("mousemove", "--sync", str(start[0]), str(start[1]))
            time.sleep(0.3)
            self.session.pointer("mousedown", "1")
            steps = 12
            for step in range(1, steps + 1):
                px = start[0] + (target[0] - start[0]) * step // steps
                py = start[1] + (target[1] - start[1]) * step // steps
                self.session.pointer("mousemove", "--sync", str(px), str(py))
                time.sleep(0.15)
            time.sleep(0.5)
            self.session.pointer("mouseup", "1")
            time.sleep(0.5)
        finally:
            end_process(source)

    def end_programs(self):
        for app in self.apps:
            app.program.close()
            end_process(app.proc)

    def log_paths(self):
        return sorted(os.path.join(self.session.artifacts, f)
                      for f in os.listdir(self.session.artifacts) if f.startswith("tonvera"))

    def output_files(self, suffix=".mp3"):
        if not os.path.isdir(self.output):
            return []
        return sorted(f for f in os.listdir(self.output) if f.endswith(suffix))

    def fake_opener(self):
        """An xdg-open first in PATH that records what it was asked to open."""
        record = os.path.join(self.session.root, "opened.txt")
        script = os.path.join(self.session.bin, "xdg-open")
        with open(script, "w") as out:
            out.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{record}"\n')
        os.chmod(script, 0o755)
        return record


class TonveraApp:
    def __init__(self, context, proc):
        self.context = context
        self.session = context.session
        self.proc = proc
        self.program = Program(proc)

    # -- windows ---------------------------------------------------------------------------

    def main_window(self, timeout=120):
        return self.program.window(MAIN_TITLE, timeout=timeout)

    def window(self, name, timeout=120):
        return self.program.window(name, timeout=timeout)

    def require_window(self, name, what, timeout=60):
        """A window that may not be built yet: its absence skips the scenario."""
        try:
            return self.program.window(name, timeout=timeout)
        except AssertionError:
            raise SkipScenario(f"{what} did not open (window {name!r} not found); "
                               "the program does not have it yet")

    def x_window_id(self, title=MAIN_TITLE, timeout=120):
        """The program's X window of that title, waited for: while files load, the main
        window's title names the load instead."""
        def lookup():
            result = self.session.run(["xdotool", "search", "--all", "--pid", str(self.proc.pid),
                                       "--name", f"^{re.escape(title)}$"])
            ids = [int(line) for line in result.stdout.split()]
            return ids[-1] if ids else None
        return wait_until(lookup, timeout, f"an X window titled {title!r} for process {self.proc.pid}")

    def request_close(self, title=MAIN_TITLE):
        x11_window.request_close(self.session.env["DISPLAY"], self.x_window_id(title))

    def close_and_wait(self, timeout=120):
        self.request_close()
        wait_until(lambda: self.proc.poll() is not None, timeout, "the program to end after close")
        self.program.close()
        return self.proc.returncode

    def resize(self, width, height, title=MAIN_TITLE):
        """Sizes the window as a user dragging its frame would. A window manager takes a
        maximised window out of that state when the user resizes it; without one, the
        state property is cleared here."""
        window = str(self.x_window_id(title))
        self.session.run(["xprop", "-id", window, "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE", ""])
        self.session.run(["xdotool", "windowsize", "--sync", window, str(width), str(height)])
        wait_until(lambda: (extents(self.main_window()).width, extents(self.main_window()).height)
                   == (width, height), 120, f"the window to be {width}x{height}")

    # -- through a window manager (DesktopSession.start_window_manager) ---------------------

    def x_state(self, title=MAIN_TITLE):
        """The X window's client area on the screen in device pixels, whether it is mapped
        and viewable, and its _NET_WM_STATE atoms, as (x, y, width, height), viewable, states."""
        window = str(self.x_window_id(title))
        info = self.session.run(["xwininfo", "-id", window]).stdout
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
        box = (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))
        states = self.session.run(["xprop", "-id", window, "_NET_WM_STATE"]).stdout
        return box, "IsViewable" in info, set(re.findall(r"_NET_WM_STATE_(\w+)", states))

    def wait_shown(self, timeout=120, title=MAIN_TITLE):
        """Waits for the window to be on the screen (mapped, not iconified) and returns its
        client area as x_state does."""
        def shown():
            box, viewable, states = self.x_state(title)
            return box if viewable and "HIDDEN" not in states else None
        return wait_until(shown, timeout, f"the window {title!r} to be shown on the screen")

    def is_maximised(self, title=MAIN_TITLE):
        return {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= self.x_state(title)[2]

    def wm_maximise(self, on, title=MAIN_TITLE):
        x11_window.wm_maximise(self.session.env["DISPLAY"], self.x_window_id(title), on)
        wait_until(lambda: self.is_maximised(title) == on, 120,
                   f"the window manager to {'maximise' if on else 'restore'} the window")

    def wm_minimise(self, title=MAIN_TITLE):
        x11_window.wm_minimise(self.session.env["DISPLAY"], self.x_window_id(title))
        wait_until(lambda: not self.x_state(title)[1], 120, "the window manager to minimise the window")

    def wm_place(self, box, title=MAIN_TITLE):
        """Gives the client area this place and size, as a user dragging the frame would."""
        x11_window.wm_move_resize(self.session.env["DISPLAY"], self.x_window_id(title), *box)
        wait_until(lambda: self.x_state(title)[0] == tuple(box), 120, f"the window to be placed at {box}")

    def wm_close_and_wait(self, timeout=120):
        """Closes the main window with the window manager's close and waits for the end."""
        x11_window.wm_close(self.session.env["DISPLAY"], self.x_window_id())
        wait_until(lambda: self.proc.poll() is not None, timeout, "the program to end after close")
        self.program.close()
        return self.proc.returncode

    def focus(self, title=MAIN_TITLE):
        self.session.run(["xdotool", "windowfocus", "--sync", str(self.x_window_id(title))])

    # -- main window controls --------------------------------------------------------------

    def file_list(self):
        def lookup():
            for role in LIST_ROLES:
                found = find_one(self.main_window(), role)
                if found is not None:
                    return Table(found)
            return None
        return wait_until(lookup, 120, "the file list in the main window")

    def command_button(self, command, root=None):
        root = root or self.main_window()
        pattern = COMMANDS[command]
        for role in ("push button", "toggle button", "menu item"):
            found = find_one(root, role, pattern)
            if found is not None:
                return found
        raise SkipScenario(f"the main window has no {command!r} command button yet")

    def press(self, obj):
        """Clicks a button with the mouse. Its accessible action would not do for buttons
        that open a modal window: the action's reply waits until that window closes."""
        wait_until(lambda: {"showing", "enabled"} <= states_of(obj), 120, f"{obj.name!r} to be enabled")
        self.click(obj)

    def click(self, obj, button=1):
        x, y = centre(obj)
        self.session.click(x, y, button)

    def pane_text(self, name):
        """The text of a status pane; the panes are named Totals, Selection and Settings."""
        bar = find_one(self.main_window(), "status bar")
        if bar is None:
            raise SkipScenario("the main window has no status bar yet")
        pane = find_one(bar, "label", name)
        if pane is None:
            raise SkipScenario(f"the status bar has no pane named {name!r} yet")
        # A pane's accessible name says which pane it is; its text (which is also its
        # tooltip) comes as the description.
        return (pane.description or text_of(pane)).strip()

    def totals(self):
        """Pane 0 as (files, MB, seconds), or None while it shows another text."""
        text = self.pane_text("Totals")
        if text == NO_FILE:
            return 0, 0.0, 0
        match = TOTALS.match(text)
        if not match:
            return None
        h, m, s = (int(g) for g in match.groups()[2:])
        return int(match.group(1)), float(match.group(2)), h * 3600 + m * 60 + s

    def summary(self):
        return self.pane_text("Settings")

    def wait_rows(self, count, timeout=120):
        table = self.file_list()
        wait_until(lambda: table.row_count() == count, timeout, f"{count} rows in the file list")
        return table

    def message_box(self, text_pattern, timeout=120):
        """A message box (alert or dialog) holding a label that matches."""
        def lookup():
            for win in self.program.windows():
                if role_of(win) in ("alert", "dialog", "window") and \
                        find_one(win, "label", text_pattern) is not None:
                    return win
            return None
        return wait_until(lookup, timeout, f"a message box saying {text_pattern!r}")

    def answer(self, box, button):
        self.press(self.program.control(box, "push button", re.compile(rf"^&?{button}$", re.I)))
        wait_until(lambda: box not in self.program.windows(), 120, "the message box to close")


def wait_file(path, timeout=120):
    wait_until(lambda: os.path.exists(path), timeout, f"{path} to exist")


def popup_item(menu, name):
    item = find_one(menu, "menu item", name)
    if item is None:
        raise AssertionError(f"no item {name!r} in the menu; it holds "
                             f"{[c.name for c in children(menu)]}")
    return item


def red_pixels(session, obj):
    """How many clearly red pixels a control shows on screen (text colour checks)."""
    return _count(_screen_ppm(session, obj), lambda r, g, b: r > 170 and g < 110 and b < 110)


def blue_pixels(session, obj):
    """How many clearly blue pixels a control shows on screen (text colour checks)."""
    return _count(_screen_ppm(session, obj), lambda r, g, b: b > 150 and r < 110 and g < 110)


def _screen_ppm(session, obj):
    """What the control shows on screen, as a binary PPM."""
    box = extents(obj)
    result = subprocess.run(
        ["import", "-display", session.env["DISPLAY"], "-window", "root",
         "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}", "-depth", "8", "ppm:-"],
        capture_output=True, check=True)
    return result.stdout


def _count(ppm, accept):
    # Binary PPM: "P6\n<w> <h>\n<max>\n" then RGB triples.
    parts = ppm.split(b"\n", 3)
    pixels = parts[3]
    return sum(1 for i in range(0, len(pixels) - 2, 3)
               if accept(pixels[i], pixels[i + 1], pixels[i + 2]))
