#include "app/single_instance.h"

#include "platform/user_name.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <filesystem>
#include <system_error>

namespace {

// A second start may arrive while the first is still between taking the lock and
// listening; it retries for this long before it gives up.
constexpr int kHandOverMs = 5000;
constexpr int kRetryPauseMs = 50;
constexpr int kIoWaitMs = 2000;

// A display's name as it may stand in a file name: ":0" gives "0", "host:10.0" "host_10.0".
QString FileNamePart(QString text)
{
    if (text.startsWith(QLatin1Char(':')))
        text.remove(0, 1);
    for (QChar& c : text) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return text;
}

QString RuntimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The paths as the file system spells them, made absolute for a start in another folder;
// bytes that are not UTF-8 stay as they are. A path without an absolute form (an empty
// argument, or a start in a folder that is gone) goes as it was given.
QByteArrayList Absolute(const QByteArrayList& files)
{
    QByteArrayList out;
    for (const QByteArray& file : files) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file.toStdString(), error);
        out << (error ? file : QByteArray::fromStdString(absolute.string()));
    }
    return out;
}

} // namespace

QString InstanceName(const QString& program)
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    QString name = program + QLatin1Char('-') + FileNamePart(QString::fromStdString(UserName()));
    if (!display.isEmpty())
        name += QLatin1Char('-') + FileNamePart(display);
    return name;
}

SingleInstance::SingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? RuntimeFolder() : folder)
    , m_name(name)
    , m_lock(LockPath())
{
    // The lock never ages out while its owner lives; an owner that died leaves it stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockPath() const
{
    return QDir(m_folder).filePath(m_name + ".lock");
}

QString SingleInstance::SocketPath() const
{
    return QDir(m_folder).filePath(m_name + ".socket");
}

SingleInstance::Role SingleInstance::Start(const QByteArrayList& files)
{
    if (m_folder.isEmpty()) {
        m_error = "no runtime folder";
        return Role::Unguarded;
    }
    if (m_lock.tryLock(0))
        return Listen() ? Role::Primary : Role::Unguarded;
    if (m_lock.error() != QLockFile::LockFailedError) {
        m_error = "cannot create " + LockPath();
        return Role::Unguarded;
    }
    return HandOver(Absolute(files)) ? Role::Secondary : Role::Failed;
}

bool SingleInstance::Listen()
{
    // We hold the lock, so a socket file left here belongs to a start that is gone.
    QLocalServer::removeServer(SocketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    if (!m_server->listen(SocketPath())) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

bool SingleInstance::HandOver(const QByteArrayList& files)
{
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << files;
    }
    const QDeadlineTimer deadline(kHandOverMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(kIoWaitMs)) {
            QDataStream out(&socket);
            out << message;
            if (socket.waitForBytesWritten(kIoWaitMs) || socket.bytesToWrite() == 0) {
                socket.disconnectFromServer();
                return true;
            }
        }
        m_error = socket.errorString();
        QThread::msleep(kRetryPauseMs);
    }
    return false;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadHandOver(socket); });
        // Bytes that came with the connection raise no readyRead of their own.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(
                this, [this, guarded = QPointer<QLocalSocket>(socket)] {
                    if (guarded)
                        ReadHandOver(guarded);
                },
                Qt::QueuedConnection);
    }
}

void SingleInstance::ReadHandOver(QLocalSocket* socket)
{
    QDataStream in(socket);
    in.startTransaction();
    QByteArray message;
    in >> message;
    if (!in.commitTransaction())
        return; // the rest is still on its way
    QByteArrayList files;
    QDataStream read(message);
    read >> files;
    socket->disconnectFromServer();
    emit Activated(files);
}
