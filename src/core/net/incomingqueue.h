// Received messages (kind 0) and information replies (kind 8) waiting to be shown, in arrival
// order. Filled by the dispatcher, emptied from its head by whoever shows them.
//
// Bounded: a peer that sends faster than the user reads (or a user who chose not to be
// interrupted while a flood arrives) must not make it grow without end. Beyond kMaxEntries
// entries or kMaxBytes of text a new entry is refused; what waits already stays. A refused
// message is still in the archive.
#pragma once

#include <QObject>
#include <deque>
#include <optional>

#include "core/net/packet.h"

class IncomingQueue : public QObject
{
    Q_OBJECT
public:
    explicit IncomingQueue(QObject* parent = nullptr) : QObject(parent) {}

    static constexpr int kMaxEntries = 10000;
    static constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;

    // False (and nothing queued) when the queue is full.
    bool append(const Packet& packet);
    bool isEmpty() const { return m_items.empty(); }
    int count() const { return static_cast<int>(m_items.size()); }
    // The head entry, if any.
    const Packet* head() const { return m_items.empty() ? nullptr : &m_items.front(); }
    std::optional<Packet> takeHead();
    // Whether a message (kind 0) from that computer waits.
    bool hasMessageFrom(const QString& computer) const;
    // The first waiting message (kind 0), or with a computer name the first one from that
    // computer; info replies stay where they are.
    std::optional<Packet> takeMessage(const QString& computer = QString());
    int messageCount() const;
    void clear();
    // What the waiting entries hold, roughly, in bytes.
    qsizetype bytes() const { return m_bytes; }
    static qsizetype bytesOf(const Packet& packet);

Q_SIGNALS:
    void changed();

private:
    std::deque<Packet> m_items;
    qsizetype m_bytes = 0;
};
