#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QByteArrayList>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running program per user and display. The first start holds a lock file and listens on a local
// socket, both in the user's private runtime folder; a later start finds the lock taken,
// hands its files to the first over the socket (which asks it to come to the front) and
// ends. A lock left behind by a crashed start belongs to a dead process, and the next
// start takes it over, replacing the dead socket.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this start runs the program
        Secondary, // another start runs it and has been told
        Failed,    // another start holds the lock but did not answer on the socket
        Unguarded, // no lock or socket can be made here: this start runs unguarded
    };

    // folder: where the lock and the socket live; empty means the per-user runtime folder
    // ($XDG_RUNTIME_DIR, else the private folder Qt makes for the user).
    explicit SingleInstance(const QString& name, const QString& folder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens, or hands files (made absolute) to the running start.
    Role Start(const QByteArrayList& files);

    QString LockPath() const;
    QString SocketPath() const;
    QString Error() const { return m_error; }

signals:
    // A later start asked to be shown, with the files it was given (possibly none).
    void Activated(const QByteArrayList& files);

private:
    bool Listen();
    bool HandOver(const QByteArrayList& files);
    void OnNewConnection();
    void ReadHandOver(QLocalSocket* socket);

    QString m_folder;
    QString m_name;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    QString m_error;
};

// The name of the lock and the socket of program: it holds the user and the display (the
// Wayland display, else the X display), so that two sessions of one user on two displays
// run a program each, whichever folder the two files land in.
QString InstanceName(const QString& program);
