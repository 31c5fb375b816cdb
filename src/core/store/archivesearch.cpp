// Full-text search of the archive, with a scan where the index cannot help.
#include "core/store/archivesearch.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "core/store/messagedatabase.h"

namespace {

constexpr int kTrigram = 3;

const QString kColumns = QStringLiteral(
    "m.\"DateTime\", m.SenderName, m.SenderMachine, m.\"To\", m.ToName, m.\"Message\", m.m_Msg_ID, "
    "m.m_Msg_Reply_ID");

ArchivedMessage readRow(const QSqlQuery& q)
{
    ArchivedMessage row;
    row.dateTime = MessageDatabase::fromStoredTime(q.value(0));
    row.senderName = q.value(1).toString();
    row.senderMachine = q.value(2).toString();
    row.to = q.value(3).toString();
    row.toName = q.value(4).toString();
    row.message = q.value(5).toString();
    row.id = q.value(6).toString();
    row.replyTo = q.value(7).toString();
    return row;
}

bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Rows of Messages and the high-water mark of the index: (last rowid, last indexed, mark
// stored). False on a database error.
bool marks(QSqlDatabase c, qint64* last, qint64* indexed, bool* known)
{
    QSqlQuery q(c);
    if (!q.exec(QStringLiteral("SELECT LastRowId FROM MessagesTextState")))
        return false;
    *known = q.next();
    *indexed = *known ? q.value(0).toLongLong() : 0;
    if (!q.exec(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM Messages")) || !q.next())
        return false;
    *last = q.value(0).toLongLong();
    return true;
}

// Reads matching rows until limit + 1 are found (the one more tells that there are more),
// keeping only those whose text really contains the searched one.
void collect(QSqlQuery& q, const QString& text, int limit, ArchiveSearch::Result& result)
{
    while (q.next()) {
        ArchivedMessage row = readRow(q);
        if (!row.message.contains(text, Qt::CaseInsensitive))
            continue;
        if (result.messages.size() == limit) {
            result.truncated = true;
            break;
        }
        result.messages.append(std::move(row));
    }
}

// Every three-character piece of the text as a term of its own: a message holding the text
// holds them all. The index keeps no positions, so this only narrows; collect() decides.
QString trigramQuery(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    QStringList terms;
    for (qsizetype i = 0; i + kTrigram <= points.size(); ++i) {
        QString piece = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + i), kTrigram);
        piece.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString term = QLatin1Char('"') + piece + QLatin1Char('"');
        if (!terms.contains(term))
            terms.append(term);
    }
    return terms.join(QLatin1Char(' '));
}

bool searchFullText(MessageDatabase& db, const QString& text, int limit, ArchiveSearch::Result& result)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM MessagesText f JOIN Messages m ON m.rowid = f.rowid "
                                  "WHERE MessagesText MATCH ? ORDER BY f.rowid DESC")
                       .arg(kColumns)))
        return false;
    q.addBindValue(trigramQuery(text));
    if (!q.exec())
        return false;
    collect(q, text, limit, result);
    result.method = ArchiveSearch::Method::FullText;
    return true;
}

bool searchScan(MessageDatabase& db, const QString& text, int limit, ArchiveSearch::Result& result)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // For a plain ASCII text, LIKE (which ignores ASCII case) lets the engine skip most rows;
    // every row is checked again here, so it only ever narrows what the check sees.
    const bool narrow = isAscii(text);
    QString sql = QStringLiteral("SELECT %1 FROM Messages m ").arg(kColumns);
    if (narrow)
        sql += QStringLiteral("WHERE m.\"Message\" LIKE ? ESCAPE '\\' ");
    sql += QStringLiteral("ORDER BY m.rowid DESC");
    if (!q.prepare(sql))
        return false;
    if (narrow) {
        QString pattern = text;
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        q.addBindValue(QLatin1Char('%') + pattern + QLatin1Char('%'));
    }
    if (!q.exec())
        return false;
    collect(q, text, limit, result);
    result.method = ArchiveSearch::Method::Scan;
    return true;
}

} // namespace

