// Opening, creating and closing QMMail.db; the stored time form; field values as text.
#include "core/store/messagedatabase.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QStringList>

#include "core/store/groupsdatabase.h"

namespace {

QAtomicInt g_connectionCounter;

// A stored time must have exactly this shape, or text comparison would stop matching time order.
constexpr const char* kTimeCheck =
    "GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'";

QString timeColumn()
{
    return QStringLiteral("\"DateTime\" TEXT CHECK (\"DateTime\" IS NULL OR \"DateTime\" %1)")
        .arg(QLatin1String(kTimeCheck));
}

// A text column of at most maxLength characters; allowEmpty false refuses the zero-length text.
QString textColumn(const char* name, int maxLength, bool allowEmpty)
{
    const QString quoted = QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
    return QStringLiteral("%1 TEXT CHECK (%1 IS NULL OR length(%1) BETWEEN %2 AND %3)")
        .arg(quoted)
        .arg(allowEmpty ? 0 : 1)
        .arg(maxLength);
}

bool exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

// The locale's long time format without the time zone, which "%X" never showed.
QString localeTimeFormat(const QLocale& locale)
{
    // Worked out once per locale: a viewer formats thousands of times in a row, and looking the
    // format up costs ten times the formatting.
    thread_local QLocale cachedLocale;
    thread_local QString cachedFormat;
    if (!cachedFormat.isNull() && cachedLocale == locale)
        return cachedFormat;
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    cachedLocale = locale;
    cachedFormat = out.trimmed();
    return cachedFormat;
}

// The columns that the program's own statements name, per table (names compared without regard
// to case, as SQLite compares them). A table of ours that lacks one of them is not ours.
QStringList ourColumns(const QString& table)
{
    const QString t = table.toLower();
    if (t == QLatin1String("messages"))
        return {"DateTime", "SenderName", "SenderMachine", "To", "ToName", "Message", "m_Msg_ID", "m_Msg_Reply_ID"};
    if (t == QLatin1String("suspend"))
        return {"DateTime", "To", "ToName", "Message", "NeedConfirm", "m_Msg_Reply_ID", "Online"};
    if (t == QLatin1String("tree"))
        return {"Deep", "RootName", "Data"};
    return {};
}

} // namespace

MessageDatabase::MessageDatabase()
    : m_connectionName(QStringLiteral("qmmail-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

MessageDatabase::~MessageDatabase()
{
    // The last chance for a file deleted since the last check: after this the data is gone.
    ensureFileInPlace();
    close();
}

QSqlDatabase MessageDatabase::connection() const
{
    if (!QSqlDatabase::contains(m_connectionName))
        return QSqlDatabase();
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery* MessageDatabase::preparedQuery(const QString& sql)
{
    if (!isOpen())
        return nullptr;
    auto it = m_prepared.constFind(sql);
    if (it != m_prepared.constEnd())
        return it->get();
    auto query = std::make_shared<QSqlQuery>(connection());
    if (!query->prepare(sql))
        return nullptr;
    m_prepared.insert(sql, query);
    return query.get();
}

bool MessageDatabase::applyConnectionSettings()
{
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    // Another copy (a second start with a command line) may write while this one runs: wait for
    // its lock instead of failing at once.
    q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    // A file that is not an SQLite database fails here, and one that belongs to someone else is
    // recognised here, before anything is written to it (switching the journal mode writes).
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return false;
    q.finish();
    if (!isOurs())
        return false;
    // WAL keeps readers (the viewers) off the writers' way.
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    return true;
}

bool MessageDatabase::isOurs() const
{
    // Ours: a file with nothing in it yet, or one where at least one of our tables exists and
    // each of them is a table with every column we write. Anything else we leave alone.
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'")))
        return false;
    bool anything = false;
    bool ours = false;
    while (q.next()) {
        anything = true;
        const QString name = q.value(1).toString();
        const QStringList wanted = ourColumns(name);
        if (wanted.isEmpty())
            continue;
        if (q.value(0).toString() != QLatin1String("table"))
            return false;
        QSqlQuery info(db);
        // The name is one of our three, so it can stand in the statement as it is.
        if (!info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name)))
            return false;
        QStringList present;
        while (info.next())
            present.append(info.value(1).toString().toLower());
        for (const QString& column : wanted)
            if (!present.contains(column.toLower()))
                return false;
        ours = true;
    }
    return !anything || ours;
}

QStringList MessageDatabase::tableNames() const
{
    return connection().tables(QSql::Tables);
}

bool MessageDatabase::OpenMessageDatabase(const QString& filePath)
{
    if (isOpen())
        return true;
    const bool existed = QFileInfo::exists(filePath);
    if (!existed)
        return CreateMessageDatabase(filePath);

    close();
    m_filePath = filePath;
    // SQLite gives the log files of a WAL database the permissions of the database file. Once
    // the file was read-only they stay so after it is writable again, and every write would
    // fail for good: they get the file's permissions back.
    if (QFileInfo(filePath).isWritable()) {
        for (const char* suffix : {"-wal", "-shm"}) {
            const QFileInfo side(filePath + QLatin1String(suffix));
            if (side.exists() && !side.isWritable())
                QFile::setPermissions(side.filePath(), QFile::permissions(filePath));
        }
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(filePath);
        if (!db.open() || !applyConnectionSettings()) {
            db = QSqlDatabase();
            close();
            return false;
        }
    }
    const QStringList tables = tableNames();
    if (tables.isEmpty()) {
        // An empty file (a creation that was cut short): make it what a new file would be.
        createMessagesTable();
        createSuspendTable();
        QSqlDatabase db = connection();
        GroupsDatabase::createTreeTable(db);
    } else {
        if (!tables.contains(QStringLiteral("Suspend")))
            createSuspendTable();
        if (!tables.contains(QStringLiteral("Tree"))) {
            QSqlDatabase db = connection();
            GroupsDatabase::createTreeTable(db);
        }
    }
    createIndexes();
    return true;
}

bool MessageDatabase::CreateMessageDatabase(const QString& filePath)
{
    close();
    m_filePath = filePath;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(filePath);
        if (!db.open() || !applyConnectionSettings()) {
            db = QSqlDatabase();
            close();
            return false;
        }
    }
    if (!createMessagesTable() || !createSuspendTable())
        return false;
    QSqlDatabase db = connection();
    if (!GroupsDatabase::createTreeTable(db))
        return false;
    createIndexes();
    return true;
}

