#include "app/desktop_notification.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
// The desktop file's name: the service shows our icon and name with it.
const char* const kDesktopEntry = "tonvera";
constexpr int kServerDecidesTimeout = -1;

} // namespace

void NotifyDesktop(const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString(kDesktopEntry)},
                            {QStringLiteral("category"), QStringLiteral("transfer.complete")}};
    notify << QStringLiteral("Tonvera") << uint(0) << QString(kDesktopEntry) << summary << body << QStringList()
           << hints << int(kServerDecidesTimeout);
    // The answer (the notification's id, or an error when no service runs) is not needed:
    // send() never waits for it.
    bus.send(notify);
}

void NotifyBatchEnd(const QString& title, const QString& text)
{
    if (!QApplication::activeWindow())
        NotifyDesktop(title, text);
}
