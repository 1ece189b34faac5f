"""The end-to-end scenarios of the desktop program, each driven as a user would through
the accessibility tree: the main window and its file list, the conversion in the progress
window, the Options and About dialogs."""

import os
import re
import time

from accessible_ui import Table, centre, extents, find_all, find_one, states_of, text_of
from fixtures import (decodes_cleanly, make_book, make_folder, make_mp4, make_nested_boxes, make_truncated,
                      probe_audio)
from polling import wait_until
from tonvera_driver import blue_pixels, popup_item, red_pixels, wait_file

SCENARIOS = {}


def scenario(function):
    SCENARIOS[function.__name__] = function
    return function


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def file_state(path):
    with open(path, "rb") as source:
        return os.path.getsize(path), hash(source.read())


# -- main window ---------------------------------------------------------------------------

MAIN_FILES = [("b_long.mp4", 25, 2), ("c_short.mp4", 3, 2), ("a_mid.mp4", 12, 1)]
BROKEN = "zz_broken.mp4"


def _sizes(table):
    return [float(text) for text in table.column_texts("Size(MB)")]


def _sort_by_size_descending(app, table):
    header = table.header("Size(MB)")
    for _ in range(3):
        app.click(header)
        sizes = wait_until(lambda: _sizes(table) if _sizes(table) in (
            sorted(_sizes(table)), sorted(_sizes(table), reverse=True)) else None,
            30, "the rows sorted by Size(MB)")
        if sizes == sorted(sizes, reverse=True) and sizes != sorted(sizes):
            return sizes
    raise AssertionError(f"clicking Size(MB) never sorted descending: {_sizes(table)}")


def _hidden(table, heading):
    """A hidden column has no width, or is left out of the accessible table."""
    if heading not in table.headings():
        return True
    try:
        header = table.header(heading)
        return header is None or table.column_width(heading) == 0 or "showing" not in states_of(header)
    except NotImplementedError:
        return True


def _toggle_column(app, table, heading):
    """Shows or hides a column through the menu of the list's header."""
    app.click(table.header("Name"), button=3)
    menu = app.program.popup()
    app.click(popup_item(menu, heading))


def _hide_column(app, table, heading):
    _toggle_column(app, table, heading)
    wait_until(lambda: _hidden(table, heading), 120, f"the {heading} column to be hidden")


def _rename(app, table, old, new):
    app.click(table.cell(table.find_row("Name", old), table.column("Name")))
    wait_until(lambda: table.selected_rows() == [table.find_row("Name", old)], 120, f"{old} selected")
    app.session.key("F2")
    # The editor is not in the accessible tree; the list giving up the focus to it is.
    wait_until(lambda: "focused" not in states_of(table.obj), 120, "the in-place editor to open")
    app.session.key("ctrl+a")
    app.session.type_text(new)
    app.session.key("Return")


@scenario
def main_window(ctx):
    paths = make_folder(ctx.media, MAIN_FILES, damaged=[BROKEN])
    app = ctx.start(ctx.media)
    app.main_window()
    app.resize(1100, 700)
    table = app.wait_rows(4)

    # First start: Name ascending, the damaged file flagged in red.
    names = table.column_texts("Name")
    check(names == sorted(names), f"the first load is not sorted by Name: {names}")
    types = dict(zip(names, table.column_texts("Type")))
    check(types[BROKEN] == "Unknown", f"the damaged file's type reads {types[BROKEN]!r}")
    check(all(types[name] == "MP4" for name, _, _ in MAIN_FILES), f"types: {types}")
    unknown = table.cell(table.find_row("Name", BROKEN), table.column("Type"))
    wait_until(lambda: red_pixels(app.session, unknown) > 5, 120, "\"Unknown\" shown in red")

    # Pane 0: every row, their size and the duration of the readable ones.
    total_mb = sum(os.path.getsize(p) for p in paths) / (1024 * 1024)
    total_s = sum(seconds for _, seconds, _ in MAIN_FILES)
    totals = wait_until(app.totals, 120, "the totals in the status bar")
    check(totals[0] == 4, f"pane 0 counts {totals[0]} files")
    check(abs(totals[1] - total_mb) < 0.011, f"pane 0 says {totals[1]} MB, the files hold {total_mb:.3f}")
    check(abs(totals[2] - total_s) <= 1, f"pane 0 says {totals[2]} s, the files last {total_s} s")

    sizes = _sort_by_size_descending(app, table)
    check(len(sizes) == 4, "rows lost by sorting")
    duration_width = table.column_width("Duration")
    _hide_column(app, table, "Duration")

    # Rename on disk; a rename onto another file's name is refused and touches nothing.
    _rename(app, table, "c_short.mp4", "renamed.mp4")
    wait_file(os.path.join(ctx.media, "renamed.mp4"))
    check(not os.path.exists(os.path.join(ctx.media, "c_short.mp4")), "the old name is still on disk")
    wait_until(lambda: "renamed.mp4" in table.column_texts("Name"), 120, "the row to show the new name")

    before = {n: file_state(os.path.join(ctx.media, n)) for n in ("renamed.mp4", "a_mid.mp4")}
    _rename(app, table, "renamed.mp4", "a_mid.mp4")
    box = app.message_box(re.compile("Fail to Rename File!"))
    app.answer(box, "OK")
    wait_until(lambda: sorted(table.column_texts("Name")).count("a_mid.mp4") == 1 and
               "renamed.mp4" in table.column_texts("Name"), 120, "the row to show its old name again")
    after = {n: file_state(os.path.join(ctx.media, n)) for n in before}
    check(before == after, "a refused rename changed a file")

    # Remove a row: the file stays on disk, the totals follow.
    app.click(table.cell(table.find_row("Name", BROKEN), table.column("Name")))
    app.session.key("Delete")
    wait_until(lambda: table.row_count() == 3, 120, "the removed row to go")
    check(os.path.exists(os.path.join(ctx.media, BROKEN)), "Remove deleted the file")
    wait_until(lambda: (app.totals() or (0,))[0] == 3, 120, "pane 0 to count 3 files")

    # Close and start again: placement, columns and sort as they were.
    widths = {h: table.column_width(h) for h in ("Name", "Path", "Type", "Size(MB)")}
    geometry = tuple(extents(app.main_window()))
    code = app.close_and_wait()
    check(code == 0, f"closing the main window ended the program with {code}")

    again = ctx.start(ctx.media)
    again.main_window()
    table = again.wait_rows(4)
    wait_until(lambda: _sizes(table) == sorted(_sizes(table), reverse=True), 120,
               "the rows sorted by Size(MB) descending after the restart")
    check(_hidden(table, "Duration"), "Duration is shown again after the restart")
    check({h: table.column_width(h) for h in widths} == widths, "column widths changed across a restart")
    check(tuple(extents(again.main_window())) == geometry,
          f"the window moved across a restart: {geometry} -> {tuple(extents(again.main_window()))}")
    check(duration_width > 0, "Duration had no width before it was hidden")


