// Groups in QMMail.db and QMGroups.db: the pre-order rows, loading, saving and broken files.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/store/groupsdatabase.h"
#include "core/store/messagedatabase.h"
#include "usertreetext.h"

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

// While it lives, a test that runs as root (as CI does) runs as an ordinary user, for whom a
// read-only folder really is read-only. The saved id stays root, so that it can come back.
class OrdinaryUser
{
public:
    // Switches to the unprivileged ids only when the effective user is root; the group is changed
    // first, since changing it needs privileges that are gone once the user id is no longer root.
    // m_switched is true only when all three checks succeed.
    OrdinaryUser()
    {
#ifdef Q_OS_LINUX
        m_switched = geteuid() == 0 && setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
#endif
    }
    ~OrdinaryUser()
    {
#ifdef Q_OS_LINUX
        // Takes the user id back first, because the saved root id is what lets the group be set
        // back afterwards. qFatal stops the run, since later tests would otherwise run under the
        // wrong ids.
        if (m_switched && (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0))
            qFatal("cannot return to root");
#endif
    }
    // Copying is forbidden so that only one object can ever restore the ids.
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    // Stays false off Linux or when not started as root, so the destructor then does nothing.
    bool m_switched = false;
};

// Keeps what the core shows to the user.
class Shown : public UserInterface
{
public:
    // Collects every text in order, so a test can check both what was shown and that it was shown
    // only once.
    void showMessage(const QString& text, Icon) override { texts.append(text); }
    // The answer callback is dropped and never called.
    void ask(const QString&, std::function<void(bool)>) override {}
    QStringList texts;
};

// A row as "deep|text|data"; data "NULL" is a group.
QStringList tableRows(QSqlDatabase db, const QString& table = QStringLiteral("Tree"))
{
    // Builds one string per row, such as Deep 1, RootName "u1" and Data "PC1" giving "1|u1|PC1".
    QStringList out;
    QSqlQuery q(db);
    // ORDER BY rowid returns rows in insertion order, which is the order in which the save wrote
    // them. If the query fails, the single "error: ..." entry makes the comparison fail and show
    // the SQL error, rather than looking like an empty table.
    if (!q.exec(QStringLiteral("SELECT Deep, RootName, Data FROM %1 ORDER BY rowid").arg(table)))
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        out << QStringLiteral("%1|%2|%3")
                   .arg(q.value(0).toString(), q.value(1).toString(),
                        q.value(2).isNull() ? QStringLiteral("NULL") : q.value(2).toString());
    }
    return out;
}

// Writes rows "deep|text|data" into a plain table without any checks, as a foreign tool
// might; a deep of "NULL" stores NULL, a deep that is no number stores it as text.
bool insertRaw(QSqlDatabase db, const QStringList& rows)
{
    // Each row must have at least three '|'-separated fields, because f[1] and f[2] are read
    // without a check.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO Tree (Deep, RootName, Data) VALUES (?, ?, ?)")))
        return false;
    for (const QString& row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        bool number = false;
        // "-1", "256" and "9999" parse, so they are stored as integers. "abc" does not parse, so
        // it is stored as text. "NULL" also fails to parse, but it is tested before the number
        // case below.
        const qlonglong deep = f[0].toLongLong(&number);
        // A null QVariant of type int binds SQL NULL, not the number 0.
        q.bindValue(0, f[0] == QLatin1String("NULL") ? QVariant(QMetaType::fromType<int>())
                       : number                     ? QVariant(deep)
                                                    : QVariant(f[0]));
        q.bindValue(1, f[1]);
        // An empty third field, as in "0|A|", binds an empty string rather than NULL; the "empty
        // data is a group" rows depend on this.
        q.bindValue(2, f[2] == QLatin1String("NULL") ? QVariant(QMetaType::fromType<QString>()) : QVariant(f[2]));
        if (!q.exec())
            return false;
    }
    return true;
}

