#pragma once
#include <QStringList>

class QDropEvent;
class QMimeData;

// The local files and folders a drag carries, in its order; empty when it carries none
// (text, or only remote addresses), so that such a drag is refused.
QStringList DroppedPaths(const QMimeData* data);

// Accepts a drag or drop of local files as a copy (else a link), never as a move: the
// source must never delete what it dragged here. False, leaving the event ignored, when
// the drag carries no local file or offers neither.
bool AcceptFileDrop(QDropEvent* event);
