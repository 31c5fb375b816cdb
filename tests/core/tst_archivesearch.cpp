// Searching the archive by text: the full-text index and the scan must find the same messages.
#include <QSignalSpy>
#include <QTest>

#include "core/store/archiveindexer.h"

#include "core/store/archivesearch.h"
#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "storetestutil.h"

namespace {

const QDateTime kStart(QDate(2024, 3, 5), QTime(9, 0));

// Archives the texts, one minute apart, in the order given.
void archive(MessageDatabase& db, const QStringList& texts, int firstMinute = 0)
{
    QSqlQuery tx(db.connection());
    QVERIFY(tx.exec(QStringLiteral("BEGIN")));
    for (int i = 0; i < texts.size(); ++i) {
        ArchivedMessage m;
        m.dateTime = kStart.addSecs(60 * (firstMinute + i));
        m.senderName = QStringLiteral("Anna");
        m.senderMachine = QStringLiteral("PCA");
        m.to = QStringLiteral("PCB");
        m.toName = QStringLiteral("Bert");
        m.message = texts[i];
        m.id = QStringLiteral("%1PCA").arg(firstMinute + i, 14, 10, QLatin1Char('0'));
        m.replyTo = QStringLiteral("0");
        QVERIFY(ArchiveStore::insert(db, m));
    }
    QVERIFY(tx.exec(QStringLiteral("COMMIT")));
}

QStringList numbered(int count, const QString& word)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1 number %2").arg(word).arg(i);
    return out;
}

QStringList found(const ArchiveSearch::Result& r)
{
    QStringList out;
    for (const ArchivedMessage& m : r.messages)
        out << m.message;
    return out;
}

const QStringList kArchive{
    "the meeting moves to room 4",
    "Meeting cancelled",
    "50% off in the canteen",
    "500 off",
    "file a_b.txt",
    "file axb.txt",
    "path C:\\temp\\x",
    "say \"hi\" to them",
    "Äpfel und Birnen",
    "first line\r\nsecond line",
    "",
};

} // namespace

class TestArchiveSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // newest first

        QTest::newRow("inside a word, any case") << "EETIN" << QStringList{"Meeting cancelled", "the meeting moves to room 4"};
        QTest::newRow("across a blank") << "room 4" << QStringList{"the meeting moves to room 4"};
        QTest::newRow("percent is a character") << "50%" << QStringList{"50% off in the canteen"};
        QTest::newRow("underscore is a character") << "a_b" << QStringList{"file a_b.txt"};
        QTest::newRow("backslashes") << "C:\\temp" << QStringList{"path C:\\temp\\x"};
        QTest::newRow("double quotes") << "\"hi\"" << QStringList{"say \"hi\" to them"};
        QTest::newRow("case of letters beyond ASCII") << "äPFEL" << QStringList{"Äpfel und Birnen"};
        QTest::newRow("a later line of a message") << "second" << QStringList{"first line\r\nsecond line"};
        QTest::newRow("shorter than the index can look up") << "4" << QStringList{"the meeting moves to room 4"};
        QTest::newRow("two characters") << "0%" << QStringList{"50% off in the canteen"};
        QTest::newRow("nothing matches") << "zebra" << QStringList();
        QTest::newRow("empty text finds nothing") << "" << QStringList();
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestHome home;
        MessageDatabase& db = *home.start().database();
        archive(db, kArchive);
        const auto indexed = ArchiveSearch::search(db, text);
        const auto scanned = ArchiveSearch::search(db, text, ArchiveSearch::DefaultLimit, ArchiveSearch::Method::Scan);
        QCOMPARE(found(indexed), expected);
        QCOMPARE(found(scanned), expected);
        QVERIFY(!indexed.truncated);
        const bool indexable = text.size() >= 3;
        if (ArchiveSearch::hasFullText(db) && indexable)
            QCOMPARE(indexed.method, ArchiveSearch::Method::FullText);
        QCOMPARE(scanned.method, ArchiveSearch::Method::Scan);
    }

    void resultCarriesTheWholeRow()
    {
        TestHome home;
        MessageDatabase& db = *home.start().database();
        archive(db, {"alpha", "beta"});
        const auto r = ArchiveSearch::search(db, QStringLiteral("beta"));
        QCOMPARE(r.messages.size(), 1);
        const ArchivedMessage& m = r.messages.first();
        QCOMPARE(m.dateTime, kStart.addSecs(60));
        QCOMPARE(m.senderName, QStringLiteral("Anna"));
        QCOMPARE(m.toName, QStringLiteral("Bert"));
    }

    void limitKeepsTheNewest_data()
    {
        QTest::addColumn<ArchiveSearch::Method>("method");
        QTest::newRow("index") << ArchiveSearch::Method::Auto;
        QTest::newRow("scan") << ArchiveSearch::Method::Scan;
    }
    void limitKeepsTheNewest()
    {
        QFETCH(ArchiveSearch::Method, method);
        TestHome home;
        MessageDatabase& db = *home.start().database();
        archive(db, {"note 1", "other", "note 2", "note 3", "note 4"});
        auto r = ArchiveSearch::search(db, QStringLiteral("note"), 2, method);
        QCOMPARE(found(r), (QStringList{"note 4", "note 3"}));
        QVERIFY(r.truncated);
        r = ArchiveSearch::search(db, QStringLiteral("note"), 4, method);
        QCOMPARE(found(r), (QStringList{"note 4", "note 3", "note 2", "note 1"}));
        QVERIFY(!r.truncated);
    }

    void indexFollowsTheArchive()
    {
        TestHome home;
        MessageDatabase& db = *home.start().database();
        if (!ArchiveSearch::hasFullText(db))
            QSKIP("this SQLite has no FTS5 trigram tokenizer");
        archive(db, {"old news"});
        QCOMPARE(found(ArchiveSearch::search(db, QStringLiteral("news"))), QStringList{"old news"});
        // Archived after the index was made: found by the next search.
        archive(db, {"fresh news"}, 1);
        QCOMPARE(found(ArchiveSearch::search(db, QStringLiteral("news"))), (QStringList{"fresh news", "old news"}));
        // Rows cut from the end by another tool and new ones stored in their place: the index
        // starts afresh instead of pointing at what is gone.
        QVERIFY(QSqlQuery(db.connection()).exec(QStringLiteral("DELETE FROM Messages")));
        archive(db, {"replacement news"}, 2);
        const auto r = ArchiveSearch::search(db, QStringLiteral("news"));
        QCOMPARE(found(r), QStringList{"replacement news"});
        QCOMPARE(r.method, ArchiveSearch::Method::FullText);
    }

    void largeBacklogIsScannedUntilIndexed()
    {
        TestHome home;
        MessageDatabase& db = *home.start().database();
        if (!ArchiveSearch::hasFullText(db))
            QSKIP("this SQLite has no FTS5 trigram tokenizer");
        archive(db, numbered(int(ArchiveSearch::SyncCatchUpRows) + 1, QStringLiteral("note")));
        QCOMPARE(ArchiveSearch::indexBacklog(db), ArchiveSearch::SyncCatchUpRows + 1);
        // Too much missing to add while the user waits: the search scans, with the same result.
        auto r = ArchiveSearch::search(db, QStringLiteral("number 4999"), 10);
        QCOMPARE(r.method, ArchiveSearch::Method::Scan);
        QCOMPARE(found(r), QStringList{"note number 4999"});
        QCOMPARE(ArchiveSearch::indexBacklog(db), ArchiveSearch::SyncCatchUpRows + 1);
        // Steps bring it up to date; each says what is left.
        QCOMPARE(ArchiveSearch::updateIndex(db, 5000), qint64(1));
        QCOMPARE(ArchiveSearch::updateIndex(db, 5000), qint64(0));
        r = ArchiveSearch::search(db, QStringLiteral("number 4999"), 10);
        QCOMPARE(r.method, ArchiveSearch::Method::FullText);
        QCOMPARE(found(r), QStringList{"note number 4999"});
    }

    void backgroundIndexer()
    {
        TestHome home;
        MessageDatabase& db = *home.start().database();
        if (!ArchiveSearch::hasFullText(db))
            QSKIP("this SQLite has no FTS5 trigram tokenizer");
        archive(db, numbered(int(ArchiveIndexer::RowsPerStep) * 2 + 7, QStringLiteral("memo")));
        {
            // Stopped at once: whatever it managed stays consistent.
            ArchiveIndexer indexer(db.filePath());
            indexer.start();
            indexer.stop();
        }
        QVERIFY(ArchiveSearch::indexBacklog(db) >= 0);
        ArchiveIndexer indexer(db.filePath());
        QSignalSpy done(&indexer, &ArchiveIndexer::finished);
        indexer.start();
        // Archiving goes on meanwhile on the program's own connection.
        archive(db, {"written while indexing"}, 100000);
        QVERIFY(done.wait(60000));
        QCOMPARE(done.first().first().toBool(), true);
        QVERIFY(ArchiveSearch::indexBacklog(db) <= 1);
        const auto r = ArchiveSearch::search(db, QStringLiteral("number 10003"));
        QCOMPARE(r.method, ArchiveSearch::Method::FullText);
        QCOMPARE(found(r), QStringList{"memo number 10003"});
        QCOMPARE(found(ArchiveSearch::search(db, QStringLiteral("while indexing"))), QStringList{"written while indexing"});
    }

    void closedDatabaseFindsNothing()
    {
        MessageDatabase db;
        QVERIFY(ArchiveSearch::search(db, QStringLiteral("anything")).messages.isEmpty());
        QCOMPARE(ArchiveSearch::updateIndex(db), qint64(-1));
        QCOMPARE(ArchiveSearch::indexBacklog(db), qint64(-1));
    }
};

QTEST_GUILESS_MAIN(TestArchiveSearch)
#include "tst_archivesearch.moc"
