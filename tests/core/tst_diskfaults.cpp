// The store when the disk refuses writes or the file goes away under the running program: what
// was accepted is kept (or reported as not kept), and nothing goes out twice or never.
//
// A full disk is played by the file-size limit of the process (RLIMIT_FSIZE): a write past the
// limit fails part-way, as one does when the disk fills up, and needs no privileges or mounts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

#include "core/net/packet.h"
#include "core/store/archivebatch.h"
#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "core/store/suspendeddelivery.h"
#include "core/store/suspendedstore.h"
#include "core/store/textlog.h"
#include "storetestutil.h"

namespace {

// While it lives, no regular file of the process can grow past `limit` bytes (by default no
// write lands at all beyond the first byte of a file).
class DiskFull
{
public:
    explicit DiskFull(rlim_t limit = 1)
    {
        std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit full = m_before;
        full.rlim_cur = limit;
        m_active = setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~DiskFull() { release(); }
    void release()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_before);
        m_active = false;
    }
    bool active() const { return m_active; }

private:
    rlimit m_before{};
    bool m_active = false;
};

Packet message(const QString& text)
{
    Packet p;
    p.kind = PacketKind::Message;
    p.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    p.nick = QStringLiteral("Alice");
    p.computer = QStringLiteral("HOSTB");
    p.destination = QStringLiteral("HOSTA");
    p.text = text;
    p.id = QStringLiteral("20240305140709HOSTB");
    p.replyTo = QStringLiteral("0");
    return p;
}

QStringList column(const QString& dbPath, const QString& sql)
{
    QStringList out;
    for (const QVariantList& row : rawRows(dbPath, sql))
        out.append(row.value(0).toString());
    return out;
}

// Hands messages over as the network engine does: archived, then "sent". onSend runs inside the
// hand-over (to fill the disk at that moment); putBack makes it re-queue instead of sending.
class Sender : public SuspendedDelivery
{
public:
    explicit Sender(CAppCore& core) : m_core(core) {}
    bool isUserPresent(const QString& computer) override { return present.contains(computer.toUpper()); }
    quint8 currentStatus() override { return 3; }
    bool sendSuspended(quint8, const QString& to, quint8 flag, const QString& toName, const QString& text,
                       const QString& replyTo) override
    {
        if (onSend)
            onSend();
        if (putBack)
            return m_core.InsertSuspended(to, flag, toName, text, replyTo, QDateTime(), true);
        m_core.ArchiveMessage(message(text), toName);
        sent.append(text);
        return true;
    }
    bool sendToAll(quint8, quint8, const QString&, const QString&, const QString&) override { return false; }

    QSet<QString> present;
    QStringList sent;
    bool putBack = false;
    std::function<void()> onSend;

private:
    CAppCore& m_core;
};

} // namespace

class TestDiskFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        DiskFull probe;
        if (!probe.active())
            QSKIP("the file-size limit cannot be set here");
    }

    // A log entry that the disk takes only in part is cut off again: the next entry, once there is
    // room, starts on a line of its own.
    void logEntryIsWholeOrAbsent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QMMail.log"));
        const QByteArray first = TextLog::messageEntry(message(QStringLiteral("first")));
        const QByteArray second = TextLog::messageEntry(message(QStringLiteral("second, a longer one")));
        const QByteArray third = TextLog::messageEntry(message(QStringLiteral("third")));
        QVERIFY(TextLog::append(path, first));
        {
            DiskFull full(rlim_t(first.size() + 10));
            QVERIFY(!TextLog::append(path, second));
        }
        QCOMPARE(QFileInfo(path).size(), qint64(first.size()));
        QVERIFY(TextLog::append(path, third));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), first + third);
    }

    // A message kept for later is reported as kept only when it is in the file, and storing works
    // again once the disk has room.
    void keptOnlyWhenStored()
    {
        TestHome home;
        CAppCore& core = home.start();
        {
            DiskFull full;
            QVERIFY(!core.InsertSuspended("PCB", 0, "Bob", "while full", "0", QDateTime(), false));
        }
        QCOMPARE(home.ui.texts, QStringList{core.LoadLangString(61207)});
        QVERIFY(core.InsertSuspended("PCB", 0, "Bob", "with room", "0", QDateTime(), false));
        QCOMPARE(column(home.dbPath(), "SELECT \"Message\" FROM Suspend"), QStringList{"with room"});
    }

    // Inside a batch of archive writes (a run of commands or of received packets), a kept
    // message is in the file when InsertSuspended says so, even if the batch's commit fails.
    void keptMessageDoesNotShareTheBatchsFate()
    {
        TestHome home;
        CAppCore& core = home.start();
        {
            std::optional<DiskFull> full;
            ArchiveBatch batch(core.database());
            QVERIFY(core.ArchiveMessage(message("to someone on line"), QStringLiteral("Anna")));
            QVERIFY(core.InsertSuspended("PCB", 0, "Bob", "for later", "0", QDateTime(), false));
            QVERIFY(core.ArchiveMessage(message("after it"), QStringLiteral("Anna")));
            full.emplace(); // the commit at the end of the batch fails
        }
        QCOMPARE(column(home.dbPath(), "SELECT \"Message\" FROM Suspend"), QStringList{"for later"});
        QCOMPARE(column(home.dbPath(), "SELECT \"Message\" FROM Messages"), QStringList{"to someone on line"});
    }

    // Changes of the on-line flag that the disk refused are written once it takes them, in the
    // order they were made: a message is not held back for good because its recipient came on
    // line while the disk was full.
    void flagChangesWaitForRoom_data()
    {
        QTest::addColumn<QStringList>("changes"); // "COMPUTER=1|0" while the disk is full
        QTest::addColumn<QStringList>("online");  // flags of the rows for PCA, PCB, pcb afterwards
        QTest::newRow("recipient came on line") << QStringList{"PCB=1"} << QStringList{"0", "1", "1"};
        QTest::newRow("came and went") << QStringList{"PCB=1", "pcb=0"} << QStringList{"0", "0", "0"};
        QTest::newRow("everybody off, then one on") << QStringList{"PCA=1", "*=0", "PCB=1"} << QStringList{"0", "1", "1"};
        QTest::newRow("one on, then everybody on") << QStringList{"PCA=1", "*=1"} << QStringList{"1", "1", "1"};
    }
    void flagChangesWaitForRoom()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, online);
        TestHome home;
        CAppCore& core = home.start();
        for (const char* to : {"PCA", "PCB", "pcb"})
            QVERIFY(core.InsertSuspended(to, 0, to, QStringLiteral("for ") + to, "0", QDateTime(), false));
        {
            DiskFull full;
            // (A change that alters nothing needs no write and succeeds even now.)
            for (const QString& change : changes)
                core.SetSuspendedOnline(change.section('=', 0, 0), change.section('=', 1) == "1");
        }
        QCOMPARE(column(home.dbPath(), "SELECT Online FROM Suspend ORDER BY rowid"), (QStringList{"0", "0", "0"}));
        // The next delivery pass writes them first, and sends what is now on line.
        Sender sender(core);
        for (int i = 0; i < 3; ++i)
            if (online[i] == "1")
                sender.present.insert(i == 0 ? "PCA" : "PCB");
        QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, QDateTime::currentDateTime().addSecs(1)));
        QStringList expectSent;
        const QStringList names{"for PCA", "for PCB", "for pcb"};
        for (int i = 0; i < 3; ++i)
            if (online[i] == "1")
                expectSent.append(names[i]);
        QCOMPARE(sender.sent, expectSent);
        QVERIFY(core.database()->pending().online.isEmpty());
    }

    // A stored message that went out while the disk refused to record its removal is not sent
    // again by later passes; one that the send put back (its delivery failed) is not lost.
    void handedOverWhileFull_data()
    {
        QTest::addColumn<bool>("putBack");
        QTest::newRow("sent: not sent again") << false;
        QTest::newRow("put back: still kept, sent later") << true;
    }
    void handedOverWhileFull()
    {
        QFETCH(bool, putBack);
        TestHome home;
        CAppCore& core = home.start();
        QVERIFY(core.InsertSuspended("PCA", 0, "Anna", "only once", "0", QDateTime(), true));
        QVERIFY(core.InsertSuspended("PCA", 0, "Anna", "the next one", "0", QDateTime(), true));
        Sender sender(core);
        sender.present = {"PCA"};
        sender.putBack = putBack;
        std::unique_ptr<DiskFull> full;
        sender.onSend = [&] { full = std::make_unique<DiskFull>(); };
        QVERIFY(!SuspendedStore::SendDueSuspended(*core.database(), sender, QDateTime::currentDateTime().addSecs(1)));
        full.reset();
        sender.onSend = nullptr;
        sender.putBack = false;
        QCOMPARE(column(home.dbPath(), "SELECT \"Message\" FROM Suspend ORDER BY rowid"), (QStringList{"only once", "the next one"}));

        for (int pass = 0; pass < 2; ++pass)
            QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, QDateTime::currentDateTime().addSecs(1)));
        QCOMPARE(sender.sent, (QStringList{"only once", "the next one"}));
        QVERIFY(column(home.dbPath(), "SELECT \"Message\" FROM Suspend").isEmpty());
    }

    // The file deleted (or moved away) while the program runs: what it held and what was written
    // since is written back to its place, at the next delivery pass or when the program ends.
    void deletedFileIsWrittenBack_data()
    {
        QTest::addColumn<QStringList>("gone"); // files removed (or "mv NAME" moved away)
        QTest::addColumn<bool>("atEnd");       // restored when the core ends, not by a pass
        QTest::addColumn<bool>("reader");      // a second connection (the search indexer's) closes meanwhile
        const QStringList all{"QMMail.db", "QMMail.db-wal", "QMMail.db-shm"};
        QTest::newRow("database file deleted") << QStringList{"QMMail.db"} << false << false;
        QTest::newRow("with its log files") << all << false << false;
        QTest::newRow("moved away") << QStringList{"mv QMMail.db"} << false << false;
        QTest::newRow("deleted, program ends before a pass") << all << true << false;
        QTest::newRow("deleted, a reader closes before the pass") << QStringList{"QMMail.db"} << false << true;
    }
    void deletedFileIsWrittenBack()
    {
        QFETCH(QStringList, gone);
        QFETCH(bool, atEnd);
        QFETCH(bool, reader);
        TestHome home;
        CAppCore& core = home.start();
        auto second = std::make_unique<MessageDatabase>();
        if (reader)
            QVERIFY(second->open(home.dbPath()));
        QVERIFY(core.ArchiveMessage(message("archived before"), QString()));
        QVERIFY(core.InsertSuspended("PCB", 0, "Bob", "kept before", "0", QDateTime(), false));
        // Some of it already folded into the file itself.
        QVERIFY(rawExec(home.dbPath(), {"PRAGMA wal_checkpoint(TRUNCATE)"}));
        for (const QString& name : gone) {
            if (name.startsWith("mv "))
                QVERIFY(QFile::rename(home.path(name.mid(3)), home.path("moved-away.db")));
            else
                QVERIFY(QFile::remove(home.path(name)));
        }
        second.reset(); // it must leave the file and the log files to their owner
        QVERIFY(core.InsertSuspended("PCB", 0, "Bob", "kept after", "0", QDateTime(), false));
        QVERIFY(core.ArchiveMessage(message("archived after"), QString()));
        if (atEnd) {
            home.core.reset();
        } else {
            Sender sender(core);
            QVERIFY(SuspendedStore::SendDueSuspended(*core.database(), sender, QDateTime::currentDateTime()));
            QVERIFY(core.InsertSuspended("PCB", 0, "Bob", "kept later", "0", QDateTime(), false));
        }
        QVERIFY(QFileInfo::exists(home.dbPath()));
        QStringList kept{"kept before", "kept after"};
        if (!atEnd)
            kept.append("kept later");
        QCOMPARE(column(home.dbPath(), "SELECT \"Message\" FROM Suspend ORDER BY rowid"), kept);
        QCOMPARE(column(home.dbPath(), "SELECT \"Message\" FROM Messages ORDER BY rowid"),
                 (QStringList{"archived before", "archived after"}));
        // No copy left lying about beside it.
        QCOMPARE(QDir(home.dir.path()).entryList({"QMMail.db.restored-*"}), QStringList());
        // Still the program's own file when opened again.
        home.core.reset();
        CAppCore& again = home.start();
        QVERIFY(again.IsDatabaseOpen());
        QCOMPARE(SuspendedStore::suspendedMessages(*again.database()).size(), kept.size());
    }

    // A read-only QMMail.db opens for reading only: the user is warned at start that messages
    // cannot be kept, a message for later is refused and said so; once the file is writable
    // again (and keeping is switched on again) everything is kept as before, although SQLite
    // left its log files read-only meanwhile.
    void readOnlyFile()
    {
        if (geteuid() == 0)
            return runAsNobody(QStringLiteral("readOnlyFile"));
        TestHome home;
        {
            CAppCore& core = home.start();
            QVERIFY(core.ArchiveMessage(message("archived"), QString()));
            QVERIFY(core.InsertSuspended("PCB", 0, "Bob", "kept", "0", QDateTime(), false));
            home.core.reset();
        }
        QVERIFY(QFile::setPermissions(home.dbPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        {
            CAppCore& core = home.start();
            ArchiveStore::CheckArchiveAtStartup(core);
            QCOMPARE(home.ui.texts, QStringList{core.LoadLangString(57372)});
            QCOMPARE(core.settings().number(SettingKey::NoSave), 1);
            QCOMPARE(ArchiveStore::messagesOfDay(*core.database(), QDate(2024, 3, 5)).size(), 1); // still readable
            QVERIFY(!core.InsertSuspended("PCB", 0, "Bob", "refused", "0", QDateTime(), false));
            QCOMPARE(home.ui.texts.value(1), core.LoadLangString(61207));
            home.core.reset();
        }
        QVERIFY(QFile::setPermissions(home.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        home.ui.texts.clear();
        CAppCore& core = home.make();
        core.settings().setNumber(SettingKey::NoSave, 0); // the user switches keeping on again
        core.LoadSettings();
        ArchiveStore::CheckArchiveAtStartup(core);
        QVERIFY(home.ui.texts.isEmpty());
        QVERIFY(core.InsertSuspended("PCB", 0, "Bob", "kept again", "0", QDateTime(), false));
        QVERIFY(core.ArchiveMessage(message("archived again"), QString()));
        QCOMPARE(column(home.dbPath(), "SELECT \"Message\" FROM Suspend ORDER BY rowid"), (QStringList{"kept", "kept again"}));
    }

private:
    void runAsNobody(const QString& testFunction)
    {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QTemporaryDir tmp;
        if (setpriv.isEmpty() || !tmp.isValid() || !QFile::setPermissions(tmp.path(), QFileDevice::Permissions(0x7777)))
            QSKIP("Running as root without setpriv: a read-only file cannot be observed here.");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), tmp.path());
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                              QCoreApplication::applicationFilePath(), testFunction});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        if (output.contains("Permission denied") || output.contains("cannot execute"))
            QSKIP("Running as root, and the test program cannot be run as an unprivileged user here.");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestDiskFaults::" + testFunction.toLatin1()), output.constData());
    }
};

QTEST_GUILESS_MAIN(TestDiskFaults)
#include "tst_diskfaults.moc"
