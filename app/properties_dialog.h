#pragma once
#include "library/file_entry.h"
#include "protocol/records.h"

#include <QString>
#include <vector>

class QDialog;
class QWidget;

// Our own small properties window: the file's name, folder, kind, size, times and audio
// properties, or for a file that cannot be read why (unreadableReason), and a book's
// chapters (start and title; a file without chapters gets no list). It is not modal and
// deletes itself when closed.
QDialog* MakePropertiesWindow(QWidget* parent, const QString& path, const FileEntry& entry,
                              const std::vector<reader::Chapter>& chapters, const QString& unreadableReason = {});
void ShowPropertiesWindow(QWidget* parent, const QString& path, const FileEntry& entry,
                          const std::vector<reader::Chapter>& chapters, const QString& unreadableReason = {});

// A chapter's start as the list's Duration shows a time: "HH:MM:SS", whole seconds.
QString ChapterStartText(uint64_t startFrame, uint32_t sampleRate);
