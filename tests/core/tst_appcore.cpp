// The core object's start-up: administrator overrides in their order, nickname, database,
// local names and the directories.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app/appcore.h"
#include "core/store/messagedatabase.h"

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

// Restores an environment variable when the test is done with it.
class EnvGuard
{
public:
    explicit EnvGuard(const char* name) : m_name(name), m_set(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_set;
    QByteArray m_value;
};

} // namespace

class TestAppCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void adminFlags_data();
    void adminFlags();
    void autorun_data();
    void autorun();
    void newPath_data();
    void newPath();
    void nickname_data();
    void nickname();
    void database_data();
    void database();
    void loadOrder();
    void exitDisabled_data();
    void exitDisabled();
    void names_data();
    void names();
    void userNameFallsBackToComputerName();
    void homeFromEnvironment();
    void readOnlyProgramDirectory();

private:
    std::unique_ptr<CAppCore> makeCore();
    void runAsNobody(const QString& testFunction);
    void writeMainConfig(const QByteArray& content) { writeFile(m_home->filePath(QStringLiteral("QMMain.cfg")), content); }

    std::unique_ptr<QTemporaryDir> m_home;
};

void TestAppCore::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestAppCore::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

std::unique_ptr<CAppCore> TestAppCore::makeCore()
{
    CAppCore::Options options;
    options.home = m_home->path();
    options.computerName = QStringLiteral("pc1");
    options.userName = QStringLiteral("tester");
    return std::make_unique<CAppCore>(options);
}

void TestAppCore::adminFlags_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("before"); // -1: not stored
    QTest::addColumn<int>("after");  // -1: still not stored

    const int up = int(SettingKey::UpOnStart);
    const int hide = int(SettingKey::NoShowC);
    QTest::newRow("no file") << QByteArray() << up << -1 << -1;
    QTest::newRow("Check_Startup false") << QByteArray("Check_Startup=false\n") << up << 1 << 0;
    QTest::newRow("Check_Startup NO") << QByteArray("Check_Startup = NO\n") << up << 1 << 0;
    QTest::newRow("Check_Startup TRUE") << QByteArray("Check_Startup=TRUE\n") << up << 0 << 1;
    QTest::newRow("Check_Startup true, lower case") << QByteArray("check_startup=true\n") << up << 0 << 1;
    QTest::newRow("Check_Startup YES is not TRUE") << QByteArray("Check_Startup=YES\n") << up << 1 << 0;
    QTest::newRow("Check_Startup empty") << QByteArray("Check_Startup=\n") << up << 0 << 0;
    QTest::newRow("Check_Startup empty, not stored") << QByteArray("Check_Startup=\n") << up << -1 << -1;
    QTest::newRow("Check_Startup one character") << QByteArray("Check_Startup=0\n") << up << 1 << 1;
    QTest::newRow("Check_Startup commented") << QByteArray(";Check_Startup=FALSE\n") << up << 1 << 1;
    QTest::newRow("Show_ComputerName FALSE") << QByteArray("Show_ComputerName=FALSE\n") << hide << 0 << 1;
    QTest::newRow("Show_ComputerName TRUE") << QByteArray("Show_ComputerName=TRUE\n") << hide << 1 << 0;
    QTest::newRow("Show_ComputerName other") << QByteArray("Show_ComputerName=NEVER\n") << hide << 1 << 0;
    QTest::newRow("Show_ComputerName empty") << QByteArray("Show_ComputerName=\n") << hide << 1 << 1;
}

void TestAppCore::adminFlags()
{
    QFETCH(QByteArray, config);
    QFETCH(int, key);
    QFETCH(int, before);
    QFETCH(int, after);

    if (!config.isEmpty())
        writeMainConfig(config);
    auto core = makeCore();
    const auto k = SettingKey(key);
    if (before >= 0)
        core->settings().setNumber(k, before);
    core->LoadSettings();
    QCOMPARE(core->settings().contains(k), after >= 0);
    if (after >= 0)
        QCOMPARE(core->settings().number(k), after);
}

