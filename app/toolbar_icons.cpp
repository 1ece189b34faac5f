#include "app/toolbar_icons.h"

#include <QPixmap>

namespace {

QIcon Ours(const char* file)
{
    return QIcon(QStringLiteral(":/icons/") + QLatin1String(file));
}

QIcon Themed(const char* themeName, const char* file)
{
    return QIcon::fromTheme(QLatin1String(themeName), Ours(file));
}

} // namespace

QIcon AppIcon()
{
    return Themed("tonvera", "tonvera.svg");
}

// The toolbar shows our own drawings in every theme and palette: a theme's icons for these
// names differ from one look to the next (a star for About, a bare "+" for Add Files).
QIcon AddFilesIcon()
{
    return Ours("tonvera-add-files.svg");
}

QIcon AddFolderIcon()
{
    return Ours("tonvera-add-folder.svg");
}

QIcon ConvertIcon()
{
    return Ours("tonvera.svg");
}

QIcon OptionsIcon()
{
    return Ours("tonvera-options.svg");
}

QIcon AboutIcon()
{
    return Ours("tonvera-about.svg");
}

QIcon SortImage(int image)
{
    switch (image) {
    // Ours in every theme: the themes' sort icons are toolbar pictures, not header marks.
    case 1:
        return Ours("sort-ascending.svg");
    case 2:
        return Ours("sort-descending.svg");
    default: {
        QPixmap empty(16, 16);
        empty.fill(Qt::transparent);
        return QIcon(empty);
    }
    }
}