bool ArchiveSearch::hasFullText(MessageDatabase& db)
{
    if (!db.isOpen())
        return false;
    QSqlDatabase c = db.connection();
    return exec(c, QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS MessagesText USING fts5("
                                  "\"Message\", content='Messages', content_rowid='rowid', "
                                  "tokenize='trigram', detail=none)"))
           && exec(c, QStringLiteral("CREATE TABLE IF NOT EXISTS MessagesTextState (LastRowId INTEGER NOT NULL)"))
           // A query, so that a table made by an engine with FTS5 fails here on one without.
           && exec(c, QStringLiteral("SELECT rowid FROM MessagesText WHERE MessagesText MATCH 'xyz' LIMIT 0"));
}

qint64 ArchiveSearch::indexBacklog(MessageDatabase& db)
{
    if (!hasFullText(db))
        return -1;
    qint64 last = 0, indexed = 0;
    bool known = false;
    if (!marks(db.connection(), &last, &indexed, &known))
        return -1;
    // Rows gone from under the index count as all missing: it has to start afresh.
    return last >= indexed ? last - indexed : last;
}

qint64 ArchiveSearch::updateIndex(MessageDatabase& db, qint64 maxRows)
{
    if (!hasFullText(db))
        return -1;
    QSqlDatabase c = db.connection();
    if (!exec(c, QStringLiteral("BEGIN IMMEDIATE")))
        return -1;
    auto fail = [&c] {
        exec(c, QStringLiteral("ROLLBACK"));
        return qint64(-1);
    };
    qint64 last = 0, indexed = 0;
    bool known = false;
    if (!marks(c, &last, &indexed, &known))
        return fail();
    QSqlQuery q(c);
    if (last < indexed) {
        // Rows the index knows are gone (the archive only ever grows in this program; another
        // tool may have cut it): start afresh.
        if (!exec(c, QStringLiteral("INSERT INTO MessagesText(MessagesText) VALUES('delete-all')")))
            return fail();
        indexed = 0;
    }
    const qint64 upTo = maxRows < 0 ? last : qMin(last, indexed + maxRows);
    if (upTo > indexed) {
        if (!q.prepare(QStringLiteral("INSERT INTO MessagesText(rowid, \"Message\") "
                                      "SELECT rowid, \"Message\" FROM Messages WHERE rowid > ? AND rowid <= ?")))
            return fail();
        q.addBindValue(indexed);
        q.addBindValue(upTo);
        if (!q.exec())
            return fail();
    }
    if (!known || upTo != indexed) {
        if (!q.prepare(known ? QStringLiteral("UPDATE MessagesTextState SET LastRowId = ?")
                             : QStringLiteral("INSERT INTO MessagesTextState (LastRowId) VALUES (?)")))
            return fail();
        q.addBindValue(upTo);
        if (!q.exec())
            return fail();
    }
    if (!exec(c, QStringLiteral("COMMIT")))
        return fail();
    return last - upTo;
}

ArchiveSearch::Result ArchiveSearch::search(MessageDatabase& db, const QString& text, int limit, Method method)
{
    Result result;
    if (!db.isOpen() || text.isEmpty() || limit <= 0)
        return result;
    bool indexed = false;
    if (method != Method::Scan && text.toUcs4().size() >= kTrigram) {
        const qint64 backlog = indexBacklog(db);
        const bool ready = backlog >= 0 && (method == Method::FullText || backlog <= SyncCatchUpRows);
        indexed = ready && updateIndex(db) == 0 && searchFullText(db, text, limit, result);
    }
    if (!indexed) {
        result = Result();
        searchScan(db, text, limit, result);
    }
    // Newest first by their own time; rows stored in one second keep the order they came in.
    std::stable_sort(result.messages.begin(), result.messages.end(),
                     [](const ArchivedMessage& a, const ArchivedMessage& b) { return a.dateTime > b.dateTime; });
    return result;
}
