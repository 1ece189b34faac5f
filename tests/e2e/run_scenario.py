#!/usr/bin/python3
"""Runs one end-to-end scenario of the desktop program in a private desktop session.

Usage: run_scenario.py --binary build/bin/tonvera --artifacts DIR SCENARIO

Exit codes: 0 passed, 1 failed, 77 skipped (with the reason on stdout). On a failure the
accessibility tree and a screenshot are written to the artifacts folder."""

import argparse
import os
import shutil
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop_session import DesktopSession, SkipScenario  # noqa: E402

SKIPPED = 77


def record_failure(session, context, artifacts):
    shot = session.screenshot(os.path.join(artifacts, "failure.png"))
    tree_path = os.path.join(artifacts, "accessibility-tree.txt")
    try:
        import pyatspi
        from accessible_ui import children, dump_tree
        with open(tree_path, "w") as out:
            desktop = pyatspi.Registry.getDesktop(0)
            dump_tree(out, children(desktop))
    except Exception as error:
        tree_path = f"(tree not written: {error!r})"
    print(f"screenshot: {shot or '(none)'}\naccessibility tree: {tree_path}")
    if context is not None:
        print(f"program output: {context.log_paths()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--drag-source", default=None)
    parser.add_argument("scenario")
    args = parser.parse_args()

    artifacts = os.path.join(os.path.abspath(args.artifacts), args.scenario)
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)

    if not os.access(args.binary, os.X_OK):
        print(f"SKIP: the desktop program {args.binary} is not built")
        return SKIPPED

    session = DesktopSession(artifacts)
    context = None
    try:
        session.start()
        import scenarios  # imports pyatspi, which needs the session's environment
        from tonvera_driver import ScenarioContext
        function = scenarios.SCENARIOS.get(args.scenario)
        if function is None:
            print(f"unknown scenario {args.scenario!r}; known: {sorted(scenarios.SCENARIOS)}")
            return 1
        context = ScenarioContext(session, os.path.abspath(args.binary), args.drag_source)
        function(context)
        print(f"PASS: {args.scenario}")
        return 0
    except SkipScenario as reason:
        print(f"SKIP: {reason}")
        return SKIPPED
    except Exception:
        traceback.print_exc(file=sys.stdout)
        record_failure(session, context, artifacts)
        print(f"FAIL: {args.scenario}")
        return 1
    finally:
        if context is not None:
            context.end_programs()
        session.stop()
        session.remove_home()


if __name__ == "__main__":
    sys.exit(main())
