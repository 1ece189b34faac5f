#pragma once
#include "app/file_list.h"

#include <QString>
#include <functional>
#include <string>

class CReportCtrl;
class QObject;
class QWidget;

// The row commands of the file list. All run on the UI thread.

// The first selected row in list order, or -1.
int FirstSelectedRow(const CReportCtrl& list);
// The row's record when the row belongs to files, else null.
FileEntry* RowEntry(const CReportCtrl& list, const FileList& files, int row);
// The row that holds entry now (rows move with sorts and removals), or -1.
int FindRowOf(const CReportCtrl& list, const FileEntry* entry);
// A name or path as the file system spells it (the local 8-bit encoding).
std::string NativePath(const QString& text);
// The listed file's folder followed by its name, as the file system spells them.
std::string NativePathOf(const ListedFile& file);

// Paths below take the file system's bytes, so a name that is not UTF-8 is reached too.
enum class OpenResult { Opened, NotFound, NotRegular, Denied, NoApplication };
// Opens a regular file with the desktop's opener (never through a shell). done gets the
// outcome: at once for a file that is missing or not regular, else once the opener has
// told whether a program could be started; never when context is gone by then.
void OpenListedFile(const std::string& path, QObject* context, std::function<void(OpenResult)> done);

// Asks the file manager to show the file's properties over D-Bus, without blocking;
// when no file manager answers within a few seconds, shows our own properties window.
// A book's properties are ours at once: only our window lists its chapters.
void ShowFileProperties(QWidget* parent, const ListedFile& file);

// Renames folder/oldName to newName in the same folder. Refuses a name that is empty,
// is not a plain file name or would hide the file (a leading dot), and never replaces an
// existing file. Returns why the file kept its name ("a file with that name exists", "a
// name cannot contain /", ...), or an empty text once it is renamed.
std::string RenameListedFile(const std::string& folder, const std::string& oldName, const std::string& newName);

// Removes the row of entry and its record; false when neither is listed.
bool RemoveListedRow(CReportCtrl& list, FileList& files, const FileEntry* entry);
// Removes every selected row; returns how many went. Never touches a running load.
int RemoveSelectedRows(CReportCtrl& list, FileList& files);
// Selects every row. Never touches a running load.
void SelectAllRows(CReportCtrl& list, FileList& files);
// What the selected rows add up to.
SelectionSummary SummariseSelection(const CReportCtrl& list, const FileList& files);