@scenario
def start_with_folder(ctx):
    """A folder named on the command line lists the MP4 audio files below it, and a file
    named beside it is listed whatever the bytes of its name."""
    make_folder(ctx.media, MAIN_FILES, damaged=[BROKEN])
    nested = os.path.join(ctx.media, "nested")
    make_folder(nested, [("deeper.m4a", 2, 2)])
    with open(os.path.join(ctx.media, "notes.txt"), "w") as out:
        out.write("not audio\n")
    # A file named directly whose name is not UTF-8 is listed by its bytes too.
    odd = os.path.join(os.fsencode(ctx.session.root), b"t\xff\xe9.mp4")
    os.rename(make_mp4(os.path.join(ctx.session.root, "odd.mp4"), 2), odd)
    app = ctx.start(ctx.media, odd)
    app.main_window()
    table = app.file_list()
    wanted = sorted([n for n, _, _ in MAIN_FILES] + [BROKEN, "deeper.m4a", "t\ufffd\ufffd.mp4"])
    wait_until(lambda: sorted(table.column_texts("Name")) == wanted, 120,
               f"the rows {wanted} (the list shows {table.column_texts('Name')})")
    types = dict(zip(table.column_texts("Name"), table.column_texts("Type")))
    check(types["t\ufffd\ufffd.mp4"] == "MP4", f"the file named by its bytes reads as {types}")


@scenario
def second_instance(ctx):
    make_folder(ctx.media, MAIN_FILES[:1])
    first = ctx.start(ctx.media)
    first.main_window()
    first.wait_rows(1)

    second = ctx.start_plain()
    wait_until(lambda: second.poll() is not None, 120, "the second start to end")
    check(second.returncode == 0, f"the second start ended with {second.returncode}")
    check(first.proc.poll() is None, "the first instance ended")
    check("active" in states_of(first.main_window()), "the first window was not brought to the front")

    extra = make_mp4(os.path.join(ctx.session.root, "extra.mp4"), 2)
    third = ctx.start_plain(extra)
    wait_until(lambda: third.poll() is not None, 120, "the start with a file to end")
    check(third.returncode == 0, f"the start with a file ended with {third.returncode}")
    wait_until(lambda: "extra.mp4" in first.file_list().column_texts("Name"), 120,
               "the file handed over to the running window")


# -- adding files --------------------------------------------------------------------------

def _album(ctx):
    """A folder with audio below it and a text file, and a file and a folder elsewhere."""
    album = os.path.join(ctx.media, "album")
    make_folder(album, [("b.mp4", 2, 2)])
    make_folder(os.path.join(album, "disc 2"), [("c.m4a", 2, 1)])
    with open(os.path.join(album, "notes.txt"), "w") as out:
        out.write("not audio\n")
    loose = make_mp4(os.path.join(ctx.session.root, "loose.mp4"), 2)
    other = os.path.join(ctx.session.root, "other")
    make_folder(other, [("d.m4b", 2, 2)])
    return album, loose, other


def _names(table):
    return sorted(table.column_texts("Name"))


@scenario
def drop_files(ctx):
    """Files and folders dragged from another program onto the empty list, the toolbar
    and the rows are added, folders searched for MP4 audio."""
    album, loose, other = _album(ctx)
    app = ctx.start()
    app.main_window()
    app.resize(900, 600)
    table = app.file_list()
    check(table.row_count() == 0, "the list is not empty at the start")

    ctx.drag([album], centre(table.obj))
    wait_until(lambda: _names(table) == ["b.mp4", "c.m4a"], 120,
               f"the album's audio files from the drop (the list shows {_names(table)})")
    ctx.drag([loose], centre(app.command_button("add")))
    wait_until(lambda: "loose.mp4" in _names(table), 120, "the file dropped on the toolbar")
    ctx.drag([other], centre(table.cell(0, table.column("Name"))))
    wait_until(lambda: _names(table) == ["b.mp4", "c.m4a", "d.m4b", "loose.mp4"], 120,
               f"the folder dropped on a row (the list shows {_names(table)})")


