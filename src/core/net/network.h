// The network engine: both transports, SendPacket (every outgoing packet) and DispatchPacket
// (every incoming one), presence, and the delivery of suspended messages.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

#include "core/net/incomingqueue.h"
#include "core/net/netconfig.h"
#include "core/net/packet.h"
#include "core/net/textcodec.h"
#include "core/mainui/treesender.h"
#include "core/store/suspendeddelivery.h"

class CAppCore;
class CMailslotTransport;
class HostListNotifier;
class CPeerConnection;
class QTcpServer;
class QTimer;
class QUdpSocket;
class UserTreeModel;

class CNetwork : public QObject, public SuspendedDelivery, public TreeSender
{
    Q_OBJECT
public:
    CNetwork(CAppCore& core, UserTreeModel& tree, QObject* parent = nullptr);
    ~CNetwork() override;

    // Reads the network keys; called by the constructor, again only in tests.
    void LoadConfig();
    const NetConfig& config() const { return m_config; }

    bool StartTransports();
    // Leaving notice, then both transports closed. Once per start.
    void Stop();
    bool isStopped() const { return m_stopped; }

    bool SendPacket(quint8 kind, const QString& destination, CPeerConnection* connection,
                    quint8 flag, const QString& toName = QString(), const QString& text = QString(),
                    const QString& replyTo = QStringLiteral("0"), const QDateTime& sendLater = QDateTime());
    void DispatchPacket(const Packet& packet);
    // Whether bytes that parsed as a packet can come from a copy at all.
    static bool isPlausible(const Packet& packet);

    // Sends the suspended messages that are due (every fifth tick of the main timer). Messages
    // of broken connections that could not be put back into the table yet go in first.
    bool SendDueSuspended();

    // The local user's status (3 online, 5 away, 6 busy) as the main window keeps it.
    void setStatusSource(std::function<quint8()> source) { m_statusSource = std::move(source); }
    quint8 ownStatus() const { return m_statusSource ? m_statusSource() : PacketKind::Online; }

    IncomingQueue& incoming() { return m_incoming; }
    const TextCodec& codec() const { return m_codec; }

    // TreeSender
    bool sendPacket(quint8 kind, const QString& destination, CPeerConnection* connection,
                    quint8 flag, const QString& toName, const QString& text,
                    const QString& replyTo, const QDateTime& sendLater) override
    {
        return SendPacket(kind, destination, connection, flag, toName, text, replyTo, sendLater);
    }

    // SuspendedDelivery
    bool isUserPresent(const QString& computer) override;
    quint8 currentStatus() override { return ownStatus(); }
    bool sendSuspended(quint8 kind, const QString& to, quint8 flag, const QString& toName,
                       const QString& text, const QString& replyTo) override;
    bool sendToAll(quint8 kind, quint8 flag, const QString& toName, const QString& text,
                   const QString& replyTo) override;

    // Presence notice to "*" (broadcast) or one host (name or dotted address).
    void SendNotice(quint8 kind, const QString& host);
    // To every host of the host list, read afresh: the leaving notice at once to every listed
    // address, any other notice a slice at a time from the event loop (HostListNotifier).
    void SendNoticeToListedHosts(quint8 kind);
    HostListNotifier& listedHosts() { return *m_listed; }
    void OnPresenceNotice(const QString& computer, quint8 kind, const QHostAddress& from);

    // Where the transports are listening (tests bind to chosen addresses).
    void setBindAddress(const QHostAddress& address) { m_bindAddress = address; }

    // How many peer connections are kept at once: 512, or fewer when the process may open fewer
    // descriptors (read anew each time, so a limit lowered while running counts). A positive
    // override replaces that (tests).
    int connectionLimit() const;
    void setConnectionLimit(int limit) { m_connectionLimit = limit; }
    int connectionCount() const;
    // Claims of a name on line at another address that were refused.
    int rejectedClaims() const { return m_rejectedClaims; }