void TestAppCore::autorun_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("stored");       // Autoload before; -1: not stored (default 0)
    QTest::addColumn<QList<bool>>("calls"); // what the autorun seam was asked to do
    QTest::addColumn<int>("after");

    const QList<bool> write{true}, remove{false}, nothing;
    // A first start writes no autostart entry until the user asks for one.
    QTest::newRow("nothing stored: off") << QByteArray() << -1 << nothing << 0;
    QTest::newRow("user switched on") << QByteArray() << 1 << write << 1;
    // The user's own choice was carried out by the preferences when he made it.
    QTest::newRow("user switched off") << QByteArray() << 0 << nothing << 0;
    QTest::newRow("administrator on") << QByteArray("AutoLoad=TRUE\n") << 0 << write << 1;
    // Off centrally removes an entry the user made earlier.
    QTest::newRow("administrator off") << QByteArray("AutoLoad=FALSE\n") << 1 << remove << 0;
    QTest::newRow("administrator NO") << QByteArray("AutoLoad=NO\n") << 1 << remove << 0;
    QTest::newRow("administrator off, user off too") << QByteArray("AutoLoad=FALSE\n") << 0 << remove << 0;
    QTest::newRow("administrator value unusable") << QByteArray("AutoLoad=\n") << 0 << nothing << 0;
    QTest::newRow("user value 2 is not 1") << QByteArray() << 2 << nothing << 2;
}

void TestAppCore::autorun()
{
    QFETCH(QByteArray, config);
    QFETCH(int, stored);
    QFETCH(QList<bool>, calls);
    QFETCH(int, after);

    if (!config.isEmpty())
        writeMainConfig(config);
    auto core = makeCore();
    if (stored >= 0)
        core->settings().setNumber(SettingKey::Autoload, stored);
    QList<bool> seen;
    core->setAutorunHandler([&seen](bool enable) { seen.append(enable); });
    core->LoadSettings();
    QCOMPARE(seen, calls);
    QCOMPARE(core->settings().number(SettingKey::Autoload), after);
}

void TestAppCore::newPath_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("path"); // empty: Path not stored

    QTest::newRow("absent") << QByteArray("NoExit=TRUE\n") << "";
    QTest::newRow("3 characters") << QByteArray("NewPath=/u/\n") << "/u/";
    QTest::newRow("3 characters after blanks go") << QByteArray("NewPath = / u /\n") << "/u/";
    QTest::newRow("2 characters, a drive") << QByteArray("NewPath=C:\n") << "";
    QTest::newRow("empty") << QByteArray("NewPath=\n") << "";
    // On a case-sensitive file system an upper-cased path would lead nowhere.
    QTest::newRow("case kept") << QByteArray("newpath=/srv/Quillmere/Update/\n") << "/srv/Quillmere/Update/";
}

void TestAppCore::newPath()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, path);

    writeMainConfig(config);
    auto core = makeCore();
    core->LoadSettings();
    QCOMPARE(core->settings().contains(SettingKey::Path), !path.isEmpty());
    QCOMPARE(core->UpdatePath(), path.isEmpty() ? core->GetProgramDirectory() : path);
}

void TestAppCore::nickname_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("stored"); // null: no Nick stored
    QTest::addColumn<QString>("nickname");

    QTest::newRow("default is the login name") << QByteArray() << QString() << "tester";
    QTest::newRow("stored nick") << QByteArray() << "Ann" << "Ann";
    QTest::newRow("stored empty nick") << QByteArray() << "" << "";
    QTest::newRow("NoNick TRUE") << QByteArray("NoNick=TRUE\n") << "Ann" << "tester";
    QTest::newRow("NoNick true") << QByteArray("NoNick = true\n") << "Ann" << "tester";
    QTest::newRow("NoNick FALSE") << QByteArray("NoNick=FALSE\n") << "Ann" << "Ann";
    QTest::newRow("NoNick YES") << QByteArray("NoNick=YES\n") << "Ann" << "Ann";
}

void TestAppCore::nickname()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, stored);
    QFETCH(QString, nickname);

    if (!config.isEmpty())
        writeMainConfig(config);
    auto core = makeCore();
    if (!stored.isNull())
        core->settings().setText(SettingKey::Nick, stored);
    core->LoadSettings();
    QCOMPARE(core->GetNickname(), nickname);
    // The user's own Nick is kept even while the administrator overrides it.
    QCOMPARE(core->settings().contains(SettingKey::Nick), !stored.isNull());
    if (!stored.isNull())
        QCOMPARE(core->settings().text(SettingKey::Nick), stored);
}

void TestAppCore::database_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("open");

    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("Use_DAO TRUE") << QByteArray("Use_DAO=TRUE\n") << true;
    QTest::newRow("Use_DAO FALSE") << QByteArray("Use_DAO=FALSE\n") << false;
    QTest::newRow("Use_DAO false") << QByteArray("use_dao = false\n") << false;
    QTest::newRow("Use_DAO NO") << QByteArray("Use_DAO=NO\n") << true;
    QTest::newRow("Use_DAO commented") << QByteArray(";Use_DAO=FALSE\n") << true;
    QTest::newRow("blank before ;") << QByteArray(" ;Use_DAO=FALSE\n") << true;
}

