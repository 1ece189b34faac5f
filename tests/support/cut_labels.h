#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <vector>

// The desktop fonts the window tests lay dialogs out in: small, large, serif, condensed,
// bold and monospaced, whose letters differ most from the average letter that dialog
// units follow.
inline std::vector<QFont> DialogTestFonts()
{
    return {QFont("DejaVu Sans", 9),       QFont("DejaVu Sans", 7),          QFont("DejaVu Sans", 14),
            QFont("DejaVu Serif", 10),     QFont("DejaVu Sans Mono", 9),     QFont("DejaVu Sans Mono", 12),
            QFont("DejaVu Sans Condensed", 11), QFont("DejaVu Serif", 7, QFont::Bold)};
}

// The texts of the labels of window that do not show whole in their box: on one line,
// or on the lines a word-wrapped label breaks its text into.
inline QStringList CutLabels(const QWidget& window)
{
    QStringList cut;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(&window))
            continue;
        const QFontMetrics metrics(label->font());
        const QRect box = label->contentsRect();
        const bool oneLine = box.width() >= metrics.horizontalAdvance(label->text()) && box.height() >= metrics.height();
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap, label->text());
        const bool lines = label->wordWrap() && box.width() >= wrapped.width() && box.height() >= wrapped.height();
        if (!oneLine && !lines)
            cut << label->text();
    }
    return cut;
}