    // A message to a user on line whose entry records no connection yet (he was heard of by
    // datagram, or his connection just ended) is kept and goes with the delivery pass that
    // follows the connection we open to him: a datagram may be dropped by a busy receiver, and
    // nobody would know. Only a peer that never spoke on a connection and could not be connected
    // to a moment ago (he runs without the socket transport) gets datagrams; any other that
    // cannot be connected to leaves the list until he answers. Off,
    // such a message goes by datagram at once (for a caller that waits for the link itself).
    void setWaitForLinks(bool wait) { m_waitForLinks = wait; }

Q_SIGNALS:
    // A message was queued (the sound seam: mode of "NewMsg").
    void newMessage(const Packet& packet);
    // Confirmation from a peer: flag 1 received, 2 read.
    void confirmationReceived(quint8 flag, const QString& nick);
    // A chat line from another computer ("nick> text").
    void chatLineReceived(const QString& line, const Packet& packet);
    // A file offer that came on a peer connection.
    void fileOffered(const Packet& packet);
    // A packet the dispatcher acted on (for the headless peer's event lines and tests).
    void packetDispatched(const Packet& packet);
    void transportsStopped();

private:
    bool StartSockets();
    bool StartMailslot();
    void acceptConnections();
    void readNotices();
    void adoptConnection(CPeerConnection* connection);
    // The connection to give up for room (none only when there is none at all).
    CPeerConnection* connectionToDrop() const;
    void onAcceptError();
    void renewListener();
    void onConnectionBroken(CPeerConnection* connection);
    void onFrames(CPeerConnection* connection, const QList<QByteArray>& texts);
    void onFrame(CPeerConnection* connection, const QByteArray& text);
    bool SendOnConnection(CPeerConnection* connection, const QByteArray& text,
                          const QString& destination);
    void checkInFlight();
    // Puts the messages of broken connections that the table refused (a full disk) back into
    // it; at the end (last) the ones still refused are lost, and the user is told.
    void storeUnsaved(bool last);
    void rememberLostPeer(const QString& computer);
    void knockOnLostPeers();
    void learnAddress(const QString& computer, const QHostAddress& address);
    QList<QHostAddress> broadcastAddresses() const;
    QByteArray buildWire(quint8 kind, quint8 flag, const QString& destination,
                         const QString& replyTo, const QString& text) const;
    void showText(int stringId, const QString& suffix = QString());
    bool isOwnComputer(const QString& name) const;
    bool showMe() const;
    QModelIndex findUser(const QString& name, bool needConnection) const;
    // An open connection to that computer when his tree entry records none.
    CPeerConnection* openLinkTo(const QString& computer) const;
    // An open connection to a user on line, recorded or not. Without one, waiting is true
    // when one is being opened (started here if need be); false when he cannot be connected
    // to just now (sockets off here, or refusedRecently): then only a
    // datagram reaches him.
    CPeerConnection* linkFor(const QString& computer, bool* waiting);
    // Opens a connection to a computer (at the address given, else by name) that introduces us.
    void connectTo(const QString& computer, const QHostAddress& address);

    CAppCore& m_core;
    UserTreeModel& m_tree;
    NetConfig m_config;
    TextCodec m_codec;
    IncomingQueue m_incoming;
    std::function<quint8()> m_statusSource;
    QHostAddress m_bindAddress = QHostAddress::AnyIPv4;

    QTcpServer* m_listener = nullptr;
    bool m_listenerRenewal = false;
    QUdpSocket* m_noticeSocket = nullptr;
    QHash<QString, qint64> m_recentNotices;
    CMailslotTransport* m_mailslot = nullptr;
    bool m_mailslotRunning = false;
    bool m_stopped = true;
    bool m_stopping = false;
    QList<QPointer<CPeerConnection>> m_connections;
    int m_connectionLimit = 0;

