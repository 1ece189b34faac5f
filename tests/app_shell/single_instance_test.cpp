/*
 * Checks which role a start gets when others share its name and folder: Primary runs on, Secondary
 * has passed its files to the primary, and Failed means neither was possible. A lock file and a
 * socket in the folder settle this. Several SingleInstance objects in one process stand for
 * separate starts, so the primary must stay alive while the later ones call Start. Files arrive
 * through the Activated signal as a list of byte strings, one signal per secondary start.
 */
#include "app/single_instance.h"
#include "platform/user_name.h"
#include "app_shell_tests.h"
#include "temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

void SingleInstanceTest::secondStartHandsItsFilesToTheFirst()
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    SingleInstance first("tonvera", folder);
    QCOMPARE(first.Start({}), SingleInstance::Role::Primary);
    QSignalSpy activated(&first, &SingleInstance::Activated);

    SingleInstance second("tonvera", folder);
    // A name that is not UTF-8 keeps its bytes.
    QCOMPARE(second.Start({"song.m4a", "/music/a b.mp4", "/music/t\xff\xe9.mp4"}), SingleInstance::Role::Secondary);

    // Delivery may come after Start has returned; the macro runs the event loop until the count is
    // reached or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, kWaitMs);
    // The relative name comes out absolute, as a primary in another process may have a different
    // working folder.
    const QByteArrayList expected = {QDir::current().absoluteFilePath("song.m4a").toUtf8(), "/music/a b.mp4",
                                     "/music/t\xff\xe9.mp4"};
    QCOMPARE(activated.at(0).at(0).value<QByteArrayList>(), expected);

    // A start without files still asks to be shown.
    SingleInstance third("tonvera", folder);
    QCOMPARE(third.Start({}), SingleInstance::Role::Secondary);
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 2, kWaitMs);
    QVERIFY(activated.at(1).at(0).value<QByteArrayList>().isEmpty());

    // An empty argument has no absolute form: it goes over as it was given.
    SingleInstance fourth("tonvera", folder);
    QCOMPARE(fourth.Start({QByteArray(), "/music/a b.mp4"}), SingleInstance::Role::Secondary);
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 3, kWaitMs);
    QCOMPARE(activated.at(2).at(0).value<QByteArrayList>(), QByteArrayList({QByteArray(), "/music/a b.mp4"}));
}

void SingleInstanceTest::lockLeftByACrashIsTakenOver()
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QProcess crashing;
    // Runs this test binary again with a switch that makes it die holding the lock. CrashExit
    // means that a signal ended it, so no destructor removed the lock or the socket.
    crashing.start(QCoreApplication::applicationFilePath(), {"--hold-lock-and-crash", folder});
    QVERIFY(crashing.waitForFinished(kWaitMs));
    QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
    SingleInstance probe("tonvera", folder);
    QVERIFY(QFileInfo::exists(probe.LockPath()));
    QVERIFY(QFileInfo::exists(probe.SocketPath()));

    SingleInstance next("tonvera", folder);
    QCOMPARE(next.Start({}), SingleInstance::Role::Primary);
    QSignalSpy activated(&next, &SingleInstance::Activated);
    // Becoming Primary is not enough: a later start must also reach it at the socket path where
    // the dead one's file lay.
    SingleInstance later("tonvera", folder);
    QCOMPARE(later.Start({"/x.mp4"}), SingleInstance::Role::Secondary);
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, kWaitMs);
}

void SingleInstanceTest::liveLockWithoutAnAnswerFails()
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    // Takes the very file a start named tonvera locks but opens no socket, like an instance that
    // hangs. Primary would mean two instances and Secondary would lose the files, so Failed is the
    // answer left.
    QLockFile held(QDir(folder).filePath("tonvera.lock"));
    QVERIFY(held.tryLock(0));

    SingleInstance start("tonvera", folder);
    QCOMPARE(start.Start({}), SingleInstance::Role::Failed);
}

// Without a runtime folder the lock and the socket go to a folder every display of the
// user shares: the name keeps two displays apart, and one display to one instance.
void SingleInstanceTest::eachDisplayRunsItsOwnInstance()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", ":71");
    // InstanceName reads the environment when called, so each name is taken while its DISPLAY is
    // set.
    const QString first = InstanceName("tonvera");
    qputenv("DISPLAY", "localhost:72.0");
    const QString second = InstanceName("tonvera");
    {
        // No folder is passed, so the objects find their own; they live and end inside this block,
        // before the environment is put back.
        SingleInstance onFirst(first);
        SingleInstance onSecond(second);
        SingleInstance againOnFirst(first);
        QCOMPARE(onFirst.Start({}), SingleInstance::Role::Primary);
        QCOMPARE(onSecond.Start({}), SingleInstance::Role::Primary);
        QCOMPARE(againOnFirst.Start({}), SingleInstance::Role::Secondary);
        QCOMPARE(QFileInfo(onFirst.LockPath()).dir(), QFileInfo(onSecond.LockPath()).dir());
    }
    const auto restore = [](const char* name, const QByteArray& value) {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing, so the two are told apart.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_RUNTIME_DIR", runtime);
    restore("DISPLAY", display);
    restore("WAYLAND_DISPLAY", wayland);

    // The leading colon of :71 does not show in the name, while the one inside localhost:72.0
    // becomes an underscore.
    QCOMPARE(first, "tonvera-" + QString::fromStdString(UserName()) + "-71");
    QCOMPARE(second, "tonvera-" + QString::fromStdString(UserName()) + "-localhost_72.0");
}
