#include "ui/report/empty_hint.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

const char* const kHints[] = {
    "Load your files by clicking the \"Add Files\" toolbar button",
    "Right click items in the file list, then click the floating popup menu to perform various file operations",
    "Click the column header to sort the file list",
    "Right click the column header, then click the floating popup menu to show/hide columns",
};

constexpr double kHintPointSize = 15.6;
const QColor kHintTextColor(106, 106, 255);

} // namespace

QString EmptyListHintText(uint32_t tickCount)
{
    return QString::fromLatin1(kHints[(tickCount / kHintPeriodMs) % 4]);
}

void PaintEmptyListHint(QPainter& painter, const QRect& area, uint32_t tickCount)
{
    painter.save();
    QFont font(QStringLiteral("Trebuchet MS"));
    font.setPointSizeF(kHintPointSize);
    painter.setFont(font);
    QRect textArea = area;
    textArea.setTop(area.top() + area.height() / 2 - QFontMetrics(font).height());
    painter.setPen(kHintTextColor);
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip,
                     EmptyListHintText(tickCount));
    painter.restore();
}
