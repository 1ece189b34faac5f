#pragma once
#include <QString>

// Shows a notification through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), as the program's own, without
// waiting for an answer. Where the session has no bus or no such service, nothing is
// shown and nothing waits.
void NotifyDesktop(const QString& summary, const QString& body);

// The end of a batch, told to a user who works in another program: a notification when
// no window of ours is active, nothing otherwise (the window says it already).
void NotifyBatchEnd(const QString& title, const QString& text);
