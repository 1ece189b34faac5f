#pragma once
#include <QPalette>

// A dark colour scheme as desktops ship them, for trying windows and taking their
// screenshots in one without a desktop theme.
QPalette DarkPalette();
