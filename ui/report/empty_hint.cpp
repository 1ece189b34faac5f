/*
 * Chooses a hint text from the tick count and paints it centred in the empty list. It starts no
 * timer, so the text changes only when a later paint passes a later tick count.
 */
#include "ui/report/empty_hint.h"

#include "ui/report/color_ref.h"
#include "ui/report/list_colors.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

const char* const kHints[] = {
    "Add files with the \"Add Files\" toolbar button or F6, or drop files and folders here",
    "Right click items in the file list, then click the floating popup menu to perform various file operations",
    "Click the column header to sort the file list",
    "Right click the column header, then click the floating popup menu to show/hide columns",
};

// The classic hint is 15.6 points beside an 8-point list font.
constexpr double kHintScale = 15.6 / 8.0;

} // namespace

QString EmptyListHintText(uint32_t tickCount)
{
    // At tick 14000 the division gives 2, the third text; at 24000 it gives 4, which wraps to the
    // first.
    return QString::fromLatin1(kHints[(tickCount / kHintPeriodMs) % 4]);
}

void PaintEmptyListHint(QPainter& painter, const QRect& area, uint32_t tickCount, const QFont& listFont,
                        const QPalette& palette)
{
    painter.save();
    QFont font(listFont);
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * kHintScale);
    else
        font.setPixelSize(int(font.pixelSize() * kHintScale));
    painter.setFont(font);
    QRect textArea = area;
    // The first line ends at about mid-height: height 200 and line height 30 start it at 70.
    textArea.setTop(area.top() + area.height() / 2 - QFontMetrics(font).height());
    const ListColors colors = ListColorsOf(palette);
    painter.setPen(ColorFromRef(colors.hintText));
    painter.setBackground(ColorFromRef(colors.hintBack));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
                     EmptyListHintText(tickCount));
    painter.restore();
}
