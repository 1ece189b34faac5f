/*
 * Creates a size grip as a child widget and keeps it in the parent's lower-right corner.
 * CreateGrip reads the size from the style, then sets geometry, mask and position; a later style
 * change comes back through the onStyleChange callback and repeats the sizing. A parent that is
 * resized needs a new call to PlaceInCorner, which also applies the state SetShown only records.
 */
#include "ui/size_grip.h"

#include <QEvent>
#include <QPolygon>
#include <QRegion>
#include <QStyle>

void SizeGripWidget::changeEvent(QEvent* event)
{
    QSizeGrip::changeEvent(event);
    if (event->type() == QEvent::StyleChange && onStyleChange)
        onStyleChange();
}

CSizeGripExt::~CSizeGripExt()
{
    // The parent may have deleted the grip already; the QPointer is then null and this does
    // nothing.
    delete m_grip;
}

bool CSizeGripExt::CreateGrip(QWidget* parent, bool shown, bool triangular)
{
    if (!parent || m_grip)
        return false;
    m_grip = new SizeGripWidget(parent);
    m_grip->hide();
    m_grip->onStyleChange = [this] { OnStyleChange(); };
    ReadMetrics();
    m_grip->setGeometry(0, 0, m_width, m_height);
    // The mask is cut from the grip's current size, so the geometry must be set first.
    SetTriangular(triangular);
    SetShown(shown);
    PlaceInCorner(parent);
    return true;
}

void CSizeGripExt::PlaceInCorner(QWidget* parent)
{
    if (!m_grip || !parent)
        return;
    const QRect client = parent->rect();
    m_grip->move(client.width() - m_width, client.height() - m_height);
    m_grip->lower();
    m_grip->setVisible(m_shown > 0);
}

void CSizeGripExt::SetTriangular(bool on)
{
    m_triangular = on;
    if (!m_grip)
        return;
    if (!on) {
        m_grip->clearMask();
        return;
    }
    const int w = m_grip->width(), h = m_grip->height();
    m_grip->setMask(QRegion(QPolygon({QPoint(0, h), QPoint(w, h), QPoint(w, 0)}), Qt::WindingFill));
}

void CSizeGripExt::ReadMetrics()
{
    const int extent = m_grip->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grip);
    m_width = extent;
    m_height = extent;
}

// Keeps the lower-right corner where it was while the grip takes its new size.
void CSizeGripExt::OnStyleChange()
{
    const QRect old = m_grip->geometry();
    ReadMetrics();
    // A 16-pixel grip at x 384 that becomes 20 pixels wide moves to 380, so its right edge stays
    // at 400.
    m_grip->setGeometry(old.x() + old.width() - m_width, old.y() + old.height() - m_height, m_width, m_height);
    if (m_triangular)
        SetTriangular(true);
    m_grip->update();
}
