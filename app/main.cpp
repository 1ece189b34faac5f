// CKIROApp: the start of the desktop program. One instance runs per user and display; a
// later start hands its files to the running one, brings it to the front and ends.
#include "app/main_window.h"
#include "app/main_window_signals.h"
#include "app/program_arguments.h"
#include "app/single_instance.h"
#include "app/toolbar_icons.h"
#include "tonvera_version.h"
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QByteArrayList>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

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
    // --help and --version are answered without a display, as a command-line tool would.
    switch (ParseProgramArguments(Arguments(argc, argv)).action) {
    case ProgramArguments::Action::Help:
        std::fputs(ProgramUsageText().c_str(), stdout);
        return 0;
    case ProgramArguments::Action::Version:
        std::fputs("tonvera" TONVERA_VERSION_TEXT, stdout);
        return 0;
    default:
        break;
    }
    QApplication app(argc, argv);
    // The toolkit has taken its own options out of argv by now.
    const ProgramArguments arguments = ParseProgramArguments(Arguments(argc, argv));
    if (arguments.action == ProgramArguments::Action::UsageError) {
        std::fprintf(stderr, "tonvera: %s\nTry 'tonvera --help' for more information.\n", arguments.error.c_str());
        return kUsageError;
    }
    QApplication::setOrganizationName("Quelmont Corporation");
    QApplication::setApplicationName("Tonvera");
    QApplication::setApplicationVersion(TONVERA_VERSION);
    QApplication::setDesktopFileName("tonvera");
    QApplication::setWindowIcon(AppIcon());

    // The arguments as the file system spells them: a QString cannot hold a name that is
    // not UTF-8.
    QByteArrayList files;
    for (const std::string& file : arguments.files)
        files << QByteArray::fromStdString(file);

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
