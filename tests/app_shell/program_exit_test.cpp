#include "app/single_instance.h"
#include "app_shell_tests.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The real program: asked to end as a session end asks it, it saves everything and
// exits with 0; a second start meanwhile hands over to it and ends at once.
void ProgramExitTest::closedProgramSavesAndReturnsZero()
{
    TempDir home;
    const QString config = QString::fromStdString(home / "config");
    const QString runtime = QString::fromStdString(home / "runtime");
    QVERIFY(QDir().mkpath(runtime));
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
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), kWaitMs);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(TONVERA_BIN, {});
    QVERIFY(second.waitForFinished(kWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    QVERIFY(first.waitForFinished(kWaitMs));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);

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
