#include "progress_test_support.h"

#include "app/desktop_notification.h"
#include "app/progress_window.h"
#include "app/qt_batch_view.h"
#include "temp_dir.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>
#include <QVariantMap>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

// Run on a private session bus (dbus-run-session): this process plays the desktop's
// notification service there too.

namespace {

struct Notice {
    QString app, icon, summary, body;
    QVariantMap hints;
};

// The desktop's notification service, as far as Notify goes: it keeps what it is asked
// to show.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    bool Register()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerObject("/org/freedesktop/Notifications", this, QDBusConnection::ExportAllSlots) &&
               bus.registerService("org.freedesktop.Notifications");
    }
    ~FakeNotifications() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService("org.freedesktop.Notifications");
        bus.unregisterObject("/org/freedesktop/Notifications");
    }

    std::vector<Notice> shown;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        (void)replaces;
        (void)actions;
        (void)timeout;
        shown.push_back({app, icon, summary, body, hints});
        return uint(shown.size());
    }
};

// Notices sent before a marker notice arrive before it: once the marker is shown, every
// notice sent earlier is in. False when the marker did not come; it is taken off again.
bool AllArrived(FakeNotifications& service)
{
    NotifyDesktop("marker", "");
    if (!PumpUntil([&] { return !service.shown.empty() && service.shown.back().summary == "marker"; }))
        return false;
    service.shown.pop_back();
    return true;
}

// Runs a batch of one fixture in a shown progress window to its end.
bool RunBatchToItsEnd(const std::function<void(QWidget& window)>& beforeItEnds)
{
    TempDir dir;
    EncoderSettings settings;
    settings.DesDir = dir / "out/";
    std::vector<CConversionTask> tasks = BuildTasks({ListedFixture(dir.path(), "a.mp4", 1.0)}, settings);
    auto window = std::make_unique<CConvProgWindow>();
    auto view = std::make_shared<QtBatchView>(window.get());
    auto batch = std::make_shared<ParallelBatch>(std::move(tasks), 1, view, view);
    window->SetBatch(batch, settings.DesDir);
    window->show();
    beforeItEnds(*window);
    return PumpUntil([&] { return batch->Finished(); }) && window->windowTitle() == "Finished Converting";
}

bool SessionBus()
{
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace

TEST(DesktopNotification, ReachesTheNotificationService)
{
    if (!SessionBus())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    FakeNotifications service;
    ASSERT_TRUE(service.Register());
    NotifyDesktop("Finished Converting", "3 of 3 files converted");
    ASSERT_TRUE(PumpUntil([&] { return !service.shown.empty(); }));
    const Notice& notice = service.shown.front();
    EXPECT_EQ(notice.app, "Tonvera");
    EXPECT_EQ(notice.icon, "tonvera");
    EXPECT_EQ(notice.summary, "Finished Converting");
    EXPECT_EQ(notice.body, "3 of 3 files converted");
    EXPECT_EQ(notice.hints.value("desktop-entry").toString(), "tonvera");
}

// Without a notification service nothing is shown, nothing waits and nothing fails.
TEST(DesktopNotification, WithoutAServiceNothingHappens)
{
    if (!SessionBus())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.Notifications"));
    ScriptedBoxes boxes(IDOK);
    NotifyDesktop("Finished Converting", "1 of 1 files converted");
    FakeNotifications late;
    ASSERT_TRUE(late.Register());
    ASSERT_TRUE(AllArrived(late));
    EXPECT_TRUE(late.shown.empty()) << "a notice sent to nobody reached a later service";
    EXPECT_TRUE(boxes.Asked().empty());
}

// A batch that ends while the user works in another program's window is told by a
// notification; one that ends in front of the user is not.
TEST(DesktopNotification, ABatchThatEndsUnseenIsTold)
{
    if (!SessionBus())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    FakeNotifications service;
    ASSERT_TRUE(service.Register());
    // Another program's window: active, and no window of ours.
    QWindow elsewhere;
    bool away = false;
    ASSERT_TRUE(RunBatchToItsEnd([&](QWidget&) {
        elsewhere.show();
        elsewhere.requestActivate();
        away = PumpUntil([&] { return QGuiApplication::focusWindow() == &elsewhere && !QApplication::activeWindow(); });
    }));
    ASSERT_TRUE(away);
    ASSERT_TRUE(AllArrived(service));
    ASSERT_EQ(service.shown.size(), 1u);
    EXPECT_EQ(service.shown[0].summary, "Finished Converting");
    EXPECT_EQ(service.shown[0].body, "1 of 1 files converted");
    elsewhere.hide();
}

TEST(DesktopNotification, ABatchThatEndsInFrontOfTheUserIsNotTold)
{
    if (!SessionBus())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    FakeNotifications service;
    ASSERT_TRUE(service.Register());
    bool active = false;
    ASSERT_TRUE(RunBatchToItsEnd([&](QWidget& window) {
        window.activateWindow();
        active = PumpUntil([&] { return QApplication::activeWindow() == &window; });
    }));
    ASSERT_TRUE(active);
    ASSERT_TRUE(AllArrived(service));
    EXPECT_TRUE(service.shown.empty());
}

#include "notification_test.moc"
