// The archive of ordinary messages (table Messages) and its start-up check.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class CAppCore;
class MessageDatabase;
struct Packet;

// One row of Messages.
struct ArchivedMessage
{
    QDateTime dateTime; // invalid only for a row stored without one (read back as NULL)
    QString senderName;
    QString senderMachine;
    QString to;
    QString toName;
    QString message;
    QString id;
    QString replyTo;
};

class ArchiveStore
{
public:
    // Keeps an ordinary message, sent (toName = the recipient's display name) or received
    // (toName empty: the local user's nickname is stored). Writes the message log first, then
    // the row unless "NoSave" is set. True when the row was stored or keeping is switched off;
    // false when the database is closed or refuses the row (an empty sender computer or
    // identifier, a computer name or identifier longer than its column). Display names longer
    // than their columns are cut to fit, so a long nickname never costs the message.
    static bool ArchiveMessage(CAppCore& core, const Packet& packet, const QString& toName);

    // The note recorded when the user switches keeping messages on (keepingOn) or off: from
    // "System" on the local computer, to the local nickname, with the localised text. It is
    // written whatever "NoSave" says at the moment, so it may be called before or after the
    // setting is changed, and the note that keeping is ON lands in the archive too.
    static bool ArchiveSystemNote(CAppCore& core, bool keepingOn, const QDateTime& now);

    // Stores one row as it stands. False when closed or refused.
    static bool insert(MessageDatabase& db, const ArchivedMessage& row);

    // The archive of one calendar day [day 00:00, next day 00:00), oldest first, rows of the
    // same second in the order they were stored.
    static QList<ArchivedMessage> messagesOfDay(const MessageDatabase& db, QDate day);

    // Run once at start-up after the settings loader: when the database did not open, or opened
    // only for reading (a read-only file), while keeping messages is on, warn (string 57372)
    // unless the administrator switched the database off ("Use_DAO" = "FALSE"), and switch
    // keeping off ("NoSave" = 1) in both cases.
    static void CheckArchiveAtStartup(CAppCore& core);
};