// Runs statements on a file of its own connection.
bool onFile(const QString& path, const std::function<bool(QSqlDatabase)>& work)
{
    // The name is fixed, so only one onFile call can be active at a time.
    const QString name = QStringLiteral("test-file");
    bool ok = false;
    {
        // The handle lives in the inner block, so it is destroyed before removeDatabase. Qt needs
        // no handle still in use when a connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // work runs only when the file opened; a failed open returns false without calling it.
        ok = db.open() && work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

// A file that cannot be opened gives an empty hash, so two unreadable files compare equal.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestGroupsDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void exampleTreeRoundTrip();
    void sharedGroupsComeUnderDefault();
    void readRules_data();
    void readRules();
    void depthStopsAt255();
    void brokenSharedFile_data();
    void brokenSharedFile();
    void sharedFileAsAdministratorsKeepIt_data();
    void sharedFileAsAdministratorsKeepIt();
    void whenNothingIsWritten();
    void failedSaveKeepsStoredGroups();
    void lostTableIsMadeAgain();

private:
    // Looks up the core's own connection by name on each call, so it follows whatever the core has
    // open.
    QSqlDatabase db() const { return QSqlDatabase::database(m_core->database()->connectionName()); }
    // The same folder that init stores under SettingKey::Path, which is where loading looks for
    // the shared file.
    QString sharedPath() const { return m_dir->path() + QStringLiteral("/update/QMGroups.db"); }
    bool makeShared(const QStringList& rows)
    {
        // The shared table is created with no types or constraints, so rows that break the read
        // rules can be stored.
        return onFile(sharedPath(), [&](QSqlDatabase d) {
            return exec(d, QStringLiteral("CREATE TABLE Tree (Deep, RootName, Data)")) && insertRaw(d, rows);
        });
    }
    // The local table without its checks, so that foreign rows can be stored.
    bool makeLocalRaw(const QStringList& rows)
    {
        // Replaces the table that init created with createTreeTable.
        return exec(db(), QStringLiteral("DROP TABLE Tree"))
               && exec(db(), QStringLiteral("CREATE TABLE Tree (Deep, RootName, Data)")) && insertRaw(db(), rows);
    }

    QString unreadableMessage() const
    {
        // The expected message is built from the core's own language string, with %s replaced by
        // the shared path.
        return m_core->LoadLangString(57391).replace(QLatin1String("%s"), sharedPath());
    }

    // m_shown is a member of the test object, so it outlives every core that is given a pointer to
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CAppCore> m_core;
    Shown m_shown;
};

// Runs before each test function, so each one gets a fresh folder, core, message database and
// empty Tree table.
void TestGroupsDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("update")));
    CAppCore::Options options;
    options.home = m_dir->path();
    options.computerName = QStringLiteral("HOST");
    options.userName = QStringLiteral("tester");
    m_core = std::make_unique<CAppCore>(options);
    m_shown.texts.clear();
    // The texts are cleared before the core gets the interface, so each test sees only its own
    // messages.
    m_core->setUserInterface(&m_shown);
    // The trailing slash lets the code below it append the file name directly.
    m_core->settings().setText(SettingKey::Path, m_dir->path() + QStringLiteral("/update/"));
    QVERIFY(m_core->database()->OpenMessageDatabase(m_dir->path() + QStringLiteral("/QMMail.db")));
    QSqlDatabase d = db();
    QVERIFY(GroupsDatabase::createTreeTable(d));
}

void TestGroupsDatabase::cleanup()
{
    // The core goes first, so its database file is closed before the temporary folder is removed.
    m_core.reset();
    m_dir.reset();
}

