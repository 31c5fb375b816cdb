// The mailslot transport over NetBIOS datagrams (see the header for addressing and the rules).
#include "core/net/mailslottransport.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QRandomGenerator>
#include <QUdpSocket>

#include "core/net/netbiosdatagram.h"

const QByteArray CMailslotTransport::kMailslotName("\\MAILSLOT\\35DO51RU");

namespace {

// Bounds on what the network can make us keep.
constexpr qsizetype kMaxKnownAddresses = 4096;
constexpr qsizetype kMaxLookups = 32;
constexpr qsizetype kMaxQueuedPerLookup = 64;
constexpr qsizetype kMaxFailedLookups = 1024;
// A name that no lookup could resolve goes by broadcast for this long without asking again,
// so that a burst of packets to an unknown name does not wait behind one lookup each.
constexpr int kFailedLookupMs = 60 * 1000;
// Datagrams handled before the event loop gets its turn again.
constexpr int kReadBatch = 64;

const QString kEverybody = QStringLiteral("*");
const QString kDefaultWorkgroup = QStringLiteral("WORKGROUP");

// IPv4 form of an address, also for IPv4-mapped IPv6 ones; null for anything else.
QHostAddress asIPv4(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : QHostAddress();
}

QList<QNetworkAddressEntry> upIPv4Entries(bool withLoopback)
{
    QList<QNetworkAddressEntry> result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        if (!withLoopback && (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                result.append(entry);
    }
    return result;
}

} // namespace

CMailslotTransport::CMailslotTransport(QObject* parent)
    : QObject(parent), m_nextDatagramId(quint16(QRandomGenerator::global()->bounded(0x10000)))
{
}

CMailslotTransport::~CMailslotTransport()
{
    stop();
}

bool CMailslotTransport::start(const QString& computerName, const QString& workgroup,
                               quint16 port, const QHostAddress& bindAddress)
{
    if (m_listening)
        return true;
    m_computer = NetbiosName::fromString(computerName).name;
    m_workgroup = NetbiosName::fromString(workgroup.trimmed().isEmpty() ? kDefaultWorkgroup
                                                                         : workgroup.trimmed())
                      .name;
    m_port = port == 0 ? kDefaultPort : port;
    // NetBIOS datagrams are IPv4 only; a dual-stack "any" would hand us mapped addresses.
    m_bindAddress = asIPv4(bindAddress);
    if (m_bindAddress.isNull())
        m_bindAddress = QHostAddress(QHostAddress::AnyIPv4);

    if (!m_socket) {
        m_socket = new QUdpSocket(this);
        connect(m_socket, &QUdpSocket::readyRead, this, &CMailslotTransport::onReadyRead);
    }
    m_socket->close();
    m_started = true;
    // Exclusive, like the mailslot name: a second copy on the same address and port must fail
    // rather than silently share (and steal) the datagrams addressed to one computer.
    if (m_socket->bind(m_bindAddress, m_port, QAbstractSocket::DontShareAddress)) {
        m_listening = true;
        m_errorString.clear();
        return true;
    }
    m_errorString = m_socket->errorString();
    m_socket->close();
    // Still able to write to the others' mailslots, from a port of the system's choosing.
    m_socket->bind(m_bindAddress, 0, QAbstractSocket::DontShareAddress);
    return false;
}

void CMailslotTransport::stop()
{
    for (const PendingLookup& pending : std::as_const(m_lookups))
        QHostInfo::abortHostLookup(pending.lookupId);
    m_lookups.clear();
    if (m_socket)
        m_socket->close();
    m_listening = false;
    m_started = false;
}

bool CMailslotTransport::writeMailslot(const QByteArray& textWithNul, const QString& destination)
{
    if (!m_started || !m_socket)
        return false;
    if (textWithNul.isEmpty() || textWithNul.size() > kMaxMessageBytes)
        return false;

    if (destination == kEverybody)
        return broadcast(MailslotDatagram::DirectGroup, m_workgroup, NetbiosName::Workstation,
                         textWithNul);

    const QByteArray key = NetbiosName::fromString(destination).name;
    if (key.isEmpty())
        return false;
    const auto known = m_addresses.constFind(key);
    if (known != m_addresses.cend())
        return sendTo(MailslotDatagram::DirectUnique, key, NetbiosName::Workstation, textWithNul,
                      *known);

    // Behind a lookup already under way: keep the order of the packets to that name.
    const auto pending = m_lookups.find(key);
    if (pending != m_lookups.end()) {
        if (pending->messages.size() >= kMaxQueuedPerLookup)
            return false;
        pending->messages.append(textWithNul);
        return true;
    }

    const auto failed = m_failedLookups.constFind(key);
    const bool recentlyFailed = failed != m_failedLookups.cend() && !failed->hasExpired();
    if (recentlyFailed || m_lookups.size() >= kMaxLookups)
        return broadcast(MailslotDatagram::DirectUnique, key, NetbiosName::Workstation,
                         textWithNul);

    m_failedLookups.remove(key);
    PendingLookup lookup;
    lookup.messages.append(textWithNul);
    m_lookups.insert(key, lookup);
    const int id = QHostInfo::lookupHost(QString::fromLatin1(key), this,
                                         [this, key](const QHostInfo& info) {
                                             onLookupDone(key, info.addresses());
                                         });
    const auto inserted = m_lookups.find(key);
    if (inserted != m_lookups.end())
        inserted->lookupId = id;
    return true;
}

void CMailslotTransport::learnAddress(const QString& computerName, const QHostAddress& address)
{
    remember(NetbiosName::fromString(computerName).name, address);
}

QHostAddress CMailslotTransport::knownAddress(const QString& computerName) const
{
    return m_addresses.value(NetbiosName::fromString(computerName).name);
}

void CMailslotTransport::setBroadcastAddresses(const QList<QHostAddress>& addresses)
{
    m_broadcastOverride.clear();
    for (const QHostAddress& a : addresses) {
        const QHostAddress v4 = asIPv4(a);
        if (!v4.isNull() && !m_broadcastOverride.contains(v4))
            m_broadcastOverride.append(v4);
    }
}

void CMailslotTransport::onReadyRead()
{
    // A receiver of packetReceived may stop or even delete us (the engine stops on a failed
    // write inside a dispatch); look before touching anything again.
    const QPointer<CMailslotTransport> self(this);
    // A batch at a time, then back to the event loop, so that a flood of datagrams cannot keep
    // everything else waiting; the socket reports the datagrams left at once.
    for (int batch = 0; batch < kReadBatch && self && m_listening && m_socket->hasPendingDatagrams();
         ++batch) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid()) {
            // Only the socket failing lands here; an empty or foreign datagram is valid and
            // simply not ours.
            Q_EMIT transportError(m_socket->errorString());
            return;
        }
        handleDatagram(datagram.data(), datagram.senderAddress());
    }
}

