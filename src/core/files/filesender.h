// One file offered to one user: checks the file, opens the file-transfer port for that user's
// address, sends the offer, and streams the length and the bytes to the one connection that
// comes from that address. Everything is event-driven: nothing waits in a loop.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>

#include "core/files/filetransfer.h"

class FileTransferPort;
class QTcpSocket;
class QTimer;

class FileSender : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Waiting, Sending, Draining, Done, Failed };

    // Sends the offer packet with the file's name; false when it did not go out.
    using OfferFunction = std::function<bool(const QString& fileName)>;

    // peer: the address of the user's end of the peer connection, the only one served.
    // waitSeconds: how long the receiver has to connect, and how long either side may stall.
    FileSender(const QString& path, const QString& computer, const QString& displayName,
               const QHostAddress& peer, FileTransferPort& port, int waitSeconds,
               QObject* parent = nullptr);
    ~FileSender() override;

    void setOfferFunction(OfferFunction offer) { m_offer = std::move(offer); }

    // Checks the file (size 1 to the limit, readable), opens the port, then offers. A check
    // that fails emits failed() before start() returns.
    void start();
    // Stops wherever it is; failed(Cancelled) follows.
    void cancel();

    State state() const { return m_state; }
    FileTransfer::Error error() const { return m_error; }
    QString path() const { return m_path; }
    QString fileName() const;
    QString computer() const { return m_computer; }
    QString displayName() const { return m_displayName; }
    QHostAddress peer() const { return m_peer; }
    qint64 size() const { return m_size; }
    qint64 sent() const { return m_sent; }

Q_SIGNALS:
    void offered();
    // The receiver connected; the bytes start to flow.
    void connected();
    // File bytes handed to the connection so far.
    void progress(qint64 sent, qint64 total);
    // The receiver took every byte and closed the connection.
    void finished();
    void failed(FileTransfer::Error error);

private:
    void onConnection(QTcpSocket* socket);
    void pump();
    void onDisconnected();
    void fail(FileTransfer::Error error);
    void finish();
    void releasePort();
    void restartStallTimer();

    QString m_path;
    QString m_computer;
    QString m_displayName;
    QHostAddress m_peer;
    FileTransferPort& m_port;
    int m_waitSeconds;
    OfferFunction m_offer;
    QFile m_file;
    QPointer<QTcpSocket> m_socket;
    // Since when the receiver's system has acknowledged every byte (a receiver holding on).
    QElapsedTimer m_allTaken;
    QTimer* m_timer;
    int m_ticket = 0;
    qint64 m_size = 0;
    qint64 m_sent = 0;
    State m_state = State::Idle;
    FileTransfer::Error m_error = FileTransfer::Error::None;
};
