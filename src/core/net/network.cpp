// The network engine: sending, dispatching and presence over the socket and mailslot transports.
#include "core/net/network.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QThread>
#include <QSet>
#include <QSqlQuery>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <algorithm>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/mailslottransport.h"
#include "core/net/framereader.h"
#include "core/net/hostlistnotifier.h"
#include "core/net/inforecord.h"
#include "core/net/packetcodec.h"
#include "core/net/peerconnection.h"
#include "core/store/archivebatch.h"
#include "core/store/messagedatabase.h"
#include "core/store/suspendedstore.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

// What becomes of messages on connections that end (QT_LOGGING_RULES="qm.delivery.debug=true").
Q_LOGGING_CATEGORY(lcDelivery, "qm.delivery", QtWarningMsg)
// What the engine could not do for a peer (a connection closed for room, a full table).
Q_LOGGING_CATEGORY(lcNet, "qm.net")

namespace {
// String ids used here.
constexpr int kFailedSocket = 61206;
constexpr int kErrorReading = 61205;
constexpr int kCouldNotSend = 61208;
constexpr int kCouldNotKeep = 61207;
constexpr int kReceivedBy = 57370;
constexpr int kReadBy = 57371;
constexpr int kCouldnt = 32775;
constexpr int kSend = 32776;
constexpr int kCreate = 32778;
constexpr int kMailslot = 32779;
constexpr int kAMessage = 32780;
constexpr int kReadReceived = 32777;

constexpr quint8 kNoChatEvent = 255;
// An upper bound on connections kept at once: a flood of idle connections must not exhaust the
// process's descriptors. Beyond it a connection that carries no user is dropped (connectionToDrop).
// An office of N copies needs up to 2(N-1) of them (copies that start together connect to each
// other from both sides), so the bound leaves room for some 2,000 copies where the process may
// open enough descriptors (the soft limit is raised towards the hard one at start).
constexpr int kMaxConnections = 4096;
// How many descriptors the soft limit is raised to at start, at most (never beyond the hard one).
constexpr qint64 kWantedDescriptors = kMaxConnections + 256;
// Listening queue: copies that start together all connect to each other within a moment; a short
// queue drops their connects, which the systems retry only a second and more later.
constexpr int kListenBacklog = 1024;
constexpr int kMinConnections = 8;
// Descriptors left to everything else when the process limit is low: the database and its
// journal, the datagram sockets, file transfers, name lookups, and the wake-up descriptors of
// new threads (the event loop aborts the process when it cannot make one).
constexpr int kReservedDescriptors = 64;
// After a failed accept (out of descriptors) the listener tries again this much later.
constexpr int kAcceptRetryMs = 500;
// At the end, how long messages on their way may take to be acknowledged before they are kept.
constexpr int kStopAckWaitMs = 1000;
// How long a message acknowledged by the peer's system is still sent again when the peer resets
// the connection (its program died before reading it).
constexpr qint64 kAckedKeepMs = 2000;
// How long after a peer closed a connection his leaving notice may still come, and how long a
// leaving notice counts.
constexpr qint64 kLeavingWaitMs = 1500;
constexpr qint64 kLeftInOrderMs = 10000;
// How long a knock at the known address of a name claimed from another address may take.
constexpr int kKnockSeconds = 3;
// Peers we lost to a failed link are knocked on this often, at most this many of them.
constexpr int kLostPeerRetryMs = 10000;
constexpr int kMaxLostPeers = 4096;
// After a connection failed to a peer that never spoke on one, messages to him go by datagram this
// long (he runs with the socket transport off) before we try to connect again.
constexpr qint64 kConnectFailedMs = 60000;
// Receipts whose connection broke wait this long for the user's next connection, at most this
// many of them.
constexpr qint64 kReceiptOwedMs = 10 * 60 * 1000;
constexpr size_t kMaxReceiptsOwed = 4096;
// Notes when something happened to a computer, in a table of at most kMaxLostPeers entries; to
// make room, entries older than their lifetime go (when none has, the new one is not noted).
void noteTime(QHash<QString, qint64>& table, const QString& computer, qint64 now, qint64 lifetimeMs)
{
    if (table.size() >= kMaxLostPeers)
        table.removeIf([now, lifetimeMs](const auto& e) { return now - e.value() > lifetimeMs; });
    if (table.size() < kMaxLostPeers)
        table.insert(computer, now);
}

// Notices remembered to drop their copies (the same notice comes by the limited and the subnet
// broadcast, and from listed hosts): for this long, at most this many.
constexpr qint64 kRecentNoticeMs = 5000;
constexpr int kMaxRecentNotices = 8192;
// Presence is repaired by the own status notice, sent again now and then: a copy that missed our
// hello (it was starting, the datagram was dropped, a link was down) hears it and connects, and we
// hear the same of every copy we missed. Every copy sends one per period; the period grows with
// the office so that all of them together send about four a second, between one and ten minutes,
// each time drawn anew within a quarter either way so that copies started together spread out.
constexpr qint64 kRepairMinMs = 60 * 1000;
constexpr qint64 kRepairMaxMs = 10 * 60 * 1000;
constexpr qint64 kRepairPerPeerMs = 250;
// The first repeat comes soon after the start, somewhere in this window: when a whole office
// starts at once (the power comes back), the hellos of hundreds of copies arrive together and
// overflow the receivers' socket buffers; the repeats, spread over seconds, do not.
constexpr int kFirstRepairMinMs = 2000;
constexpr int kFirstRepairMaxMs = 8000;
// Notices handled before the event loop gets its turn again.
constexpr int kNoticeBatch = 64;
// Addresses remembered for computer names.
constexpr int kMaxPeerAddresses = 4096;
} // namespace

CNetwork::CNetwork(CAppCore& core, UserTreeModel& tree, QObject* parent)
    : QObject(parent), m_core(core), m_tree(tree), m_incoming(this)
{
    LoadConfig();
    m_clock.start();
    m_inFlightTimer = new QTimer(this);
    m_inFlightTimer->setInterval(100);
    connect(m_inFlightTimer, &QTimer::timeout, this, &CNetwork::checkInFlight);
    m_repairTimer = new QTimer(this);
    m_repairTimer->setSingleShot(true);
    connect(m_repairTimer, &QTimer::timeout, this, &CNetwork::repairPresence);
    m_retryTimer = new QTimer(this);
    m_retryTimer->setInterval(kLostPeerRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &CNetwork::knockOnLostPeers);
    m_listed = new HostListNotifier([this](const QHostAddress& address, const QByteArray& notice) {
        if (m_noticeSocket)
            m_noticeSocket->writeDatagram(notice, address, m_config.portBroadcast);
    }, this);
}

CNetwork::~CNetwork()
{
    Stop();
    m_incoming.clear();
}

void CNetwork::LoadConfig()
{
    m_config = NetConfig::load(m_core);
    m_codec = m_config.codec();
}

bool CNetwork::isOwnComputer(const QString& name) const
{
    return name == m_core.GetLocalComputerName();
}

bool CNetwork::showMe() const
{
    return m_core.settings().number(SettingKey::ShowMe) != 0;
}

QModelIndex CNetwork::findUser(const QString& name, bool needConnection) const
{
    return m_tree.FindUserItem(name, QModelIndex(), false, needConnection);
}

