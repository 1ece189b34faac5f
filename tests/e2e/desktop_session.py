"""A private desktop for one scenario: its own X server, D-Bus session bus, accessibility
bus and home folder, so scenarios never see each other's settings or windows.

The environment of this process is switched to the session before pyatspi is imported,
because the accessibility library reads DISPLAY and the session bus address once."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from polling import wait_until

AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class SkipScenario(Exception):
    """Raised when a scenario cannot run here; the runner reports it as skipped."""


def _read_line(fd, what, timeout=120.0):
    """Reads one line from a pipe the child writes at start-up, with a bound."""
    import select
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"{what} did not report within {timeout:.0f} s")
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 256)
        if not chunk:
            raise RuntimeError(f"{what} ended before reporting")
        data += chunk
    return data.decode().strip()


class DesktopSession:
    def __init__(self, artifacts, width=1280, height=1024, keep_home=None):
        self.artifacts = artifacts
        os.makedirs(artifacts, exist_ok=True)
        self.width, self.height = width, height
        self.root = keep_home or tempfile.mkdtemp(prefix="tonvera-e2e-")
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.home, ".config")
        self.runtime = os.path.join(self.root, "runtime")
        self.bin = os.path.join(self.root, "bin")
        for folder in (self.home, self.config, self.runtime, self.bin):
            os.makedirs(folder, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        self._children = []
        self.env = {}
        # Accessible extents are in Qt's device-independent pixels; the X server counts
        # device pixels (QT_SCALE_FACTOR of the program).
        self.scale = 1.0

    # -- start and stop -------------------------------------------------------------------

    def start(self):
        for tool in ("Xvfb", "dbus-daemon"):
            if not shutil.which(tool):
                raise SkipScenario(f"{tool} is not installed (scripts/install-deps.sh)")
        if not os.access(AT_SPI_BUS_LAUNCHER, os.X_OK):
            raise SkipScenario("at-spi2-core is not installed (scripts/install-deps.sh)")
        self.env = self._base_env()
        self._start_x()
        self._start_session_bus()
        self._start_accessibility_bus()
        os.environ.update(self.env)
        return self

    def stop(self):
        for proc in reversed(self._children):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self._children):
            try:
                proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self._children.clear()

    def remove_home(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def _base_env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                            "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER", "QT_QPA_PLATFORM",
                            "QT_SCALE_FACTOR", "XDG_SESSION_TYPE")}
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            # GTK (loaded by the GTK platform theme) must not register a second, empty
            # application for the same process; Qt has its own bridge.
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            # Fake openers and helpers of a scenario come first.
            "PATH": self.bin + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
        })
        return env

    def _spawn(self, argv, name, pass_fds=()):
        log = open(os.path.join(self.artifacts, f"{name}.log"), "ab")
        proc = subprocess.Popen(argv, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, pass_fds=pass_fds,
                                start_new_session=True)
        log.close()
        self._children.append(proc)
        return proc

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                     f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"],
                    "xvfb", pass_fds=(write_fd,))
        os.close(write_fd)
        try:
            number = _read_line(read_fd, "Xvfb")
        finally:
            os.close(read_fd)
        self.env["DISPLAY"] = f":{number}"

    def _start_session_bus(self):
        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--print-address={write_fd}"], "dbus", pass_fds=(write_fd,))
        os.close(write_fd)
        try:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(read_fd, "dbus-daemon")
        finally:
            os.close(read_fd)

    def _bus_has(self, name):
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
            env=self.env, capture_output=True, text=True)
        return result.returncode == 0 and "boolean true" in result.stdout

    def _start_accessibility_bus(self):
        self._spawn([AT_SPI_BUS_LAUNCHER, "--launch-immediately"], "at-spi-bus")
        wait_until(lambda: self._bus_has("org.a11y.Bus"), 120, "the accessibility bus to start")
        subprocess.run(
            ["dbus-send", "--session", "--type=method_call", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
             "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"],
            env=self.env, capture_output=True)

    def start_window_manager(self):
        """Runs openbox on the display, as a user's desktop would: windows get frames, and
        maximising, minimising, moving and closing go through it. Its own defaults only;
        the session's home holds no configuration of it."""
        if not shutil.which("openbox"):
            raise SkipScenario("openbox is not installed (scripts/install-deps.sh)")
        self._spawn(["openbox", "--sm-disable"], "openbox")
        wait_until(self._window_manager_runs, 120, "the window manager to start")

    def _window_manager_runs(self):
        result = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])
        return result.returncode == 0 and "window id #" in result.stdout

    # -- programs -------------------------------------------------------------------------

    def spawn(self, argv, name, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        log = open(os.path.join(self.artifacts, f"{name}.log"), "ab")
        proc = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        log.close()
        self._children.append(proc)
        return proc

    def run(self, argv, **kwargs):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, **kwargs)

    def screenshot(self, path):
        """Grabs the whole screen; returns the path, or None when it could not be taken."""
        result = subprocess.run(["import", "-display", self.env["DISPLAY"], "-window", "root", path],
                                env=self.env, capture_output=True, timeout=60)
        return path if result.returncode == 0 and os.path.exists(path) else None

    def key(self, *keys):
        """Types keys (xdotool names, e.g. "F2", "ctrl+a") into the focused window."""
        self._xdotool(["key", "--clearmodifiers", *keys])

    def type_text(self, text):
        self._xdotool(["type", "--delay", "20", text])

    def click(self, x, y, button=1):
        x, y = round(x * self.scale), round(y * self.scale)
        self._xdotool(["mousemove", "--sync", str(x), str(y), "click", str(button)])

    def pointer(self, *args):
        """One xdotool pointer command (mousemove, mousedown, mouseup) as given."""
        self._xdotool(list(args))

    def _xdotool(self, args):
        if not shutil.which("xdotool"):
            raise SkipScenario("xdotool is not installed (scripts/install-deps.sh)")
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")


def end_process(proc, timeout=60.0):
    """Asks a program to end, then ends it for good; returns its exit code."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return proc.returncode
