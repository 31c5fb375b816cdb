// The sending side of a file transfer.
#include "core/files/filesender.h"

#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include "core/files/filetransferport.h"

#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace {
// Bytes read from the file at a time, and how much may wait in the socket's buffer: enough to
// keep the connection busy, little enough that the file is never held whole.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kMaxQueued = 256 * 1024;
// How long a receiver whose system acknowledged every byte may keep the connection open before
// the file counts as delivered anyway: some receivers read the whole stream, then ask their user
// where to save it, and close only once he answered.
constexpr qint64 kHeldOpenMs = 10 * 60 * 1000;

// Bytes written that the receiver's system has not acknowledged yet; -1 when that cannot be told.
qint64 unacknowledged(QTcpSocket* socket)
{
#ifdef Q_OS_LINUX
    int outq = 0;
    if (socket->socketDescriptor() >= 0
        && ::ioctl(static_cast<int>(socket->socketDescriptor()), SIOCOUTQ, &outq) == 0)
        return socket->bytesToWrite() + outq;
#else
    Q_UNUSED(socket);
#endif
    return -1;
}
} // namespace

FileSender::FileSender(const QString& path, const QString& computer, const QString& displayName,
                       const QHostAddress& peer, FileTransferPort& port, int waitSeconds,
                       QObject* parent)
    : QObject(parent), m_path(path), m_computer(computer), m_displayName(displayName),
      m_peer(peer), m_port(port), m_waitSeconds(std::max(1, waitSeconds)), m_file(path),
      m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Every byte is in the receiver's hands and he holds the connection open: he is asking
        // his user where to save it. Never a failure: done when he closes, or after kHeldOpenMs.
        if (m_state == State::Draining && m_socket && unacknowledged(m_socket) == 0) {
            if (!m_allTaken.isValid())
                m_allTaken.start();
            if (m_allTaken.elapsed() < kHeldOpenMs)
                return restartStallTimer();
            m_socket->disconnect(this);
            m_socket->disconnectFromHost(); // in order: nothing he has not read yet is lost
            m_socket = nullptr;              // it goes with this object
            return finish();
        }
        // Before the connection: nobody came (a refusal ends this way too). After it: the
        // receiver stopped taking bytes, or never closed after the last one (and his system
        // did not take them all).
        fail(m_state == State::Waiting ? FileTransfer::Error::NoConnection
                                        : FileTransfer::Error::Stalled);
    });
}

FileSender::~FileSender()
{
    releasePort();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

QString FileSender::fileName() const
{
    return QFileInfo(m_path).fileName();
}

void FileSender::start()
{
    if (m_state != State::Idle)
        return;
    // A regular file only: a pipe or a device would block the program on open or read.
    if (!QFileInfo(m_path).isFile() || !m_file.open(QIODevice::ReadOnly))
        return fail(FileTransfer::Error::Unreadable);
    m_size = m_file.size();
    if (m_size > qint64(FileTransfer::kMaxFileBytes))
        return fail(FileTransfer::Error::TooBig);
    if (m_size <= 0)
        return fail(FileTransfer::Error::Empty);
    // The port opens before the offer goes out, so that a receiver answering at once finds it.
    QPointer<FileSender> self(this);
    m_ticket = m_port.expect(m_peer, [self](QTcpSocket* socket) {
        if (self)
            self->onConnection(socket);
        else
            delete socket;
    });
    if (m_ticket == 0)
        return fail(FileTransfer::Error::PortBusy);
    m_state = State::Waiting;
    if (!m_offer || !m_offer(fileName()))
        return fail(FileTransfer::Error::NotDelivered);
    restartStallTimer();
    Q_EMIT offered();
}

void FileSender::cancel()
{
    if (m_state == State::Done || m_state == State::Failed)
        return;
    fail(FileTransfer::Error::Cancelled);
}

void FileSender::restartStallTimer()
{
    m_timer->start(m_waitSeconds * 1000);
}

void FileSender::releasePort()
{
    if (m_ticket) {
        m_port.release(m_ticket);
        m_ticket = 0;
    }
}

void FileSender::onConnection(QTcpSocket* socket)
{
    m_ticket = 0; // the port ended this wait itself
    if (m_state != State::Waiting) {
        socket->abort();
        delete socket;
        return;
    }
    m_socket = socket;
    socket->setParent(this);
    m_state = State::Sending;
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        restartStallTimer();
        pump();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        // Nothing is to come this way; whatever does is dropped, never kept.
        m_socket->skip(m_socket->bytesAvailable());
    });
    connect(socket, &QTcpSocket::disconnected, this, &FileSender::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            return onDisconnected();
        fail(FileTransfer::Error::Broken);
    });
    Q_EMIT connected();
    uchar header[4];
    qToLittleEndian(quint32(m_size), header);
    m_socket->write(reinterpret_cast<const char*>(header), 4);
    restartStallTimer();
    pump();
}

void FileSender::pump()
{
    if (m_state != State::Sending || !m_socket)
        return;
    while (m_sent < m_size && m_socket->bytesToWrite() < kMaxQueued) {
        const QByteArray chunk = m_file.read(std::min(kChunk, m_size - m_sent));
        if (chunk.isEmpty())
            return fail(FileTransfer::Error::Unreadable); // it shrank, or the disk failed
        if (m_socket->write(chunk) != chunk.size())
            return fail(FileTransfer::Error::Broken);
        m_sent += chunk.size();
    }
    Q_EMIT progress(m_sent, m_size);
    if (m_sent == m_size && m_socket->bytesToWrite() == 0) {
        // All handed over. The receiver closes once it has read the last byte; that close is
        // our sign of success. The stall timer keeps running meanwhile.
        m_state = State::Draining;
        m_file.close();
    }
}

void FileSender::onDisconnected()
{
    // Also in Sending: the last bytes may have left before their bytesWritten was handled.
    if (m_state == State::Draining
        || (m_state == State::Sending && m_sent == m_size && m_socket && m_socket->bytesToWrite() == 0))
        return finish();
    if (m_state == State::Sending)
        fail(FileTransfer::Error::Broken);
}

void FileSender::finish()
{
    m_timer->stop();
    m_state = State::Done;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    Q_EMIT finished();
}

void FileSender::fail(FileTransfer::Error error)
{
    if (m_state == State::Done || m_state == State::Failed)
        return;
    m_timer->stop();
    m_state = State::Failed;
    m_error = error;
    releasePort();
    m_file.close();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    Q_EMIT failed(error);
}