void CMailslotTransport::handleDatagram(const QByteArray& bytes, const QHostAddress& from)
{
    const auto datagram = MailslotDatagram::parse(bytes);
    if (!datagram || datagram->mailslotName.toUpper() != kMailslotName)
        return;
    const QHostAddress sender = asIPv4(from);
    // Whoever writes to our mailslot tells us where its own mailslot is.
    if (!datagram->sourceName.name.isEmpty())
        remember(datagram->sourceName.name, sender);

    const NetbiosName& to = datagram->destinationName;
    const bool forComputer = to.name == m_computer && (to.suffix == NetbiosName::Workstation ||
                                                       to.suffix == NetbiosName::Server);
    const bool forWorkgroup = to.name == m_workgroup && (to.suffix == NetbiosName::Workstation ||
                                                         to.suffix == NetbiosName::MasterBrowser);
    if (!forComputer && !forWorkgroup)
        return;

    QByteArray text = datagram->data;
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    if (text == m_lastReceived)
        return;
    m_lastReceived = text;
    Q_EMIT packetReceived(text, sender);
}

void CMailslotTransport::onLookupDone(const QByteArray& key, const QList<QHostAddress>& addresses)
{
    const auto it = m_lookups.find(key);
    if (it == m_lookups.end())
        return;
    const QList<QByteArray> messages = it->messages;
    m_lookups.erase(it);

    // An address the computer itself told us while we waited beats the name service.
    QHostAddress target = m_addresses.value(key);
    for (qsizetype i = 0; target.isNull() && i < addresses.size(); ++i)
        target = asIPv4(addresses.at(i));

    if (!target.isNull()) {
        remember(key, target);
        for (const QByteArray& message : messages)
            sendTo(MailslotDatagram::DirectUnique, key, NetbiosName::Workstation, message, target);
        return;
    }
    if (m_failedLookups.size() >= kMaxFailedLookups)
        m_failedLookups.clear();
    m_failedLookups.insert(key, QDeadlineTimer(kFailedLookupMs));
    for (const QByteArray& message : messages)
        broadcast(MailslotDatagram::DirectUnique, key, NetbiosName::Workstation, message);
}