    // Messages written to a connection that the peer's system has not acknowledged yet. When
    // the connection breaks first they go back to the suspended store: nothing accepted for
    // sending is lost to a dead link.
    struct InFlight
    {
        QPointer<CPeerConnection> connection;
        qint64 endOffset;
        QString destination;
        quint8 flag;
        QString toName;
        QString text;
        QString replyTo;
        // The stored row this message came from (a delivery pass), kept until acknowledged.
        qint64 rowId = 0;
        // When the peer's system acknowledged it (monotonic ms; 0 not yet).
        qint64 ackedAt = 0;
        // A receipt (kind 9) rather than a message: never stored, owed in memory instead.
        bool receipt = false;
        // A receipt's wire text as first built: sent again, it goes byte for byte, so that the
        // peer can tell it from a new receipt (see isRepeatedReceipt).
        QByteArray wire;
    };
    // A message of a broken connection goes back to the store; a receipt is owed to its user.
    void keepUnsent(const InFlight& f);
    // Receipts whose connection broke before they were acknowledged, with the time they were
    // written (monotonic ms): they go on the user's next connection, within kReceiptOwedMs.
    std::deque<std::pair<qint64, InFlight>> m_receiptsOwed;
    void sendOwedReceipts();
    // Sends an owed receipt's own bytes on the connection (and follows it until acknowledged).
    bool resendReceipt(CPeerConnection* connection, const InFlight& owed);
    // Receipts that came, by their identity (sender, stamp, kind of receipt), with the connection
    // they came on and how many came there. A receipt whose bytes the sender's system did not
    // acknowledge before the link broke may have arrived all the same (the acknowledgement was
    // lost with the link); the sender then sends the same bytes again on his next connection.
    // Such a repeat, from another connection than the one that brought the first, is dropped.
    struct ReceiptSeen
    {
        QPointer<CPeerConnection> connection;
        bool byDatagram = false;
        int count = 0;
        qint64 at = 0;
    };
    QHash<QString, ReceiptSeen> m_receiptsSeen;
    bool isRepeatedReceipt(const Packet& packet);
    // The open connection a receipt to computer can go on now: for a listed user the one linkFor
    // gives (opening one if need be), else an open one that speaks for him.
    CPeerConnection* receiptLink(const QString& computer);
    // A connection to the computer, who never spoke on one, failed within the last minute (he
    // runs without sockets).
    bool refusedRecently(const QString& computer) const;
    // Removes the stored rows of acknowledged messages.
    void dropDeliveredRows(const QList<qint64>& rows);
    // At the end: waits up to waitMs for acknowledgements, keeps what is still unacknowledged.
    void settleInFlight(int waitMs);
    std::deque<InFlight> m_inFlight;
    // Acknowledged messages of connections the peer closed without a reset: they count as
    // arrived when the peer announces that he leaves (in order) by the time given, else they go
    // again.
    std::deque<std::pair<qint64, InFlight>> m_doubtful;
    QHash<QString, qint64> m_leftInOrder;
    void noteLeaving(const QString& computer);
    // Messages of broken connections waiting for the table to take them back.
    std::deque<InFlight> m_unsaved;
    QTimer* m_inFlightTimer = nullptr;
    QElapsedTimer m_clock;
    HostListNotifier* m_listed = nullptr;
    QHash<QString, QHostAddress> m_peerAddresses;
    QHash<QString, QDateTime> m_lostPeers;
    bool m_waitForLinks = true;
    // Computers whose messages wait in the table for a connection: until a delivery pass sent
    // them, newer messages to him wait too, so that they do not overtake.
    QSet<QString> m_waitingForLink;
    // When a connection to a computer that never spoke on one last failed (monotonic ms).
    QHash<QString, qint64> m_connectFailed;
    // Computers heard on connections in this run: a failed connection to one of them means his
    // program is not running or his link is down, not that he goes without the socket transport.
    QSet<QString> m_heardOnConnection;
    // Computers heard in presence notices: they run the socket transport.
    QSet<QString> m_heardByNotice;
    bool heardOnlyByDatagram(const QString& computer) const;
    QTimer* m_retryTimer = nullptr;
    // Whether a connection may speak for computer (no other address holds the name); when not,
    // the claimant is dropped and the known address asked (knockForClaim).
    bool claimHolds(const QString& computer, CPeerConnection* claimant);
    void knockForClaim(const QString& computer, CPeerConnection* holder, const QHostAddress& claimed);
    QSet<QString> m_knocking;
    int m_rejectedClaims = 0;
    // The own status notice, again now and then (repairPresence).
    QTimer* m_repairTimer = nullptr;
    void repairPresence();
    void scheduleRepair(bool first = false);
public:
    // The period of the repair notice for the office as known now (before its random spread).
    qint64 repairPeriodMs() const;
private:
};