void CNetwork::showText(int stringId, const QString& suffix)
{
    const QString text = m_core.LoadLangString(stringId);
    if (text.isEmpty() || !m_core.userInterface())
        return;
    m_core.userInterface()->showMessage(text + suffix, UserInterface::Icon::Information);
}

// ---------------------------------------------------------------------------------------------
// Start and stop

bool CNetwork::StartTransports()
{
    m_stopped = false;
    if (m_config.socketsOn) {
        if (StartSockets())
            return StartMailslot();
        m_config.socketsOn = false;
        showText(kFailedSocket);
    }
    return StartMailslot();
}

bool CNetwork::StartSockets()
{
#ifdef Q_OS_UNIX
    // Room for a connection to every copy of a large office: the usual soft limit of 1024
    // descriptors would hold some 450 copies. Raised as far as the hard limit allows.
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY
        && descriptors.rlim_cur < rlim_t(kWantedDescriptors)) {
        const rlim_t wanted = descriptors.rlim_max == RLIM_INFINITY
                                  ? rlim_t(kWantedDescriptors)
                                  : std::min(descriptors.rlim_max, rlim_t(kWantedDescriptors));
        if (wanted > descriptors.rlim_cur) {
            descriptors.rlim_cur = wanted;
            if (::setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
                qCWarning(lcNet) << "cannot raise the descriptor limit to" << wanted;
        }
    }
#endif
    m_listener = new QTcpServer(this);
    m_listener->setListenBacklogSize(kListenBacklog);
    if (!m_listener->listen(m_bindAddress, m_config.portNormal)) {
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    connect(m_listener, &QTcpServer::newConnection, this, &CNetwork::acceptConnections);
    connect(m_listener, &QTcpServer::acceptError, this, &CNetwork::onAcceptError);
    m_noticeSocket = new QUdpSocket(this);
    if (!m_noticeSocket->bind(m_bindAddress, m_config.portBroadcast,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        delete m_noticeSocket;
        m_noticeSocket = nullptr;
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    connect(m_noticeSocket, &QUdpSocket::readyRead, this, &CNetwork::readNotices);
    scheduleRepair(true);
    return true;
}

bool CNetwork::StartMailslot()
{
    if (!m_config.mailslotsOn) {
        if (!m_config.socketsOn) {
            m_tree.ShowTransportError(kCouldnt, kCreate, kMailslot);
            return false;
        }
    } else {
        if (m_mailslotRunning)
            return true;
        if (!m_mailslot)
            m_mailslot = new CMailslotTransport(this);
        if (m_mailslot->start(m_core.GetLocalComputerName(), m_config.workgroup,
                              m_config.portMailslot, m_bindAddress)) {
            m_mailslotRunning = true;
            connect(m_mailslot, &CMailslotTransport::transportError, this, [this](const QString& detail) {
                // Without the socket transport nothing else can hear anybody: said in the tree,
                // and the engine stops. With it, the mailslot goes on and only the log says so.
                qCWarning(lcNet) << "cannot read the mailslot:" << detail;
                if (!m_config.socketsOn && !m_stopped) {
                    m_tree.ShowTransportError(kCouldnt, kReadReceived, kAMessage);
                    Stop();
                }
            });
            connect(m_mailslot, &CMailslotTransport::packetReceived, this,
                    [this](const QByteArray& text, const QHostAddress& from) {
                        Packet p = PacketCodec::ParsePacket(text, m_codec);
                        if (!p.computer.isEmpty() && !isOwnComputer(p.computer))
                            learnAddress(p.computer, from);
                        DispatchPacket(p);
                    });
        } else if (!m_config.socketsOn) {
            m_tree.ShowTransportError(kCouldnt, kCreate, kMailslot);
            delete m_mailslot;
            m_mailslot = nullptr;
            return false;
        }
        // With sockets on, a mailslot that could not be created is no error: we still write
        // to others' mailslots, we only hear nobody's.
    }
    SendPacket(PacketKind::Hello, QStringLiteral("*"), nullptr, 0);
    return m_config.mailslotsOn ? m_mailslotRunning || m_config.socketsOn : true;
}

void CNetwork::Stop()
{
    // Once: the leaving send below may fail and ask to stop again (a datagram write that fails
    // without the socket transport stops the engine).
    if (m_stopped || m_stopping)
        return;
    m_stopping = true;
    // Leaving goes out before either transport closes.
    SendPacket(PacketKind::Leaving, QStringLiteral("*"), nullptr, 0);
    m_stopped = true;
    m_stopping = false;
    m_repairTimer->stop();
    if (m_listener || m_noticeSocket) {
        m_config.socketsOn = false;
        delete m_listener;
        m_listener = nullptr;
        if (m_noticeSocket) {
            // Let the leaving notices leave before the socket goes.
            m_noticeSocket->waitForBytesWritten(100);
            delete m_noticeSocket;
            m_noticeSocket = nullptr;
        }
    }
    m_listed->stop();
    // Flush what was written on the peer connections (the leaving packets among them).
    for (const QPointer<CPeerConnection>& c : std::as_const(m_connections))
        if (c)
            c->flush(200);
    settleInFlight(kStopAckWaitMs);
    if (m_mailslot) {
        m_mailslot->stop();
        delete m_mailslot;
        m_mailslot = nullptr;
        m_mailslotRunning = false;
    }
    storeUnsaved(true);
    Q_EMIT transportsStopped();
}

// ---------------------------------------------------------------------------------------------
// Sending

QByteArray CNetwork::buildWire(quint8 kind, quint8 flag, const QString& destination,
                               const QString& replyTo, const QString& text) const
{
    return PacketCodec::BuildPacket(QDateTime::currentDateTime(), m_core.GetLocalComputerName(),
                                    m_core.GetNickname(), kind, flag, destination, replyTo, text,
                                    m_codec);
}

bool CNetwork::SendPacket(quint8 kind, const QString& destination, CPeerConnection* connection,
                          quint8 flag, const QString& toName, const QString& text,
                          const QString& replyTo, const QDateTime& sendLater)
{
    // The stored row a delivery pass is sending (only this call, not the sends it sets off).
    const qint64 storedRow = std::exchange(rowBeingSent, 0);
    QModelIndex found;
    const bool toAll = destination == QLatin1String("*");
    if (!toAll && kind == PacketKind::Message)
        found = findUser(destination, false);

    if (kind == PacketKind::Message && ((!toAll && !found.isValid()) || sendLater.isValid()))
        return m_core.InsertSuspended(destination, flag, toName, text, replyTo, sendLater,
                                      found.isValid());
    if (sendLater.isValid())
        return false;

    if (m_stopped || (!m_mailslot && !m_config.socketsOn))
        return false;

    if (isOwnComputer(destination))
        connection = nullptr;

    if (kind == PacketKind::Message && found.isValid() && m_waitForLinks) {
        // Behind kept ones a message waits too, whatever connection there is by now.
        const bool behind = storedRow == 0 && m_waitingForLink.contains(destination);
        bool waiting = false;
        if (!connection && !behind && !isOwnComputer(destination))
            connection = linkFor(destination, &waiting);
        if (behind || (!connection && waiting)) {
            if (storedRow != 0)
                return false; // the row stays for the pass after the connection
            m_waitingForLink.insert(destination);
            return m_core.InsertSuspended(destination, flag, toName, text, replyTo, QDateTime(), true);
        }
        if (storedRow != 0)
            m_waitingForLink.remove(destination); // the pass sends his kept messages in order
    }
    // A receipt goes back on the connection its message came on; when that has ended, or the
    // message came by datagram, on the one the sender has now.
    if (kind == PacketKind::Confirmation && (!connection || !connection->isOpen())
        && !isOwnComputer(destination)) {
        connection = receiptLink(destination);
        // A copy that cannot be connected to, or one heard only by datagram that never announced
        // itself (a copy running the mailslot transport alone), gets it by datagram now: nothing
        // would ever bring a connection to him.
        const bool byDatagram = m_config.mailslotsOn && m_mailslot
                                && (refusedRecently(destination) || heardOnlyByDatagram(destination)
                                    || (!m_heardOnConnection.contains(destination)
                                        && !findUser(destination, false).isValid()));
        if (!connection && m_config.socketsOn && !m_stopped && !byDatagram) {
            // No connection to him now (his program ended, his link broke, or his message came
            // by datagram): the receipt waits for his next one rather than go as a datagram he
            // may never hear. Only a copy without the socket transport gets it by datagram.
            InFlight owed{nullptr, 0, destination, flag, QString(), QString(), QString(), 0, 0, true, QByteArray()};
            owed.receipt = true;
            owed.wire = buildWire(kind, flag, destination, replyTo, text);
            if (owed.wire.isEmpty())
                return false;
            keepUnsent(owed);
            return true;
        }
    }

    const QByteArray wire = buildWire(kind, flag, destination, replyTo, text);
    // Nothing a receiver would refuse leaves here: an empty wire text (a kind or flag that has
    // no digit) or one longer than any copy accepts.
    if (wire.isEmpty() || wire.size() > FrameReader::kMaxFrameBytes)
        return false;

    if (connection) {
        Packet copy = PacketCodec::ParsePacket(wire, m_codec);
        if (kind == PacketKind::Message)
            m_core.ArchiveMessage(copy, toName);
        if (found.isValid())
            if (CPeerConnection* recorded = m_tree.UserConnection(found))
                connection = recorded;
        bool result = SendOnConnection(connection, wire, destination);
        const bool receipt = kind == PacketKind::Confirmation;
        const bool keep = kind == PacketKind::Message || flag > 4;
        if (result && (keep || receipt)) {
            m_inFlight.push_back({connection, connection->bytesWritten(), destination, flag, toName,
                                  text, replyTo, storedRow, 0, receipt, receipt ? wire : QByteArray()});
            if (storedRow != 0 && m_core.database())
                m_core.database()->pending().inFlight.insert(storedRow);
            if (!m_inFlightTimer->isActive())
                m_inFlightTimer->start();
        }
        if (!result && keep)
            result = m_core.InsertSuspended(destination, flag, toName, text, replyTo, QDateTime(), true);
        if (!result && receipt && !isOwnComputer(destination)) {
            // The connection broke under the write: nothing of it left, it waits for the next.
            InFlight owed{nullptr, 0, destination, flag, QString(), QString(), QString(), 0, 0, true, QByteArray()};
            owed.receipt = true;
            owed.wire = wire;
            keepUnsent(owed);
            result = true;
        }
        return result;
    }

    if (m_config.socketsOn && toAll && kind >= 1 && kind <= 6 && flag < 5) {
        SendNoticeToListedHosts(kind);
        if (!m_config.onlyListed)
            SendNotice(kind, QStringLiteral("*"));
    }
    // No connection to him and no datagram transport: the message is kept (the next passes try
    // to connect again), not reported as sent.
    if (kind == PacketKind::Message && !toAll && !isOwnComputer(destination)
        && !(m_config.mailslotsOn && m_mailslot)) {
        if (storedRow != 0)
            return false;
        return m_core.InsertSuspended(destination, flag, toName, text, replyTo, QDateTime(), true);
    }
    Packet packet = PacketCodec::ParsePacket(wire, m_codec);
    if (kind == PacketKind::Message)
        m_core.ArchiveMessage(packet, toName);
    if (!isOwnComputer(destination)) {
        if (m_config.mailslotsOn && m_mailslot) {
            if (!m_mailslot->writeMailslot(wire + '\0', destination) && !m_config.socketsOn) {
                qCWarning(lcNet) << "cannot write to the mailslot of" << destination
                                 << "(no route to it, or the system refused the datagram)";
                if (!m_stopping)
                    m_tree.ShowTransportError(kCouldnt, kSend, kAMessage);
                Stop();
                return false;
            }
        }
    } else {
        DispatchPacket(packet);
    }
    return true;
}

bool CNetwork::SendOnConnection(CPeerConnection* connection, const QByteArray& text,
                                const QString& destination)
{
    if (!connection || connection->isBroken() || !connection->isOpen()) {
        if (connection && connection->isBroken())
            connection->deleteLater();
        SendNotice(PacketKind::Hello, destination);
        return false;
    }
    if (connection->sendFrame(text))
        return true;
    // The connection broke under the write: the user is gone until he announces himself again.
    connection->deleteLater();
    m_tree.UpdateUser(destination, QString(), PacketKind::Leaving, nullptr, PacketFlag::ChatLeft);
    SendNotice(PacketKind::Hello, destination);
    showText(kCouldNotSend);
    return false;
}

void CNetwork::checkInFlight()
{
    // Drop what the peers acknowledged; requeue what sits on a connection that broke.
    QSet<QString> lost;
    QList<qint64> delivered;
    // The peer's system has it: its stored row goes, and the time is noted.
    const auto acknowledged = [&](InFlight& f) {
        if (f.rowId != 0)
            delivered.append(f.rowId);
        f.rowId = 0;
        f.ackedAt = m_clock.elapsed() + 1;
    };
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        CPeerConnection* c = it->connection;
        if (c && !c->isBroken()) {
            if (it->ackedAt == 0 && c->bytesWritten() - c->unacknowledgedBytes() >= it->endOffset)
                acknowledged(*it);
            // Acknowledged is not yet archived: the peer's program reads what its system took
            // in a moment later. Kept a little while, for a reset (below).
            if (it->ackedAt != 0 && m_clock.elapsed() + 1 - it->ackedAt > kAckedKeepMs) {
                qCDebug(lcDelivery) << "arrived" << it->destination << "end" << it->endOffset;
                it = m_inFlight.erase(it);
            }
            else
                ++it;
            continue;
        }
        InFlight f = *it;
        it = m_inFlight.erase(it);
        if (c)
            qCDebug(lcDelivery) << "ended" << f.destination << "end" << f.endOffset << "acked at" << f.ackedAt
                                << "written" << c->bytesWritten() << "acknowledged" << c->acknowledgedBytes()
                                << "by peer" << c->closedByPeer() << "reset" << c->wasReset();
        else
            qCDebug(lcDelivery) << "ended" << f.destination << "end" << f.endOffset << "acked at" << f.ackedAt
                                << "connection gone";
        if (f.ackedAt == 0 && c && f.endOffset <= c->acknowledgedBytes())
            acknowledged(f); // before the end, though not yet looked at
        // Acknowledged by the peer's system is not yet archived by his program. When the link
        // died, or we ended the connection, his program runs on and reads them. When the peer
        // reset it, his program ended with bytes unread; when he closed it without saying that
        // he leaves, his program may have died between reading and archiving. Then the messages
        // acknowledged just before go again (some may arrive twice: the protocol gives no way
        // to tell). A copy that quits in order announces it, and has archived what it read.
        if (f.ackedAt != 0) {
            // A receipt his system took counts as given: sent again, it would be told twice
            // (it names no message), and one lost with his program matters less.
            if (f.receipt || !c || !c->closedByPeer())
                continue;
            if (!c->wasReset()) {
                m_doubtful.emplace_back(m_clock.elapsed() + kLeavingWaitMs, f);
                continue;
            }
        }
        lost.insert(f.destination);
        if (f.rowId != 0) {
            // Its stored row is still there: it goes with the next pass once he is back.
            if (MessageDatabase* db = m_core.database())
                db->pending().inFlight.remove(f.rowId);
            continue;
        }
        // A message the table refuses now (a full disk) waits here and is tried again with
        // every delivery pass: it was accepted for sending and must not be lost meanwhile.
        keepUnsent(f);
    }
    dropDeliveredRows(delivered);
    while (!m_doubtful.empty() && m_doubtful.front().first <= m_clock.elapsed()) {
        const InFlight f = m_doubtful.front().second;
        m_doubtful.pop_front();
        const auto left = m_leftInOrder.constFind(f.destination);
        if (left != m_leftInOrder.cend() && m_clock.elapsed() - *left < kLeftInOrderMs)
            continue;
        keepUnsent(f);
        lost.insert(f.destination);
    }
    if (!m_unsaved.empty())
        storeUnsaved(false);
    if (m_inFlight.empty() && m_doubtful.empty())
        m_inFlightTimer->stop();
    // The peers behind those connections are unreachable: as when a write fails, the user
    // leaves (his rows go off line with him), a hello asks him to connect back, the user is told,
    // and we keep knocking until he is back.
    for (const QString& computer : std::as_const(lost)) {
        m_tree.UpdateUser(computer, QString(), PacketKind::Leaving, nullptr, PacketFlag::ChatLeft);
        SendNotice(PacketKind::Hello, computer);
        rememberLostPeer(computer);
    }
    if (!lost.isEmpty())
        showText(kCouldNotSend);
}

void CNetwork::keepUnsent(const InFlight& f)
{
    if (!f.receipt) {
        m_unsaved.push_back(f);
        return;
    }
    if (m_receiptsOwed.size() >= kMaxReceiptsOwed)
        m_receiptsOwed.pop_front();
    m_receiptsOwed.emplace_back(m_clock.elapsed(), f);
}

void CNetwork::sendOwedReceipts()
{
    // In the order they were written; those of users still without a connection wait.
    std::deque<std::pair<qint64, InFlight>> owed;
    owed.swap(m_receiptsOwed);
    for (auto& [since, f] : owed) {
        if (m_clock.elapsed() - since > kReceiptOwedMs)
            continue;
        CPeerConnection* c = receiptLink(f.destination);
        if (c && resendReceipt(c, f))
            continue;
        if (m_config.mailslotsOn && m_mailslot && (refusedRecently(f.destination) || heardOnlyByDatagram(f.destination))) {
            m_mailslot->writeMailslot(f.wire + '\0', f.destination); // by datagram
            continue;
        }
        m_receiptsOwed.emplace_back(since, f);
    }
}

bool CNetwork::resendReceipt(CPeerConnection* connection, const InFlight& owed)
{
    if (m_stopped || owed.wire.isEmpty() || !SendOnConnection(connection, owed.wire, owed.destination))
        return false;
    InFlight f = owed;
    f.connection = connection;
    f.endOffset = connection->bytesWritten();
    f.ackedAt = 0;
    m_inFlight.push_back(f);
    if (!m_inFlightTimer->isActive())
        m_inFlightTimer->start();
    return true;
}

bool CNetwork::isRepeatedReceipt(const Packet& packet)
{
    // Receipts carry no reference to their message; two of the same kind written in the same
    // second are the same bytes. What tells a repeat from a second receipt is the connection:
    // the sender writes a receipt again only after the connection that carried it ended.
    const qint64 now = m_clock.elapsed();
    const QString key = packet.computer + QLatin1Char('\x01') + packet.id + QLatin1Char('\x01')
                        + QString::number(packet.flag);
    const bool byDatagram = !packet.cameByConnection;
    auto it = m_receiptsSeen.find(key);
    if (it != m_receiptsSeen.end() && now - it->at <= kReceiptOwedMs + kLeftInOrderMs) {
        const bool sameWay = byDatagram ? it->byDatagram
                                        : !it->byDatagram && it->connection && it->connection == packet.connection;
        if (!sameWay && it->count > 0) {
            --it->count; // one that came before is told already
            qCDebug(lcDelivery) << "repeated receipt" << packet.computer << packet.id << "dropped";
            return true;
        }
        if (sameWay) {
            ++it->count;
            it->at = now;
            return false;
        }
    }
    if (m_receiptsSeen.size() >= qsizetype(kMaxReceiptsOwed))
        m_receiptsSeen.removeIf([now](const auto& e) { return now - e.value().at > kReceiptOwedMs + kLeftInOrderMs; });
    if (m_receiptsSeen.size() >= qsizetype(kMaxReceiptsOwed))
        m_receiptsSeen.clear(); // a flood of made-up receipts: forget rather than grow
    m_receiptsSeen.insert(key, {packet.connection, byDatagram, 1, now});
    return false;
}

CPeerConnection* CNetwork::receiptLink(const QString& computer)
{
    // For a listed user one is opened when there is none; nobody is called up for a receipt.
    bool waiting = false;
    return findUser(computer, false).isValid() ? linkFor(computer, &waiting) : openLinkTo(computer);
}

bool CNetwork::refusedRecently(const QString& computer) const
{
    const auto refused = m_connectFailed.constFind(computer);
    return refused != m_connectFailed.cend() && m_clock.elapsed() - *refused < kConnectFailedMs;
}

void CNetwork::noteLeaving(const QString& computer)
{
    noteTime(m_leftInOrder, computer, m_clock.elapsed(), kLeftInOrderMs);
}

void CNetwork::settleInFlight(int waitMs)
{
    // The program ends: what the peers' systems acknowledge within waitMs has arrived (its
    // stored row goes). The rest is kept for the next start, its row left in place or the
    // message stored anew, since the bytes may never leave this machine; should they arrive
    // after all, the message comes twice, which beats never.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QList<qint64> delivered;
        for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
            CPeerConnection* c = it->connection;
            if (it->ackedAt != 0 || (c && it->endOffset <= c->acknowledgedBytes())
                || (c && !c->isBroken() && c->bytesWritten() - c->unacknowledgedBytes() >= it->endOffset)) {
                if (it->rowId != 0)
                    delivered.append(it->rowId);
                it = m_inFlight.erase(it);
            } else {
                ++it;
            }
        }
        dropDeliveredRows(delivered);
        if (m_inFlight.empty() || waited.elapsed() >= waitMs)
            break;
        QThread::msleep(10);
    }
    // Messages of peers that closed their connections: delivered when the peer announced that
    // he leaves, else kept.
    for (const auto& d : m_doubtful) {
        const auto left = m_leftInOrder.constFind(d.second.destination);
        if (left == m_leftInOrder.cend() || m_clock.elapsed() - *left >= kLeftInOrderMs)
            keepUnsent(d.second);
    }
    m_doubtful.clear();
    for (const InFlight& f : m_inFlight) {
        if (f.rowId == 0)
            keepUnsent(f);
        else if (MessageDatabase* db = m_core.database())
            db->pending().inFlight.remove(f.rowId);
    }
    m_inFlight.clear();
    m_inFlightTimer->stop();
}