bool CMailslotTransport::sendTo(quint8 type, const QByteArray& destinationName, quint8 suffix,
                                const QByteArray& message, const QHostAddress& target)
{
    if (!m_socket)
        return false;
    MailslotDatagram d;
    d.type = type;
    d.datagramId = m_nextDatagramId++;
    d.sourceIp = sourceAddressFor(target);
    d.sourcePort = m_socket->localPort() != 0 ? m_socket->localPort() : m_port;
    d.sourceName = NetbiosName{m_computer, NetbiosName::Workstation};
    d.destinationName = NetbiosName{destinationName, suffix};
    d.mailslotName = kMailslotName;
    d.data = message;
    const QByteArray bytes = d.build();
    if (bytes.isEmpty())
        return false;
    return m_socket->writeDatagram(bytes, target, m_port) == bytes.size();
}

bool CMailslotTransport::broadcast(quint8 type, const QByteArray& destinationName, quint8 suffix,
                                   const QByteArray& message)
{
    bool sent = false;
    const auto targets = broadcastTargets();
    for (const QHostAddress& target : targets)
        sent = sendTo(type, destinationName, suffix, message, target) || sent;
    return sent;
}

QList<QHostAddress> CMailslotTransport::broadcastTargets() const
{
    if (!m_broadcastOverride.isEmpty())
        return m_broadcastOverride;
    // The limited broadcast fails where no route carries it; the directed broadcasts of the
    // interfaces reach their networks in any case.
    QList<QHostAddress> targets{QHostAddress(QHostAddress::Broadcast)};
    const auto entries = upIPv4Entries(false);
    for (const QNetworkAddressEntry& entry : entries) {
        const QHostAddress b = entry.broadcast();
        if (!b.isNull() && !targets.contains(b))
            targets.append(b);
    }
    return targets;
}

quint32 CMailslotTransport::sourceAddressFor(const QHostAddress& target) const
{
    if (m_bindAddress != QHostAddress(QHostAddress::AnyIPv4))
        return m_bindAddress.toIPv4Address();
    if (target.isLoopback())
        return QHostAddress(QHostAddress::LocalHost).toIPv4Address();
    const auto entries = upIPv4Entries(false);
    for (const QNetworkAddressEntry& entry : entries)
        if (target == entry.broadcast() || target.isInSubnet(entry.ip(), entry.prefixLength()))
            return entry.ip().toIPv4Address();
    return entries.isEmpty() ? 0 : entries.first().ip().toIPv4Address();
}

void CMailslotTransport::remember(const QByteArray& key, const QHostAddress& address)
{
    const QHostAddress v4 = asIPv4(address);
    if (key.isEmpty() || v4.isNull())
        return;
    if (!m_addresses.contains(key) && m_addresses.size() >= kMaxKnownAddresses)
        m_addresses.erase(m_addresses.begin());
    m_addresses.insert(key, v4);
}
