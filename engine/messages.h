#pragma once
#include <cstdint>

// Messages from the stages and the batch worker to the progress window.
constexpr uint32_t WM_CONV_PROGRESS = 1124; // wParam: float file %, lParam: float overall %
constexpr uint32_t WM_CONV_LOG = 1125;      // wParam: std::string line, lParam: int level
constexpr uint32_t WM_CONV_DONE = 1129;

enum LogLevel : int { LogInfo = 0, LogWarning = 1, LogError = 2 };
