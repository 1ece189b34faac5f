"""Waiting for something to become true, with a generous bound instead of a fixed sleep."""

import time


class WaitTimeout(AssertionError):
    pass


class StopWaiting(AssertionError):
    """Raised by a condition that can never become true (the program has ended)."""


def wait_until(condition, timeout, what, interval=0.1):
    """Calls condition until it returns something truthy and returns that. A condition
    that raises counts as not yet true; the last error is named when the bound passes."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except StopWaiting:
            raise
        except Exception as error:  # the window may be half built while we look
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise WaitTimeout(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)
