#pragma once
#include <atomic>

// The program-wide list-busy flag: set while a sort rewrites the file list (and by the
// busy window's Cancel and Close); while it is set the main window ignores the list's
// change notifications and refuses the conversion commands. Store with release, load
// with acquire.
extern std::atomic<bool> g_listBusy;
