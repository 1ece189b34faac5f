/*
 * Draws the small triangles that mark a sorted heading and bundles two resolutions of each into
 * one icon.
 */
#include "ui/gallery/sort_arrows.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

constexpr int kArrowSize = 16;

QPixmap ArrowPixmap(int image, const QColor& color, qreal scale)
{
    QPixmap pixmap(QSize(kArrowSize, kArrowSize) * scale);
    // With the ratio set, the painter works in 16 by 16 units at either scale, so the coordinates
    // below also fit the 32 pixel image.
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap has undefined content; image 0 stays at this transparent fill.
    pixmap.fill(Qt::transparent);
    if (image == 1 || image == 2) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const bool up = image == 1;
        // Up has its base at y 10.5 and its tip at 5.5; down swaps them.
        painter.drawPolygon(QPolygonF({QPointF(3.5, up ? 10.5 : 5.5), QPointF(12.5, up ? 10.5 : 5.5),
                                       QPointF(8, up ? 5.5 : 10.5)}));
    }
    return pixmap;
}

} // namespace

QIcon SortArrow(int image, const QColor& color)
{
    // Drawn at 1x and 2x, so that the arrow stays crisp on a scaled screen.
    QIcon icon;
    for (qreal scale : {1.0, 2.0})
        icon.addPixmap(ArrowPixmap(image, color, scale));
    return icon;
}
