// Messages kept to be sent later: storing, the on-line flag, the delivery pass, and a pass
// killed at random moments by a real process kill.
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "core/store/suspendeddelivery.h"
#include "core/store/suspendedstore.h"
#include "core/net/packet.h"
#include "storetestutil.h"

namespace {

// Stands in for the network engine: records what it is given, and behaves as its send
// operation does on a failed delivery (puts the message back with InsertSuspended).
class RecordingSender : public SuspendedDelivery
{
public:
    explicit RecordingSender(CAppCore& core) : m_core(core) {}

    bool isUserPresent(const QString& computer) override { return present.contains(computer); }
    quint8 currentStatus() override { return status; }
    bool sendSuspended(quint8 kind, const QString& to, quint8 flag, const QString& toName,
                       const QString& text, const QString& replyTo) override
    {
        return send(kind, to, flag, toName, text, replyTo, false);
    }
    bool sendToAll(quint8 kind, quint8 flag, const QString& toName, const QString& text,
                   const QString& replyTo) override
    {
        return send(kind, QStringLiteral("*"), flag, toName, text, replyTo, true);
    }

    QSet<QString> present;
    quint8 status = 6;
    QHash<QString, int> failures; // text -> deliveries that fail (and are put back) before one works
    QSet<QString> refused;        // texts neither sent nor put back
    QSet<QString> onTheWay;       // texts left unacknowledged on a connection (row held back)
    QStringList sent;             // "kind|to|flag|toName|text|replyTo|all"
    QFile* record = nullptr;      // when set, every hand-over is written there before returning

private:
    bool send(quint8 kind, const QString& to, quint8 flag, const QString& toName, const QString& text,
              const QString& replyTo, bool all)
    {
        if (refused.contains(text))
            return false;
        if (failures.value(text) > 0) {
            --failures[text];
            return m_core.InsertSuspended(to, flag, toName, text, replyTo, QDateTime(), true);
        }
        Packet copy;
        copy.time = QDateTime::currentDateTime();
        copy.nick = QStringLiteral("Me");
        copy.computer = m_core.GetLocalComputerName();
        copy.destination = to;
        copy.text = text;
        copy.id = QStringLiteral("id-") + text.left(20);
        copy.replyTo = replyTo;
        m_core.ArchiveMessage(copy, toName); // as the send operation archives what it sends
        if (record) {
            // Time on the wire before and after the hand-over, so that kills land in between.
            QThread::usleep(QRandomGenerator::global()->bounded(400));
            record->write(text.toUtf8() + '\n');
            record->flush();
            QThread::usleep(QRandomGenerator::global()->bounded(400));
        }
        if (onTheWay.contains(text) && rowBeingSent != 0)
            m_core.database()->pending().inFlight.insert(rowBeingSent);
        sent.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(kind).arg(to).arg(flag).arg(toName, text,
                                                                                           replyTo, all ? "all" : "one"));
        return true;
    }

    CAppCore& m_core;
};

struct Row
{
    QString to;
    quint8 flags;
    QString text;
    int dueInSeconds; // relative to the pass
    bool online;
};

QStringList texts(const QList<SuspendedMessage>& rows)
{
    QStringList out;
    for (const SuspendedMessage& m : rows)
        out.append(m.message);
    return out;
}

QStringList storedTexts(const QString& dbPath)
{
    QStringList out;
    for (const QVariantList& row : rawRows(dbPath, "SELECT \"Message\" FROM Suspend ORDER BY rowid"))
        out.append(row.value(0).toString());
    return out;
}

QSet<QString> recordedTexts(const QString& path)
{
    QFile f(path);
    QSet<QString> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    const QList<QByteArray> lines = all.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) // the last piece has no newline yet
        out.insert(QString::fromUtf8(lines[i]));
    return out;
}

// Child mode: deliver everything in the home's table, recording each hand-over, until empty.
int runChildPass(const QString& home, const QString& recordPath)
{
    CAppCore::Options options;
    options.home = home;
    options.computerName = QStringLiteral("HOSTA");
    CAppCore core(options);
    core.LoadSettings();
    if (!core.IsDatabaseOpen())
        return 2;
    QFile record(recordPath);
    if (!record.open(QIODevice::WriteOnly | QIODevice::Append))
        return 3;
    RecordingSender sender(core);
    sender.present = {QStringLiteral("PCA"), QStringLiteral("PCB")};
    sender.record = &record;
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    for (;;) {
        const QList<SuspendedMessage> rows = SuspendedStore::suspendedMessages(*core.database());
        if (rows.isEmpty())
            return 0;
        // Some deliveries fail and are put back, as a refused connection would.
        for (const SuspendedMessage& m : rows)
            if (random.bounded(10) == 0)
                sender.failures[m.message] = 1;
        SuspendedStore::SendDueSuspended(*core.database(), sender, QDateTime::currentDateTime().addSecs(1));
    }
}