void CNetwork::dropDeliveredRows(const QList<qint64>& rows)
{
    MessageDatabase* db = m_core.database();
    if (rows.isEmpty() || !db)
        return;
    for (const qint64 row : rows)
        db->pending().inFlight.remove(row);
    if (!db->isOpen())
        return;
    // One commit for all of them (a pass hands over thousands at once). A row the file cannot
    // drop now is remembered as handed over: not sent again while we run.
    QSqlQuery tx(db->connection());
    const bool own = tx.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QList<qint64> kept;
    for (const qint64 row : rows)
        if (!SuspendedStore::deleteSuspended(*db, row))
            kept.append(row);
    if (own && !tx.exec(QStringLiteral("COMMIT"))) {
        tx.exec(QStringLiteral("ROLLBACK"));
        kept = rows;
    }
    for (const qint64 row : std::as_const(kept))
        db->pending().handedOver.insert(row);
}

void CNetwork::storeUnsaved(bool last)
{
    MessageDatabase* db = m_core.database();
    // With the database closed (switched off, or it could not be opened) there is no table to
    // put them into, as for every message kept for later.
    if (!db || !db->isOpen()) {
        m_unsaved.clear();
        return;
    }
    while (!m_unsaved.empty()) {
        const InFlight& f = m_unsaved.front();
        if (!SuspendedStore::store(*db, f.destination, f.flag, f.toName, f.text, f.replyTo, QDateTime(), false))
            break;
        m_unsaved.pop_front();
    }
    if (last && !m_unsaved.empty()) {
        m_unsaved.clear();
        showText(kCouldNotKeep);
    }
}