bool MessageDatabase::createMessagesTable()
{
    QSqlDatabase db = connection();
    const QStringList columns = {
        timeColumn(),
        textColumn("SenderName", 255, true),
        textColumn("SenderMachine", 16, false),
        textColumn("To", 16, true),
        textColumn("ToName", 16, true),
        QStringLiteral("\"Message\" TEXT"),
        textColumn("m_Msg_ID", 30, false),
        textColumn("m_Msg_Reply_ID", 30, true),
    };
    return exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Messages (%1)")
                        .arg(columns.join(QStringLiteral(", "))));
}

bool MessageDatabase::createSuspendTable()
{
    QSqlDatabase db = connection();
    const QStringList columns = {
        timeColumn(),
        textColumn("To", 16, true),
        textColumn("ToName", 16, true),
        QStringLiteral("\"Message\" TEXT"),
        QStringLiteral("NeedConfirm INTEGER CHECK (NeedConfirm IS NULL OR NeedConfirm BETWEEN 0 AND 255)"),
        textColumn("m_Msg_Reply_ID", 30, true),
        // A yes/no field is never NULL and starts as "no".
        QStringLiteral("Online INTEGER NOT NULL DEFAULT 0 CHECK (Online IN (0, 1))"),
    };
    return exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Suspend (%1)")
                        .arg(columns.join(QStringLiteral(", "))));
}

void MessageDatabase::createIndexes()
{
    // The viewer reads one day of the archive, the delivery pass the rows due by now: both are
    // ranges of DateTime. A missing table simply leaves its index out.
    QSqlDatabase db = connection();
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS MessagesByTime ON Messages (\"DateTime\")"));
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS SuspendByTime ON Suspend (\"DateTime\")"));
}

void MessageDatabase::prepareWrite()
{
    if (m_batchDepth == 0 || m_batchState != BatchState::None)
        return;
    // A deferred BEGIN: the write lock is taken by the write that follows. It fails inside a
    // transaction that is open already (the delivery pass of suspended messages), whose owner
    // then commits or rolls back our rows with its own.
    QSqlQuery* begin = preparedQuery(QStringLiteral("BEGIN"));
    m_batchState = begin && begin->exec() ? BatchState::Begun : BatchState::Foreign;
    if (begin)
        begin->finish();
}

void MessageDatabase::endBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    const bool begun = m_batchState == BatchState::Begun;
    m_batchState = BatchState::None;
    if (begun)
        finishBatch();
}

void MessageDatabase::commitBatch()
{
    if (m_batchState != BatchState::Begun)
        return;
    m_batchState = BatchState::None;
    finishBatch();
}

