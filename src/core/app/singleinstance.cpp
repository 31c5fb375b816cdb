// Single-instance channel: a lock file decides, a local socket carries the requests.
#include "core/app/singleinstance.h"

#include "core/app/instancechannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {
// A request is one short word; a peer that sends more than this is not one of ours.
constexpr qint64 kMaxRequestBytes = 64;
} // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), m_name(serverName)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    // m_lock unlocks (removes the lock file) when it goes.
}

QString SingleInstance::serverName(const QString& userName, const QString& home)
{
    return InstanceChannel::name(userName, home);
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (!m_lock) {
        const QString lockPath = (QDir::isAbsolutePath(m_name) ? m_name : QDir::temp().filePath(m_name))
                                 + QStringLiteral(".lock");
        auto lock = std::make_unique<QLockFile>(lockPath);
        // The lock is held for the whole life of the process: only a dead holder makes it stale.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            return false; // another copy runs
        m_lock = std::move(lock);
    }
    // Holding the lock, a socket left under the name can only be a crashed copy's.
    QLocalServer::removeServer(m_name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        // Bytes may have arrived with the connection itself.
        if (socket->bytesAvailable() > 0)
            readRequests(socket);
    }
}

void SingleInstance::readRequests(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxRequestBytes).trimmed();
        if (line == "SHOW")
            Q_EMIT showRequested();
        else if (line == "QUIT")
            Q_EMIT quitRequested();
    }
    if (socket->bytesAvailable() > kMaxRequestBytes)
        socket->abort(); // no line end in sight: not one of ours
}

bool SingleInstance::sendRequest(const QString& serverName, Request request, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(serverName);
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        socket.abort();
        // The first copy holds the lock but may not listen yet; it will within moments.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    if (socket.write(request == Request::Show ? "SHOW\n" : "QUIT\n") < 0)
        return false;
    const bool ok = socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 100)))
                    || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(std::max<qint64>(deadline.remainingTime(), 100)));
    return ok;
}