qint64 CNetwork::repairPeriodMs() const
{
    const qint64 peers = m_tree.allItem().isValid() ? m_tree.rowCount(m_tree.allItem()) : 0;
    return std::clamp(peers * kRepairPerPeerMs, kRepairMinMs, kRepairMaxMs);
}

void CNetwork::scheduleRepair(bool first)
{
    // A test may ask for a short period (seconds) to see a repair within its time.
    qint64 period = repairPeriodMs();
    bool ok = false;
    if (const int seconds = qEnvironmentVariableIntValue("QUILLMERE_PRESENCE_REPAIR", &ok); ok && seconds > 0)
        period = qint64(seconds) * 1000;
    else if (first)
        return m_repairTimer->start(QRandomGenerator::global()->bounded(kFirstRepairMinMs, kFirstRepairMaxMs + 1));
    const qint64 spread = period / 4;
    m_repairTimer->start(int(period - spread + QRandomGenerator::global()->bounded(2 * spread + 1)));
}

void CNetwork::repairPresence()
{
    if (m_stopped || !m_config.socketsOn || !m_noticeSocket)
        return;
    // The status notice, not a hello: a hello asks every copy to connect to us; a status notice
    // makes only those connect that do not list us.
    const quint8 status = ownStatus();
    SendNoticeToListedHosts(status);
    if (!m_config.onlyListed)
        SendNotice(status, QStringLiteral("*"));
    scheduleRepair();
}

