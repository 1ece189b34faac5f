#pragma once
#include "ui/window_placement.h"

#include <string>

class QWidget;

// Saves a top-level window's placement in the profile store and puts it back the next
// time the window opens. The placement goes to section/entry as 44 bytes; the section's
// own value (the empty entry name) holds showOverride, which decides how a stored show
// state is restored: 1 as stored, 2 normal, 3 maximised, 4 minimised, anything else as
// stored except that a minimised window comes back in the state it was minimised from.
struct WindowPlacementStore {
    int32_t showOverride = 0;
    WindowPlacement current;
    WindowPlacement fallback;
    bool firstRestore = true;

    // Writes the placement, then showOverride; true only when both writes succeeded.
    bool Save(const QWidget* window, const std::string& entry, const std::string& section);

    // Applies the stored placement, fitted to the screens there are now (SetWindowPlacement);
    // false, leaving the window where it is, when there is none (current then holds the
    // fallback: the window's own placement centred on the primary screen). A hidden window
    // stays hidden: whoever opens it shows it, and it then takes the restored state.
    bool Restore(QWidget* window, const std::string& entry, const std::string& section);
};
