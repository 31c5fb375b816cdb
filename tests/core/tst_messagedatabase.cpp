// The message database file: creation and opening, the start-up check, archiving, the day
// query and the text form of field values.
#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include "core/net/packet.h"
#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "core/store/textlog.h"
#include "storetestutil.h"

namespace {

const QStringList kMessagesColumns = {"DateTime", "SenderName", "SenderMachine", "To", "ToName",
                                      "Message", "m_Msg_ID", "m_Msg_Reply_ID"};
const QStringList kSuspendColumns = {"DateTime", "To", "ToName", "Message", "NeedConfirm",
                                     "m_Msg_Reply_ID", "Online"};
const QStringList kTreeColumns = {"Deep", "RootName", "Data"};

enum class FileBefore { None, WithoutSuspend, OnlySuspend, Empty, Garbage, Truncated, Foreign, WrongColumns, ViewInPlace };

Packet message(const QString& computer, const QString& id, const QString& text)
{
    Packet p;
    p.kind = PacketKind::Message;
    p.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    p.nick = QStringLiteral("Alice");
    p.computer = computer;
    p.destination = QStringLiteral("HOSTB");
    p.text = text;
    p.id = id;
    p.replyTo = QStringLiteral("0");
    return p;
}

QStringList tablesOf(const QString& dbPath)
{
    QStringList names;
    for (const QVariantList& row : rawRows(dbPath, QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        names.append(row.value(0).toString());
    return names;
}

} // namespace

class TestMessageDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void startup_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<FileBefore>("before");
        QTest::addColumn<int>("noSaveBefore");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<int>("noSaveAfter");

        const QStringList all = {"Messages", "Suspend", "Tree"};
        QTest::newRow("first start in an empty folder") << QByteArray() << FileBefore::None << 0 << true << all << false << 0;
        QTest::newRow("database allowed explicitly") << QByteArray("Use_DAO=TRUE\n") << FileBefore::None << 0 << true << all << false << 0;
        QTest::newRow("older file gets Suspend") << QByteArray() << FileBefore::WithoutSuspend << 0 << true << all << false << 0;
        QTest::newRow("missing Messages is not made") << QByteArray() << FileBefore::OnlySuspend << 0 << true
                                                      << QStringList{"Suspend", "Tree"} << false << 0;
        QTest::newRow("empty file becomes a new database") << QByteArray() << FileBefore::Empty << 0 << true << all << false << 0;
        QTest::newRow("not a database: warned, keeping off") << QByteArray() << FileBefore::Garbage << 0 << false << QStringList() << true << 1;
        QTest::newRow("not a database, keeping already off") << QByteArray() << FileBefore::Garbage << 1 << false << QStringList() << false << 1;
        QTest::newRow("truncated database: warned, untouched") << QByteArray() << FileBefore::Truncated << 0 << false << QStringList() << true << 1;
        QTest::newRow("someone else's database: warned, untouched") << QByteArray() << FileBefore::Foreign << 0 << false << QStringList() << true << 1;
        QTest::newRow("our table names, other columns: untouched") << QByteArray() << FileBefore::WrongColumns << 0 << false << QStringList() << true << 1;
        QTest::newRow("a view named Suspend: untouched") << QByteArray() << FileBefore::ViewInPlace << 0 << false << QStringList() << true << 1;
        QTest::newRow("administrator off: silent, keeping off") << QByteArray("Use_DAO = false\n") << FileBefore::None << 0 << false << QStringList() << false << 1;
        QTest::newRow("administrator off, file present") << QByteArray("USE_DAO=FALSE\n") << FileBefore::Garbage << 0 << false << QStringList() << false << 1;
    }
    void startup()
    {
        QFETCH(QByteArray, config);
        QFETCH(FileBefore, before);
        QFETCH(int, noSaveBefore);
        QFETCH(bool, open);
        QFETCH(QStringList, tables);
        QFETCH(bool, warned);
        QFETCH(int, noSaveAfter);

        TestHome home;
        if (!config.isEmpty())
            home.writeFile(QStringLiteral("QMMain.cfg"), config);
        const QByteArray garbage("Standard Jet DB\0\0\0not sqlite at all", 36);
        switch (before) {
        case FileBefore::None:
            break;
        case FileBefore::WithoutSuspend:
            QVERIFY(rawExec(home.dbPath(), {
                "CREATE TABLE Messages (\"DateTime\" TEXT, SenderName TEXT, SenderMachine TEXT, \"To\" TEXT, "
                "ToName TEXT, \"Message\" TEXT, m_Msg_ID TEXT, m_Msg_Reply_ID TEXT)",
                "CREATE TABLE Tree (Deep INTEGER, RootName TEXT, Data TEXT)",
                "INSERT INTO Messages VALUES ('2020-01-02 03:04:05', 'Old', 'OLDPC', 'HOSTA', 'me', 'kept', 'id1', '0')"}));
            break;
        case FileBefore::OnlySuspend:
            QVERIFY(rawExec(home.dbPath(), {"CREATE TABLE Suspend (\"DateTime\" TEXT, \"To\" TEXT, ToName TEXT, "
                                            "\"Message\" TEXT, NeedConfirm INTEGER, m_Msg_Reply_ID TEXT, Online INTEGER)"}));
            break;
        case FileBefore::Empty:
            home.writeFile(QStringLiteral("QMMail.db"), QByteArray());
            break;
        case FileBefore::Garbage:
            home.writeFile(QStringLiteral("QMMail.db"), garbage);
            break;
        case FileBefore::Truncated: {
            // A database of ours with a few hundred rows, cut in the middle.
            QStringList fill{"BEGIN", "CREATE TABLE Messages (\"DateTime\" TEXT, SenderName TEXT, SenderMachine TEXT, \"To\" TEXT, "
                             "ToName TEXT, \"Message\" TEXT, m_Msg_ID TEXT, m_Msg_Reply_ID TEXT)"};
            for (int i = 0; i < 300; ++i)
                fill << QStringLiteral("INSERT INTO Messages VALUES ('2020-01-02 03:04:05', 'Old', 'OLDPC', 'HOSTA', "
                                       "'me', '%1', 'id%2', '0')").arg(QString(200, QLatin1Char('x'))).arg(i);
            fill << "COMMIT";
            QVERIFY(rawExec(home.dbPath(), fill));
            QFile f(home.dbPath());
            QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(f.size() / 2));
            break;
        }
        case FileBefore::Foreign:
            QVERIFY(rawExec(home.dbPath(), {"CREATE TABLE Invoices (Number INTEGER, Amount REAL)",
                                            "INSERT INTO Invoices VALUES (1, 9.5)"}));
            break;
        case FileBefore::WrongColumns:
            QVERIFY(rawExec(home.dbPath(), {"CREATE TABLE Messages (a, b)", "CREATE TABLE Suspend (x)"}));
            break;
        case FileBefore::ViewInPlace:
            QVERIFY(rawExec(home.dbPath(), {"CREATE VIEW Suspend AS SELECT 1 AS x"}));
            break;
        }
        QByteArray bytesBefore;
        if (QFile f(home.dbPath()); f.open(QIODevice::ReadOnly))
            bytesBefore = f.readAll();
        CAppCore& core = home.make();
        core.settings().setNumber(SettingKey::NoSave, noSaveBefore);
        core.LoadSettings();
        ArchiveStore::CheckArchiveAtStartup(core);

