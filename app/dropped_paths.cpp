/*
 * Reads the local paths out of a drag and settles the drop action, so that only drags with such
 * paths are accepted.
 */
#include "app/dropped_paths.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

bool AcceptFileDrop(QDropEvent* event)
{
    const Qt::DropActions offered = event->possibleActions();
    if (DroppedPaths(event->mimeData()).isEmpty() || !(offered & (Qt::CopyAction | Qt::LinkAction)))
        return false;
    // Set before accepting, because the proposed action may be a move; with copy and link both
    // offered, copy wins.
    event->setDropAction((offered & Qt::CopyAction) ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    return true;
}
