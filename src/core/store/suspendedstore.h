// Messages kept to be sent later (table Suspend): storing, the on-line flag, the delivery pass.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class CAppCore;
class MessageDatabase;
class SuspendedDelivery;

// One row of Suspend, with the row's id for the delivery pass.
struct SuspendedMessage
{
    qint64 rowId = 0;
    QDateTime dateTime; // due at or after this local time
    QString to;         // computer name, or "*" for everybody
    QString toName;
    QString message;
    quint8 needConfirm = 0;
    QString replyTo;
    bool online = false;
};

class SuspendedStore
{
public:
    // Chat packets (flags 5 to 8) are queued like messages when their delivery fails, but they
    // are worth sending only while the conversation they belong to can still be going on: a
    // line or a greeting that arrives an hour later, after its addressee has closed the chat or
    // left the network, would show in a chat it was never part of. The delivery pass drops the
    // ones stored longer ago than this, whoever they are for.
    static constexpr int ChatPacketLifetimeSecs = 180;
    static constexpr quint8 FirstChatFlag = 5;
    static constexpr quint8 LastChatFlag = 8;

    // Stores a message to send later: due at `due` when valid, else now. Every text is stored
    // as given (quotes, apostrophes, semicolons and all); a display name longer than its column
    // is cut to fit. False when the database is closed (silently) or refuses the row (string
    // 61207 is shown).
    static bool InsertSuspended(CAppCore& core, const QString& to, quint8 flags, const QString& toName,
                                const QString& text, const QString& replyTo, const QDateTime& due,
                                bool online);
    // The same without telling the user: for callers that keep the message themselves when it
    // cannot be stored. Commits an open batch of archive writes first, so that a true result
    // means the row is in the file.
    static bool store(MessageDatabase& db, const QString& to, quint8 flags, const QString& toName,
                      const QString& text, const QString& replyTo, const QDateTime& due, bool online);

    // Marks the rows for one computer (compared without regard to ASCII case), or every row for
    // "*", as on line or not. A change that cannot be written now is remembered and written
    // before the next change and before the next delivery pass, so that a message is not held
    // back for good by a flag the disk refused. False when closed, or when this change (or an
    // earlier one) is still waiting to be written.
    static bool SetSuspendedOnline(MessageDatabase& db, const QString& to, bool online);
    // Writes the remembered flag changes, oldest first; false when some still wait.
    static bool writePendingOnline(MessageDatabase& db);

    // One delivery pass over the rows due by `now`, in the order they were stored. First the chat
    // packets older than ChatPacketLifetimeSecs leave the table unsent. A row for a
    // computer that is not present gets Online = no and stays. A row for a present computer is
    // handed to delivery.sendSuspended(); a row to everybody ("*") that is due goes to
    // delivery.sendToAll() whatever its on-line flag. A row leaves the table only in the same
    // transaction that follows a successful hand-over (see SuspendedDelivery). Rows put back
    // during the pass wait for the next one. A row that went out but whose removal the file
    // refused is remembered and not sent again while the program runs. Before the rows, a file
    // deleted meanwhile is written back and remembered flag changes are written. True when the
    // pass ran to its end; false when the database is closed, a pass is already running on this
    // thread, or a database error stopped it (rows handled so far stay handled).
    static bool SendDueSuspended(MessageDatabase& db, SuspendedDelivery& delivery, const QDateTime& now);

    // Every row, as the viewer lists them: by due time, then in the order stored.
    static QList<SuspendedMessage> suspendedMessages(const MessageDatabase& db);

    // Removes one waiting message (the user deleted it in the viewer). False when it is no
    // longer there (sent in the meantime) or on a database error.
    static bool deleteSuspended(MessageDatabase& db, qint64 rowId);
};
