// CKIROApp: the start of the desktop program. One instance runs per user and display; a
// later start hands its files to the running one, brings it to the front and ends.
#include "app/main_window.h"
#include "app/main_window_signals.h"
#include "app/single_instance.h"
#include "app/toolbar_icons.h"
#include "tonvera_version.h"
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QByteArrayList>
#include <cstdio>
#include <cstring>

namespace {

int RunMainWindow(SingleInstance& instance, const QByteArrayList& files)
{
    CKIRODlg window;
    QObject::connect(&instance, &SingleInstance::Activated, &window, &CKIRODlg::Activate);
    // The program ends with its main window, whatever other window is still open.
    QObject::connect(&window, &CKIRODlg::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window.OnInitDialog();
    CloseOnTerminationSignals(&window);
    if (!files.isEmpty())
        window.Activate(files);
    QApplication::exec();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered without a display, as a command-line tool would.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("tonvera" TONVERA_VERSION_TEXT, stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quelmont Corporation");
    QApplication::setApplicationName("Tonvera");
    QApplication::setApplicationVersion(TONVERA_VERSION);
    QApplication::setDesktopFileName("tonvera");
    QApplication::setWindowIcon(AppIcon());

    // The arguments as the file system spells them: a QString cannot hold a name that is
    // not UTF-8.
    QByteArrayList files;
    for (int i = 1; i < argc; ++i)
        files << QByteArray(argv[i]);

    SingleInstance instance(InstanceName("tonvera"));
    switch (instance.Start(files)) {
    case SingleInstance::Role::Secondary:
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "tonvera: another start holds the lock but does not answer (%s)\n",
                     qPrintable(instance.Error()));
        return 1;
    case SingleInstance::Role::Unguarded:
        std::fprintf(stderr, "tonvera: running without the one-instance guard (%s)\n",
                     qPrintable(instance.Error()));
        break;
    case SingleInstance::Role::Primary:
        break;
    }

    QtMessageBoxes messageBoxes;
    SetMessageBoxes(&messageBoxes);
    const int result = RunMainWindow(instance, files);
    SetMessageBoxes(nullptr);
    return result;
}