void CNetwork::rememberLostPeer(const QString& computer)
{
    if (m_lostPeers.size() >= kMaxLostPeers && !m_lostPeers.contains(computer))
        return;
    m_lostPeers.insert(computer, QDateTime::currentDateTime());
    if (!m_retryTimer->isActive())
        m_retryTimer->start();
}

void CNetwork::knockOnLostPeers()
{
    // A peer whose link failed never hears the hello we sent at that moment; nothing in the
    // protocol announces him again when the link returns. So we repeat the hello to him (by his
    // last known address) until he shows up or a day has passed.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto it = m_lostPeers.begin(); it != m_lostPeers.end();) {
        if (findUser(it.key(), false).isValid() || it.value().secsTo(now) > 24 * 3600) {
            it = m_lostPeers.erase(it);
            continue;
        }
        const QHostAddress address = m_peerAddresses.value(it.key());
        SendNotice(PacketKind::Hello, address.isNull() ? it.key() : address.toString());
        ++it;
    }
    if (m_lostPeers.isEmpty())
        m_retryTimer->stop();
}

// ---------------------------------------------------------------------------------------------
// Notices

QList<QHostAddress> CNetwork::broadcastAddresses() const
{
    // The limited broadcast where it is routable, and every interface's own broadcast address
    // so that hosts of the local networks hear us even without a default route.
    QList<QHostAddress> out{QHostAddress::Broadcast};
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || !(iface.flags() & QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry& e : iface.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.broadcast().isNull()
                && !out.contains(e.broadcast()))
                out.append(e.broadcast());
    }
    return out;
}

void CNetwork::SendNotice(quint8 kind, const QString& host)
{
    if (!m_noticeSocket)
        return;
    const QByteArray notice = PacketCodec::BuildNotice(kind, QDateTime::currentDateTime(),
                                                       m_core.GetLocalComputerName(), m_codec);
    if (notice.isEmpty())
        return;
    if (host == QLatin1String("*")) {
        for (const QHostAddress& a : broadcastAddresses())
            m_noticeSocket->writeDatagram(notice, a, m_config.portBroadcast);
        return;
    }
    QHostAddress address;
    if (address.setAddress(host)) {
        m_noticeSocket->writeDatagram(notice, address, m_config.portBroadcast);
        return;
    }
    // A computer name: look it up without blocking; the notice goes when the answer comes.
    QPointer<QUdpSocket> socket = m_noticeSocket;
    const quint16 port = m_config.portBroadcast;
    QHostInfo::lookupHost(host, this, [socket, notice, port](const QHostInfo& info) {
        if (!socket)
            return;
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                socket->writeDatagram(notice, a, port);
                return;
            }
    });
}

void CNetwork::SendNoticeToListedHosts(quint8 kind)
{
    if (!m_noticeSocket)
        return;
    const QByteArray notice = PacketCodec::BuildNotice(kind, QDateTime::currentDateTime(),
                                                       m_core.GetLocalComputerName(), m_codec);
    if (notice.isEmpty())
        return;
    // The leaving notice has no later: it goes to the listed addresses before the socket closes.
    if (kind == PacketKind::Leaving)
        m_listed->sendToAddressesNow(NetConfig::hostListPath(m_core), notice);
    else
        m_listed->start(NetConfig::hostListPath(m_core), notice);
}

