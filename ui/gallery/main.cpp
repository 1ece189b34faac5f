#include "ui/gallery/gallery_dialog.h"
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QCommandLineParser>

// ui-gallery [--screenshot FILE]: shows the report list to be tried by hand; with
// --screenshot it saves a PNG of the window instead and exits (0 when it was written).
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtMessageBoxes boxes;
    SetMessageBoxes(&boxes);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot("screenshot", "Save a PNG of the window to FILE and exit.", "FILE");
    parser.addOption(screenshot);
    parser.process(app);

    GalleryDlg gallery;
    if (parser.isSet(screenshot))
        gallery.ScreenshotTo(parser.value(screenshot));
    const int result = gallery.DoModal();
    SetMessageBoxes(nullptr);
    if (result < 0)
        return 1;
    return parser.isSet(screenshot) ? result : 0;
}