void TestGroupsDatabase::exampleTreeRoundTrip()
{
    UserTreeModel model;
    TreeText text;
    // "Default" holds the administrator's groups and is never stored; a user who happens to be
    // called "Default" is an ordinary member.
    text.build(model, QStringLiteral("All[Xu@XU],A[u1@PC1,u2@PC2,Default@PC9],B[C[u3@PC3]],Default[S[s@SPC]]"));
    QVERIFY(GroupsDatabase::SaveGroupTree(model));
    // All and its member Xu, and Default with its group S, are not stored. Deep is the level under
    // the top, for example 2 for u3 inside C inside B. A group has NULL data.
    QCOMPARE(tableRows(db()), (QStringList{"0|A|NULL", "1|u1|PC1", "1|u2|PC2", "1|Default|PC9", "0|B|NULL",
                                           "1|C|NULL", "2|u3|PC3"}));

    UserTreeModel loaded;
    QVERIFY(GroupsDatabase::LoadGroupTree(loaded));
    // After reloading, All is empty and the user named Default stays a plain member of A.
    QCOMPARE(TreeText::dump(loaded),
             QStringLiteral("All[],A[u1@PC1=2/2,u2@PC2=2/2,Default@PC9=2/2],B[C[u3@PC3=2/2]]"));
}

void TestGroupsDatabase::sharedGroupsComeUnderDefault()
{
    // The shared file holds G, g1 and H; the local table holds A and u1.
    QVERIFY(makeShared({"0|G|NULL", "1|g1|GPC", "0|H|NULL"}));
    QVERIFY(insertRaw(db(), {"0|A|NULL", "1|u1|PC1"}));
    const QByteArray before = fileHash(sharedPath());

    UserTreeModel model;
    QVERIFY(GroupsDatabase::LoadGroupTree(model));
    // The shared groups sit inside Default, which comes after All and before the user's own
    // groups.
    QCOMPARE(TreeText::dump(model), QStringLiteral("All[],Default[G[g1@GPC=2/2],H[]],A[u1@PC1=2/2]"));

    // Saving writes the user's own groups only, and the shared file is never touched.
    QVERIFY(GroupsDatabase::SaveGroupTree(model));
    QCOMPARE(tableRows(db()), (QStringList{"0|A|NULL", "1|u1|PC1"}));
    QCOMPARE(fileHash(sharedPath()), before);

    // Without the message database nothing is loaded, not even the shared groups.
    m_core->database()->close();
    UserTreeModel closed;
    QVERIFY(!GroupsDatabase::LoadGroupTree(closed));
    QVERIFY(!GroupsDatabase::SaveGroupTree(model));
    QCOMPARE(TreeText::dump(closed), QStringLiteral("All[]"));
}

void TestGroupsDatabase::readRules_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("tree");

    // The rows B and u, at deep 3 after A at deep 0, both land one level below A; a deeper jump
    // still goes down only one level.
    QTest::newRow("a jump of three is one level")
        << false << QStringList{"0|A|NULL", "3|B|NULL", "3|u|PC", "0|D|NULL"} << "All[],A[B[],u@PC],D[]";
    QTest::newRow("climbing back")
        << false << QStringList{"0|A|NULL", "1|B|NULL", "2|u1|P1", "1|C|NULL", "0|D|NULL"}
        << "All[],A[B[u1@P1],C[]],D[]";
    // A first row deeper than 0 has no group above it and becomes a top-level item.
    QTest::newRow("first row below the top")
        << false << QStringList{"2|A|NULL", "2|B|NULL", "0|C|NULL"} << "All[],A[],B[],C[]";
    // Deep values below 0, above 255, non-numeric or NULL drop their row; u at deep 1 then follows
    // A.
    QTest::newRow("depths that are no byte are skipped")
        << false << QStringList{"0|A|NULL", "-1|X|NULL", "256|Y|NULL", "abc|Z|NULL", "NULL|W|NULL", "1|u|P"}
        << "All[],A[u@P]";
    // 300 characters of text are cut to 255, and the 21-character data to its first 15 characters,
    // "ABCDEFGHIJKLMNO".
    QTest::newRow("long texts are cut")
        << false << QStringList{QStringLiteral("0|%1|NULL").arg(QString(300, QLatin1Char('x'))), "1|u|ABCDEFGHIJKLMNOPQRSTU"}
        << QStringLiteral("All[],%1[u@ABCDEFGHIJKLMNO]").arg(QString(255, QLatin1Char('x')));
    QTest::newRow("shared: one level down")
        << true << QStringList{"0|G|NULL", "1|g|P", "0|H|NULL"} << "All[],Default[G[g@P],H[]]";
    // Deep 5 after G puts u inside G. v at deep 3 ends up directly in Default, so no shared row
    // ever reaches the top level.
    QTest::newRow("shared rows never climb out of Default")
        << true << QStringList{"0|G|NULL", "5|u|P", "3|v|Q"} << "All[],Default[G[u@P],v@Q]";
    // Tools write an empty text as readily as NULL: both make a group.
    QTest::newRow("empty data is a group")
        << false << QStringList{"0|A|", "1|u|P", "1|B|", "2|v|Q"} << "All[],A[u@P,B[v@Q]]";
    QTest::newRow("shared: empty data is a group")
        << true << QStringList{"0|G|", "1|g|P", "0|H|NULL", "1|h|R"} << "All[],Default[G[g@P],H[h@R]]";
    // Deep 9999 is skipped just as in the local table.
    QTest::newRow("shared: skipped depths")
        << true << QStringList{"0|G|NULL", "9999|X|NULL", "1|g|P"} << "All[],Default[G[g@P]]";
}

