#include "ui/gallery/gallery_dialog.h"
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPalette>

namespace {

// A dark colour scheme as desktops ship them, for trying the list in one.
QPalette DarkPalette()
{
    QPalette palette;
    const QColor window(49, 54, 59), base(35, 38, 41), text(239, 240, 241), button(49, 54, 59);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, base);
    palette.setColor(QPalette::PlaceholderText, QColor(161, 169, 177));
    palette.setColor(QPalette::Light, QColor(64, 70, 76));
    palette.setColor(QPalette::Midlight, QColor(57, 62, 67));
    palette.setColor(QPalette::Mid, QColor(37, 41, 44));
    palette.setColor(QPalette::Dark, QColor(25, 27, 29));
    palette.setColor(QPalette::Shadow, QColor(18, 20, 21));
    return palette;
}

} // namespace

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
