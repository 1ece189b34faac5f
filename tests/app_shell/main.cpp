/*
 * Runs the application's test classes one after another under a single QApplication, with settings
 * and runtime files kept in a temporary home. Started with --hold-lock-and-crash and a name, it
 * instead takes the instance lock and dies. The environment has to be set before the application
 * object and the first QSettings exist, because they read it.
 */
#include "app/single_instance.h"
#include "app_shell_tests.h"
#include "temp_dir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <cstring>

void ClearStoredState()
{
    QSettings("Quelmont Corporation", "Tonvera").clear();
    QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Tonvera/Config.ini"));
}

namespace {

// A start that takes the lock and then dies without any clean-up, as a crash would.
int HoldLockAndCrash(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance("tonvera", QString::fromLocal8Bit(argv[2]));
    if (instance.Start({}) != SingleInstance::Role::Primary)
        return 3;
    // SIGKILL cannot be caught, so no destructor runs and whatever the lock left behind stays.
    // Code 3 means the lock was not won, code 4 that the signal did not end the process.
    raise(SIGKILL);
    return 4;
}

template <class Test>
int Run(const QString& only, int argc, char** argv)
{
    Test test;
    if (!only.isEmpty() && only != test.metaObject()->className())
        return 0;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    // This comes before the folders are replaced, so the crashing start works in the environment
    // it inherits.
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock-and-crash") == 0)
        return HoldLockAndCrash(argc, argv);

    // Never the user's own settings, profile or running program.
    TempDir home;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home / "config"));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(home / "runtime"));
    QDir().mkpath(QString::fromStdString(home / "runtime"));
    QFile::setPermissions(QString::fromStdString(home / "runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The first argument, when it names a class, runs only that class.
    QString only;
    if (argc > 1 && argv[1][0] != '-') {
        // The class name is taken out before Qt Test sees it: "prog Class function" becomes "prog
        // function".
        only = QString::fromLocal8Bit(argv[1]);
        --argc;
        ++argv;
        argv[0] = argv[-1];
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quelmont Corporation");
    QApplication::setApplicationName("Tonvera");
    int failed = 0;
    failed += Run<MainWindowStateTest>(only, argc, argv);
    failed += Run<SingleInstanceTest>(only, argc, argv);
    failed += Run<MainWindowTest>(only, argc, argv);
    failed += Run<MainWindowPlacementTest>(only, argc, argv);
    failed += Run<ProgramExitTest>(only, argc, argv);
    return failed == 0 ? 0 : 1;
}
