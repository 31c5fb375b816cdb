// One TCP connection to a peer copy, carrying length-prefixed packet texts both ways.
// Tree entries refer to it through QPointer: a reference left behind after the connection went
// away reads as "no connection" and is never followed.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

class QTcpSocket;
class QTimer;
class FrameReader;
class TextCodec;

class CPeerConnection : public QObject
{
    Q_OBJECT
public:
    // Takes over an accepted or a new (unconnected) socket.
    // userTimeoutSeconds: how long written bytes may wait for the peer's acknowledgement.
    CPeerConnection(QTcpSocket* socket, const TextCodec& codec, QObject* parent = nullptr,
                    int userTimeoutSeconds = 12);
    // A connection that is not connected yet (and may never be: tests of the tree use these).
    explicit CPeerConnection(QObject* parent = nullptr);
    ~CPeerConnection() override;

    // Connects to address:port, then, when that fails, to hostName:port; each attempt gives up
    // after timeoutSeconds. connected() or connectFailed() follows.
    void connectToPeer(const QHostAddress& address, const QString& hostName, quint16 port,
                       int timeoutSeconds);

    bool isOpen() const;
    // True when the connection broke or was refused; such a connection is to be deleted.
    bool isBroken() const { return m_broken; }
    // Queues one packet text, framed. False when the connection is not open or the write failed.
    bool sendFrame(const QByteArray& text);

    // Bytes handed to the socket that the peer's system has not yet acknowledged.
    qint64 unacknowledgedBytes() const;
    // Total bytes this connection has written to its socket so far (a stream position).
    qint64 bytesWritten() const { return m_bytesWritten; }

    // True when the connection broke with an error other than the peer closing it in order.
    bool hadReadError() const { return m_readError; }
    // The peer's system reset the connection: its program ended (or dropped the connection)
    // with bytes it had acknowledged still unread. A peer that closes after reading everything
    // closes in order instead.
    bool wasReset() const { return m_reset; }
    // The peer ended the connection (reset, or closed it in order), as opposed to a link that
    // stopped answering or an end of our own.
    bool closedByPeer() const { return m_closedByPeer; }
    // How many of the bytes written the peer's system had acknowledged when last looked at
    // (also after the connection ended: what it had acknowledged by then).
    qint64 acknowledgedBytes() const { return m_acknowledged; }
    // Pushes queued bytes out, waiting at most timeoutMs (used only when stopping).
    void flush(int timeoutMs);
    // Closes the socket at once (its descriptor is free on return) and reports broken().
    void abort();

    QHostAddress peerAddress() const;
    QString peerName() const { return m_peerName; }
    void setPeerName(const QString& name) { m_peerName = name; }

Q_SIGNALS:
    void connected();
    void connectFailed();
    // The complete packet texts (not yet parsed) that one read brought, in order. A handler
    // that drops the connection stops at the frame that did it (isBroken()).
    void framesReceived(const QList<QByteArray>& texts);
    // Read or write failure, the peer closed, or the peer sent something that is no frame.
    void broken();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Notes a reset while the descriptor is still open (the socket closes it as it reads the end).
    void noteReset() const;
    void onReadyRead();
    void onError();
    void attemptConnect();
    void markBroken();
    void configureOpenSocket();

    QTcpSocket* m_socket;
    std::unique_ptr<FrameReader> m_reader;
    QTimer* m_connectTimer = nullptr;
    QHostAddress m_address;
    QString m_hostName;
    quint16 m_port = 0;
    int m_attempt = 0;
    // How long written bytes may stay unacknowledged before the system drops the connection.
    int m_userTimeoutSeconds = 12;
    bool m_broken = false;
    bool m_readError = false;
    mutable bool m_reset = false;
    bool m_closedByPeer = false;
    mutable qint64 m_acknowledged = 0;
    qint64 m_bytesWritten = 0;
    QString m_peerName;
};
