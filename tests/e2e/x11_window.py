"""Asking an X window to close the way a window manager's close button does: a
WM_DELETE_WINDOW client message. Most scenarios run without a window manager, so
nothing else would deliver it. Where one runs, the requests a pager or a title bar makes
go to it instead (close, maximise), and it acts on the window as for a user."""

import ctypes
import ctypes.util

_x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY_AND_REDIRECT = (1 << 19) | (1 << 20)
# The source of a request in the EWMH messages: a pager, that is the user.
SOURCE_PAGER = 2


def _send(display_name, window_id, message_type, data, to_root):
    display = _x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError(f"cannot open display {display_name}")
    try:
        event = _Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = window_id
        event.client.message_type = _x11.XInternAtom(display, message_type, False)
        event.client.format = 32
        for i, value in enumerate(data):
            event.client.data[i] = _x11.XInternAtom(display, value, False) if isinstance(value, bytes) else value
        target, mask = (_x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_AND_REDIRECT) if to_root else (window_id, 0)
        if not _x11.XSendEvent(display, target, False, mask, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        _x11.XFlush(display)
    finally:
        _x11.XCloseDisplay(display)


def request_close(display_name, window_id):
    """WM_DELETE_WINDOW straight to the window (time: CurrentTime)."""
    _send(display_name, window_id, b"WM_PROTOCOLS", [b"WM_DELETE_WINDOW", 0], to_root=False)


def wm_close(display_name, window_id):
    """Asks the window manager to close the window, as its close button does."""
    _send(display_name, window_id, b"_NET_CLOSE_WINDOW", [0, SOURCE_PAGER], to_root=True)


def wm_maximise(display_name, window_id, on):
    """Asks the window manager to maximise the window, or to take it out of that state."""
    _send(display_name, window_id, b"_NET_WM_STATE",
          [1 if on else 0, b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ", SOURCE_PAGER],
          to_root=True)


def wm_minimise(display_name, window_id):
    """Asks the window manager to iconify the window (ICCCM WM_CHANGE_STATE, IconicState)."""
    _send(display_name, window_id, b"WM_CHANGE_STATE", [3], to_root=True)


def wm_move_resize(display_name, window_id, x, y, width, height):
    """Asks the window manager to give the client area this place and size (static gravity:
    the position is the client area's, not the frame's)."""
    static_gravity, all_given, source = 10, 0xF << 8, SOURCE_PAGER << 12
    _send(display_name, window_id, b"_NET_MOVERESIZE_WINDOW",
          [static_gravity | all_given | source, x, y, width, height], to_root=True)