void CNetwork::readNotices()
{
    // A batch at a time, then back to the event loop: under a flood of notices the loop would
    // otherwise never end, and nothing else (the user, the peers, the deletion of what the
    // notices set off) would get its turn. The socket reports the datagrams left at once.
    for (int batch = 0; batch < kNoticeBatch && m_noticeSocket && m_noticeSocket->hasPendingDatagrams();
         ++batch) {
        QHostAddress from;
        QByteArray buf(41, Qt::Uninitialized);
        const qint64 n = m_noticeSocket->readDatagram(buf.data(), buf.size(), &from);
        if (n <= 0)
            continue;
        buf.truncate(n);
        const auto notice = PacketCodec::ParseNotice(buf, m_codec);
        if (!notice || notice->kind == 0)
            continue;
        // The same notice arrives more than once (limited and subnet broadcast, listed hosts).
        // Copies are recognised by stamp AND computer: two copies that start in the same second
        // must both be heard, so the stamp alone is not enough.
        const QString key = notice->stamp + QLatin1Char('\x01') + notice->computer
                            + QLatin1Char('\x01') + QString::number(notice->kind);
        const qint64 now = m_clock.elapsed();
        if (const auto seen = m_recentNotices.constFind(key);
            seen != m_recentNotices.cend() && now - *seen < kRecentNoticeMs)
            continue;
        if (m_recentNotices.size() >= kMaxRecentNotices)
            m_recentNotices.removeIf([now](const auto& e) { return now - e.value() >= kRecentNoticeMs; });
        if (m_recentNotices.size() < kMaxRecentNotices)
            m_recentNotices.insert(key, now);
        if (from.protocol() == QAbstractSocket::IPv6Protocol) {
            bool ok = false;
            const QHostAddress v4(from.toIPv4Address(&ok));
            if (ok)
                from = v4;
        }
        OnPresenceNotice(notice->computer, notice->kind, from);
    }
}

void CNetwork::OnPresenceNotice(const QString& computer, quint8 kind, const QHostAddress& from)
{
    if (!m_config.socketsOn || m_stopped)
        return;
    if (!isOwnComputer(computer))
        learnAddress(computer, from);
    if (m_heardByNotice.size() < kMaxLostPeers)
        m_heardByNotice.insert(computer);
    if (kind == PacketKind::Leaving)
        noteLeaving(computer);
    const QModelIndex connected = findUser(computer, true);
    if (connected.isValid() && kind != PacketKind::Hello) {
        m_tree.UpdateUser(computer, QString(), kind, nullptr, kNoChatEvent);
        return;
    }
    if (!connected.isValid() && kind == PacketKind::Leaving)
        return;
    if (isOwnComputer(computer)) {
        SendPacket(ownStatus(), computer, nullptr, 0);
        return;
    }
    connectTo(computer, from);
}

void CNetwork::connectTo(const QString& computer, const QHostAddress& address)
{
    auto* connection = new CPeerConnection(new QTcpSocket, m_codec, this);
    connection->setPeerName(computer);
    adoptConnection(connection);
    connect(connection, &CPeerConnection::connected, this, [this, connection, computer] {
        // The peer records this connection for us when our introduction arrives; we record it
        // for him too, or our messages to him would go by datagram until he first spoke on it.
        if (!SendPacket(ownStatus(), computer, connection, 0))
            return;
        // A notice names its sender without proof: a connection to another address than the
        // one that holds the name is recorded only once he answers there (claimHolds).
        if (!claimHolds(computer, connection))
            return;
        m_tree.SetUserConnection(computer, connection);
        m_connectFailed.remove(computer);
        // Messages that waited for this connection go now, before anything newer can.
        if (m_waitingForLink.contains(computer))
            SendDueSuspended();
    });
    connect(connection, &CPeerConnection::connectFailed, this, [this, computer] {
        if (!m_heardOnConnection.contains(computer)) {
            // Never heard on a connection, and none can be made to him: he runs without the
            // socket transport (or a firewall keeps us out), and datagrams are the way to him
            // for a while.
            noteTime(m_connectFailed, computer, m_clock.elapsed(), kConnectFailedMs);
        } else if (findUser(computer, false).isValid() && !findUser(computer, true).isValid()) {
            // He spoke on connections before: his program is not running any more, or his link
            // is down. As when a write fails, he is gone (his kept messages go off line with him) until
            // he answers a knock. A copy that quit while we were cut off is still listed so.
            m_tree.UpdateUser(computer, QString(), PacketKind::Leaving, nullptr, PacketFlag::ChatLeft);
            SendNotice(PacketKind::Hello, computer);
            rememberLostPeer(computer);
        }
    });
    connect(connection, &CPeerConnection::connectFailed, connection, &QObject::deleteLater);
    connection->connectToPeer(address, computer, m_config.portNormal, m_config.waitConnectTime);
}

CPeerConnection* CNetwork::linkFor(const QString& computer, bool* waiting)
{
    *waiting = false;
    if (!m_config.socketsOn || m_stopped || computer.isEmpty())
        return nullptr;
    const QModelIndex linked = findUser(computer, true);
    if (CPeerConnection* c = linked.isValid() ? m_tree.UserConnection(linked) : nullptr; c && c->isOpen())
        return c;
    if (CPeerConnection* c = openLinkTo(computer))
        return c;
    for (const QPointer<CPeerConnection>& c : std::as_const(m_connections))
        if (c && !c->isBroken() && !c->isOpen() && c->peerName() == computer) {
            *waiting = true; // being opened
            return nullptr;
        }
    if (refusedRecently(computer) || heardOnlyByDatagram(computer))
        return nullptr;
    connectTo(computer, m_peerAddresses.value(computer));
    *waiting = true;
    return nullptr;
}

bool CNetwork::heardOnlyByDatagram(const QString& computer) const
{
    // A copy with the socket transport announces itself with presence notices and connects to
    // us when it hears ours; one heard only in mailslot datagrams runs without sockets, and
    // nothing will ever carry a connection to it: what goes to it goes by datagram, at once.
    return m_config.mailslotsOn && m_mailslot && !m_heardOnConnection.contains(computer)
           && !m_heardByNotice.contains(computer);
}

// ---------------------------------------------------------------------------------------------
// Connections

void CNetwork::acceptConnections()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        if (!socket)
            break;
        adoptConnection(new CPeerConnection(socket, m_codec, this, m_config.waitConnectTime));
    }
}

int CNetwork::connectionLimit() const
{
    if (m_connectionLimit > 0)
        return m_connectionLimit;
    qint64 limit = kMaxConnections;
#ifdef Q_OS_UNIX
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY)
        limit = std::min<qint64>(limit, qint64(descriptors.rlim_cur) - kReservedDescriptors);
#endif
    return int(std::max<qint64>(limit, kMinConnections));
}

int CNetwork::connectionCount() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [](const QPointer<CPeerConnection>& c) { return !c.isNull(); }));
}

