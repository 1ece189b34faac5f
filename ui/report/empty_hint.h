#pragma once
#include <QRect>
#include <QString>
#include <cstdint>

class QFont;
class QPainter;
class QPalette;

// How long each hint text stays before the next repaint shows the next one.
constexpr uint32_t kHintPeriodMs = 6000;

// The hint for an empty list at a tick count: the four texts take turns every 6 s.
QString EmptyListHintText(uint32_t tickCount);

// Paints the hint into area (the list's rows area, below the header) in a larger size of
// the list's font and in the hint colours of its palette.
void PaintEmptyListHint(QPainter& painter, const QRect& area, uint32_t tickCount, const QFont& listFont,
                        const QPalette& palette);
