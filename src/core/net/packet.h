// One message between copies as a value: what the parser gives and the dispatcher, the incoming
// queue and the message windows use. Wire text and codec: packetcodec.h.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QPointer>
#include <QString>

#include "core/net/peerconnection.h"

// Kinds (one decimal digit on the wire).
namespace PacketKind {
inline constexpr quint8 Message = 0;
inline constexpr quint8 Hello = 1;
inline constexpr quint8 Online = 3;
inline constexpr quint8 Leaving = 4;
inline constexpr quint8 Away = 5;
inline constexpr quint8 Busy = 6;
inline constexpr quint8 InfoRequest = 7;
inline constexpr quint8 InfoReply = 8;
inline constexpr quint8 Confirmation = 9;
} // namespace PacketKind

// Flags of presence kinds (what else a status packet carries).
namespace PacketFlag {
inline constexpr quint8 PresenceOnly = 0;
inline constexpr quint8 FileOffer = 4;
inline constexpr quint8 ChatJoined = 5;
inline constexpr quint8 ChatLeft = 6;
inline constexpr quint8 ChatPresent = 7;
inline constexpr quint8 ChatLine = 8;
// Flags of kind 0: notification requests; of kind 9: which confirmation.
inline constexpr quint8 NotifyReceived = 1;
inline constexpr quint8 NotifyRead = 2;
} // namespace PacketFlag

struct Packet
{
    quint8 kind = 0;
    quint8 flag = 0;
    QDateTime time;          // the sender's local time stamp (invalid when the digits were not a date)
    QString nick;            // sender nickname
    QString computer;        // sender computer name
    QString destination;     // addressee computer name or "*"
    QString text;            // empty when absent
    QString id;              // message identifier: stamp + computer, everything before the first separator
    QString replyTo;         // identifier of the answered message, or "0"
    QPointer<CPeerConnection> connection; // TCP connection it arrived on; null for mailslot/loopback
    bool cameByConnection = false; // arrived on a TCP connection (which may have ended since)
};

Q_DECLARE_METATYPE(Packet)
