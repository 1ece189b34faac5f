/*
 * Leaves its four parameters unread, so null arguments make no difference.
 */
#include "ui/report/theme.h"

int ApplyThemeIfActive(QWidget*, const char*, const char*, const char*)
{
    return 1;
}