@scenario
def add_folder(ctx):
    """Add Folder opens the folder chooser; the chosen folder's audio files are listed."""
    album, _, _ = _album(ctx)
    app = ctx.start()
    app.main_window()
    button = find_one(app.main_window(), "push button", re.compile(r"^add folder$", re.I))
    check(button is not None, "the toolbar has no Add Folder button")
    check("Ctrl+Shift+O" in (button.description or ""), f"its tooltip reads {button.description!r}")
    app.press(button)
    app.require_window("Add Folder", "the folder chooser")
    app.session.key("ctrl+a")
    app.session.type_text(album)
    table = app.file_list()
    # The first Enter may only take the completion the chooser offers for the typed path.
    for _ in range(3):
        app.session.key("Return")
        try:
            wait_until(lambda: _names(table) == ["b.mp4", "c.m4a"], 10, "the chosen folder's files")
            return
        except AssertionError:
            continue
    raise AssertionError(f"Add Folder listed {_names(table)}")


@scenario
def rename_after_hand_over(ctx):
    """A file handed over by a later start is sorted in while a name is being typed: the
    new name goes to the file whose row was clicked."""
    make_folder(ctx.media, MAIN_FILES)
    app = ctx.start(ctx.media)
    app.main_window()
    app.resize(1100, 700)
    table = app.wait_rows(3)
    app.click(table.cell(table.find_row("Name", "c_short.mp4"), table.column("Name")))
    wait_until(lambda: table.selected_rows() == [table.find_row("Name", "c_short.mp4")], 120, "c_short.mp4 selected")
    app.session.key("F2")
    wait_until(lambda: "focused" not in states_of(table.obj), 120, "the in-place editor to open")
    app.session.key("ctrl+a")
    app.session.type_text("renamed.mp4")

    extra = make_mp4(os.path.join(ctx.session.root, "0_first.mp4"), 2)
    later = ctx.start_plain(extra)
    wait_until(lambda: later.poll() is not None, 120, "the later start to end")
    wait_until(lambda: table.column_texts("Name")[:1] == ["0_first.mp4"], 120,
               "the handed-over file sorted to the top")
    app.focus()
    app.session.key("Return")

    wait_file(os.path.join(ctx.media, "renamed.mp4"))
    check(not os.path.exists(os.path.join(ctx.media, "c_short.mp4")), "c_short.mp4 is still on disk")
    for name in ("a_mid.mp4", "b_long.mp4"):
        check(os.path.exists(os.path.join(ctx.media, name)), f"{name} was renamed")
    check(os.path.exists(extra), "the handed-over file was renamed")
    wait_until(lambda: _names(table) == ["0_first.mp4", "a_mid.mp4", "b_long.mp4", "renamed.mp4"], 120,
               f"the rows to show the new name on the right row (they show {_names(table)})")


# -- a returning user ----------------------------------------------------------------------
# Under a window manager, as on a desktop: each start after the first runs on the profile
# the last one kept, and without files, because a file named on the command line would show
# the window whatever its placement.

PLACED = (140, 110, 900, 600)  # the client area: x, y, width, height


def _first_run(ctx, *paths):
    """A new user's first start: the window opens maximised; it is then un-maximised and
    moved and sized to PLACED through the window manager."""
    ctx.session.start_window_manager()
    app = ctx.start(*paths)
    app.main_window()
    app.wait_shown()
    check(app.is_maximised(), "the first start did not open maximised")
    app.wm_maximise(False)
    app.wm_place(PLACED)
    return app


def _close(app):
    code = app.wm_close_and_wait()
    check(code == 0, f"closing through the window manager ended the program with {code}")


def _start_again(ctx):
    """A start on the kept profile; the window must show itself. Returns the program and
    where its window came."""
    app = ctx.start()
    box = app.wait_shown()
    app.main_window()
    return app, box


def _wait_placed(app, box, what):
    try:
        wait_until(lambda: app.x_state()[0] == box, 120, what)
    except AssertionError:
        raise AssertionError(f"{what}: the window is at {app.x_state()[0]}, not {box}") from None


@scenario
def returning_user_window(ctx):
    """Un-maximised, moved, resized, a column hidden, sorted by size and other Options, then
    closed by the window manager: the next start shows the window where it was, with the
    columns, the sort and the settings kept."""
    make_folder(ctx.media, MAIN_FILES)
    ctx.write_config()
    app = _first_run(ctx, ctx.media)
    table = app.wait_rows(3)
    _sort_by_size_descending(app, table)
    _hide_column(app, table, "Duration")
    widths = {h: table.column_width(h) for h in ("Name", "Path", "Size(MB)")}
    _set_64_mono(ctx, app)
    summary = app.summary()
    _close(app)

    again, box = _start_again(ctx)
    check(box == PLACED, f"the window came back at {box}; it was closed at {PLACED}")
    check(not again.is_maximised(), "the window came back maximised; it was closed un-maximised")
    check(again.summary() == summary, f"the settings came back as {again.summary()!r}, not {summary!r}")
    table = again.file_list()
    check(_hidden(table, "Duration"), "Duration is shown again")
    # Files handed over by a later start are sorted as the list was left.
    later = ctx.start_plain(ctx.media)
    wait_until(lambda: later.poll() is not None, 120, "the later start to end")
    table = again.wait_rows(3)
    wait_until(lambda: _sizes(table) == sorted(_sizes(table), reverse=True), 120,
               f"the rows sorted by Size(MB) descending (they read {_sizes(table)})")
    now = {h: table.column_width(h) for h in widths}
    check(now == widths, f"the column widths came back as {now}, not {widths}")


