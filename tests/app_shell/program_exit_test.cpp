/*
 * Starts the built program as child processes and judges it from outside, by its exit code, its
 * output and the files it leaves in a temporary home. One test stays in this process and gives
 * argument lists straight to ParseProgramArguments. Each _data function fills a table, and Qt Test
 * runs the test of the same name once per row, which fetches the columns by name. The starts that
 * should end before a window opens share NoDisplay, which builds an environment without a display
 * server.
 */
#include "app/program_arguments.h"
#include "app/single_instance.h"
#include "app_shell_tests.h"
#include "temp_dir.h"
#include "tonvera_version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The real program: asked to end as a session end asks it, it saves everything and
// exits with 0; a second start meanwhile hands over to it and ends at once.
void ProgramExitTest::closedProgramSavesAndReturnsZero()
{
    // Declared before both processes, so it is destroyed after them: the destructor of a QProcess
    // still running kills it first.
    TempDir home;
    const QString config = QString::fromStdString(home / "config");
    const QString runtime = QString::fromStdString(home / "runtime");
    QVERIFY(QDir().mkpath(runtime));
    // A runtime folder is meant for its owner alone, and mkpath leaves the rights to the umask.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(TONVERA_BIN, {});
    QVERIFY(first.waitForStarted(kWaitMs));
    // The program inherits the display, so it names its socket as this process would.
    const QString socket = QDir(runtime).filePath(InstanceName("tonvera") + ".socket");
    // waitForStarted only tells that the process was launched. The socket file shows that the
    // first start has taken its role; a second start before that could become the first itself.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), kWaitMs);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(TONVERA_BIN, {});
    QVERIFY(second.waitForFinished(kWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // On Unix terminate sends SIGTERM, whose default action would end the process by signal and
    // give CrashExit. NormalExit with 0 shows that the program caught it and left in its own way.
    first.terminate();
    QVERIFY(first.waitForFinished(kWaitMs));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);

    // The config folder was not there before, so what is read here was written by these runs.
    // Nothing changed a setting, so LameBits=11 is what the program writes for untouched settings.
    QFile ini(QDir(config).filePath("Tonvera/Config.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    QVERIFY(settings.contains("LameBits=11"));
    QVERIFY(settings.contains("DesDir="));
    QFile profile(QDir(config).filePath("Quelmont Corporation/Tonvera.conf"));
    QVERIFY(profile.open(QIODevice::ReadOnly));
    const QByteArray stored = profile.readAll();
    QVERIFY(stored.contains("[FileList]"));
    QVERIFY(stored.contains("Column="));
    QVERIFY(stored.contains("SortEx="));
    QVERIFY(stored.contains("[Position]"));
}

namespace {

using Action = ProgramArguments::Action;

// The environment of a start without any display.
QProcessEnvironment NoDisplay(const TempDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tests may themselves run offscreen, and a QT_QPA_PLATFORM passed on would let the
    // program start without a display after all.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path()));
    return env;
}

} // namespace

void ProgramExitTest::argumentsAreRead_data()
{
    QTest::addColumn<QStringList>("args");
    // The action travels as int, so the enum needs no registration as a meta type.
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("none") << QStringList{} << int(Action::Run) << QStringList{};
    // A lone - counts as a file, not as an option.
    QTest::newRow("files") << QStringList{"a.mp4", "/music", "-"} << int(Action::Run)
                           << QStringList{"a.mp4", "/music", "-"};
    QTest::newRow("help") << QStringList{"a.mp4", "--help"} << int(Action::Help) << QStringList{};
    QTest::newRow("short help") << QStringList{"-h"} << int(Action::Help) << QStringList{};
    QTest::newRow("version") << QStringList{"--version", "a.mp4"} << int(Action::Version) << QStringList{};
    // -x comes first, yet the result is Help: an unknown option does not settle the action while a
    // --help may still follow.
    QTest::newRow("help wins over an unknown option") << QStringList{"-x", "--help"} << int(Action::Help)
                                                      << QStringList{};
    // The -- itself is dropped, and what follows is taken as files even when it looks like an
    // option.
    QTest::newRow("after --, files") << QStringList{"--", "--help", "-x.mp4"} << int(Action::Run)
                                     << QStringList{"--help", "-x.mp4"};
    // Files read before the bad option stay in the result.
    QTest::newRow("unknown option") << QStringList{"a.mp4", "--bogus"} << int(Action::UsageError)
                                    << QStringList{"a.mp4"};
}

void ProgramExitTest::argumentsAreRead()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QStringList, files);
    std::vector<std::string> given;
    for (const QString& arg : args)
        given.push_back(arg.toStdString());
    const ProgramArguments parsed = ParseProgramArguments(given);
    QCOMPARE(int(parsed.action), action);
    // For Help and Version the file list is not compared, so the files column of those rows has no
    // effect.
    if (parsed.action == Action::Run || parsed.action == Action::UsageError) {
        QStringList read;
        for (const std::string& file : parsed.files)
            read << QString::fromStdString(file);
        QCOMPARE(read, files);
    }
    QCOMPARE(parsed.error.empty(), parsed.action != Action::UsageError);
}

// Without a display the window could not open: the answer comes all the same, and the
// program ends instead of waiting.
void ProgramExitTest::helpAndVersionAnswerWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("start");
    QTest::newRow("--help") << QStringList{"--help"} << "Usage: tonvera [FILE|FOLDER...]\n";
    QTest::newRow("-h with a file") << QStringList{"song.mp4", "-h"} << "Usage: tonvera [FILE|FOLDER...]\n";
    QTest::newRow("--version") << QStringList{"--version"} << "tonvera " TONVERA_VERSION "\nLicense: ";
}

void ProgramExitTest::helpAndVersionAnswerWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, start);
    TempDir home;
    QProcess program;
    program.setProcessEnvironment(NoDisplay(home));
    program.start(TONVERA_BIN, args);
    // Returns false on a timeout, so a program that waited for a display would fail here after a
    // minute.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.startsWith(start), qPrintable(out));
    QCOMPARE(program.readAllStandardError(), QByteArray());
    if (args.contains("--help") || args.contains("-h")) {
        QVERIFY(out.contains("--version"));
        QVERIFY(out.contains("manual.html"));
    }
}

void ProgramExitTest::anUnknownOptionEndsTheStart()
{
    TempDir home;
    QProcessEnvironment env = NoDisplay(home);
    // With a platform that needs no display the window could open, so the exit with 2 has the
    // option as its cause.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(TONVERA_BIN, {"--bogus", "song.mp4"});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 2);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(err.contains("tonvera: unknown option '--bogus'"), qPrintable(err));
    QVERIFY(err.contains("tonvera --help"));
    // The first test finds this file after an ordinary run; its absence shows that the start ended
    // before settings were saved.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(home / "config/Tonvera/Config.ini")));
}
