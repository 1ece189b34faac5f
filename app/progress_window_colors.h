#pragma once
#include <QColor>
#include <QString>

class QPalette;
class QTime;

// The log's colours, taken from the palette: in a light palette they are the classic
// ones (blue information, dark red warnings, red errors, every other row a light
// blue-grey); in a dark palette the same hues, light enough to read on the dark rows.
struct LogColors {
    QColor evenRow;
    QColor oddRow;
    QColor level[3]; // LogInfo, LogWarning, LogError
    QColor other;    // any other level: the palette's text colour

    QColor TextFor(int level) const { return level >= 0 && level < 3 ? this->level[level] : other; }
    QColor BackFor(int row) const { return row % 2 == 1 ? oddRow : evenRow; }
};

LogColors LogColorsFor(const QPalette& palette);

// "%03d " of the line number, with its trailing blank.
QString LogLineNumber(int number);

// "%02d:%02d:%02d" of a local time of day; a part that cannot be told shows as -1.
QString LogTimeOfDay(const QTime& time);