@scenario
def returning_user_maximised(ctx):
    """Closed maximised, the window comes back maximised, and un-maximising it gives back
    the place it had before."""
    app = _first_run(ctx)
    app.wm_maximise(True)
    _close(app)

    again, _ = _start_again(ctx)
    check(again.is_maximised(), "the window closed maximised came back un-maximised")
    again.wm_maximise(False)
    _wait_placed(again, PLACED, "un-maximised, the window to take its old place")


@scenario
def returning_user_minimised(ctx):
    """A window closed while minimised comes back shown, in the state it was minimised
    from: normal where it was, or maximised."""
    app = _first_run(ctx)
    app.wm_minimise()
    _close(app)

    again, box = _start_again(ctx)
    check(box == PLACED, f"the window minimised from normal came back at {box}, not {PLACED}")
    check(not again.is_maximised(), "the window minimised from normal came back maximised")
    again.wm_maximise(True)
    again.wm_minimise()
    _close(again)

    third, _ = _start_again(ctx)
    check(third.is_maximised(), "the window minimised from maximised came back un-maximised")
    third.wm_maximise(False)
    _wait_placed(third, PLACED, "un-maximised, the window to take its old place")


@scenario
def returning_user_hand_over(ctx):
    """On the kept profile, a second start hands its files over to the first, which comes
    back from minimised where it was."""
    make_folder(ctx.media, MAIN_FILES[:2])
    _close(_first_run(ctx))

    again, box = _start_again(ctx)
    check(box == PLACED, f"the window came back at {box}, not {PLACED}")
    again.wm_minimise()
    later = ctx.start_plain(ctx.media)
    wait_until(lambda: later.poll() is not None, 120, "the second start to end")
    check(later.returncode == 0, f"the second start ended with {later.returncode}")
    check(again.proc.poll() is None, "the first instance ended")
    again.wait_rows(2)
    again.wait_shown()
    _wait_placed(again, PLACED, "the window to come back from minimised where it was")


@scenario
def returning_user_at_2x(ctx):
    """A window kept nearly as large as the screen at 1x comes back at 2x within the
    screen, with room for its title bar, instead of twice the screen's size."""
    app = _first_run(ctx)
    kept = (10, 40, ctx.session.width - 20, ctx.session.height - 100)
    app.wm_place(kept)
    _close(app)

    ctx.session.env["QT_SCALE_FACTOR"] = "2"
    again, (x, y, width, height) = _start_again(ctx)
    check(not again.is_maximised(), "the window came back maximised")
    check(x >= 0 and y > 0 and x + width <= ctx.session.width and y + height <= ctx.session.height,
          f"at 2x the window came back at {(x, y, width, height)}, beyond the "
          f"{ctx.session.width}x{ctx.session.height} screen")


# -- conversion ----------------------------------------------------------------------------

CONVERTING = re.compile(r"^(Converting \d+/\d+|Finished Converting|Aborting, Please Wait\.\.\.)$")
FINISHED = "Finished Converting"


def _start_batch(ctx, specs, damaged=(), **settings):
    ctx.write_config(**settings)
    make_folder(ctx.media, specs, damaged=damaged)
    app = ctx.start(*sorted(os.path.join(ctx.media, f) for f in os.listdir(ctx.media)))
    app.main_window()
    app.resize(1100, 700)
    app.wait_rows(len(specs) + len(damaged))
    return app


def _convert_all(app):
    app.press(app.command_button("convert"))
    return app.require_window(CONVERTING, "the progress window")


def _log(window):
    log = find_one(window, "table") or find_one(window, "tree") or find_one(window, "list")
    check(log is not None, "the progress window has no log list")
    return Table(log)


def _button(app, window, pattern):
    return app.program.control(window, "push button", re.compile(pattern, re.I))


def _wait_finished(app, timeout=180):
    return app.window(FINISHED, timeout=timeout)


def _listed_channels(app):
    """The channel count the file list shows per file ("2 (Stereo)" -> 2)."""
    table = app.file_list()
    return {name: int(text.split()[0]) for name, text in
            zip(table.column_texts("Name"), table.column_texts("Channel")) if text.strip()}


def _check_mp3s(ctx, specs, kbps, channels=None, listed=None):
    """channels: the forced channel count; without it, what the list showed for the
    source (the automatic choice keeps the source's channels)."""
    produced = ctx.output_files()
    expected = sorted(name[:-4] + ".mp3" for name, _, _ in specs)
    check(produced == expected, f"the output folder holds {produced}, expected {expected}")
    for name, seconds, source_channels in specs:
        path = os.path.join(ctx.output, name[:-4] + ".mp3")
        info = probe_audio(path)
        check(info.get("codec_name") == "mp3", f"{path} is {info.get('codec_name')}")
        check(int(info.get("bit_rate", 0)) == kbps * 1000, f"{path} has bit rate {info.get('bit_rate')}")
        want = channels or (listed or {}).get(name, source_channels)
        check(int(info.get("channels", 0)) == want, f"{path} has {info.get('channels')} channels, not {want}")
        check(abs(float(info.get("duration", 0)) - seconds) < 0.3, f"{path} lasts {info.get('duration')} s")
        ok, messages = decodes_cleanly(path)
        check(ok, f"mpg123 did not decode {path}: {messages}")


def _log_numbers(log):
    return [int(text) for text in log.column_texts("#")]


