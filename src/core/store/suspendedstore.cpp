// Storing and delivering messages that wait to be sent.
#include "core/store/suspendedstore.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "core/app/appcore.h"
#include "core/store/messagedatabase.h"
#include "core/store/suspendeddelivery.h"

namespace {

constexpr int kToNameColumn = 16;
// Flags from this value on ask for a first byte carrying the sender's status.
constexpr quint8 kStatusFlags = 5;

thread_local bool t_passRunning = false;

QVariant boundText(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QString everybody()
{
    return QStringLiteral("*");
}

constexpr const char* kColumns =
    "rowid, \"DateTime\", \"To\", ToName, \"Message\", NeedConfirm, m_Msg_Reply_ID, Online";

SuspendedMessage readRow(const QSqlQuery& q)
{
    SuspendedMessage row;
    row.rowId = q.value(0).toLongLong();
    row.dateTime = MessageDatabase::fromStoredTime(q.value(1));
    row.to = q.value(2).toString();
    row.toName = q.value(3).toString();
    row.message = q.value(4).toString();
    row.needConfirm = static_cast<quint8>(q.value(5).toUInt());
    row.replyTo = q.value(6).toString();
    row.online = q.value(7).toInt() != 0;
    return row;
}

bool execRow(QSqlDatabase db, const QString& sql, qint64 rowId)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return false;
    q.addBindValue(rowId);
    return q.exec();
}

class PassGuard
{
public:
    PassGuard() { t_passRunning = true; }
    ~PassGuard() { t_passRunning = false; }
};

} // namespace

bool SuspendedStore::InsertSuspended(CAppCore& core, const QString& to, quint8 flags,
                                     const QString& toName, const QString& text,
                                     const QString& replyTo, const QDateTime& due, bool online)
{
    MessageDatabase* db = core.database();
    if (!db || !db->isOpen())
        return false;
    const bool ok = store(*db, to, flags, toName, text, replyTo, due, online);
    if (!ok)
        core.showMessage(61207, UserInterface::Icon::Information);
    return ok;
}

bool SuspendedStore::store(MessageDatabase& db, const QString& to, quint8 flags, const QString& toName,
                           const QString& text, const QString& replyTo, const QDateTime& due, bool online)
{
    if (!db.isOpen())
        return false;
    // A message is reported as kept only once it is in the file: never inside a batch of
    // archive writes whose commit may still fail and take it along.
    db.commitBatch();
    QSqlQuery q(db.connection());
    if (!q.prepare(QStringLiteral("INSERT INTO Suspend (\"DateTime\", \"To\", ToName, \"Message\", "
                                  "NeedConfirm, m_Msg_Reply_ID, Online) VALUES (?, ?, ?, ?, ?, ?, ?)")))
        return false;
    q.addBindValue(MessageDatabase::toStoredTime(due.isValid() ? due : QDateTime::currentDateTime()));
    q.addBindValue(boundText(to));
    q.addBindValue(boundText(toName.left(kToNameColumn)));
    q.addBindValue(boundText(text));
    q.addBindValue(int(flags));
    q.addBindValue(boundText(replyTo));
    q.addBindValue(online ? 1 : 0);
    return q.exec();
}

bool SuspendedStore::SetSuspendedOnline(MessageDatabase& db, const QString& to, bool online)
{
    if (!db.isOpen())
        return false;
    // A change that cannot be written now (a full disk) is remembered and written before the
    // next one and before the next delivery pass: a flag left "off line" would hold the message
    // back until its recipient happened to announce himself again.
    auto& pending = db.pending().online;
    if (to == everybody())
        pending.clear();
    else
        pending.removeIf([&to](const std::pair<QString, bool>& p) { return p.first.compare(to, Qt::CaseInsensitive) == 0; });
    pending.append({to, online});
    return writePendingOnline(db);
}

bool SuspendedStore::writePendingOnline(MessageDatabase& db)
{
    auto& pending = db.pending().online;
    if (pending.isEmpty())
        return true;
    db.commitBatch();
    while (!pending.isEmpty()) {
        const auto [to, online] = pending.first();
        QSqlQuery q(db.connection());
        if (to == everybody()) {
            if (!q.prepare(QStringLiteral("UPDATE Suspend SET Online = ?")))
                return false;
            q.addBindValue(online ? 1 : 0);
        } else {
            if (!q.prepare(QStringLiteral("UPDATE Suspend SET Online = ? WHERE \"To\" = ? COLLATE NOCASE")))
                return false;
            q.addBindValue(online ? 1 : 0);
            q.addBindValue(boundText(to));
        }
        if (!q.exec())
            return false;
        pending.removeFirst();
    }
    return true;
}

