#include "app/SingleInstance.h"

#include "app/AppLog.h"
#include "model/Globals.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");

// The peer's user, from the kernel: a socket in a private folder could still be reached by
// a file descriptor passed on, so the folder's rights are not the only check.
bool peerIsThisUser(const QLocalSocket* socket)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = socket->socketDescriptor();
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), m_name(name),
      m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultName()
{
    return bundleIdentifier() + QLatin1Char('-') + QString::number(::getuid());
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
}

bool SingleInstance::tryToBecomePrimary(QString* error)
{
    if (m_primary)
        return true;
    if (m_folder.isEmpty() || !QDir(m_folder).exists()) {
        // Nowhere to keep the lock: run, but say so.
        qCWarning(lcApp, "No runtime folder for the single-instance lock; another start is not detected");
        m_primary = true;
        return true;
    }
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        askPrimaryToActivate(error);
        return false;
    }
    // The lock is ours, so a socket file left there belongs to a dead run.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath()))
        qCWarning(lcApp, "Cannot listen for later starts at %s: %s", qUtf8Printable(socketPath()),
                  qUtf8Printable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readRequest);
    m_primary = true;
    return true;
}

void SingleInstance::readRequest()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short line; anything longer or different is dropped.
            const QByteArray request = socket->read(kActivate.size() + 1);
            if (request == kActivate)
                emit activationRequested();
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askPrimaryToActivate(QString* error) const
{
    // The first one may still be starting: give it a moment to listen.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(250)) {
            socket.write(kActivate);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (error)
                *error = sent ? QStringLiteral("The program is already running; its window was brought to the front.")
                              : QStringLiteral("The program is already running but does not answer.");
            return sent;
        }
        QThread::msleep(100);
    }
    if (error)
        *error = QStringLiteral("The program is already running but does not answer.");
    return false;
}