CONVERT_FILES = [("one.mp4", 4, 2), ("two.mp4", 3, 1), ("three.mp4", 5, 2)]


@scenario
def convert_all(ctx):
    app = _start_batch(ctx, CONVERT_FILES, damaged=["broken.mp4"])
    _convert_all(app)
    window = _wait_finished(app)
    log = _log(window)
    numbers = _log_numbers(log)
    check(numbers == list(range(1, len(numbers) + 1)), f"log numbering: {numbers}")
    descriptions = log.column_texts("Description")
    # The damaged file was never converted: the closing line counts it, as the report does.
    check("1 of 4 files were not converted." in descriptions, f"the log does not count the damaged file: {descriptions}")
    check("Finished converting, 3 of 4 files converted" in descriptions
          and "Finished converting, all done" not in descriptions,
          f"the log does not say how the batch finished: {descriptions}")
    # The log keeps its last line in view: "Finished converting, ...", an information.
    last = log.cell(log.row_count() - 1, log.column("Description"))
    wait_until(lambda: blue_pixels(app.session, last) > 5, 120, "the last (information) line of the log in blue")
    _check_mp3s(ctx, CONVERT_FILES, kbps=128, listed=_listed_channels(app))
    check(_button(app, window, r"^open dir$") is not None, "no Open Dir button after the batch")
    app.press(_button(app, window, r"^finish$"))
    app.program.window_gone(CONVERTING)
    check(app.file_list().row_count() == 4, "the batch changed the file list")

    # The next batch goes on numbering where the last one stopped.
    _convert_all(app)
    window = _wait_finished(app)
    numbers_again = _log_numbers(_log(window))
    check(numbers_again and numbers_again[0] == numbers[-1] + 1,
          f"the second batch numbers from {numbers_again[:1]}, the first ended at {numbers[-1]}")
    check(len(ctx.output_files()) == 6, f"the second batch did not add free names: {ctx.output_files()}")
    app.press(_button(app, window, r"^finish$"))


LONG_FILE = [("long.mp4", 240, 2)]


def _percent(window):
    label = find_one(window, "label", re.compile(r"^current.*done|^done", re.I))
    return text_of(label) if label is not None else None


@scenario
def convert_pause(ctx):
    app = _start_batch(ctx, LONG_FILE)
    window = _convert_all(app)
    app.press(_button(app, window, r"^pause$"))
    wait_until(lambda: _button(app, window, r"^resume$"), 120, "the Pause button to read Resume")
    check(app.program.window(CONVERTING).name.startswith("Converting"),
          "the batch ended before it could be paused; the file converts too fast for this check")
    # Held for longer than ten seconds on purpose: the stages must survive a long pause.
    held_until = time.monotonic() + 11
    while time.monotonic() < held_until:
        check(not ctx.output_files() or app.program.window(CONVERTING).name != FINISHED,
              "the batch finished while paused")
        time.sleep(0.5)
    app.press(_button(app, window, r"^resume$"))
    window = _wait_finished(app)
    errors = [d for d in _log(window).column_texts("Description") if "error" in d.lower()]
    check(not errors, f"the log reports errors after a pause: {errors}")
    _check_mp3s(ctx, LONG_FILE, kbps=128, listed=_listed_channels(app))
    app.press(_button(app, window, r"^finish$"))


