#pragma once

// Control ids of the progress window that the batch fills in.
enum ProgressControl : int {
    IDC_CANCEL_BUTTON = 2,       // "Cancel", "Finish" once the batch is done
    IDC_FILE_BAR = 1073,
    IDC_OVERALL_BAR = 1074,
    IDC_PAUSE_BUTTON = 1075,     // "Pause" / "Resume", "Open Dir" once the batch is done
    IDC_FILE_PERCENT = 1080,
    IDC_OVERALL_PERCENT = 1081,
    IDC_FILE_SPEED = 1082,
    IDC_OVERALL_SPEED = 1083,
    IDC_OVERALL_ELAPSED = 1086,
    IDC_FILE_ELAPSED = 1087,
    IDC_FILE_LEFT = 1088,
    IDC_OVERALL_LEFT = 1091,
    IDC_SOURCE = 1092,
    IDC_DESTINATION = 1093,
};

// The timer the batch worker starts on the window (period 1000 ms).
constexpr int kLogTimer = 1;