void TestGroupsDatabase::readRules()
{
    QFETCH(bool, shared);
    QFETCH(QStringList, rows);
    QFETCH(QString, tree);

    // In the shared case the local table stays as init made it, so every group in the result comes
    // from the shared file.
    QVERIFY(shared ? makeShared(rows) : makeLocalRaw(rows));
    UserTreeModel model;
    QVERIFY(GroupsDatabase::LoadGroupTree(model));
    // The false argument leaves out the "=2/2" suffix that the plain dump adds to each user.
    QCOMPARE(TreeText::dump(model, false), tree);
}

void TestGroupsDatabase::depthStopsAt255()
{
    UserTreeModel model;
    QModelIndex parent;
    // Each new group is appended inside the previous one, giving a chain 258 levels deep.
    for (int i = 0; i < 258; ++i)
        parent = model.appendItem(parent, QStringLiteral("g%1").arg(i), false);
    QVERIFY(GroupsDatabase::SaveGroupTree(model));

    const QStringList rows = tableRows(db());
    QCOMPARE(rows.size(), 258);
    QCOMPARE(rows[254], QStringLiteral("254|g254|NULL"));
    QCOMPARE(rows[255], QStringLiteral("255|g255|NULL"));
    // The saved deep stops at 255, so g256 and g257 are stored at the same level as g255.
    QCOMPARE(rows[256], QStringLiteral("255|g256|NULL"));
    QCOMPARE(rows[257], QStringLiteral("255|g257|NULL"));

    // Read back, the items stored at the cap become siblings of the first one.
    UserTreeModel loaded;
    QVERIFY(GroupsDatabase::LoadGroupTree(loaded));
    // Row 1 is g0, because row 0 is All; 254 steps down from it reach g254.
    QModelIndex g254 = loaded.index(1, 0);
    for (int i = 0; i < 254; ++i)
        g254 = loaded.index(0, 0, g254);
    QCOMPARE(g254.data().toString(), QStringLiteral("g254"));
    // g255, at deep 255, becomes a child of g254. g256 and g257, stored at the same deep, become
    // siblings of g255 rather than its children.
    QCOMPARE(TreeText::dump(loaded, false, g254), QStringLiteral("g255[],g256[],g257[]"));
}

void TestGroupsDatabase::brokenSharedFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("reported");
    // Only a missing file goes unreported; each other kind is a file that exists but gives no
    // groups.
    QTest::newRow("no file at all") << "missing" << false;
    QTest::newRow("garbage bytes") << "garbage" << true;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("database without the table") << "notable" << true;
    QTest::newRow("endless view in place of the table") << "view" << true;
    QTest::newRow("directory of that name") << "directory" << true;
    QTest::newRow("link to nowhere") << "dangling" << true;
}

