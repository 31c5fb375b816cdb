// Event-driven peer connection: no blocking reads, no nested event loops.
#include "core/net/peerconnection.h"

#include <QEvent>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include "core/net/framereader.h"
#include "core/net/framewriter.h"
#include "core/net/textcodec.h"

#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

CPeerConnection::CPeerConnection(QTcpSocket* socket, const TextCodec& codec, QObject* parent,
                                 int userTimeoutSeconds)
    : QObject(parent), m_socket(socket), m_reader(std::make_unique<FrameReader>(codec)),
      m_userTimeoutSeconds(std::max(1, userTimeoutSeconds))
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &CPeerConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &CPeerConnection::onError);
    connect(m_socket, &QTcpSocket::disconnected, this, &CPeerConnection::markBroken);
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        configureOpenSocket();
}

void CPeerConnection::configureOpenSocket()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    for (QSocketNotifier* notifier : m_socket->findChildren<QSocketNotifier*>())
        if (notifier->type() == QSocketNotifier::Read)
            notifier->installEventFilter(this);
#ifdef Q_OS_LINUX
    // Let the system give up on a peer that stopped acknowledging, so that a dead link shows
    // as a broken connection (and the messages in flight are queued again) instead of hanging
    // for the system's default of many minutes.
    const unsigned int userTimeoutMs = static_cast<unsigned int>(m_userTimeoutSeconds) * 1000u;
    ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_USER_TIMEOUT,
                 &userTimeoutMs, sizeof userTimeoutMs);
#endif
}

CPeerConnection::CPeerConnection(QObject* parent)
    : CPeerConnection(new QTcpSocket, TextCodec(), parent)
{
}

CPeerConnection::~CPeerConnection()
{
    m_socket->disconnect(this);
    m_socket->abort();
}

void CPeerConnection::connectToPeer(const QHostAddress& address, const QString& hostName,
                                    quint16 port, int timeoutSeconds)
{
    m_address = address;
    m_hostName = hostName;
    m_port = port;
    m_attempt = 0;
    m_userTimeoutSeconds = std::max(1, timeoutSeconds);
    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(std::max(1, timeoutSeconds) * 1000);
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        m_socket->abort();
        attemptConnect();
    });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer->stop();
        configureOpenSocket();
        Q_EMIT connected();
    });
    attemptConnect();
}

void CPeerConnection::attemptConnect()
{
    // First the address the notice came from, then the computer name.
    ++m_attempt;
    if (m_attempt == 1 && !m_address.isNull()) {
        m_connectTimer->start();
        m_socket->connectToHost(m_address, m_port);
        return;
    }
    if (m_attempt <= 2 && !m_hostName.isEmpty()) {
        m_attempt = 2;
        m_connectTimer->start();
        m_socket->connectToHost(m_hostName, m_port);
        return;
    }
    m_connectTimer->stop();
    m_broken = true;
    Q_EMIT connectFailed();
}

bool CPeerConnection::isOpen() const
{
    return !m_broken && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool CPeerConnection::sendFrame(const QByteArray& text)
{
    if (!isOpen())
        return false;
    const QByteArray framed = FrameWriter::frame(text);
    if (framed.isEmpty())
        return false;
    const qint64 n = m_socket->write(framed);
    if (n != framed.size()) {
        markBroken();
        return false;
    }
    m_bytesWritten += n;
    return true;
}

void CPeerConnection::noteReset() const
{
#ifdef Q_OS_LINUX
    // Told apart by the state the system left the socket in: closed outright after a reset,
    // waiting for our close after an orderly end.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (!m_reset && m_socket->socketDescriptor() >= 0
        && ::getsockopt(static_cast<int>(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0
        && info.tcpi_state == TCP_CLOSE)
        m_reset = true;
#endif
}

bool CPeerConnection::eventFilter(QObject* watched, QEvent* event)
{
    // The socket's own read notifier is about to run: when it meets the end of the stream it
    // closes the descriptor before telling us, so the kind of end is looked at now.
    if (event->type() == QEvent::SockAct && !m_broken)
        unacknowledgedBytes(); // notes a reset and what was acknowledged so far
    return QObject::eventFilter(watched, event);
}

qint64 CPeerConnection::unacknowledgedBytes() const
{
    qint64 pending = m_socket->bytesToWrite();
#ifdef Q_OS_LINUX
    // A connection the peer's system reset has an empty queue, yet nothing on it was
    // acknowledged by that: until this program notices the reset, count it all as unacknowledged.
    noteReset();
    if (m_reset)
        return m_bytesWritten;
    int outq = 0;
    if (m_socket->socketDescriptor() < 0
        || ::ioctl(static_cast<int>(m_socket->socketDescriptor()), SIOCOUTQ, &outq) != 0)
        return pending;
    pending += outq;
#endif
    m_acknowledged = std::max(m_acknowledged, m_bytesWritten - pending);
    return pending;
}

QHostAddress CPeerConnection::peerAddress() const
{
    return m_socket->peerAddress();
}

void CPeerConnection::onReadyRead()
{
    if (m_broken)
        return;
    m_reader->append(m_socket->readAll());
    // Handed over together, so that the receiver can store a burst of messages in one go.
    QList<QByteArray> frames;
    while (auto frame = m_reader->next())
        frames.append(std::move(*frame));
    if (!frames.isEmpty()) {
        Q_EMIT framesReceived(frames);
        if (m_broken)
            return; // a handler dropped us
    }
    if (m_reader->failed()) {
        // A length no copy ever sends, or a broken prefix: drop the peer rather than buffer it.
        m_socket->abort();
        markBroken();
    }
}

void CPeerConnection::onError()
{
    if (m_attempt > 0 && m_socket->state() != QAbstractSocket::ConnectedState && m_connectTimer
        && m_connectTimer->isActive()) {
        // A connect attempt failed: try the next way.
        m_connectTimer->stop();
        m_socket->abort();
        attemptConnect();
        return;
    }
    if (m_socket->error() != QAbstractSocket::RemoteHostClosedError)
        m_readError = true;
    else
        m_closedByPeer = true;
    noteReset();
    markBroken();
}

void CPeerConnection::flush(int timeoutMs)
{
    if (isOpen() && m_socket->bytesToWrite() > 0)
        m_socket->waitForBytesWritten(timeoutMs);
}

void CPeerConnection::abort()
{
    if (m_connectTimer)
        m_connectTimer->stop();
    if (!m_broken)
        unacknowledgedBytes(); // what was acknowledged up to here counts as delivered
    m_socket->abort();
    markBroken();
}

void CPeerConnection::markBroken()
{
    if (m_broken)
        return;
    unacknowledgedBytes(); // while the descriptor may still be open: what was acknowledged
    m_broken = true;
    Q_EMIT broken();
}