void TestAppCore::database()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, open);

    if (!config.isEmpty())
        writeMainConfig(config);
    auto core = makeCore();
    core->LoadSettings();
    QCOMPARE(core->IsDatabaseOpen(), open);
    // Not opened means not created either.
    QCOMPARE(QFileInfo::exists(m_home->filePath(QStringLiteral("QMMail.db"))), open);
}

void TestAppCore::loadOrder()
{
    // Every key of this start is read from the update path as it was before NewPath moved it;
    // the moved path serves the reads that come later (here NoExit).
    QTemporaryDir moved;
    QVERIFY(moved.isValid());
    const QString movedPath = moved.path() + QLatin1Char('/');
    writeMainConfig("NewPath=" + movedPath.toUtf8() + "\nCheck_Startup=FALSE\nShow_ComputerName=FALSE\nNoNick=TRUE\n");
    writeFile(moved.filePath(QStringLiteral("QMMain.cfg")),
              "Check_Startup=TRUE\nShow_ComputerName=TRUE\nNoNick=FALSE\nUse_DAO=FALSE\nNoExit=TRUE\n");

    auto core = makeCore();
    core->settings().setText(SettingKey::Nick, QStringLiteral("Ann"));
    core->settings().setNumber(SettingKey::Autoload, 1); // the user asked for autostart
    core->SetNickname(QStringLiteral("before"));
    core->SetQuitting(true);
    struct Seen
    {
        QString path;
        int upOnStart = -1;
        bool noShowCStored = true;
        QString nickname;
        bool databaseOpen = true;
        bool quitting = true;
    };
    std::optional<Seen> atAutorun;
    CAppCore* c = core.get();
    core->setAutorunHandler([&atAutorun, c](bool) {
        atAutorun = Seen{c->UpdatePath(), c->settings().number(SettingKey::UpOnStart),
                         c->settings().contains(SettingKey::NoShowC), c->GetNickname(), c->IsDatabaseOpen(),
                         c->IsQuitting()};
    });
    core->LoadSettings();

    // The autorun entry is written after the path and the update flag, before the rest.
    QVERIFY(atAutorun);
    QCOMPARE(atAutorun->path, movedPath);
    QCOMPARE(atAutorun->upOnStart, 0);
    QVERIFY(!atAutorun->noShowCStored);
    QCOMPARE(atAutorun->nickname, QStringLiteral("before"));
    QVERIFY(!atAutorun->databaseOpen);
    QVERIFY(!atAutorun->quitting);

    QCOMPARE(core->UpdatePath(), movedPath);
    QCOMPARE(core->settings().number(SettingKey::UpOnStart), 0);
    QCOMPARE(core->settings().number(SettingKey::NoShowC), 1);
    QCOMPARE(core->GetNickname(), QStringLiteral("tester"));
    QVERIFY(core->IsDatabaseOpen());
    QVERIFY(core->IsExitDisabled());
}

void TestAppCore::exitDisabled_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("disabled");

    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("TRUE") << QByteArray("NoExit=TRUE\n") << true;
    QTest::newRow("true") << QByteArray("noexit = true\n") << true;
    QTest::newRow("FALSE") << QByteArray("NoExit=FALSE\n") << false;
    QTest::newRow("1 is not TRUE") << QByteArray("NoExit=1\n") << false;
    QTest::newRow("TRUEISH") << QByteArray("NoExit=TRUEISH\n") << false;
}

void TestAppCore::exitDisabled()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, disabled);

    auto core = makeCore();
    core->LoadSettings();
    QVERIFY(!core->IsExitDisabled());
    // Read when asked: a file that appears later counts.
    if (!config.isEmpty())
        writeMainConfig(config);
    QCOMPARE(core->IsExitDisabled(), disabled);
}

void TestAppCore::names_data()
{
    QTest::addColumn<QString>("computerOption");
    QTest::addColumn<QString>("computerEnv");
    QTest::addColumn<QString>("userOption");
    QTest::addColumn<QString>("userEnv");
    QTest::addColumn<QString>("computer");
    QTest::addColumn<QString>("user");

    QTest::newRow("options") << "pc7" << "" << "ann" << "" << "PC7" << "ann";
    QTest::newRow("environment") << "" << "lab-host" << "" << "bob" << "LAB-HOST" << "bob";
    QTest::newRow("option before environment") << "pc7" << "lab-host" << "ann" << "bob" << "PC7" << "ann";
    QTest::newRow("cut to 15") << "" << "abcdefghijklmnopq" << "" << "a.very.long.login.name"
                               << "ABCDEFGHIJKLMNO" << "a.very.long.log";
    QTest::newRow("upper-cased, user case kept") << "Mixed-Case" << "" << "MiXed" << "" << "MIXED-CASE" << "MiXed";
}