CPeerConnection* CNetwork::connectionToDrop() const
{
    // In this order, the oldest of each kind: a connection that is going anyway; one accepted
    // on which nobody introduced himself (idle connections of a storm); one of ours still
    // connecting (answers to a flood of notices); one that no user's entry records. Only when
    // every connection carries a user does the oldest of them go.
    CPeerConnection* anonymous = nullptr;
    CPeerConnection* connecting = nullptr;
    CPeerConnection* unrecorded = nullptr;
    for (const QPointer<CPeerConnection>& c : m_connections) {
        if (!c)
            continue;
        if (c->isBroken())
            return c;
        if (!c->isOpen()) {
            if (!connecting)
                connecting = c;
        } else if (c->peerName().isEmpty()) {
            if (!anonymous)
                anonymous = c;
        } else if (!unrecorded) {
            const QModelIndex user = findUser(c->peerName(), true);
            if (!user.isValid() || m_tree.UserConnection(user) != c)
                unrecorded = c;
        }
    }
    if (anonymous)
        return anonymous;
    if (connecting)
        return connecting;
    if (unrecorded)
        return unrecorded;
    for (const QPointer<CPeerConnection>& c : m_connections)
        if (c)
            return c;
    return nullptr;
}

void CNetwork::adoptConnection(CPeerConnection* connection)
{
    m_connections.removeAll(nullptr);
    const int limit = connectionLimit();
    while (m_connections.size() >= limit) {
        CPeerConnection* victim = connectionToDrop();
        if (!victim)
            break;
        m_connections.removeOne(victim);
        if (!victim->peerName().isEmpty() && victim->isOpen())
            qCWarning(lcNet).nospace().noquote() << "connection to " << victim->peerName() << " closed for room ("
                                        << m_connections.size() + 1 << " connections, at most " << limit
                                        << "); he stays listed and is connected again when needed";
        // Closed now, not when the event loop comes round: in a storm the descriptors must be
        // free before the next accept.
        victim->abort();
        victim->deleteLater();
    }
    m_connections.append(connection);
    connect(connection, &CPeerConnection::framesReceived, this,
            [this, connection](const QList<QByteArray>& texts) { onFrames(connection, texts); });
    connect(connection, &CPeerConnection::broken, this,
            [this, connection] { onConnectionBroken(connection); });
}

void CNetwork::onAcceptError()
{
    // The listener could not take a connection (the process is out of descriptors) and stopped
    // accepting. It also keeps that error for good: from now on every round of accepting would
    // end in the same error and stop again. So a little later, when descriptors may be free
    // again, a fresh listener takes over the same listening socket (connections waiting in its
    // queue stay there): a storm of connections must not shut the door on copies that come later.
    if (m_listenerRenewal)
        return;
    m_listenerRenewal = true;
    QTimer::singleShot(kAcceptRetryMs, this, [this] {
        m_listenerRenewal = false;
        renewListener();
    });
}

void CNetwork::renewListener()
{
    if (!m_listener)
        return;
#ifdef Q_OS_UNIX
    const int descriptor = ::dup(int(m_listener->socketDescriptor()));
    if (descriptor >= 0) {
        auto* fresh = new QTcpServer(this);
        if (fresh->setSocketDescriptor(descriptor)) {
            acceptConnections(); // what the old one took but nobody collected yet
            delete m_listener;
            m_listener = fresh;
            connect(m_listener, &QTcpServer::newConnection, this, &CNetwork::acceptConnections);
            connect(m_listener, &QTcpServer::acceptError, this, &CNetwork::onAcceptError);
            // Whatever queued up meanwhile.
            if (m_listener->hasPendingConnections())
                acceptConnections();
            return;
        }
        delete fresh;
        ::close(descriptor);
    }
#endif
    // Still no descriptor to spare (or no way to share the socket): try again on the old one.
    m_listener->resumeAccepting();
}

void CNetwork::learnAddress(const QString& computer, const QHostAddress& address)
{
    if (address.isNull() || computer.isEmpty())
        return;
    if (m_peerAddresses.size() < kMaxPeerAddresses || m_peerAddresses.contains(computer))
        m_peerAddresses.insert(computer, address);
    if (m_mailslot)
        m_mailslot->learnAddress(computer, address);
}

void CNetwork::onFrames(CPeerConnection* connection, const QList<QByteArray>& texts)
{
    // The rows archived for these packets are committed together, before we return to the event
    // loop and so before any confirmation they caused leaves.
    ArchiveBatch batch(m_core.database());
    for (const QByteArray& text : texts) {
        onFrame(connection, text);
        if (connection->isBroken())
            break;
    }
}

void CNetwork::onFrame(CPeerConnection* connection, const QByteArray& text)
{
    Packet p = PacketCodec::ParsePacket(text, m_codec);
    p.connection = connection;
    p.cameByConnection = true;
    if (!p.computer.isEmpty() && m_heardOnConnection.size() < kMaxLostPeers)
        m_heardOnConnection.insert(p.computer);
    if (!p.computer.isEmpty() && p.computer != connection->peerName()) {
        if (!isOwnComputer(p.computer) && !claimHolds(p.computer, connection))
            return; // dropped: a known copy holds that name
        connection->setPeerName(p.computer);
        if (!isOwnComputer(p.computer))
            learnAddress(p.computer, connection->peerAddress());
    }
    DispatchPacket(p);
}

bool CNetwork::claimHolds(const QString& computer, CPeerConnection* claimant)
{
    // A computer name on line with a working connection is not handed to a second host on its
    // word: the protocol has no proof of who is who, so a host that introduces itself as a
    // colleague would otherwise receive his messages. The claim counts once the known address
    // has stopped answering as that name; until then the claimant's connection is dropped. A
    // copy that restarts or moves has ended its old connection, so it is believed at once; one
    // whose address changed under a running program is believed a few seconds later, when the
    // knock at the old address finds nobody (or another name).
    const QModelIndex known = findUser(computer, true);
    CPeerConnection* holder = known.isValid() ? m_tree.UserConnection(known) : nullptr;
    if (!holder || holder == claimant || !holder->isOpen() || holder->peerName() != computer
        || holder->peerAddress() == claimant->peerAddress())
        return true;
    ++m_rejectedClaims;
    qCWarning(lcNet).nospace().noquote() << "refused " << claimant->peerAddress().toString() << " as " << computer
                               << ": that name is on line at " << holder->peerAddress().toString()
                               << " (" << m_rejectedClaims << " refused so far); asking there";
    knockForClaim(computer, holder, claimant->peerAddress());
    claimant->abort();
    return false;
}

void CNetwork::knockForClaim(const QString& computer, CPeerConnection* holder, const QHostAddress& claimed)
{
    if (m_knocking.contains(computer) || m_stopped)
        return;
    m_knocking.insert(computer);
    const QPointer<CPeerConnection> known = holder;
    const QHostAddress oldAddress = holder->peerAddress();
    auto* knock = new CPeerConnection(new QTcpSocket, m_codec, this);
    adoptConnection(knock);
    // The claim is believed: the old connection goes, and we connect to the new address.
    const auto believe = [this, computer, known, claimed, oldAddress] {
        qCWarning(lcNet).nospace().noquote() << computer << " answers no more at " << oldAddress.toString()
                                   << "; taken to be at " << claimed.toString();
        if (known)
            known->abort();
        connectTo(computer, claimed);
    };
    connect(knock, &CPeerConnection::connected, this, [this, knock, computer] {
        SendPacket(ownStatus(), computer, knock, 0); // he answers a connection he has not recorded
    });
    connect(knock, &CPeerConnection::framesReceived, this,
            [this, knock, computer, believe](const QList<QByteArray>& texts) {
                if (!m_knocking.remove(computer) || texts.isEmpty())
                    return;
                const Packet first = PacketCodec::ParsePacket(texts.first(), m_codec);
                if (first.computer != computer)
                    believe();
                knock->disconnect(this);
            });
    connect(knock, &CPeerConnection::connectFailed, this, [this, knock, computer, believe] {
        if (m_knocking.remove(computer))
            believe();
        knock->deleteLater();
    });
    connect(knock, &CPeerConnection::broken, this, [this, computer, believe] {
        if (m_knocking.remove(computer))
            believe();
    });
    // Something there takes the connection and says nothing: the name stays where it is, and a
    // later claim may ask again.
    QTimer::singleShot(3 * kKnockSeconds * 1000, knock, [this, knock, computer] {
        if (m_knocking.remove(computer))
            knock->abort();
    });
    knock->connectToPeer(oldAddress, QString(), m_config.portNormal, kKnockSeconds);
}