def _threads(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def _part_bytes(ctx):
    """The bytes in the output folder's part files, the MP3s being written."""
    total = 0
    for name in ctx.output_files(suffix=".part"):
        try:
            total += os.path.getsize(os.path.join(ctx.output, name))
        except OSError:
            pass  # renamed or removed since it was listed
    return total


@scenario
def convert_cancel(ctx):
    # The list is sorted by name, so the long file converts first, alone.
    app = _start_batch(ctx, [("a_long.mp4", 600, 2), ("b_later.mp4", 60, 2)], files_at_once=1)
    idle_threads = _threads(app.proc.pid)
    window = _convert_all(app)
    # The cancel comes while the long file's MP3 is being written, not before it began.
    wait_until(lambda: _part_bytes(ctx) > 64 * 1024, 120, "the first MP3 to be written")
    app.press(_button(app, window, r"^cancel$"))
    box = app.message_box(re.compile("Do You Want to Cancel"))
    app.answer(box, "Yes")
    app.program.window_gone(CONVERTING, timeout=30)
    check(app.proc.poll() is None, "the program ended on cancel")
    check(app.file_list().row_count() == 2, "the main window does not answer after a cancel")
    wait_until(lambda: _threads(app.proc.pid) <= idle_threads, 120,
               f"the conversion threads to end ({_threads(app.proc.pid)} threads, {idle_threads} before)")
    check("b_later.mp3" not in ctx.output_files(), "the batch went on after the cancel")
    # The file cut short by the cancel goes, with its part file.
    left = ctx.output_files(suffix="")
    check(not left, f"the cancel left {left} in the output folder")


KEEP_GOING_FILES = [("a.mp4", 3, 2), ("b.mp4", 3, 1), ("d.mp4", 3, 2), ("e.mp4", 3, 2), ("f.mp4", 3, 2)]
TRUNCATED = "c_truncated.mp4"


@scenario
def convert_keep_going(ctx):
    """Six files, the third damaged halfway, with "When a File Fails" set to go on: the
    other five are converted, the log names the damaged one, and the Status column of the
    file list says what became of each."""
    ctx.write_config(when_file_fails=1)
    make_folder(ctx.media, KEEP_GOING_FILES)
    make_truncated(os.path.join(ctx.media, TRUNCATED), 20)
    app = ctx.start(*sorted(os.path.join(ctx.media, f) for f in os.listdir(ctx.media)))
    app.main_window()
    app.resize(1300, 700)
    app.wait_rows(6)
    _convert_all(app)
    window = _wait_finished(app)
    descriptions = _log(window).column_texts("Description")
    check(any(d.startswith("Failed: ") and TRUNCATED in d for d in descriptions),
          f"the log does not name the damaged file: {descriptions[-8:]}")
    check("Finished converting, 5 of 6 files converted" in descriptions,
          f"the log does not end with what was converted: {descriptions[-3:]}")
    _check_mp3s(ctx, KEEP_GOING_FILES, kbps=128, listed=_listed_channels(app))
    app.press(_button(app, window, r"^finish$"))
    app.program.window_gone(CONVERTING)
    _check_statuses(app, KEEP_GOING_FILES, TRUNCATED)


def _check_statuses(app, converted, failed):
    """The Status column of the file list after a batch in which one file failed."""
    table = app.file_list()
    check("Status" in table.headings(), f"no Status column: {table.headings()}")
    statuses = wait_until(lambda: (lambda s: s if all(s.values()) else None)(
        dict(zip(table.column_texts("Name"), table.column_texts("Status")))), 120, "every Status cell filled")
    expected = {name: "Converted" for name, _, _ in converted}
    expected[failed] = "Failed"
    check(statuses == expected, f"the Status column reads {statuses}")


READER_CRASH_FILES = [("a.mp4", 3, 2), ("b.mp4", 3, 1), ("d.mp4", 3, 2)]
NESTED = "c_nested.mp4"


@scenario
def convert_tag_parser_crash(ctx):
    """A file whose tags would crash the tag parser (so many nested boxes that it would
    overflow its stack) among good ones: it costs the file its tags, not its audio. Every
    file converts, the log says that file's tags were left out, and the window and its
    list carry on."""
    ctx.write_config()
    good = make_folder(ctx.media, READER_CRASH_FILES)
    make_nested_boxes(good[0], os.path.join(ctx.media, NESTED))
    app = ctx.start(*sorted(os.path.join(ctx.media, f) for f in os.listdir(ctx.media)))
    app.main_window()
    app.resize(1300, 700)
    table = app.wait_rows(4)
    check(NESTED in table.column_texts("Name"), f"the list does not show {NESTED}: {table.column_texts('Name')}")
    _convert_all(app)
    window = _wait_finished(app)
    descriptions = _log(window).column_texts("Description")
    check(any("cannot be read; they are left out" in d and NESTED in d for d in descriptions),
          f"the log does not say the tags of {NESTED} were left out: {descriptions}")
    check("Finished converting, all done" in descriptions,
          f"the log does not end with every file converted: {descriptions[-3:]}")
    check(app.proc.poll() is None, f"the program ended with {app.proc.returncode}")
    nested = (NESTED, 3, READER_CRASH_FILES[0][2])
    _check_mp3s(ctx, READER_CRASH_FILES + [nested], kbps=128, listed=_listed_channels(app))
    # Part files are hidden: any name that is not a finished MP3 is left over.
    left = sorted(set(os.listdir(ctx.output)) - set(ctx.output_files()))
    check(not left, f"the batch left {left} in the output folder")
    app.press(_button(app, window, r"^finish$"))
    app.program.window_gone(CONVERTING)
    check(app.file_list().row_count() == 4, "the file list lost rows in the batch")


@scenario
def convert_two_at_once(ctx):
    """Files at Once 2: the progress window shows a row for each of the two files in
    progress, each with the name of its own file."""
    specs = [("a.mp4", 240, 2), ("b.mp4", 240, 2), ("c.mp4", 20, 2)]
    app = _start_batch(ctx, specs, files_at_once=2)
    window = _convert_all(app)

    def rows():
        shown = []
        for number in (1, 2):
            name = find_one(window, "label", f"File {number}")
            bar = find_one(window, "progress bar", f"File {number} progress")
            if name is None or bar is None:
                return None
            # The row names its file; the whole path is its tooltip, the description.
            shown.append(os.path.basename(name.description or ""))
        return shown if all(shown) and len(set(shown)) == 2 else None

    shown = wait_until(rows, 120, "two rows, each with a file in progress")
    check(set(shown) == {"a.mp4", "b.mp4"}, f"the rows show {shown}")
    check(find_one(window, "label", "File 3") is None, "a third row for two files at once")
    window = _wait_finished(app, timeout=300)
    _check_mp3s(ctx, specs, kbps=128, listed=_listed_channels(app))
    app.press(_button(app, window, r"^finish$"))


BOOK = "The Far Shore.m4b"
BOOK_SECONDS = 9
BOOK_CHAPTERS = [(0, "Arrival"), (3, "Глава 2"), (6, "What/Next?")]
BOOK_PARTS = ["01 - Arrival.mp3", "02 - Глава 2.mp3", "03 - What_Next_.mp3"]


def _show_book_properties(app, table):
    """Properties of the book, from the list's menu: its chapters, start and title."""
    app.click(table.cell(0, table.column("Name")))
    app.click(table.cell(0, table.column("Name")), button=3)
    app.click(popup_item(app.program.popup(), "Properties"))
    window = app.require_window("File properties", "the Properties window")

    def chapter_list():
        for role in ("tree", "table", "tree table", "list"):
            found = find_one(window, role, "Chapters")
            if found is not None:
                return Table(found)
        return None
    chapters = wait_until(chapter_list, 120, "the list of chapters")
    shown = list(zip(chapters.column_texts("Start"), chapters.column_texts("Title")))
    expected = [(f"00:00:{start:02d}", title) for start, title in BOOK_CHAPTERS]
    check(shown == expected, f"Properties list the chapters {shown}, expected {expected}")
    app.press(_button(app, window, r"^close$"))
    app.program.window_gone("File properties")


@scenario
def convert_split_chapters(ctx):
    """A book of three chapters: the hidden Chapters column, once shown from the header's
    menu, counts them, Properties lists them, and with "One File per Chapter" chosen in
    Options the book becomes three MP3s in a folder named after it, which add up to it."""
    ctx.write_config()
    make_book(os.path.join(ctx.media, BOOK), BOOK_SECONDS, BOOK_CHAPTERS)
    app = ctx.start(os.path.join(ctx.media, BOOK))
    app.main_window()
    app.resize(1300, 700)
    table = app.wait_rows(1)
    check(_hidden(table, "Chapters"), "the Chapters column shows before it is asked for")
    _toggle_column(app, table, "Chapters")
    wait_until(lambda: not _hidden(table, "Chapters") and table.column_texts("Chapters") == ["3"], 120,
               "the Chapters column to count 3")
    _show_book_properties(app, table)

    app.press(app.command_button("options"))
    dialog = app.require_window("Options", "the Options dialog")
    _choose(app, dialog, re.compile(r"^\s*One File per Chapter$"))
    app.press(_button(app, dialog, r"^ok$"))
    app.program.window_gone("Options")
    wait_until(lambda: (app.summary() or "").endswith(" One File per Chapter;"), 120,
               f"pane 2 to name the split (it reads {app.summary()!r})")

    _convert_all(app)
    window = _wait_finished(app)
    folder = os.path.join(ctx.output, BOOK[:-4])
    written = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check(written == BOOK_PARTS, f"{folder} holds {written}, expected {BOOK_PARTS}")
    check(ctx.output_files() == [], f"MP3s beside the book's folder: {ctx.output_files()}")
    total = 0.0
    for name in BOOK_PARTS:
        info = probe_audio(os.path.join(folder, name))
        check(info.get("codec_name") == "mp3", f"{name} is {info.get('codec_name')}")
        seconds = float(info.get("duration", 0))
        check(abs(seconds - 3) < 0.2, f"{name} lasts {seconds} s, its chapter 3 s")
        total += seconds
    check(abs(total - BOOK_SECONDS) < 0.3, f"the chapters add up to {total} s, the book lasts {BOOK_SECONDS} s")
    app.press(_button(app, window, r"^finish$"))
    app.program.window_gone(CONVERTING)
    wait_until(lambda: table.column_texts("Status") == ["Converted"], 120, "the book's Status to read Converted")


# -- Options and About ---------------------------------------------------------------------

def _combo_holding(dialog, item_pattern):
    """The drop-down list that offers an item matching; a combo box's accessible name is
    the item it shows, so the lists are told apart by what they hold."""
    for combo in find_all(dialog, "combo box"):
        if find_one(combo, "list item", item_pattern) is not None:
            return combo
    raise AssertionError(f"no drop-down list offers {item_pattern.pattern}")


def _choose(app, dialog, item_pattern):
    combo = _combo_holding(dialog, item_pattern)
    app.click(combo)
    item = find_one(combo, "list item", item_pattern)
    wait_until(lambda: "showing" in states_of(find_one(combo, "list")) and extents(item).y > 0 and
               extents(item).height > 0, 120, "the drop-down list to open")
    app.click(item)
    wait_until(lambda: item_pattern.search(combo.name or ""), 120, f"the list to show {item_pattern.pattern}")


def _set_64_mono(ctx, app):
    default_summary = wait_until(app.summary, 120, "the settings summary in pane 2")
    app.press(app.command_button("options"))
    dialog = app.require_window("Options", "the Options dialog")
    _choose(app, dialog, re.compile(r"^\s*64 kbits per second$"))
    _choose(app, dialog, re.compile(r"^\s*Mono$"))
    app.press(_button(app, dialog, r"^ok$"))
    app.program.window_gone("Options")
    wait_until(lambda: app.summary() == "MP3:  CBR  64 kbps; Automatic Frequency; Mono; Speech Band;", 120,
               f"pane 2 to show the new settings (was {default_summary!r})")


@scenario
def options_bitrate(ctx):
    app = _start_batch(ctx, CONVERT_FILES[:2])
    _set_64_mono(ctx, app)
    _convert_all(app)
    window = _wait_finished(app)
    _check_mp3s(ctx, CONVERT_FILES[:2], kbps=64, channels=1)
    app.press(_button(app, window, r"^finish$"))


@scenario
def options_reset(ctx):
    """Reset brings the defaults back, in the dialog and in pane 2, even after Cancel."""
    app = _start_batch(ctx, CONVERT_FILES[:1])
    _set_64_mono(ctx, app)
    app.press(app.command_button("options"))
    dialog = app.window("Options")
    app.press(_button(app, dialog, r"^reset$"))
    box = app.message_box(re.compile("Reset ALL Options, Are You Sure\\?"))
    app.answer(box, "Yes")
    bitrate = _combo_holding(dialog, re.compile(r"^\s*128 kbits per second$"))
    channel = _combo_holding(dialog, re.compile(r"^\s*Mono$"))
    wait_until(lambda: re.search(r"^\s*128 kbits per second$", bitrate.name or "") and
               re.search(r"^\s*Automatic", channel.name or ""), 120, "the lists to show the defaults")
    app.press(_button(app, dialog, r"^cancel$"))
    wait_until(lambda: app.summary() == "MP3:  CBR 128 kbps; Automatic Frequency; Automatic Channel; Speech Band;",
               30, "pane 2 to show the defaults after Reset")


@scenario
def about_link(ctx):
    record = ctx.fake_opener()
    app = ctx.start()
    app.main_window()
    app.press(app.command_button("about"))
    dialog = app.require_window("About Tonvera", "the About dialog")
    link = wait_until(lambda: find_one(dialog, "link", re.compile(r"^Homepage: ")) or
                      find_one(dialog, "label", re.compile(r"^Homepage: .")), 120, "the homepage link")
    target = (link.description or "").strip()
    app.click(link)

    def outcome():
        if os.path.exists(record) and open(record).read().strip():
            return "opened"
        for win in app.program.windows():
            if find_one(win, "label", re.compile("Unable to open hyperlink")) is not None:
                return win
        return None
    result = wait_until(outcome, 120, "the opener to be called or the failure to be shown")
    print(f"homepage link {target!r}: {'opened' if result == 'opened' else 'refused as missing'}")
    if result == "opened":
        opened = open(record).read().strip()
        check(re.match(r"^(file|https?)://", opened), f"the link opened {opened!r}")
        check(not target or opened == target, f"the link opened {opened!r}, its target is {target!r}")
    else:
        # The default homepage is the manual where the program is installed; a build
        # that is not installed has none, and a missing file never reaches the opener.
        check(target.startswith("file://") and not os.path.exists(target[len("file://"):]),
              f"opening {target!r} failed")
        check(find_one(result, "label", re.compile("The specified path was not found")) is not None,
              "the failure message does not say the path is missing")
        app.answer(result, "OK")
        check(not os.path.exists(record), "the opener was called for a missing file")
    app.press(_button(app, dialog, r"^ok$"))
    app.program.window_gone("About Tonvera")


# -- Keyboard and screen reader --------------------------------------------------------------

def _focused(root):
    """The control that has the keyboard focus below root, or None."""
    for obj in find_all(root):
        try:
            if "focused" in states_of(obj):
                return obj
        except Exception:
            continue
    return None


def _labelled_by(obj):
    """The labels a screen reader announces for obj (its labelled-by relations)."""
    import pyatspi
    labels = []
    for relation in obj.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            labels += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return labels


@scenario
def keyboard_tab(ctx):
    """Tab and Shift+Tab go round every control of the main window, the toolbar's
    buttons included, not only the file list."""
    app = ctx.start()
    main = app.main_window()
    table = app.file_list()
    app.click(table.obj)
    wait_until(lambda: "focused" in states_of(table.obj), 30, "the file list to take the focus")
    buttons = {"Add Files", "Add Folder", "Convert All", "Options", "About"}
    for key in ("Tab", "shift+Tab"):
        reached = set()
        for _ in range(len(buttons) + 2):
            before = _focused(main)
            app.session.key(key)
            now = wait_until(lambda: (lambda f: f if f is not None and f != before else None)(_focused(main)),
                             30, f"{key} to move the focus")
            reached.add(now.name or "")
        check(buttons <= reached, f"{key} reached {sorted(reached)}, not every toolbar button {sorted(buttons)}")
        check("File list" in reached, f"{key} never came back to the file list: {sorted(reached)}")


@scenario
def options_names(ctx):
    """Each list of Options is announced by the label shown beside it (its labelled-by
    relation; the list's own name is the item it shows, as a list's is on this desktop),
    and each label and check box by the text it shows."""
    app = ctx.start()
    app.main_window()
    app.press(app.command_button("options"))
    dialog = app.require_window("Options", "the Options dialog")
    wait_until(lambda: find_one(dialog, "combo box"), 30, "the lists of the dialog")
    announced = {}
    for combo in find_all(dialog, "combo box"):
        # The group box around a list labels it too, as the group it belongs to.
        labels = [label for label in _labelled_by(combo) if label.getRoleName() == "label"]
        texts = {text_of(label) for label in labels}
        check(len(texts) == 1, f"the list showing {combo.name!r} is labelled by {sorted(texts)}")
        shown = texts.pop()
        check((labels[0].name or "") == shown, f"the label showing {shown!r} is announced as {labels[0].name!r}")
        announced[shown] = combo.name or ""
    expected = ["Sampling Frequency:", "Channel Mode:", "Bits per Second:", "Filter:", "Tags:", "Audiobooks:",
                "Files at Once:", "When a File Fails:"]
    check(sorted(announced) == sorted(expected), f"the lists are announced as {sorted(announced)}")
    check(re.search(r"kbits per second$", announced["Bits per Second:"]),
          f"the list labelled Bits per Second: shows {announced['Bits per Second:']!r}")
    check(re.search(r"Automatic|Mono|Stereo", announced["Channel Mode:"]),
          f"the list labelled Channel Mode: shows {announced['Channel Mode:']!r}")
    for role in ("label", "check box"):
        for control in find_all(dialog, role):
            if role == "label" and not text_of(control):
                continue
            check((control.name or "") == text_of(control),
                  f"the {role} showing {text_of(control)!r} is announced as {control.name!r}")
    app.press(_button(app, dialog, r"^cancel$"))
    app.program.window_gone("Options")
