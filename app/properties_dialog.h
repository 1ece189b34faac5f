#pragma once
#include "library/file_entry.h"

#include <QString>

class QWidget;

// Our own small properties window, for desktops without a file manager that shows
// properties: the file's name, folder, kind, size, times and audio properties. It is
// not modal and deletes itself when closed.
void ShowPropertiesWindow(QWidget* parent, const QString& path, const FileEntry& entry);
