#!/usr/bin/python3
"""Screenshots of the desktop program's windows in one look (light, dark or 2x), each in
a private desktop session: main window, busy window, context menu, progress window,
Options and About. A window the program does not have yet is reported and left out.

Usage: screenshots.py --binary build/bin/tonvera --out out/screenshots LOOK (light, dark, 2x, small...)"""

import argparse
import os
import subprocess
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import DesktopSession  # noqa: E402

LOOKS = {
    # The GTK platform theme hands Qt the desktop's palette, as a GNOME session would.
    "light": ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita"}, (1280, 1024)),
    "dark": ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}, (1280, 1024)),
    "2x": ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita", "QT_SCALE_FACTOR": "2"}, (2560, 2048)),
    # A small screen, 800 x 500 logical pixels, on which every window must still fit.
    "small": ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita"}, (800, 500)),
    "small-dark": ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}, (800, 500)),
    "small-2x": ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita", "QT_SCALE_FACTOR": "2"}, (1600, 1000)),
    "small-2x-dark": ({"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark", "QT_SCALE_FACTOR": "2"},
                      (1600, 1000)),
}


def grab(session, path, box=None, margin=4):
    command = ["import", "-display", session.env["DISPLAY"], "-window", "root"]
    if box is not None:
        k = session.scale
        x, y = max(round((box.x - margin) * k), 0), max(round((box.y - margin) * k), 0)
        w, h = round((box.width + 2 * margin) * k), round((box.height + 2 * margin) * k)
        command += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    subprocess.run(command + [path], check=True, env=session.env, timeout=60)
    print(path)