bool SuspendedStore::SendDueSuspended(MessageDatabase& db, SuspendedDelivery& delivery,
                                      const QDateTime& now)
{
    if (!db.isOpen() || t_passRunning)
        return false;
    PassGuard guard;
    // A file deleted while the program runs is written back before more goes into it.
    db.ensureFileInPlace();
    if (!db.isOpen())
        return false;
    QSqlDatabase connection = db.connection();
    writePendingOnline(db);

    // Rows handed over by an earlier pass whose removal could not be written (a full disk): they
    // went out once and must not go again, so they are removed now or skipped below.
    QSet<qint64>& handedOver = db.pending().handedOver;
    for (auto it = handedOver.begin(); it != handedOver.end();) {
        if (execRow(connection, QStringLiteral("DELETE FROM Suspend WHERE rowid = ?"), *it))
            it = handedOver.erase(it);
        else
            ++it;
    }

    // Stale chat packets leave unsent. Should that not be writable now, the rows are only
    // skipped, and the messages behind them still go.
    const QVariant chatCutoff = MessageDatabase::toStoredTime(now.addSecs(-ChatPacketLifetimeSecs));
    {
        QSqlQuery q(connection);
        if (q.prepare(QStringLiteral("DELETE FROM Suspend WHERE NeedConfirm BETWEEN ? AND ? "
                                     "AND \"DateTime\" < ?"))) {
            q.addBindValue(int(FirstChatFlag));
            q.addBindValue(int(LastChatFlag));
            q.addBindValue(chatCutoff);
            q.exec();
        }
    }

    // The rows due now, read before anything is sent: rows put back while the pass runs are
    // not met again until the next pass.
    QList<SuspendedMessage> due;
    {
        QSqlQuery q(connection);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT %1 FROM Suspend WHERE \"DateTime\" <= ? "
                                      "AND (Online = 1 OR \"To\" = '*') ORDER BY rowid")
                           .arg(QLatin1String(kColumns))))
            return false;
        q.addBindValue(MessageDatabase::toStoredTime(now));
        if (!q.exec())
            return false;
        while (q.next())
            due.append(readRow(q));
    }

    const QString cutoffText = chatCutoff.toString();
    for (const SuspendedMessage& row : std::as_const(due)) {
        if (handedOver.contains(row.rowId) || db.pending().inFlight.contains(row.rowId))
            continue;
        const QVariant stamp = MessageDatabase::toStoredTime(row.dateTime);
        if (row.needConfirm >= FirstChatFlag && row.needConfirm <= LastChatFlag && !stamp.isNull()
            && stamp.toString() < cutoffText)
            continue;
        const bool toAll = row.to == everybody();
        if (!toAll && !delivery.isUserPresent(row.to)) {
            // Not written now: the next pass finds him absent again.
            execRow(connection, QStringLiteral("UPDATE Suspend SET Online = 0 WHERE rowid = ?"), row.rowId);
            continue;
        }
        const quint8 kind = row.needConfirm < kStatusFlags ? 0 : delivery.currentStatus();

        // The row is removed only after the message has been handed over, in one transaction
        // with whatever the send wrote (a re-queued copy, the archived message).
        QSqlQuery tx(connection);
        if (!tx.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return false;
        bool stillThere = false;
        qint64 lastRowBefore = 0;
        {
            QSqlQuery check(connection);
            check.prepare(QStringLiteral("SELECT 1, (SELECT max(rowid) FROM Suspend) FROM Suspend WHERE rowid = ?"));
            check.addBindValue(row.rowId);
            stillThere = check.exec() && check.next();
            if (stillThere)
                lastRowBefore = check.value(1).toLongLong();
        }
        if (!stillThere) {
            tx.exec(QStringLiteral("ROLLBACK"));
            continue;
        }
        delivery.rowBeingSent = toAll ? 0 : row.rowId;
        const bool handed = toAll
            ? delivery.sendToAll(kind, row.needConfirm, row.toName, row.message, row.replyTo)
            : delivery.sendSuspended(kind, row.to, row.needConfirm, row.toName, row.message, row.replyTo);
        delivery.rowBeingSent = 0;
        if (!handed) {
            tx.exec(QStringLiteral("ROLLBACK"));
            continue;
        }
        if (db.pending().inFlight.contains(row.rowId)) {
            // On its way, not yet acknowledged: the row stays until it is (the delivery removes
            // it then). What the send wrote (the archived message) is committed now.
            if (!tx.exec(QStringLiteral("COMMIT"))) {
                tx.exec(QStringLiteral("ROLLBACK"));
                return false;
            }
            continue;
        }
        // Whether the send put (some of) it back: then the stored row is still the only record
        // of what did not go.
        bool putBack = true;
        {
            QSqlQuery last(connection);
            if (last.exec(QStringLiteral("SELECT max(rowid) FROM Suspend")) && last.next())
                putBack = last.value(0).toLongLong() > lastRowBefore;
        }
        if (!execRow(connection, QStringLiteral("DELETE FROM Suspend WHERE rowid = ?"), row.rowId)
            || !tx.exec(QStringLiteral("COMMIT"))) {
            tx.exec(QStringLiteral("ROLLBACK"));
            // Sent, but the file cannot record it. While the program runs the row is not sent
            // again; should it end first, the row goes again at the next start rather than never.
            // A message that was (partly) put back keeps its row: resending beats losing it.
            if (!putBack)
                handedOver.insert(row.rowId);
            return false;
        }
    }
    return true;
}

QList<SuspendedMessage> SuspendedStore::suspendedMessages(const MessageDatabase& db)
{
    QList<SuspendedMessage> rows;
    if (!db.isOpen())
        return rows;
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM Suspend ORDER BY \"DateTime\", rowid").arg(QLatin1String(kColumns))))
        return rows;
    while (q.next())
        rows.append(readRow(q));
    return rows;
}

bool SuspendedStore::deleteSuspended(MessageDatabase& db, qint64 rowId)
{
    if (!db.isOpen())
        return false;
    QSqlQuery q(db.connection());
    if (!q.prepare(QStringLiteral("DELETE FROM Suspend WHERE rowid = ?")))
        return false;
    q.addBindValue(rowId);
    return q.exec() && q.numRowsAffected() == 1;
}
