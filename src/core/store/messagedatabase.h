// The message database QMMail.db: archive, suspended messages and the user's groups.
//
// Three tables, columns in this order (every column nullable, texts bounded by CHECK
// constraints; a column marked "non-empty" refuses the zero-length text, so a write that
// carries one fails as a whole):
//   Messages (DateTime, SenderName<=255, SenderMachine 1..16, To<=16, ToName<=16, Message,
//             m_Msg_ID 1..30, m_Msg_Reply_ID<=30)
//   Suspend  (DateTime, To<=16, ToName<=16, Message, NeedConfirm 0..255, m_Msg_Reply_ID<=30,
//             Online 0/1)
//   Tree     (Deep 0..255, RootName<=255, Data<=16)      -- defined by GroupsDatabase
// Date/times are local times stored as text "yyyy-MM-dd HH:mm:ss", which sorts and compares
// as the times do and lets the DateTime indexes serve range queries.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;

class MessageDatabase
{
public:
    MessageDatabase();
    ~MessageDatabase();
    MessageDatabase(const MessageDatabase&) = delete;
    MessageDatabase& operator=(const MessageDatabase&) = delete;

    // Opens the file, creating it with all its tables when it does not exist (or holds no table
    // at all), and adds the Suspend and Tree tables to an older file that lacks them. Nothing
    // else is repaired. A file that is not a database of ours is left untouched and the
    // connection stays closed: one that is no SQLite file, one whose tables are all someone
    // else's, or one where a table of ours lacks a column we write or is no table at all.
    // Returns whether the connection is open.
    bool OpenMessageDatabase(const QString& filePath);
    bool open(const QString& filePath) { return OpenMessageDatabase(filePath); }
    // Creates a new file with the three tables. A table that cannot be made leaves the
    // connection open with the tables made before it; a file that cannot be made leaves it
    // closed. Returns whether all three tables exist.
    bool CreateMessageDatabase(const QString& filePath);
    void close();
    bool isOpen() const;
    // Whether the open file can be written: a read-only file opens, but only for reading.
    bool isWritable() const;

    // The file was deleted or moved away while the connection had it open: everything it held
    // and everything written since lives on only in this connection, and would be gone when the
    // connection closes. This writes the whole database back to its path (through a copy in the
    // same folder, renamed into place) and goes on with that file. Nothing is done while the
    // file is in place, while a transaction is open, or when the folder itself is gone. Returns
    // whether the file is in place (true when closed). Only the connection that owns the file
    // does this (setOwnsFile): a second connection of the same process (a reader on another
    // thread) must not put a copy of its own in place, nor remove the log files the owner
    // still writes to.
    bool ensureFileInPlace();
    void setOwnsFile(bool owns) { m_ownsFile = owns; }

    QString filePath() const { return m_filePath; }
    QString connectionName() const { return m_connectionName; }
    // The connection for statements of the store classes (invalid when closed). Only for the
    // thread that opened it.
    QSqlDatabase connection() const;
    // A statement prepared once per connection and kept until close (for the writes that run
    // for every message). Null when closed or when the statement does not prepare.
    QSqlQuery* preparedQuery(const QString& sql);

    // Write batches (ArchiveBatch): the archive writes made between the outermost beginBatch()
    // and its endBatch() share one transaction, begun by the first of them (prepareWrite) and
    // committed at the end. Inside a transaction someone else opened, that owner commits them.
    void beginBatch() { ++m_batchDepth; }
    void endBatch();
    void prepareWrite();
    // Commits the rows of an open batch now, so that a write that must be durable on its own
    // (a message kept for later) never rides in a transaction that may yet fail. The batch
    // stays open: its next write begins a new transaction.
    void commitBatch();

    // What the store could not write yet and must remember while the program runs: changes of
    // the on-line flag of suspended messages, in the order they were made, and suspended rows
    // that were handed to the network but could not be removed (never to be sent again).
    struct Pending
    {
        QList<std::pair<QString, bool>> online;
        QSet<qint64> handedOver;
        // Rows whose message is on a connection, not yet acknowledged by the peer's system:
        // they stay in the table, and no pass sends them again meanwhile.
        QSet<qint64> inFlight;
    };
    Pending& pending() { return m_pending; }

    // The stored form of a date/time (local time, seconds); an invalid time is stored as NULL.
    static QString TimeFormat();
    static QVariant toStoredTime(const QDateTime& time);
    static QDateTime fromStoredTime(const QVariant& value);

    // A field value as the viewers show it: text unchanged; NULL or empty text as "NULL"; a
    // yes/no value "TRUE"/"FALSE"; a byte "0x%02X"; integers in decimal; a floating value in
    // exponent form; a date/time in the user's locale, the time of day only when timeOnly.
    static QString VariantToText(const QVariant& value, bool timeOnly);

private:
    bool applyConnectionSettings();
    bool createMessagesTable();
    bool createSuspendTable();
    void createIndexes();
    QStringList tableNames() const;
    bool isOurs() const;
    bool finishBatch();

    QString m_filePath;
    QString m_connectionName;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared;
    int m_batchDepth = 0;
    enum class BatchState { None, Begun, Foreign } m_batchState = BatchState::None;
    Pending m_pending;
    bool m_ownsFile = false;
};