        QCOMPARE(core.IsDatabaseOpen(), open);
        QCOMPARE(home.ui.texts.isEmpty(), !warned);
        if (warned) {
            QCOMPARE(home.ui.texts, QStringList{core.LoadLangString(57372)});
            QCOMPARE(home.ui.icons.value(0), UserInterface::Icon::Exclamation);
        }
        QCOMPARE(core.settings().number(SettingKey::NoSave), noSaveAfter);
        if (!open && before != FileBefore::None) {
            // A file that is not ours, or is broken, is never written to.
            QFile f(home.dbPath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytesBefore);
            QVERIFY(!QFileInfo::exists(home.dbPath() + "-wal"));
        }
        if (before == FileBefore::None && !open)
            QVERIFY(!QFile::exists(home.dbPath()));
        if (!open)
            return;
        QCOMPARE(tablesOf(home.dbPath()), tables);
        if (before == FileBefore::None || before == FileBefore::Empty) {
            QCOMPARE(columnNames(home.dbPath(), "Messages"), kMessagesColumns);
            QCOMPARE(columnNames(home.dbPath(), "Suspend"), kSuspendColumns);
            QCOMPARE(columnNames(home.dbPath(), "Tree"), kTreeColumns);
            QCOMPARE(rawRows(home.dbPath(), "PRAGMA journal_mode").value(0).value(0).toString(), QStringLiteral("wal"));
        }
        if (before == FileBefore::WithoutSuspend) {
            QCOMPARE(columnNames(home.dbPath(), "Suspend"), kSuspendColumns);
            QCOMPARE(rawRows(home.dbPath(), "SELECT \"Message\" FROM Messages").value(0).value(0).toString(), QStringLiteral("kept"));
        }
        if (before == FileBefore::OnlySuspend)
            QVERIFY(!core.ArchiveMessage(message("HOSTB", "id2", "x"), QString())); // fails quietly
        // The indexes that serve the day query and the delivery pass exist wherever their table does.
        const auto indexes = rawRows(home.dbPath(), "SELECT tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY tbl_name");
        QCOMPARE(indexes.size(), int(tables.contains("Messages")) + int(tables.contains("Suspend")));
    }

    void archive_data()
    {
        QTest::addColumn<Packet>("packet");
        QTest::addColumn<QString>("toName");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<int>("noSave");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariantList>("row"); // empty: no row stored

        const QString tricky = QStringLiteral("He said \"hi\"; it's 'ok' -- \"); DROP TABLE Messages; --\r\nline 2");
        const QVariantList sent = {"2024-03-05 14:07:09", "Alice", "HOSTB", "HOSTB", "Bob", "hello", "20240305140709HOSTB", "0"};
        QTest::newRow("sent message") << message("HOSTB", "20240305140709HOSTB", "hello") << "Bob" << "Reader" << 0 << true << sent;
        QVariantList received = sent;
        received[4] = "Reader";
        QTest::newRow("received: own nickname as ToName") << message("HOSTB", "20240305140709HOSTB", "hello") << "" << "Reader" << 0 << true << received;
        QVariantList cut = sent;
        cut[4] = "Abcdefghijklmnop";
        QTest::newRow("long nickname cut to the column") << message("HOSTB", "20240305140709HOSTB", "hello") << "" << "Abcdefghijklmnopqrstuvwxyz0123" << 0 << true << cut;
        QVariantList quoted = sent;
        quoted[5] = tricky;
        QTest::newRow("quotes and semicolons intact") << message("HOSTB", "20240305140709HOSTB", tricky) << "Bob" << "Reader" << 0 << true << quoted;
        QVariantList empties = sent;
        empties[3] = "";
        empties[5] = "";
        Packet emptyFields = message("HOSTB", "20240305140709HOSTB", QString());
        emptyFields.destination = QString();
        QTest::newRow("empty text and destination allowed") << emptyFields << "Bob" << "Reader" << 0 << true << empties;
        Packet noTime = message("HOSTB", "20240305140709HOSTB", "hello");
        noTime.time = QDateTime();
        QVariantList arrivalTime = sent;
        arrivalTime[0] = QStringLiteral("arrival"); // the local time of the call, listed under its day
        QTest::newRow("time that was no date: stored with the time of arrival") << noTime << "Bob" << "Reader" << 0 << true << arrivalTime;
        QTest::newRow("empty sender computer refused") << message(QString(), "20240305140709HOSTB", "hello") << "Bob" << "Reader" << 0 << false << QVariantList();
        QTest::newRow("empty identifier refused") << message("HOSTB", QString(), "hello") << "Bob" << "Reader" << 0 << false << QVariantList();
        Packet longFields = message("HOSTB", "20240305140709HOSTB", "hello");
        longFields.destination = QStringLiteral("HOSTB") + QString(5000, QLatin1Char('D'));
        longFields.replyTo = QString(5000, QLatin1Char('R'));
        QVariantList clipped = sent;
        clipped[3] = QStringLiteral("HOSTBDDDDDDDDDDD");
        clipped[7] = QString(30, QLatin1Char('R'));
        QTest::newRow("long destination and reply reference cut to their columns") << longFields << "Bob" << "Reader" << 0 << true << clipped;
        QTest::newRow("computer name too long refused") << message("HOSTBHOSTBHOSTB12", "id", "hello") << "Bob" << "Reader" << 0 << false << QVariantList();
        QTest::newRow("keeping off: stored nowhere, still true") << message("HOSTB", "20240305140709HOSTB", "hello") << "Bob" << "Reader" << 1 << true << QVariantList();
    }
    void archive()
    {
        QFETCH(Packet, packet);
        QFETCH(QString, toName);
        QFETCH(QString, nickname);
        QFETCH(int, noSave);
        QFETCH(bool, result);
        QFETCH(QVariantList, row);

        TestHome home;
        CAppCore& core = home.start();
        core.SetNickname(nickname);
        core.settings().setNumber(SettingKey::NoSave, noSave);
        core.settings().setNumber(SettingKey::MailLog, 1);

        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const QDateTime before = QDateTime::currentDateTime();
        QCOMPARE(core.ArchiveMessage(packet, toName), result);
        const QDateTime after = QDateTime::currentDateTime();
        const auto rows = rawRows(home.dbPath(), "SELECT * FROM Messages");
        QCOMPARE(rows.size(), row.isEmpty() ? 0 : 1);
        if (!row.isEmpty()) {
            // The row is where the viewer looks for it: under the day of its time.
            const QString stored = rows[0][0].toString();
            if (row[0] == QLatin1String("arrival")) {
                QVERIFY2(stored >= before.toString(format) && stored <= after.toString(format), qPrintable(stored));
                row[0] = stored;
            }
            const QDateTime time = QDateTime::fromString(stored, format);
            QVERIFY(time.isValid());
            const auto ofDay = ArchiveStore::messagesOfDay(*core.database(), time.date());
            QCOMPARE(ofDay.size(), 1);
            QCOMPARE(ofDay[0].id, row[6].toString());
            QCOMPARE(ofDay[0].dateTime, time);
            for (int i = 0; i < row.size(); ++i) {
                QCOMPARE(rows[0][i].isNull(), row[i].isNull());
                QCOMPARE(rows[0][i].toString(), row[i].toString());
            }
        }
        // The log gets the message first, whatever the database does with it.
        QFile log(home.path("QMMail.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), TextLog::messageEntry(packet));
    }

    void archiveWithoutDatabase()
    {
        // Database switched off by the administrator while keeping is still on: the write fails,
        // the log is still written.
        TestHome home;
        home.writeFile("QMMain.cfg", "Use_DAO=FALSE\n");
        CAppCore& core = home.start();
        core.settings().setNumber(SettingKey::MailLog, 1);
        core.settings().setText(SettingKey::MailPath, home.path("mail.txt"));
        const Packet p = message("HOSTB", "id", "hello");
        QVERIFY(!core.ArchiveMessage(p, "Bob"));
        QFile log(home.path("mail.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), TextLog::messageEntry(p));
    }

    void systemNote_data()
    {
        QTest::addColumn<bool>("keepingOn");
        QTest::addColumn<int>("noSaveAtCall");
        QTest::addColumn<int>("textId");
        QTest::newRow("switched off, before the setting is written") << false << 0 << 57364;
        QTest::newRow("switched off, after the setting is written") << false << 1 << 57364;
        QTest::newRow("switched on, before the setting is written") << true << 1 << 57363;
        QTest::newRow("switched on, after the setting is written") << true << 0 << 57363;
    }
    void systemNote()
    {
        QFETCH(bool, keepingOn);
        QFETCH(int, noSaveAtCall);
        QFETCH(int, textId);
        TestHome home;
        CAppCore& core = home.start(QStringLiteral("MYPC"));
        core.SetNickname(QStringLiteral("Reader"));
        core.settings().setNumber(SettingKey::NoSave, noSaveAtCall);
        const QDateTime now(QDate(2024, 6, 1), QTime(8, 9, 10));
        QVERIFY(ArchiveStore::ArchiveSystemNote(core, keepingOn, now));
        const auto rows = rawRows(home.dbPath(), "SELECT * FROM Messages");
        QCOMPARE(rows.size(), 1);
        const QVariantList expected = {"2024-06-01 08:09:10", "System", "MYPC", "", "Reader",
                                       core.LoadLangString(textId), "20240601080910MYPC", "0"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rows[0][i].toString(), expected[i].toString());
    }

    void messagesOfDay()
    {
        TestHome home;
        CAppCore& core = home.start();
        MessageDatabase& db = *core.database();
        // Stored out of order; two share a second and must keep the order they were stored in.
        const QList<QPair<QString, QString>> stored = {
            {"2024-03-05 12:00:00", "noon-1"}, {"2024-03-04 23:59:59", "day before"},
            {"2024-03-06 00:00:00", "day after"}, {"2024-03-05 23:59:59", "last"},
            {"2024-03-05 00:00:00", "first"}, {"2024-03-05 12:00:00", "noon-2"},
            {"2024-12-05 10:00:00", "other month"}, {"", "no time"}};
        for (const auto& [time, id] : stored) {
            ArchivedMessage m;
            m.dateTime = QDateTime::fromString(time, MessageDatabase::TimeFormat());
            m.senderMachine = "HOSTB";
            m.id = id;
            m.message = "text of " + id;
            QVERIFY(ArchiveStore::insert(db, m));
        }
        QStringList ids;
        for (const ArchivedMessage& m : ArchiveStore::messagesOfDay(db, QDate(2024, 3, 5)))
            ids.append(m.id);
        QCOMPARE(ids, (QStringList{"first", "noon-1", "noon-2", "last"}));
        const auto first = ArchiveStore::messagesOfDay(db, QDate(2024, 3, 5)).value(0);
        QCOMPARE(first.dateTime, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(first.message, QStringLiteral("text of first"));
        QVERIFY(ArchiveStore::messagesOfDay(db, QDate(2024, 3, 7)).isEmpty());
        // The range is served by the index, not by reading the whole archive.
        const auto plan = rawRows(home.dbPath(), "EXPLAIN QUERY PLAN SELECT * FROM Messages WHERE \"DateTime\" >= '2024-03-05 00:00:00' "
                                                 "AND \"DateTime\" < '2024-03-06 00:00:00' ORDER BY \"DateTime\", rowid");
        QVERIFY(!plan.isEmpty());
        QVERIFY2(plan[0].last().toString().contains("INDEX"), qPrintable(plan[0].last().toString()));
    }

    void variantToText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("timeOnly");
        QTest::addColumn<QString>("text");
        const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
        QTest::newRow("text") << QVariant("abc") << false << "abc";
        QTest::newRow("empty text") << QVariant(QString("")) << false << "NULL";
        QTest::newRow("null") << QVariant() << false << "NULL";
        QTest::newRow("yes") << QVariant(true) << false << "TRUE";
        QTest::newRow("no") << QVariant(false) << false << "FALSE";
        QTest::newRow("byte") << QVariant::fromValue<uchar>(10) << false << "0x0A";
        QTest::newRow("short") << QVariant::fromValue<qint16>(-5) << false << "-5";
        QTest::newRow("int") << QVariant(123456) << false << "123456";
        QTest::newRow("double") << QVariant(1.5) << false << "1.500000e+00";
        QTest::newRow("time only") << QVariant(afternoon) << true << "2:07:09 PM";
        QTest::newRow("date and time") << QVariant(afternoon) << false << "3/5/24 2:07:09 PM";
        QTest::newRow("invalid date/time") << QVariant(QDateTime()) << false << "NULL";
    }
    void variantToText()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, timeOnly);
        QFETCH(QString, text);
        QCOMPARE(MessageDatabase::VariantToText(value, timeOnly), text);
    }
};

QTEST_GUILESS_MAIN(TestMessageDatabase)
#include "tst_messagedatabase.moc"