def take(look, binary, out):
    env, (width, height) = LOOKS[look]
    artifacts = os.path.join(out, "logs", look)
    session = DesktopSession(artifacts, width=width, height=height)
    session.start()
    session.env.update(env)
    session.scale = float(env.get("QT_SCALE_FACTOR", "1"))
    os.environ.update(env)
    import re
    from accessible_ui import extents, find_one
    from fixtures import make_book, make_folder, make_mp4
    from polling import wait_until
    from scenarios import CONVERTING, _hidden, _toggle_column
    from tonvera_driver import ScenarioContext, popup_item
    context = ScenarioContext(session, binary)
    missing = []

    def shot(name, action):
        try:
            action(os.path.join(out, f"{name}-{look}.png"))
        except Exception as error:
            missing.append(f"{name}: {error}")
            traceback.print_exc()

    try:
        context.write_config()
        files = make_folder(context.media, [("Morning Walk.mp4", 180, 2), ("interview-07.mp4", 6, 1),
                                    ("lecture part 2.mp4", 9, 2)], damaged=["damaged download.mp4"])
        # A book of twelve chapters, long enough to watch its chapters split two at once.
        titles = ["Opening Credits", "The Letter", "A Journey by Night", "Глава 4: Возвращение",
                  "The House on the Hill", "Κεφάλαιο 6", "What the River Knew", "Storm", "The Far Shore",
                  "Homecoming", "Afterword", "End Credits"]
        book = make_book(os.path.join(session.root, "The Far Shore.m4b"), 360,
                         [(30 * n, title) for n, title in enumerate(titles)])
        app = context.start(*files, book)
        main = app.main_window()
        table = app.wait_rows(5)

        shot("main-window", lambda path: grab(session, path, extents(main)))

        def chapters_column(path):
            # The new column comes last: three others make room for it while it is shown.
            making_room = ("Type", "Size(MB)", "Last Modified")
            for heading, shown in [("Chapters", True)] + [(h, False) for h in making_room]:
                _toggle_column(app, table, heading)
                wait_until(lambda: _hidden(table, heading) != shown, 30, f"{heading} to be toggled")
            wait_until(lambda: "12" in table.column_texts("Chapters"), 30, "the Chapters column to count 12")
            grab(session, path, extents(main))
            for heading in making_room:
                _toggle_column(app, table, heading)
                wait_until(lambda: not _hidden(table, heading), 30, f"{heading} to be shown again")
        shot("main-chapters", chapters_column)

        def book_properties(path):
            row = table.find_row("Name", "The Far Shore.m4b")
            app.click(table.cell(row, 0))
            app.click(table.cell(row, 0), button=3)
            app.click(popup_item(app.program.popup(), "Properties"))
            window = app.window("File properties", timeout=30)
            grab(session, path, extents(window))
            app.press(find_one(window, "push button", "Close"))
        shot("properties-book", book_properties)

        def context_menu(path):
            app.click(table.cell(0, 0))
            app.click(table.cell(0, 0), button=3)
            app.program.popup()
            grab(session, path, extents(main))
            session.key("Escape")
        shot("context-menu", context_menu)

        def progress(path):
            app.press(app.command_button("convert"))
            window = app.window(CONVERTING, timeout=30)
            grab(session, path, extents(window))
            finished = app.window("Finished Converting", timeout=900)
            grab(session, path.replace("progress-window", "progress-finished"), extents(finished))
            app.press(app.program.control(finished, "push button", re.compile("^finish$", re.I)))
        shot("progress-window", progress)

        def options(path):
            app.press(app.command_button("options"))
            dialog = app.window("Options", timeout=30)
            grab(session, path, extents(dialog))
            app.press(app.program.control(dialog, "push button", re.compile("^cancel$", re.I)))
        shot("options", options)

        def about(path):
            app.press(app.command_button("about"))
            dialog = app.window("About Tonvera", timeout=30)
            grab(session, path, extents(dialog))
            app.press(find_one(dialog, "push button", "OK"))
        shot("about", about)

        def busy(path):
            many = os.path.join(session.root, "many")
            os.makedirs(many)
            sample = make_mp4(os.path.join(session.root, "sample.mp4"), 1)
            for i in range(3000):
                os.link(sample, os.path.join(many, f"clip {i:04d}.mp4"))
            handing_over = context.start_plain(*(os.path.join(many, n) for n in sorted(os.listdir(many))))
            dialog = app.window(re.compile(r"^(Loading files|Reading .*)$"), timeout=60)
            grab(session, path, extents(dialog))
            wait_until(lambda: handing_over.poll() is not None, 60, "the hand-over start to end")
        shot("busy-dialog", busy)

        def stopped(path):
            # An output folder below a regular file cannot be made: the first task fails
            # and stops the batch.
            app.close_and_wait(timeout=120)
            blocker = os.path.join(session.root, "not-a-folder")
            open(blocker, "w").close()
            context.output = os.path.join(blocker, "out") + "/"
            context.write_config()
            again = context.start(os.path.join(context.media, "interview-07.mp4"))
            again.main_window()
            again.wait_rows(1)
            again.press(again.command_button("convert"))
            window = again.window(CONVERTING, timeout=30)
            wait_until(lambda: again.program.control(window, "push button", re.compile("^finish$", re.I), timeout=1),
                       60, "the batch to stop")
            grab(session, path, extents(window))
        shot("progress-stopped", stopped)

        def split(path):
            context.end_programs()
            context.output = os.path.join(session.root, "split") + "/"
            context.write_config(files_at_once=2, split_chapters=1)
            again = context.start(book)
            again.main_window()
            again.wait_rows(1)
            again.press(again.command_button("convert"))
            window = again.window(CONVERTING, timeout=30)
            wait_until(lambda: all(re.search(r"chapter \d+/12$", (find_one(window, "label", f"File {n}") or
                                                                   window).description or "")
                                   for n in (1, 2)), 60, "both rows to show a chapter")
            grab(session, path, extents(window))
        shot("progress-split", split)
    finally:
        context.end_programs()
        session.stop()
        session.remove_home()
    for line in missing:
        print(f"not taken ({look}): {line}")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("look", choices=sorted(LOOKS))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    return take(args.look, os.path.abspath(args.binary), os.path.abspath(args.out))


if __name__ == "__main__":
    sys.exit(main())