bool MessageDatabase::finishBatch()
{
    if (!isOpen())
        return false;
    // In WAL mode the write lock is held since the first write, so a commit fails only as a
    // single write would have failed. A commit that found the file locked (by a reader of
    // another process, when the file could not use WAL) waited the busy time-out already; one
    // more try before giving up, as each single write the batch replaces would have given up.
    QSqlQuery* commit = preparedQuery(QStringLiteral("COMMIT"));
    const bool committed = commit && (commit->exec() || commit->exec());
    if (commit)
        commit->finish();
    if (committed)
        return true;
    // Leave the connection usable for the next writes.
    QSqlQuery rollback(connection());
    rollback.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool MessageDatabase::ensureFileInPlace()
{
    if (!m_ownsFile || !isOpen() || QFileInfo::exists(m_filePath))
        return true;
    // A folder that is gone was removed on purpose, with everything in it; and a copy cannot be
    // made inside a transaction.
    const QString path = m_filePath;
    if (!QFileInfo(path).absoluteDir().exists() || m_batchState == BatchState::Begun)
        return false;
    // The copy is made under a name of its own and renamed into place, so that the path never
    // shows a half-written file. A name that exists already is never reused: it may hold data.
    QString copy = path + QStringLiteral(".restored-")
                   + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (QFileInfo::exists(copy))
        return false;
    bool copied = false;
    {
        QSqlQuery q(connection());
        if (q.prepare(QStringLiteral("VACUUM INTO ?"))) {
            q.addBindValue(copy);
            copied = q.exec();
        }
    }
    if (!copied) {
        QFile::remove(copy); // what a full disk left of it
        return false;
    }
    close();
    // The closed connection left its write-ahead log at the old names (SQLite does not fold it
    // into a file that has gone). Every page of it is in the copy; left in place, it would be
    // read as the log of the new file.
    if (!QFileInfo::exists(path)) {
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        QFile::rename(copy, path);
    }
    // Should someone have put a file there in the meantime, that one is used and the copy stays
    // beside it under its own name.
    m_pending.handedOver.clear(); // row ids may change in a copy
    return OpenMessageDatabase(path);
}

void MessageDatabase::close()
{
    // Closing ends an open transaction with the connection.
    if (m_batchState == BatchState::Begun)
        m_batchState = BatchState::None;
    m_prepared.clear(); // statements go before their connection
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool MessageDatabase::isWritable() const
{
    return isOpen() && QFileInfo(m_filePath).isWritable();
}

bool MessageDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName)
           && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QString MessageDatabase::TimeFormat()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QVariant MessageDatabase::toStoredTime(const QDateTime& time)
{
    if (!time.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // Written by hand: every archived message and every row of a day passes here, and the
    // general date formatter costs more than the database write itself.
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (d.year() < 0 || d.year() > 9999)
        return QVariant(QMetaType::fromType<QString>());
    char text[20];
    const int fields[6] = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    const char separators[6] = {'-', '-', ' ', ':', ':', '\0'};
    int pos = 0;
    for (int f = 0; f < 6; ++f) {
        int value = fields[f];
        for (int w = widths[f] - 1; w >= 0; --w) {
            text[pos + w] = char('0' + value % 10);
            value /= 10;
        }
        pos += widths[f];
        text[pos++] = separators[f];
    }
    return QString::fromLatin1(text, 19);
}

QDateTime MessageDatabase::fromStoredTime(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    const QString text = value.toString();
    if (text.size() != 19)
        return QDateTime();
    int fields[6];
    const int starts[6] = {0, 5, 8, 11, 14, 17};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    for (int f = 0; f < 6; ++f) {
        int n = 0;
        for (int i = starts[f]; i < starts[f] + widths[f]; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return QDateTime();
            n = n * 10 + (c - u'0');
        }
        fields[f] = n;
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

QString MessageDatabase::VariantToText(const QVariant& value, bool timeOnly)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    const QLocale locale;
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.isEmpty() ? QStringLiteral("NULL") : text;
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::UChar:
        return QStringLiteral("0x") + QStringLiteral("%1").arg(value.value<uchar>(), 2, 16, QLatin1Char('0')).toUpper();
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return QString::asprintf("%e", value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        if (!time.isValid())
            return QStringLiteral("NULL");
        const QString clock = locale.toString(time.time(), localeTimeFormat(locale));
        if (timeOnly)
            return clock;
        return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') + clock;
    }
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return locale.toString(value.toTime(), localeTimeFormat(locale));
    default:
        return QString::fromLatin1(value.metaType().name());
    }
}
