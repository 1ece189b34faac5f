#pragma once
#include <QStringList>

class QMimeData;

// The local files and folders a drag carries, in its order; empty when it carries none
// (text, or only remote addresses), so that such a drag is refused.
QStringList DroppedPaths(const QMimeData* data);