CPeerConnection* CNetwork::openLinkTo(const QString& computer) const
{
    // When copies start together, the connection we open on a peer's notice often completes
    // before his first datagram has put him in the tree; then nothing records it for him, and,
    // since he knows us already, he never answers on it. Presence heard by datagram takes that
    // connection, as long as no other is recorded for him.
    if (computer.isEmpty() || findUser(computer, true).isValid())
        return nullptr;
    for (const QPointer<CPeerConnection>& c : m_connections)
        if (c && c->isOpen() && c->peerName() == computer)
            return c;
    return nullptr;
}

void CNetwork::onConnectionBroken(CPeerConnection* connection)
{
    // Messages still unacknowledged on it go back to the store right away.
    checkInFlight();
    if (connection->hadReadError())
        showText(kErrorReading);
    connection->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool CNetwork::isPlausible(const Packet& packet)
{
    // The parser never rejects, so anything that reaches a port becomes a packet. A real copy
    // always sends a 14-digit stamp and a computer name of 1 to 15 printable characters; bytes
    // that lack them are noise (or an attack), not a message from a colleague.
    if (packet.computer.isEmpty() || packet.computer.size() > 15 || packet.id.size() < 15)
        return false;
    for (int i = 0; i < 14; ++i)
        if (!packet.id.at(i).isDigit())
            return false;
    for (const QChar c : packet.computer)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('*'))
            return false;
    return true;
}

void CNetwork::DispatchPacket(const Packet& packet)
{
    if (!isPlausible(packet))
        return;
    const bool own = isOwnComputer(packet.computer);
    if (own && !showMe())
        return;
    switch (packet.kind) {
    case PacketKind::Message:
        if (!own)
            m_core.ArchiveMessage(packet, QString());
        // A full queue refuses it (it is in the archive all the same); no sound for it then.
        if (m_incoming.append(packet))
            Q_EMIT newMessage(packet);
        if (packet.flag == 1 || packet.flag == 3)
            SendPacket(PacketKind::Confirmation, packet.computer, packet.connection, 1);
        break;
    case PacketKind::InfoRequest: {
        const Settings& s = m_core.settings();
        InfoRecord info;
        info.name = s.text(SettingKey::Name);
        info.department = s.text(SettingKey::Depatment);
        info.job = s.text(SettingKey::Job);
        info.room = s.text(SettingKey::Room);
        info.phone = s.text(SettingKey::Phone);
        info.version = InfoRecord::versionText(CAppCore::versionHigh(), CAppCore::versionLow());
        info.hideComputer = s.number(SettingKey::NoShowC) != 0;
        SendPacket(PacketKind::InfoReply, packet.computer, packet.connection, 0, QString(),
                   info.build());
        break;
    }
    case PacketKind::InfoReply:
        m_incoming.append(packet);
        break;
    case PacketKind::Confirmation:
        if (!own && isRepeatedReceipt(packet))
            return;
        showText(packet.flag == 1 ? kReceivedBy : kReadBy, packet.nick);
        Q_EMIT confirmationReceived(packet.flag, packet.nick);
        break;
    default:
        switch (packet.flag) {
        case PacketFlag::ChatLine:
            if (!own)
                Q_EMIT chatLineReceived(packet.nick + QStringLiteral("> ") + packet.text, packet);
            break;
        case PacketFlag::ChatJoined:
        case PacketFlag::ChatLeft:
        case PacketFlag::ChatPresent:
            m_tree.UpdateUser(packet.computer, packet.nick, packet.kind, packet.connection, packet.flag);
            break;
        case PacketFlag::FileOffer:
            if (packet.connection)
                Q_EMIT fileOffered(packet);
            break;
        default: {
            if (packet.kind == PacketKind::Leaving)
                noteLeaving(packet.computer);
            // A peer that introduces himself on a connection we have not recorded for him opened
            // it because he does not list us (he missed our start, or took us for gone): he gets
            // our status back on it, as a newcomer does. Else he never would, as we list him.
            bool introduced = false;
            if (packet.connection && !own && packet.kind != PacketKind::Leaving) {
                const QModelIndex known = findUser(packet.computer, false);
                introduced = known.isValid() && m_tree.UserConnection(known) != packet.connection;
            }
            if ((m_tree.UpdateUser(packet.computer, packet.nick, packet.kind,
                                   packet.connection ? packet.connection.data() : openLinkTo(packet.computer),
                                   kNoChatEvent)
                 || introduced)
                && !own)
                SendPacket(ownStatus(), packet.computer, packet.connection, 0);
            break;
        }
        }
    }
    Q_EMIT packetDispatched(packet);
}

// ---------------------------------------------------------------------------------------------
// Suspended delivery

bool CNetwork::SendDueSuspended()
{
    if (!m_unsaved.empty())
        storeUnsaved(false);
    if (!m_receiptsOwed.empty())
        sendOwedReceipts();
    if (!m_core.IsDatabaseOpen())
        return false;
    return SuspendedStore::SendDueSuspended(*m_core.database(), *this, QDateTime::currentDateTime());
}

bool CNetwork::isUserPresent(const QString& computer)
{
    return findUser(computer, false).isValid();
}

bool CNetwork::sendSuspended(quint8 kind, const QString& to, quint8 flag, const QString& toName,
                             const QString& text, const QString& replyTo)
{
    const QModelIndex found = findUser(to, false);
    CPeerConnection* connection = found.isValid() ? m_tree.UserConnection(found) : nullptr;
    if (!connection && found.isValid()) {
        // A user who comes back is often heard by datagram first, a moment before his entry
        // records a connection. Kept messages wait for that connection (or take one that is open
        // already) rather than go as datagrams: a receiver busy with hundreds of them drops
        // datagrams, and nobody would know.
        bool waiting = false;
        connection = linkFor(to, &waiting);
        if (!connection && waiting)
            return false; // the pass after the connection sends it
    }
    return SendPacket(kind, to, connection, flag, toName, text, replyTo);
}

bool CNetwork::sendToAll(quint8 kind, quint8 flag, const QString& toName, const QString& text,
                         const QString& replyTo)
{
    // A message to everybody that was kept for later goes, when due, to everybody on line then,
    // as "Write to all" does.
    m_tree.SendToGroup(m_tree.allItem(), text, flag, QDateTime());
    return true;
}
