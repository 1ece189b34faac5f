// Takes a screenshot of the Options, the About or the Properties dialog (of a made-up
// book with chapters) as the desktop shows it.
// Usage: options-dialog-shots options|about|properties light|dark FILE.png
#include "app/about_dialog.h"
#include "app/options_dialog.h"
#include "app/properties_dialog.h"
#include "ui/dark_palette.h"

#include "tonvera_version.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPalette>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// A book of a little over two hours in eight chapters, titles in three scripts, in a
// file of its own so that its size and times show.
QWidget* BookProperties(const QTemporaryDir& folder)
{
    const QString path = folder.filePath("The Far Shore.m4b");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(3 << 20, '\0')) != 3 << 20)
        return nullptr;
    file.close();
    constexpr uint32_t rate = 44100;
    FileEntry entry;
    entry.sampleRate = rate;
    entry.channels = 2;
    entry.durationSec = 7530.0;
    entry.totalSamples = uint64_t(entry.durationSec * rate) * 2;
    const std::vector<reader::Chapter> chapters = {
        {0, "Opening Credits"},
        {uint64_t(rate) * 42, "Chapter 1: The Letter"},
        {uint64_t(rate) * 1012, "Chapter 2: A Journey by Night"},
        {uint64_t(rate) * 2270, "Chapter 3: The House on the Hill"},
        {uint64_t(rate) * 3599, "Глава 4: Возвращение"},
        {uint64_t(rate) * 4810, "Κεφάλαιο 5: Το γράμμα"},
        {uint64_t(rate) * 6100, "Chapter 6: What the River Knew, and What It Kept to Itself"},
        {uint64_t(rate) * 7460, "End Credits"},
    };
    return MakePropertiesWindow(nullptr, path, entry, chapters);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: options-dialog-shots options|about|properties light|dark FILE.png\n", stderr);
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
    settings.SplitChapters = true;
    std::unique_ptr<QWidget> dialog;
    QTemporaryDir folder;
    if (which == "properties") {
        dialog.reset(BookProperties(folder));
        if (!dialog)
            return 1;
        // Quitting closes the windows; this one is ours to delete.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    } else {
        std::unique_ptr<CDialog> built;
        if (which == "options")
            built = std::make_unique<COption>(settings, Locations());
        else
            built = std::make_unique<CAboutDlg>(TONVERA_HOMEPAGE);
        if (!built->Create()) {
            std::fprintf(stderr, "%s\n", qPrintable(built->CreateError()));
            return 1;
        }
        dialog = std::move(built);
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
