// Takes a screenshot of the Options or the About dialog as the desktop shows it.
// Usage: options-dialog-shots options|about light|dark FILE.png
#include "app/about_dialog.h"
#include "app/options_dialog.h"
#include "ui/dark_palette.h"

#include "tonvera_version.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: options-dialog-shots options|about light|dark FILE.png\n", stderr);
        return 2;
    }
    const QString which = argv[1], out = argv[3];
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (QString(argv[2]) == "dark")
        QApplication::setPalette(DarkPalette());
    EncoderSettings settings;
    settings.DesDir = "/home/user/Music/Converted/";
    // A bitrate the frequency cannot carry, so the NOTE line shows the one written.
    settings.LameBits = 13;
    settings.Freq = 1;
    settings.LameChannel = 1;
    settings.KeepFolderTree = true;
    std::unique_ptr<CDialog> dialog;
    if (which == "options")
        dialog = std::make_unique<COption>(settings, Locations());
    else
        dialog = std::make_unique<CAboutDlg>(TONVERA_HOMEPAGE);
    if (!dialog->Create()) {
        std::fprintf(stderr, "%s\n", qPrintable(dialog->CreateError()));
        return 1;
    }
    dialog->show();
    int status = 1;
    // Grab once the event loop has handled the show, so pending layout work is done.
    QTimer::singleShot(0, [&] {
        status = dialog->grab().save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
