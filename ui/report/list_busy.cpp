/*
 * Defines the one shared flag, which starts out as false.
 */
#include "ui/report/list_busy.h"

std::atomic<bool> g_listBusy{false};
