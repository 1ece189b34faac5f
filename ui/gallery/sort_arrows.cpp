#include "ui/gallery/sort_arrows.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

QIcon SortArrow(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    if (image == 1 || image == 2) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(96, 96, 96));
        const bool up = image == 1;
        painter.drawPolygon(QPolygonF({QPointF(3.5, up ? 10.5 : 5.5), QPointF(12.5, up ? 10.5 : 5.5),
                                       QPointF(8, up ? 5.5 : 10.5)}));
    }
    return QIcon(pixmap);
}
