// What the delivery pass of suspended messages needs from the network engine.
#pragma once

#include <QString>

class SuspendedDelivery
{
public:
    virtual ~SuspendedDelivery() = default;

    // Whether the user tree holds an item for this computer name (anywhere in the tree).
    virtual bool isUserPresent(const QString& computer) = 0;
    // The local user's current status code, the first byte of a message whose flags are 5 or more.
    virtual quint8 currentStatus() = 0;

    // Sends one stored message now, as the send operation does for a message with no "send
    // later" time: kind is 0 for flags below 5, else the status byte; flag is the stored
    // NeedConfirm byte.
    //
    // Returns true when the message has been handed to the transport, or when the direct
    // delivery failed and the send operation put it back into the table (InsertSuspended with no
    // time and on line) and that insertion succeeded. Returns false only when the message is
    // neither sent nor put back; the pass then keeps the row, which stays due.
    //
    // Called inside the pass's write transaction on the database's own connection: the stored
    // row is removed in the same transaction, after this returns true, so a re-queued copy and
    // the removal are committed together and a process killed at any moment loses nothing (at
    // worst a message is sent twice). Hence: call only on the thread that owns the database, do
    // not spin an event loop in here, and do database work only through this connection
    // (archiving the sent message, re-queuing it).
    virtual bool sendSuspended(quint8 kind, const QString& to, quint8 flag, const QString& toName,
                               const QString& text, const QString& replyTo) = 0;

    // The table row behind the sendSuspended() call under way (0 outside one). A delivery that
    // writes the message to a connection may hold the row back until the peer's system has
    // acknowledged the bytes: it puts the row id into the database's pending().inFlight, and the
    // pass then leaves the row in the table. The delivery removes the row itself once the bytes
    // are acknowledged, or leaves it (and takes it out of inFlight) when the connection breaks
    // first. So a process killed while its bytes are still on the way loses nothing.
    qint64 rowBeingSent = 0;

    // The same for a stored message to everybody ("*"): it goes to every user on line now.
    // Same return contract.
    virtual bool sendToAll(quint8 kind, quint8 flag, const QString& toName, const QString& text,
                           const QString& replyTo) = 0;
};