void TestAppCore::names()
{
    QFETCH(QString, computerOption);
    QFETCH(QString, computerEnv);
    QFETCH(QString, userOption);
    QFETCH(QString, userEnv);
    QFETCH(QString, computer);
    QFETCH(QString, user);

    EnvGuard computerGuard("QUILLMERE_COMPUTER_NAME");
    EnvGuard userGuard("QUILLMERE_USER_NAME");
    qputenv("QUILLMERE_COMPUTER_NAME", computerEnv.toUtf8());
    qputenv("QUILLMERE_USER_NAME", userEnv.toUtf8());
    CAppCore::Options options;
    options.home = m_home->path();
    options.computerName = computerOption;
    options.userName = userOption;
    CAppCore core(options);
    core.LoadSettings();
    QCOMPARE(core.GetLocalComputerName(), computer);
    QCOMPARE(core.GetLocalUserName(), user);
    // The nickname's default is the user name.
    QCOMPARE(core.GetNickname(), user);
}

void TestAppCore::userNameFallsBackToComputerName()
{
    EnvGuard a("QUILLMERE_USER_NAME"), b("USER"), c("LOGNAME"), d("USERNAME");
    for (const char* name : {"QUILLMERE_USER_NAME", "USER", "LOGNAME", "USERNAME"})
        qunsetenv(name);
    QCOMPARE(CAppCore::ResolveUserName({}, QStringLiteral("PC9")), QStringLiteral("PC9"));
    qputenv("LOGNAME", "carol");
    QCOMPARE(CAppCore::ResolveUserName({}, QStringLiteral("PC9")), QStringLiteral("carol"));
    qputenv("USER", "dave");
    QCOMPARE(CAppCore::ResolveUserName({}, QStringLiteral("PC9")), QStringLiteral("dave"));
}

void TestAppCore::homeFromEnvironment()
{
    EnvGuard guard("QUILLMERE_HOME");
    const QString home = m_home->filePath(QStringLiteral("not/yet/there"));
    qputenv("QUILLMERE_HOME", home.toUtf8());
    CAppCore core;
    core.LoadSettings();
    const QString dir = QDir(home).absolutePath() + QLatin1Char('/');
    QCOMPARE(core.GetProgramDirectory(), dir);
    QCOMPARE(core.GetDataDirectory(), dir);
    QCOMPARE(core.UpdatePath(), dir);
    QCOMPARE(core.settings().filePath(), dir + QStringLiteral("Quillmere.conf"));
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("QMMail.db")));
}

void TestAppCore::runAsNobody(const QString& testFunction)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    QTemporaryDir home;
    if (setpriv.isEmpty() || !home.isValid()
        || !QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther))
        QSKIP("Running as root without setpriv: a read-only directory cannot be observed here.");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), home.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(), testFunction});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    if (output.contains("Permission denied") || output.contains("cannot execute"))
        QSKIP("Running as root, and the test program cannot be run as an unprivileged user here.");
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestAppCore::" + testFunction.toLatin1()), output.constData());
}

void TestAppCore::readOnlyProgramDirectory()
{
    const QString programDir = m_home->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(programDir));
    QVERIFY(QFile::setPermissions(programDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(programDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    {
        QFile probe(programDir + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            // Root ignores permissions: run this test function again as an unprivileged user.
            runAsNobody(QStringLiteral("readOnlyProgramDirectory"));
            return;
        }
    }
    CAppCore::Options options;
    options.home = programDir;
    options.computerName = QStringLiteral("pc1");
    options.userName = QStringLiteral("tester");
    options.settingsFile = m_home->filePath(QStringLiteral("Quillmere.conf"));
    CAppCore core(options);
    core.LoadSettings();
    QCOMPARE(core.GetProgramDirectory(), programDir + QLatin1Char('/'));
    QCOMPARE(core.GetDataDirectory(), CAppCore::userDataDirectory() + QLatin1Char('/'));
    QVERIFY(core.IsDatabaseOpen());
    QVERIFY(QFileInfo::exists(core.GetDataDirectory() + QStringLiteral("QMMail.db")));
    QVERIFY(!QFileInfo::exists(programDir + QStringLiteral("/QMMail.db")));
    core.database()->close();
    QFile::remove(core.GetDataDirectory() + QStringLiteral("QMMail.db"));
}

QTEST_GUILESS_MAIN(TestAppCore)
#include "tst_appcore.moc"