void TestGroupsDatabase::brokenSharedFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, reported);

    if (kind == QLatin1String("garbage") || kind == QLatin1String("empty")) {
        QFile f(sharedPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("garbage")) {
            QByteArray junk;
            // 8192 bytes from a fixed formula, so every run writes the same content.
            for (int i = 0; i < 8192; ++i)
                junk += char((i * 131 + 7) % 251);
            f.write(junk);
        }
    } else if (kind == QLatin1String("notable")) {
        QVERIFY(onFile(sharedPath(), [](QSqlDatabase d) { return exec(d, QStringLiteral("CREATE TABLE Other (x)")); }));
    } else if (kind == QLatin1String("view")) {
        QVERIFY(onFile(sharedPath(), [](QSqlDatabase d) {
            // The recursive query has no stop condition, so reading the view never runs out of
            // rows; the load must still return and report it.
            return exec(d, QStringLiteral("CREATE VIEW Tree AS WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL "
                                          "SELECT x + 1 FROM c) SELECT 0 AS Deep, 'n' AS RootName, "
                                          "NULL AS Data FROM c"));
        }));
    } else if (kind == QLatin1String("directory")) {
        // mkpath makes a folder at the exact path where the shared file is expected.
        QVERIFY(QDir().mkpath(sharedPath()));
    } else if (kind == QLatin1String("dangling")) {
        // The link points to gone.db, which is never created.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone.db")), sharedPath()));
    }
    // In every case the user's own rows must still load.
    QVERIFY(insertRaw(db(), {"0|A|NULL", "1|u1|PC1"}));

    UserTreeModel model;
    QVERIFY(GroupsDatabase::LoadGroupTree(model));
    QCOMPARE(TreeText::dump(model, false), QStringLiteral("All[],A[u1@PC1]"));
    // Something the administrator put there gives no groups: the user hears of it, once.
    QCOMPARE(m_shown.texts, reported ? QStringList{unreadableMessage()} : QStringList());
}

void TestGroupsDatabase::sharedFileAsAdministratorsKeepIt_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("writerOpen"); // the administrator's tool still has the file open

    // In the WAL cases the journal mode decides whether a reader also needs the -wal and -shm
    // files beside the database.
    QTest::newRow("rollback journal") << "DELETE" << false;
    QTest::newRow("write-ahead log") << "WAL" << false;
    QTest::newRow("write-ahead log, rows still in the log") << "WAL" << true;
}

