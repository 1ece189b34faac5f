#pragma once

class QWidget;

// Gives a list the look of the system's file manager where a theme engine offers one.
// There is no theme engine here, so it returns 1 (no theme active) and changes nothing;
// the owners call it at the same points as they would with one.
int ApplyThemeIfActive(QWidget* window, const char* classList, const char* subAppName,
                       const char* subIdList);
