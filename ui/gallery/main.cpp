#include "ui/gallery/gallery_dialog.h"
#include "ui/dark_palette.h"
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPalette>

// ui-gallery [--screenshot FILE] [--dark] [--empty]: shows the report list to be tried by
// hand; with --screenshot it saves a PNG of the window instead and exits (0 when it was
// written). --dark uses a dark palette, --empty leaves the list empty to show its hint.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtMessageBoxes boxes;
    SetMessageBoxes(&boxes);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot("screenshot", "Save a PNG of the window to FILE and exit.", "FILE");
    parser.addOption(screenshot);
    const QCommandLineOption dark("dark", "Use a dark palette, to check that the list stays readable in one.");
    parser.addOption(dark);
    const QCommandLineOption empty("empty", "Start with an empty list, to see its hint.");
    parser.addOption(empty);
    parser.process(app);
    if (parser.isSet(dark))
        app.setPalette(DarkPalette());

    GalleryDlg gallery;
    gallery.StartEmpty(parser.isSet(empty));
    if (parser.isSet(screenshot))
        gallery.ScreenshotTo(parser.value(screenshot));
    const int result = gallery.DoModal();
    SetMessageBoxes(nullptr);
    if (result < 0)
        return 1;
    return parser.isSet(screenshot) ? result : 0;
}
