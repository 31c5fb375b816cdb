// The incoming queue.
#include "core/net/incomingqueue.h"

qsizetype IncomingQueue::bytesOf(const Packet& packet)
{
    const qsizetype characters = packet.text.size() + packet.nick.size() + packet.computer.size()
                                 + packet.destination.size() + packet.id.size()
                                 + packet.replyTo.size();
    return qsizetype(sizeof(Packet)) + characters * qsizetype(sizeof(QChar));
}

bool IncomingQueue::append(const Packet& packet)
{
    const qsizetype size = bytesOf(packet);
    if (count() >= kMaxEntries || m_bytes + size > kMaxBytes)
        return false;
    m_items.push_back(packet);
    m_bytes += size;
    Q_EMIT changed();
    return true;
}

std::optional<Packet> IncomingQueue::takeHead()
{
    if (m_items.empty())
        return std::nullopt;
    Packet p = std::move(m_items.front());
    m_items.pop_front();
    m_bytes -= bytesOf(p);
    Q_EMIT changed();
    return p;
}

bool IncomingQueue::hasMessageFrom(const QString& computer) const
{
    for (const Packet& p : m_items)
        if (p.kind == PacketKind::Message && p.computer == computer)
            return true;
    return false;
}

std::optional<Packet> IncomingQueue::takeMessage(const QString& computer)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->kind != PacketKind::Message || (!computer.isEmpty() && it->computer != computer))
            continue;
        Packet p = std::move(*it);
        m_items.erase(it);
        m_bytes -= bytesOf(p);
        Q_EMIT changed();
        return p;
    }
    return std::nullopt;
}

int IncomingQueue::messageCount() const
{
    int n = 0;
    for (const Packet& p : m_items)
        if (p.kind == PacketKind::Message)
            ++n;
    return n;
}

void IncomingQueue::clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    m_bytes = 0;
    Q_EMIT changed();
}
