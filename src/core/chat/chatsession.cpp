// Chat packets in and out, the participant list and the history of the common chat.
#include "core/chat/chatsession.h"

#include <QDateTime>

#include "core/app/appcore.h"
#include "core/mainui/treesender.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/net/packet.h"
#include "core/store/textlog.h"

namespace {
constexpr int kJoinedText = 61218; // "joined the chat"
constexpr int kExitedText = 61219; // "exited from chat"
} // namespace

ChatSession::ChatSession(CAppCore& core, UserTreeModel& tree, TreeSender& sender, QObject* parent)
    : QObject(parent), m_core(core), m_tree(tree), m_sender(sender)
{
    connect(&m_tree, &UserTreeModel::chatParticipantChanged, this, &ChatSession::onParticipantChanged);
}

ChatSession::~ChatSession()
{
    // The owner closes the chat while the engine still runs; here only the tree learns that
    // nobody listens any more.
    if (m_open)
        m_tree.setChatOpen(false);
}

void ChatSession::connectNetwork(CNetwork& network)
{
    connect(&network, &CNetwork::chatLineReceived, this, &ChatSession::onChatLine);
}

QString ChatSession::text(int id) const
{
    return m_core.LoadLangString(id);
}

bool ChatSession::isLocal(const QString& name) const
{
    return QString::compare(name, m_core.GetLocalComputerName(), Qt::CaseInsensitive) == 0;
}

QString ChatSession::displayNameOf(const QString& name, const QString& given) const
{
    if (!given.isEmpty())
        return given;
    if (const auto* p = m_participants.find(name))
        return p->displayName;
    const QModelIndex item = m_tree.FindUserItem(name);
    if (item.isValid())
        return item.data(Qt::DisplayRole).toString();
    return name;
}

CPeerConnection* ChatSession::connectionFor(const ChatParticipantModel::Participant& p) const
{
    // The connection the participant was last heard on; once that one is gone, whatever the
    // tree has recorded for the user since.
    if (p.connection && !p.connection->isBroken())
        return p.connection.data();
    const QModelIndex item = m_tree.FindUserItem(p.name);
    return item.isValid() ? m_tree.UserConnection(item) : nullptr;
}

void ChatSession::Open()
{
    if (m_open)
        return;
    m_participants.clear();
    m_history.clear();
    m_open = true;
    m_tree.setChatOpen(true);
    Q_EMIT opened();
    m_tree.AnnounceChatJoin();
    AppendChatLine(m_core.GetNickname() + QLatin1Char(' ') + text(kJoinedText));
}

void ChatSession::Close()
{
    if (!m_open)
        return;
    // Closed first: a goodbye whose delivery fails makes the tree report the user as gone, and
    // that must not come back into a chat that is ending.
    m_open = false;
    m_tree.setChatOpen(false);
    const std::vector<ChatParticipantModel::Participant> leaving = m_participants.participants();
    m_participants.clear();
    m_history.clear();
    const quint8 status = m_sender.currentStatus();
    for (const auto& p : leaving) {
        if (isLocal(p.name))
            continue;
        m_sender.sendPacket(status, p.name, connectionFor(p), PacketFlag::ChatLeft, QString(),
                            QString(), QStringLiteral("0"), QDateTime());
    }
    Q_EMIT closed();
}

void ChatSession::SendChatLine(const QString& line)
{
    if (!m_open)
        return;
    // A copy: a send that fails removes its participant from the list while we walk it.
    const std::vector<ChatParticipantModel::Participant> targets = m_participants.participants();
    const quint8 status = m_sender.currentStatus();
    for (const auto& p : targets) {
        if (isLocal(p.name))
            continue;
        m_sender.sendPacket(status, p.name, connectionFor(p), PacketFlag::ChatLine, p.displayName,
                            line, QStringLiteral("0"), QDateTime());
    }
    AppendChatLine(m_core.GetNickname() + QStringLiteral("> ") + line);
}

void ChatSession::AppendChatLine(const QString& line)
{
    if (!m_open)
        return;
    m_history.append(line);
    if (m_history.size() > MaxHistoryLines)
        m_history.remove(0, m_history.size() - MaxHistoryLines);
    TextLog::appendChatLine(m_core.settings(), m_core.GetDataDirectory(), line,
                            QDateTime::currentDateTime());
    Q_EMIT lineAppended(line);
}

void ChatSession::onParticipantChanged(const QString& name, const QString& displayName, quint8 status,
                                       CPeerConnection* connection, quint8 chatEvent)
{
    if (!m_open)
        return;
    const int image = UserTreeModel::imageForStatus(status);

    if (status == UserTreeModel::StatusLeft || chatEvent == PacketFlag::ChatLeft) {
        ChatParticipantModel::Participant gone;
        if (m_participants.remove(name, &gone))
            AppendChatLine(gone.displayName + QLatin1Char(' ') + text(kExitedText));
        return;
    }

    const QString shown = displayNameOf(name, displayName);
    switch (chatEvent) {
    case PacketFlag::ChatJoined:
        // The own announcement comes back when the user is listed in his own tree: it only
        // puts him on the list.
        m_participants.addOrUpdate(name, shown, image, connection);
        if (isLocal(name))
            return;
        AppendChatLine(shown + QLatin1Char(' ') + text(kJoinedText));
        m_sender.sendPacket(m_sender.currentStatus(), name, connection, PacketFlag::ChatPresent, shown,
                            QString(), QStringLiteral("0"), QDateTime());
        return;
    case PacketFlag::ChatPresent:
        m_participants.addOrUpdate(name, shown, image, connection);
        return;
    default:
        m_participants.update(name, displayName, image, connection);
        return;
    }
}

void ChatSession::onChatLine(const QString& line, const Packet& packet)
{
    if (isLocal(packet.computer))
        return;
    AppendChatLine(line);
    if (m_open)
        Q_EMIT lineReceived(line, packet.computer);
}
