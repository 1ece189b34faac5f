#pragma once
#include <QObject>
#include <QUrl>
#include <functional>

// What became of handing an address to the desktop's opener.
enum class DesktopOpen {
    Opened,        // a program was started for it
    NotFound,      // the file is not there
    Denied,        // the file may not be read
    NoApplication, // no program could be started for it
};

// Hands a file: or web address to the desktop's opener, xdg-open, as its one argument
// and with no shell between, and learns whether a program could be started for it.
// Nothing waits: the opener is watched from the event loop. Its exit status tells; an
// opener still running after 20 seconds runs the program itself in the foreground (as
// on a desktop that has no opener service), so the address counts as opened. The opener
// is never ended by us: closing the program leaves the player or browser running.
// Without xdg-open, the toolkit's own opener is asked instead, which can only tell
// whether it started something.
//
// done runs once, on the UI thread, never within this call, and not at all when
// context is gone by then.
void OpenWithDesktop(const QUrl& url, QObject* context, std::function<void(DesktopOpen)> done);
