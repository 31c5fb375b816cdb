// One message from a script, delivered and confirmed, with an exit status.
#include "oneshotsender.h"

#include <QTimer>
#include <cstdio>

#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/net/packet.h"

namespace {

constexpr int kPollMs = 100;
// A direct hello to the recipient this often while he is not found: it reaches him where our
// broadcast does not (another subnet, a name in the hosts file) and makes him connect to us.
constexpr int kKnockMs = 5000;
// A user heard of only by datagram gets this long to connect before the message goes by
// datagram after all.
constexpr int kConnectGraceMs = 3000;

constexpr int kAllText = 57347;
constexpr int kDefaultText = 61217;
constexpr int kReceivedBy = 57370;
constexpr int kReadBy = 57371;
constexpr int kCouldNotSend = 61208;

} // namespace

OneShotSender::OneShotSender(const CAppCore::Options& options, const Request& request, QObject* parent)
    : QObject(parent), m_request(request)
{
    m_request.to = m_request.to.toUpper();
    CAppCore::Options own = options;
    if (m_data.isValid())
        own.dataDirectory = m_data.path();
    m_core = std::make_unique<CAppCore>(own);
    m_core->setUserInterface(this);
}

OneShotSender::~OneShotSender()
{
    if (m_network)
        m_network->Stop();
    // The engine refers to the tree, the tree to the engine as its sender; the core (with the
    // database in the temporary directory) goes before that directory.
    m_network.reset();
    m_tree.reset();
    m_core.reset();
}

bool OneShotSender::start()
{
    if (!m_data.isValid()) {
        std::fprintf(stderr, "quillmere-node: no temporary directory for this run: %s\n",
                     qPrintable(m_data.errorString()));
        return false;
    }
    CAppCore& core = *m_core;
    core.LoadSettings();
    // What it reports in the program's own words (the network's errors) is in the user's
    // language, as the window would show it; a module that cannot be loaded leaves English.
    core.SetLanguage(core.settings().text(SettingKey::LangS));
    if (!m_request.nick.isEmpty()
        && core.ReadConfigValue(QStringLiteral("NoNick"), QStringLiteral("QMMain")) != QLatin1String("TRUE"))
        core.SetNickname(m_request.nick);

    // Only "All" matters here: the user's and the administrator's groups would only add
    // entries of people who are not on line.
    m_tree = std::make_unique<UserTreeModel>(core.LoadLangString(kAllText), core.LoadLangString(kDefaultText));
    m_network = std::make_unique<CNetwork>(core, *m_tree);
    m_tree->setSender(m_network.get());
    m_network->setWaitForLinks(false); // trySend waits for the connection itself; nothing is kept
    connect(m_network.get(), &CNetwork::packetDispatched, this, &OneShotSender::onPacket);
    if (!m_network->StartTransports()) {
        std::fputs("quillmere-node: the network could not be started\n", stderr);
        return false;
    }
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &OneShotSender::poll);
    m_timer->start();
    poll();
    return true;
}

void OneShotSender::poll()
{
    if (m_finished)
        return;
    switch (m_stage) {
    case Stage::Waiting:
        trySend();
        break;
    case Stage::Sending:
        if (!m_connection || m_connection->isBroken()) {
            // The link broke before the recipient's system took the message: it counts as not
            // sent, and goes again once he is back.
            m_connection = nullptr;
            m_stage = Stage::Waiting;
        } else if (m_connection->bytesWritten() - m_connection->unacknowledgedBytes() >= m_endOffset) {
            delivered();
        }
        break;
    case Stage::Confirming:
    case Stage::Done:
        break;
    }
    if (!m_finished && m_clock.elapsed() >= qint64(m_request.waitSeconds) * 1000)
        finish(m_stage == Stage::Confirming ? NotConfirmed : NotFound);
}