// The share as users have it: a folder they cannot write to, a file in whatever journal mode
// the administrator's tool left it; read as an ordinary user, and nothing is written there.
void TestGroupsDatabase::sharedFileAsAdministratorsKeepIt()
{
    QFETCH(QString, journal);
    QFETCH(bool, writerOpen);

    const QString writer = QStringLiteral("administrator");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writer);
        d.setDatabaseName(sharedPath());
        QVERIFY(d.open());
        QVERIFY(exec(d, QStringLiteral("PRAGMA journal_mode=%1").arg(journal)));
        // With automatic checkpoints off, the rows stay in the -wal file for as long as this
        // writer keeps it open.
        QVERIFY(exec(d, QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        QVERIFY(exec(d, QStringLiteral("CREATE TABLE Tree (Deep INTEGER, RootName TEXT, Data TEXT)")));
        QVERIFY(insertRaw(d, {"0|G|NULL", "1|g|GPC"}));
        if (!writerOpen)
            d.close();
    }
    const QString share = m_dir->filePath(QStringLiteral("update"));
    // Others may enter and read the test folder, so the switched user can reach the share inside
    // it.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::ExeOther));
    // No one may write to the share any more, so the reader cannot create journal or -shm files
    // there.
    QVERIFY(QFile::setPermissions(share, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QStringList before = QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY(insertRaw(db(), {"0|A|NULL", "1|u1|PC1"}));

    // The user's own temporary directory, whatever the test's one is.
    const QString userTemp = m_dir->filePath(QStringLiteral("usertmp"));
    // Everyone may write here, so the switched user can put its copy in this folder.
    QVERIFY(QDir().mkpath(userTemp));
    QVERIFY(QFile::setPermissions(userTemp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::WriteOther | QFile::ExeOther));
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray testTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", userTemp.toLocal8Bit());
    UserTreeModel model;
    {
        // The scope ends the switch before the checks, so the checks and cleanup run as the
        // original user again.
        OrdinaryUser user;
        QVERIFY(GroupsDatabase::LoadGroupTree(model));
    }
    hadTemp ? qputenv("TMPDIR", testTemp) : qunsetenv("TMPDIR");
    QVERIFY(QDir(userTemp).isEmpty()); // the private copy is gone again
    QCOMPARE(TreeText::dump(model, false), QStringLiteral("All[],Default[G[g@GPC]],A[u1@PC1]"));
    QCOMPARE(m_shown.texts, QStringList());
    QCOMPARE(QDir(share).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    // Owner write access is given back so the temporary folder can be removed, then the writer
    // connection is closed and dropped.
    QVERIFY(QFile::setPermissions(share, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QSqlDatabase::database(writer, false).close();
    QSqlDatabase::removeDatabase(writer);
}

// Covers a model that must not overwrite the table and a model whose save leaves it empty.
void TestGroupsDatabase::whenNothingIsWritten()
{
    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Xu@XU],A[u1@PC1]"));
    QVERIFY(GroupsDatabase::SaveGroupTree(model));

    // The network error display holds no groups: the stored ones stay.
    model.ShowTransportError(32775, 32778, 32779);
    // While the model shows the transport error, saving returns false and keeps the earlier rows.
    QVERIFY(!GroupsDatabase::SaveGroupTree(model));
    QCOMPARE(tableRows(db()), (QStringList{"0|A|NULL", "1|u1|PC1"}));

    // A tree with only "All" leaves the table empty.
    UserTreeModel empty;
    // An empty model counts as a successful save and clears the table.
    QVERIFY(GroupsDatabase::SaveGroupTree(empty));
    QCOMPARE(tableRows(db()), QStringList());
}

void TestGroupsDatabase::failedSaveKeepsStoredGroups()
{
    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("A[u1@PC1],B[]"));
    QVERIFY(GroupsDatabase::SaveGroupTree(model));
    // The trigger aborts any insert of a row named "boom", so the save fails partway through.
    QVERIFY(exec(db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tree WHEN NEW.RootName = 'boom' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    UserTreeModel changed;
    text.build(changed, QStringLiteral("C[],boom[u2@PC2],D[]"));
    QVERIFY(!GroupsDatabase::SaveGroupTree(changed));
    // C, inserted before boom, does not remain and the earlier rows are all back, so a failed save
    // leaves the stored groups unchanged.
    QCOMPARE(tableRows(db()), (QStringList{"0|A|NULL", "1|u1|PC1", "0|B|NULL"}));
}

void TestGroupsDatabase::lostTableIsMadeAgain()
{
    QVERIFY(exec(db(), QStringLiteral("DROP TABLE Tree")));
    UserTreeModel model;
    // Loading without the table fails, but saving afterwards creates the table again.
    QVERIFY(!GroupsDatabase::LoadGroupTree(model));
    TreeText text;
    text.build(model, QStringLiteral("A[u1@PC1]"));
    QVERIFY(GroupsDatabase::SaveGroupTree(model));
    QCOMPARE(tableRows(db()), (QStringList{"0|A|NULL", "1|u1|PC1"}));
}

// The test runs under a core application without a GUI, so it needs no display.
QTEST_GUILESS_MAIN(TestGroupsDatabase)
#include "tst_groupsdatabase.moc"