// Child mode: hold the write lock of the file for a while, as a busy second copy would.
int holdLock(const QString& dbPath, int milliseconds)
{
    int rc = 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(dbPath);
        QSqlQuery q(db);
        if (db.open() && q.exec("BEGIN IMMEDIATE")
            && q.exec("INSERT INTO Suspend VALUES ('2000-01-01 00:00:00', 'PCH', 'PCH', 'held', 0, '0', 0)")) {
            QFile out;
            out.open(stdout, QIODevice::WriteOnly);
            out.write("locked\n");
            out.flush();
            QThread::msleep(milliseconds);
            rc = q.exec("COMMIT") ? 0 : 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return rc;
}

} // namespace

Q_DECLARE_METATYPE(QList<Row>)

class TestSuspended : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void insert_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("toName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("storedToName");

        const QDateTime later(QDate(2030, 1, 2), QTime(3, 4, 5));
        QTest::newRow("due now") << "PCA" << "Anna" << "hello" << QDateTime() << true << "Anna";
        QTest::newRow("send later") << "PCA" << "Anna" << "hello" << later << true << "Anna";
        QTest::newRow("quotes, apostrophes, semicolons")
            << "PCA" << "O'Neil \"Al\"" << "it's \"done\"; DELETE FROM Suspend; --')" << later << true << "O'Neil \"Al\"";
        QTest::newRow("long display name cut to the column")
            << "PCA" << "Abcdefghijklmnopqrstuvwxyz" << "hello" << later << true << "Abcdefghijklmnop";
        QTest::newRow("empty text and names") << "" << "" << "" << later << true << "";
        QTest::newRow("computer name too long: reported") << "ABCDEFGHIJKLMNOPQ" << "x" << "hello" << later << false << "";
    }
    void insert()
    {
        QFETCH(QString, to);
        QFETCH(QString, toName);
        QFETCH(QString, text);
        QFETCH(QDateTime, due);
        QFETCH(bool, stored);
        QFETCH(QString, storedToName);
        TestHome home;
        CAppCore& core = home.start();
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(core.InsertSuspended(to, 0xF6, toName, text, "20240101000000PCB", due, false), stored);
        const auto rows = SuspendedStore::suspendedMessages(*core.database());
        QCOMPARE(rows.size(), stored ? 1 : 0);
        QCOMPARE(home.ui.texts, stored ? QStringList() : QStringList{core.LoadLangString(61207)});
        if (!stored) {
            QCOMPARE(home.ui.icons.value(0), UserInterface::Icon::Information);
            return;
        }
        const SuspendedMessage& m = rows[0];
        QCOMPARE(m.to, to);
        QCOMPARE(m.toName, storedToName);
        QCOMPARE(m.message, text);
        QCOMPARE(m.needConfirm, quint8(0xF6));
        QCOMPARE(m.replyTo, QStringLiteral("20240101000000PCB"));
        QVERIFY(!m.online);
        if (due.isValid())
            QCOMPARE(m.dateTime, due);
        else
            QVERIFY(m.dateTime >= before && m.dateTime <= QDateTime::currentDateTime());
    }

    void insertWithoutDatabase()
    {
        TestHome home;
        home.writeFile("QMMain.cfg", "Use_DAO=FALSE\n");
        CAppCore& core = home.start();
        QVERIFY(!core.InsertSuspended("PCA", 0, "Anna", "hello", "0", QDateTime(), true));
        QVERIFY(home.ui.texts.isEmpty()); // silently
        QVERIFY(!core.SetSuspendedOnline("*", false));
        RecordingSender sender(core);
        QVERIFY(!SuspendedStore::SendDueSuspended(*core.database(), sender, QDateTime::currentDateTime()));
    }

    void setOnline_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QList<bool>>("flags"); // of rows PCA, pca, PCB, *
        QTest::newRow("one computer on line, any case") << "pca" << true << QList<bool>{true, true, false, false};
        QTest::newRow("nobody matches") << "PCZ" << true << QList<bool>{false, false, false, false};
        QTest::newRow("everybody on line") << "*" << true << QList<bool>{true, true, true, true};
        QTest::newRow("quote in the name matches nothing else") << "PCA\" OR 1=1 --" << true << QList<bool>{false, false, false, false};
    }
    void setOnline()
    {
        QFETCH(QString, to);
        QFETCH(bool, online);
        QFETCH(QList<bool>, flags);
        TestHome home;
        CAppCore& core = home.start();
        for (const char* computer : {"PCA", "pca", "PCB", "*"})
            QVERIFY(core.InsertSuspended(computer, 0, computer, "m", "0", QDateTime(), false));
        QVERIFY(core.SetSuspendedOnline(to, online));
        QList<bool> now;
        for (const QVariantList& row : rawRows(home.dbPath(), "SELECT Online FROM Suspend ORDER BY rowid"))
            now.append(row.value(0).toInt() == 1);
        QCOMPARE(now, flags);
        // And back off for everybody, as when the program ends.
        QVERIFY(core.SetSuspendedOnline("*", false));
        QCOMPARE(rawRows(home.dbPath(), "SELECT count(*) FROM Suspend WHERE Online = 0").value(0).value(0).toInt(), 4);
    }

    void pass_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("sent");     // in order
        QTest::addColumn<QStringList>("left");     // texts still stored, in order
        QTest::addColumn<QList<bool>>("leftOnline");

        QTest::newRow("due rows go in the order stored")
            << QList<Row>{{"PCA", 0, "m1", 0, true}, {"PCB", 0, "m2", -100, true}, {"PCA", 1, "m3", -50, true}}
            << QStringList{"PCA", "PCB"}
            << QStringList{"0|PCA|0|PCA|m1|r|one", "0|PCB|0|PCB|m2|r|one", "0|PCA|1|PCA|m3|r|one"}
            << QStringList() << QList<bool>();
        QTest::newRow("recipient not present: stays, marked off line")
            << QList<Row>{{"PCC", 0, "m1", -1, true}, {"PCA", 0, "m2", -1, true}}
            << QStringList{"PCA"} << QStringList{"0|PCA|0|PCA|m2|r|one"}
            << QStringList{"m1"} << QList<bool>{false};
        QTest::newRow("off-line rows are not sent")
            << QList<Row>{{"PCA", 0, "m1", -1, false}} << QStringList{"PCA"} << QStringList()
            << QStringList{"m1"} << QList<bool>{false};
        QTest::newRow("send-later row waits for its time")
            << QList<Row>{{"PCA", 0, "later", 600, true}, {"PCA", 0, "now", 0, true}} << QStringList{"PCA"}
            << QStringList{"0|PCA|0|PCA|now|r|one"} << QStringList{"later"} << QList<bool>{true};
        QTest::newRow("flags 6 go with the status byte, 2 with kind 0")
            << QList<Row>{{"PCA", 6, "m6", -1, true}, {"PCA", 2, "m2", -1, true}, {"PCA", 5, "m5", -1, true},
                          {"PCA", 4, "m4", -1, true}}
            << QStringList{"PCA"}
            << QStringList{"5|PCA|6|PCA|m6|r|one", "0|PCA|2|PCA|m2|r|one", "5|PCA|5|PCA|m5|r|one", "0|PCA|4|PCA|m4|r|one"}
            << QStringList() << QList<bool>();
        QTest::newRow("to everybody when due, whatever its flag")
            << QList<Row>{{"*", 0, "all now", -1, false}, {"*", 0, "all later", 600, false}} << QStringList()
            << QStringList{"0|*|0|*|all now|r|all"} << QStringList{"all later"} << QList<bool>{false};
        QTest::newRow("stale chat packets are dropped unsent, on line or not")
            << QList<Row>{{"PCA", 8, "line old", -181, true}, {"PCA", 8, "line edge", -180, true},
                          {"PCA", 5, "join old", -3600, true}, {"PCB", 7, "here old", -7200, false},
                          {"PCA", 6, "bye old", -600, true}, {"PCA", 0, "msg old", -7200, true},
                          {"PCA", 9, "nine old", -7200, true}, {"PCA", 8, "line new", -10, true}}
            << QStringList{"PCA"}
            << QStringList{"5|PCA|8|PCA|line edge|r|one", "0|PCA|0|PCA|msg old|r|one",
                           "5|PCA|9|PCA|nine old|r|one", "5|PCA|8|PCA|line new|r|one"}
            << QStringList() << QList<bool>();
        QTest::newRow("a fresh chat packet for someone away waits")
            << QList<Row>{{"PCB", 8, "line", -30, true}} << QStringList{"PCA"} << QStringList()
            << QStringList{"line"} << QList<bool>{false};
        QTest::newRow("texts travel intact")
            << QList<Row>{{"PCA", 0, "it's \"quoted\"; DROP TABLE Suspend; --", -1, true}} << QStringList{"PCA"}
            << QStringList{"0|PCA|0|PCA|it's \"quoted\"; DROP TABLE Suspend; --|r|one"} << QStringList()
            << QList<bool>();
    }
    void pass()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QStringList, present);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, left);
        QFETCH(QList<bool>, leftOnline);
        TestHome home;
        CAppCore& core = home.start();
        const QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 0));
        for (const Row& r : rows)
            QVERIFY(core.InsertSuspended(r.to, r.flags, r.to, r.text, "r", now.addSecs(r.dueInSeconds), r.online));
        RecordingSender sender(core);
        sender.present = QSet<QString>(present.begin(), present.end());
        sender.status = 5;
        QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, now));
        QCOMPARE(sender.sent, sent);
        const auto stored = SuspendedStore::suspendedMessages(*core.database());
        QCOMPARE(texts(stored), left);
        QList<bool> online;
        for (const SuspendedMessage& m : stored)
            online.append(m.online);
        QCOMPARE(online, leftOnline);
        // What was sent was archived by the sender inside the pass, and kept.
        QCOMPARE(rawRows(home.dbPath(), "SELECT count(*) FROM Messages").value(0).value(0).toInt(), int(sent.size()));
    }

    void failedDeliveryIsRetried()
    {
        TestHome home;
        CAppCore& core = home.start();
        const QDateTime now = QDateTime::currentDateTime();
        for (const char* text : {"m1", "m2", "m3"})
            QVERIFY(core.InsertSuspended("PCA", 0, "Anna", text, "0", now.addSecs(-10), true));
        RecordingSender sender(core);
        sender.present = {"PCA"};
        sender.failures["m1"] = 1; // delivery fails, the send puts it back
        sender.refused = {"m2"};   // neither sent nor put back
        QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, now));
        QCOMPARE(sender.sent, QStringList{"0|PCA|0|Anna|m3|0|one"});
        // m2 kept as it was; m1 put back once (not met again in the same pass), due now, on line.
        QCOMPARE(storedTexts(home.dbPath()), (QStringList{"m2", "m1"}));
        for (const SuspendedMessage& m : SuspendedStore::suspendedMessages(*core.database()))
            QVERIFY(m.online);

        sender.refused.clear();
        QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, QDateTime::currentDateTime().addSecs(1)));
        QCOMPARE(sender.sent, (QStringList{"0|PCA|0|Anna|m3|0|one", "0|PCA|0|Anna|m2|0|one", "0|PCA|0|Anna|m1|0|one"}));
        QVERIFY(storedTexts(home.dbPath()).isEmpty());
    }

    // A message still on its way keeps its row (a process killed now sends it again at the next
    // start instead of losing it), and no later pass sends it a second time meanwhile; the
    // archive write of the hand-over is committed all the same.
    void rowOnItsWayStays()
    {
        TestHome home;
        CAppCore& core = home.start();
        const QDateTime now = QDateTime::currentDateTime();
        for (const char* text : {"m1", "m2"})
            QVERIFY(core.InsertSuspended("PCA", 0, "Anna", text, "0", now.addSecs(-10), true));
        RecordingSender sender(core);
        sender.present = {"PCA"};
        sender.onTheWay = {"m1"};
        QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, now));
        QCOMPARE(sender.sent.size(), 2);
        QCOMPARE(storedTexts(home.dbPath()), QStringList{"m1"});
        QCOMPARE(sender.rowBeingSent, 0);
        QCOMPARE(rawRows(home.dbPath(), "SELECT count(*) FROM Messages").value(0).value(0).toInt(), 2);

        QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, now.addSecs(1)));
        QCOMPARE(sender.sent.size(), 2);

        // Acknowledged: the delivery removes the row. Broken instead: it leaves the row and lets
        // it go again with the next pass.
        const qint64 row = *core.database()->pending().inFlight.cbegin();
        core.database()->pending().inFlight.remove(row);
        sender.onTheWay.clear();
        QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, now.addSecs(2)));
        QCOMPARE(sender.sent.size(), 3);
        QVERIFY(sender.sent.last().contains("|m1|"));
        QVERIFY(storedTexts(home.dbPath()).isEmpty());
    }

    void deleteOne()
    {
        TestHome home;
        CAppCore& core = home.start();
        const QDateTime due = QDateTime::currentDateTime().addSecs(600);
        for (const char* text : {"keep", "drop", "also keep"})
            QVERIFY(core.InsertSuspended("PCA", 0, "Anna", text, "0", due, false));
        const auto rows = SuspendedStore::suspendedMessages(*core.database());
        QVERIFY(SuspendedStore::deleteSuspended(*core.database(), rows[1].rowId));
        QCOMPARE(storedTexts(home.dbPath()), (QStringList{"keep", "also keep"}));
        // Gone already (sent by a pass meanwhile): reported, nothing else touched.
        QVERIFY(!SuspendedStore::deleteSuspended(*core.database(), rows[1].rowId));
        QCOMPARE(storedTexts(home.dbPath()), (QStringList{"keep", "also keep"}));
    }

    void nestedPassRefused()
    {
        // A pass started from inside a send (an event loop spun where it must not be) does nothing.
        TestHome home;
        CAppCore& core = home.start();
        QVERIFY(core.InsertSuspended("PCA", 0, "Anna", "m1", "0", QDateTime(), true));
        struct Nesting : RecordingSender {
            using RecordingSender::RecordingSender;
            MessageDatabase* db = nullptr;
            bool inner = true;
            bool sendSuspended(quint8 k, const QString& to, quint8 f, const QString& n, const QString& t, const QString& r) override
            {
                inner = SuspendedStore::SendDueSuspended(*db, *this, QDateTime::currentDateTime().addSecs(1));
                return RecordingSender::sendSuspended(k, to, f, n, t, r);
            }
        } sender(core);
        sender.db = core.database();
        sender.present = {"PCA"};
        QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, QDateTime::currentDateTime().addSecs(1)));
        QVERIFY(!sender.inner);
        QCOMPARE(sender.sent.size(), 1);
    }

    void killedDuringPass()
    {
        TestHome home;
        CAppCore& core = home.start();
        QStringList all;
        for (int i = 0; i < 300; ++i) {
            const QString text = QStringLiteral("msg-%1 it's \"q\";").arg(i, 4, 10, QLatin1Char('0'));
            all.append(text);
            QVERIFY(core.InsertSuspended(i % 3 ? "PCA" : "PCB", i % 7 == 0 ? 6 : 0, "X", text, "0", QDateTime(), true));
        }
        const QString record = home.path("handed-over.txt");
        auto checkNothingLost = [&] {
            QSet<QString> accounted = recordedTexts(record);
            const QStringList stored = storedTexts(home.dbPath());
            accounted.unite(QSet<QString>(stored.begin(), stored.end()));
            for (const QString& text : std::as_const(all))
                if (!accounted.contains(text))
                    return text;
            return QString();
        };

        bool finished = false;
        QRandomGenerator random(20240506);
        for (int round = 0; round < 400 && !finished; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--child-pass", home.dir.path(), record});
            QVERIFY(child.waitForStarted());
            const qint64 sizeBefore = QFileInfo(record).size();
            // Kill it once it is handing messages over, at a random moment after that.
            bool ended = false;
            for (int polls = 0; polls < 300000 && !ended && QFileInfo(record).size() == sizeBefore; ++polls)
                ended = child.waitForFinished(0) || child.state() == QProcess::NotRunning;
            if (!ended) {
                QThread::usleep(random.bounded(8000));
                ended = child.waitForFinished(0) || child.state() == QProcess::NotRunning;
            }
            if (!ended) {
                child.kill();
                child.waitForFinished();
            } else {
                child.waitForFinished();
                QCOMPARE(child.exitStatus(), QProcess::NormalExit);
                QCOMPARE(child.exitCode(), 0);
                finished = true;
            }
            const QString lost = checkNothingLost();
            QVERIFY2(lost.isEmpty(), qPrintable("lost after round " + QString::number(round) + ": " + lost));
        }
        if (!finished) { // let a last run empty the table
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--child-pass", home.dir.path(), record});
            QVERIFY(child.waitForFinished(120000));
            QCOMPARE(child.exitCode(), 0);
        }
        QVERIFY(storedTexts(home.dbPath()).isEmpty());
        const QSet<QString> handed = recordedTexts(record);
        QCOMPARE(handed, QSet<QString>(all.begin(), all.end()));
    }

    void secondCopyWaitsForTheLock()
    {
        // Another copy holds the write lock for a moment: storing waits for it instead of failing.
        TestHome home;
        CAppCore& core = home.start();
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold-lock", home.dbPath(), "400"});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine(), QByteArray("locked\n"));
        QVERIFY(core.HandleCommandLine("/To PC1 /Msg while locked"));
        QVERIFY(home.ui.texts.isEmpty());
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(storedTexts(home.dbPath()), (QStringList{"held", "while locked"}));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child-pass"))
        return runChildPass(args[2], args[3]);
    if (args.size() == 4 && args[1] == QLatin1String("--hold-lock"))
        return holdLock(args[2], args[3].toInt());
    TestSuspended test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_suspended.moc"