void OneShotSender::trySend()
{
    const QModelIndex item = m_tree->FindUserItem(m_request.to, m_tree->allItem(), true);
    if (!item.isValid()) {
        m_firstSeen = -1;
        if (m_lastKnock < 0 || m_clock.elapsed() - m_lastKnock >= kKnockMs) {
            m_lastKnock = m_clock.elapsed();
            m_network->SendNotice(PacketKind::Hello, m_request.to);
        }
        return;
    }
    if (m_firstSeen < 0)
        m_firstSeen = m_clock.elapsed();

    CPeerConnection* connection = m_tree->UserConnection(item);
    const NetConfig& config = m_network->config();
    if (connection && (connection->isBroken() || !connection->isOpen()))
        return; // being opened or being dropped: the next poll sees which
    if (!connection && config.socketsOn
        && (!config.mailslotsOn || m_clock.elapsed() - m_firstSeen < kConnectGraceMs))
        return; // heard of by datagram only: he connects to us in a moment

    quint8 flag = 0;
    if (m_request.notify == Notify::Received)
        flag = PacketFlag::NotifyReceived;
    else if (m_request.notify == Notify::Read)
        flag = PacketFlag::NotifyReceived | PacketFlag::NotifyRead;
    const qint64 before = connection ? connection->bytesWritten() : 0;
    if (!m_network->SendPacket(PacketKind::Message, m_request.to, connection, flag,
                               item.data(Qt::DisplayRole).toString(), m_request.text)) {
        std::fputs("quillmere-node: the message was refused (too long for the network?)\n", stderr);
        finish(Failed);
        return;
    }
    if (!connection) {
        // A datagram: it left, and nothing tells whether it arrived (a receipt would).
        say(QStringLiteral("sent to %1 by datagram").arg(m_request.to));
        delivered();
        return;
    }
    if (connection->bytesWritten() == before)
        return; // the write failed and the user left the tree: wait for him again
    m_connection = connection;
    m_endOffset = connection->bytesWritten();
    m_stage = Stage::Sending;
}

void OneShotSender::onPacket(const Packet& packet)
{
    if (m_finished || packet.kind != PacketKind::Confirmation || m_stage == Stage::Waiting
        || packet.computer.compare(m_request.to, Qt::CaseInsensitive) != 0)
        return;
    if (m_stage == Stage::Sending)
        delivered(); // a receipt proves delivery before the acknowledgement is seen
    if (m_finished)
        return;
    if (packet.flag == PacketFlag::NotifyReceived && !m_receivedSeen) {
        m_receivedSeen = true;
        say(QStringLiteral("received by ") + packet.nick);
        if (m_request.notify == Notify::Received)
            finish(Delivered);
    } else if (packet.flag == PacketFlag::NotifyRead) {
        say(QStringLiteral("read by ") + packet.nick);
        if (m_request.notify == Notify::Read)
            finish(Delivered);
    }
}

void OneShotSender::delivered()
{
    if (m_stage == Stage::Confirming || m_finished)
        return;
    if (m_connection)
        say(QStringLiteral("delivered to ") + m_request.to);
    m_stage = Stage::Confirming;
    if (m_request.notify == Notify::None)
        finish(Delivered);
}

void OneShotSender::finish(Status status)
{
    if (m_finished)
        return;
    m_finished = true;
    m_stage = Stage::Done;
    if (m_timer)
        m_timer->stop();
    if (status == NotFound)
        std::fprintf(stderr, "quillmere-node: %s was not reached within %d seconds; nothing was delivered\n",
                     qPrintable(m_request.to), m_request.waitSeconds);
    else if (status == NotConfirmed)
        std::fprintf(stderr, "quillmere-node: no receipt from %s within %d seconds\n",
                     qPrintable(m_request.to), m_request.waitSeconds);
    std::fflush(stderr);
    // The others see this copy leave; what was kept for later goes with the temporary data.
    m_network->Stop();
    Q_EMIT finished(status);
}

void OneShotSender::abort()
{
    if (m_finished)
        return;
    finish(m_stage == Stage::Confirming ? NotConfirmed : NotFound);
}

void OneShotSender::say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void OneShotSender::showMessage(const QString& text, Icon icon)
{
    // Receipts are reported in their own lines; "will be sent when the user is on line" is not
    // true of a run that ends (it sends again itself while it waits).
    for (int id : {kReceivedBy, kReadBy, kCouldNotSend})
        if (text.startsWith(m_core->LoadLangString(id)))
            return;
    std::fprintf(stderr, "quillmere-node: %s\n", qPrintable(text));
    std::fflush(stderr);
}

void OneShotSender::ask(const QString& text, std::function<void(bool)> answer)
{
    // A file offered to a script is refused.
    answer(false);
}
