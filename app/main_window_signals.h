#pragma once

class QWidget;

// Closes the window, as its close box would, when the process gets SIGTERM, SIGINT or
// SIGHUP (a session ending, Ctrl+C in a terminal): the settings and the layout are saved
// and the program ends normally. Call once, on the UI thread, before the event loop runs.
bool CloseOnTerminationSignals(QWidget* window);
