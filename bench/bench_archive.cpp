// The archive viewer on a large archive: opening one day (the query and filling the list model)
// and searching all days (building the full-text index once, then rare and common words and a
// text too short for the index). Each figure is printed beside the same query run through the
// bare sqlite3 C API on an identical file in the same run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

#include "core/app/appcore.h"
#include "core/store/archiveindexer.h"
#include "core/store/archivesearch.h"
#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "core/store/messagelistmodel.h"

namespace {

constexpr int kLarge = 1000000;
constexpr int kDays = 365;
constexpr int kDayQueries = 30;
constexpr int kSearchRounds = 10;
const QDate kFirstDay(2023, 1, 1);

const char* const kWords[] = {"report", "lunch", "printer", "budget", "holiday", "server", "coffee",
                              "invoice", "backup", "client", "deadline", "room", "phone", "agenda"};

QByteArray timeText(qint64 index)
{
    const qint64 seconds = index * (qint64(kDays) * 86400 / kLarge);
    return QDateTime(kFirstDay, QTime(0, 0)).addSecs(seconds).toString(MessageDatabase::TimeFormat()).toLatin1();
}

// Ordinary texts; "meeting" in every third, "kumquat" in one of ten thousand, now and then a
// second line.
QByteArray textOf(int i)
{
    QByteArray t = "Message " + QByteArray::number(i) + " about the " + kWords[i % 14] + " and the "
                   + kWords[(i / 14) % 14];
    if (i % 3 == 0)
        t += ", see you at the meeting";
    if (i % 10000 == 77)
        t += ", bring a kumquat";
    if (i % 50 == 0)
        t += ".\r\nSecond line of the message.";
    return t;
}

void fill(const QString& path, const QList<QByteArray>& schema)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    for (const QByteArray& sql : schema)
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Messages (\"DateTime\", SenderName, SenderMachine, \"To\", ToName, "
                           "\"Message\", m_Msg_ID, m_Msg_Reply_ID) VALUES (?, ?, 'HOSTB', 'HOSTA', 'Reader', ?, ?, '0')",
                       -1, &st, nullptr);
    for (int i = 0; i < kLarge; ++i) {
        const QByteArray time = timeText(i);
        const QByteArray text = textOf(i);
        const QByteArray id = time + QByteArray::number(i);
        sqlite3_bind_text(st, 1, time.constData(), int(time.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, i % 2 ? "Alice Example" : "Bob Builder", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, id.constData(), qMin(30, int(id.size())), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QList<QByteArray> schemaOf(const QString& path)
{
    QList<QByteArray> out;
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.append(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Runs a query and reads every column of every row into strings, as the program does.
qint64 bareRows(sqlite3* db, const char* sql, const QList<QByteArray>& binds, int limit = -1)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare query failed: %s\n", sqlite3_errmsg(db));
        return -1;
    }
    int n = 1;
    for (const QByteArray& b : binds)
        sqlite3_bind_text(st, n++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    if (limit >= 0)
        sqlite3_bind_int(st, n, limit);
    qint64 rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QString values[8];
        for (int c = 0; c < sqlite3_column_count(st) && c < 8; ++c)
            values[c] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

const char* const kColumns = "\"DateTime\", SenderName, SenderMachine, \"To\", ToName, \"Message\", m_Msg_ID, m_Msg_Reply_ID";

// The same query the search builds: every three-character piece as a term.
QByteArray trigrams(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i + 3 <= text.size(); ++i)
        out += (out.isEmpty() ? "\"" : " \"") + text.mid(i, 3) + "\"";
    return out;
}

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

void line(const char* what, double ours, double bare, const char* note = "")
{
    std::printf("  %-34s %9.2f ms   bare sqlite3 %9.2f ms   ratio %6.2f %s\n", what, ours, bare,
                bare > 0 ? ours / bare : 0.0, note);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    CAppCore::Options options;
    options.home = dir.path();
    options.computerName = QStringLiteral("HOSTA");
    CAppCore core(options);
    core.LoadSettings();
    if (!core.IsDatabaseOpen()) {
        std::fprintf(stderr, "database did not open\n");
        return 1;
    }
    const QList<QByteArray> schema = schemaOf(dir.filePath(QStringLiteral("QMMail.db")));
    core.database()->close();

    // Two identical archives: one for the program, one for the bare library.
    const QString oursPath = dir.filePath(QStringLiteral("ours.db"));
    const QString barePath = dir.filePath(QStringLiteral("bare.db"));
    QElapsedTimer timer;
    timer.start();
    fill(oursPath, schema);
    fill(barePath, schema);
    std::printf("generated two archives of %d messages over %d days in %.1f s (%.0f MB each)\n", kLarge, kDays,
                timer.nsecsElapsed() / 1e9, QFileInfo(oursPath).size() / 1e6);

    MessageDatabase db;
    if (!db.OpenMessageDatabase(oursPath))
        return 1;
    sqlite3* bare = nullptr;
    sqlite3_open(barePath.toUtf8().constData(), &bare);
    sqlite3_exec(bare, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);

    // 1. Opening a day: the query and the viewer's list model; taking turns day by day.
    double oursDay = 0, oursQuery = 0, bareDay = 0;
    qint64 listRows = 0, dayRows = 0;
    const QByteArray daySql = QByteArray("SELECT ") + kColumns
                              + " FROM Messages WHERE \"DateTime\" >= ? AND \"DateTime\" < ? ORDER BY \"DateTime\", rowid";
    for (int i = 0; i < kDayQueries; ++i) {
        const QDate day = kFirstDay.addDays((i * 11 + 5) % kDays);
        timer.restart();
        const QList<ArchivedMessage> messages = ArchiveStore::messagesOfDay(db, day);
        oursQuery += ms(timer);
        QList<QStringList> records;
        for (const ArchivedMessage& m : messages)
            records.append(MessageListModel::archiveFields(m, false));
        MessageListModel model;
        model.setRecords({"Time", "From", "To", "Message"}, records, 3);
        oursDay += ms(timer);
        listRows += model.rowCount();
        timer.restart();
        dayRows += bareRows(bare, daySql.constData(),
                            {day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 00:00:00",
                             day.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 00:00:00"});
        bareDay += ms(timer);
    }
    std::printf("opening one day (%lld messages, %lld list rows per day on average, %d days)\n",
                dayRows / kDayQueries, listRows / kDayQueries, kDayQueries);
    line("query (messagesOfDay)", oursQuery / kDayQueries, bareDay / kDayQueries);
    line("query + list model", oursDay / kDayQueries, bareDay / kDayQueries, "(bare: query only)");

    // 2. The full-text index, built once on each file.
    // Ours in the background indexer's steps, the baseline in one statement.
    timer.restart();
    qint64 left = 1;
    int steps = 0;
    while (left > 0) {
        left = ArchiveSearch::updateIndex(db, ArchiveIndexer::RowsPerStep);
        ++steps;
    }
    const double oursBuild = ms(timer);
    timer.restart();
    sqlite3_exec(bare,
                 "CREATE VIRTUAL TABLE MessagesText USING fts5(\"Message\", content='Messages', "
                 "content_rowid='rowid', tokenize='trigram', detail=none); BEGIN; "
                 "INSERT INTO MessagesText(rowid, \"Message\") SELECT rowid, \"Message\" FROM Messages; COMMIT",
                 nullptr, nullptr, nullptr);
    const double bareBuild = ms(timer);
    std::printf("building the search index over %d messages (%s, %d steps of %lld rows)\n", kLarge,
                left == 0 ? "full text" : "NOT AVAILABLE", steps, ArchiveIndexer::RowsPerStep);
    line("index build", oursBuild, bareBuild, "(bare: one statement)");
    line("one step of the background indexer", oursBuild / steps, bareBuild / steps, "(bare: its share)");
    std::printf("  file size with the index: %.0f MB\n", QFileInfo(oursPath).size() / 1e6);
    timer.restart();
    ArchiveSearch::updateIndex(db);
    std::printf("  catching up when nothing is new: %.2f ms\n", ms(timer));

    // 3. Searches, newest 1000 at most; each beside the same query through the bare library.
    struct Case
    {
        const char* label;
        const char* text;
    };
    const Case cases[] = {{"rare word (100 matches)", "kumquat"},
                          {"common word (333,334 matches)", "meeting"},
                          {"no match", "zebra crossing"},
                          {"two characters (scan)", "q7"}};
    const QByteArray ftsSql = QByteArray("SELECT m.\"DateTime\", m.SenderName, m.SenderMachine, m.\"To\", m.ToName, "
                                         "m.\"Message\", m.m_Msg_ID, m.m_Msg_Reply_ID")
                              + " FROM MessagesText f JOIN Messages m ON m.rowid = f.rowid WHERE MessagesText MATCH ? "
                                "ORDER BY f.rowid DESC LIMIT ?";
    const QByteArray likeSql = QByteArray("SELECT ") + kColumns
                               + " FROM Messages WHERE \"Message\" LIKE ? ORDER BY rowid DESC LIMIT ?";
    std::printf("searching all days (%d rounds each, taking turns)\n", kSearchRounds);
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const bool fts = text.size() >= 3;
        double ours = 0, bareFts = 0, bareLike = 0;
        qint64 found = 0;
        for (int r = 0; r < kSearchRounds; ++r) {
            timer.restart();
            found = ArchiveSearch::search(db, text).messages.size();
            ours += ms(timer);
            if (fts) {
                timer.restart();
                bareRows(bare, ftsSql.constData(), {trigrams(c.text)}, ArchiveSearch::DefaultLimit + 1);
                bareFts += ms(timer);
            }
            timer.restart();
            bareRows(bare, likeSql.constData(), {QByteArray("%") + c.text + "%"}, ArchiveSearch::DefaultLimit + 1);
            bareLike += ms(timer);
        }
        std::printf("  %s: %lld shown\n", c.label, found);
        if (fts)
            line("search (same full-text query)", ours / kSearchRounds, bareFts / kSearchRounds);
        line("search (bare: LIKE scan, no index)", ours / kSearchRounds, bareLike / kSearchRounds);
    }
    sqlite3_close(bare);
    return 0;
}
