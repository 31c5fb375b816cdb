// The update check against a published program: directory rule, the recorded-version state
// machine, quiet and interactive checks, scripted answers and the start of the update program.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "core/app/appcore.h"
#include "core/update/updatecheck.h"
#include "core/update/versionfile.h"

Q_DECLARE_METATYPE(ProgramVersion)
Q_DECLARE_METATYPE(std::optional<ProgramVersion>)

namespace {

// Answers questions from a script, later (as a user would), and keeps what it was shown.
class ScriptedUi : public UserInterface
{
public:
    void showMessage(const QString& text, Icon icon) override { messages.append({text, icon}); }
    void ask(const QString& text, std::function<void(bool)> answer) override
    {
        questions.append(text);
        if (answers.isEmpty())
            return; // the user never answers
        const bool yes = answers.takeFirst();
        QTimer::singleShot(0, [answer, yes] { answer(yes); });
    }
    struct Shown
    {
        QString text;
        Icon icon;
    };
    QList<Shown> messages;
    QStringList questions;
    QList<bool> answers;
};

QByteArray programWithVersion(ProgramVersion v)
{
    QByteArray bytes(300, '\x7f');
    bytes += VersionFile::marker();
    for (quint32 n : {v.high >> 16, v.high & 0xFFFF, v.low >> 16, v.low & 0xFFFF}) {
        bytes.append(char(n & 0xFF));
        bytes.append(char((n >> 8) & 0xFF));
    }
    return bytes + QByteArray(300, '\0');
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const ProgramVersion kRunning = ProgramVersion::fromParts(1, 10, 0, 0);

// One messenger: home (settings), its install directory and an update directory.
struct Fixture
{
    QTemporaryDir tmp;
    QString home, install, published;
    ScriptedUi ui;
    std::unique_ptr<CAppCore> core;
    std::unique_ptr<UpdateCheck> check;

    explicit Fixture(ProgramVersion running = kRunning)
    {
        home = tmp.filePath(QStringLiteral("home"));
        install = tmp.filePath(QStringLiteral("install")) + QLatin1Char('/');
        published = tmp.filePath(QStringLiteral("pub")) + QLatin1Char('/');
        QDir().mkpath(home);
        QDir().mkpath(install);
        QDir().mkpath(published);
        CAppCore::Options o;
        o.home = home;
        o.computerName = QStringLiteral("TESTPC");
        o.userName = QStringLiteral("tester");
        core = std::make_unique<CAppCore>(o);
        core->setUserInterface(&ui);
        core->settings().setText(SettingKey::Path, published);
        check = std::make_unique<UpdateCheck>(*core, UpdateCheck::Options{running, install});
    }
    void publish(ProgramVersion v, const QByteArray& updater = "published updater")
    {
        writeFile(published + UpdateCheck::programFileName(), programWithVersion(v));
        writeFile(published + UpdateCheck::updaterFileName(), updater);
    }
    void record(ProgramVersion v)
    {
        core->settings().setNumber(SettingKey::VerH, int(v.high));
        core->settings().setNumber(SettingKey::VerL, int(v.low));
    }
    // The recorded update version; never recorded reads as the running version.
    ProgramVersion recorded() const
    {
        const Settings& s = core->settings();
        const ProgramVersion running = check->runningVersion();
        return {s.contains(SettingKey::VerH) ? quint32(s.number(SettingKey::VerH)) : running.high,
                s.contains(SettingKey::VerL) ? quint32(s.number(SettingKey::VerL)) : running.low};
    }
    // Runs one check and waits for its result (it comes at once, or after the answer).
    std::optional<bool> run(bool interactive)
    {
        std::optional<bool> result;
        check->CheckForUpdate(interactive, [&result](bool accepted) { result = accepted; });
        (void)QTest::qWaitFor([&] { return result.has_value(); });
        return result;
    }
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void updateDirectory_data();
    void updateDirectory();
    void folderNamedLikeTheProgram();
    void check_data();
    void check();
    void updateNowAnswers_data();
    void updateNowAnswers();
    void pathWithoutSlashAndProgramPath_data();
    void pathWithoutSlashAndProgramPath();
    void oneQuestionAtATime();
    void acceptedCopyReplacesLocalUpdater();
    void startupCheckOffReadsNothing();
    void startupStartsUpdater();
    void startupReportsMissingUpdater();
};

void TestUpdateCheck::updateDirectory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder with slash") << "/srv/upd/" << "/srv/upd/";
    QTest::newRow("folder without slash") << "/srv/upd" << "/srv/upd/";
    QTest::newRow("folder with backslash") << "\\\\server\\upd\\" << "\\\\server\\upd\\";
    QTest::newRow("backslash folder without one") << "\\\\server\\upd" << "\\\\server\\upd/";
    QTest::newRow("the published program itself") << "/srv/upd/quillmere" << "/srv/upd/";
    QTest::newRow("the published program, backslashes") << "\\\\server\\upd\\quillmere" << "\\\\server\\upd\\";
    QTest::newRow("longer name is a folder") << "/srv/upd/quillmere-old" << "/srv/upd/quillmere-old/";
    QTest::newRow("name ending like the program is a folder") << "/srv/myquillmere" << "/srv/myquillmere/";
    QTest::newRow("the update program names a folder") << "/srv/upd/qmupdate" << "/srv/upd/qmupdate/";
    QTest::newRow("empty path publishes nothing") << "" << "";
}

void TestUpdateCheck::updateDirectory()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(UpdateCheck::UpdateDirectory(path), expected);
}

void TestUpdateCheck::folderNamedLikeTheProgram()
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(UpdateCheck::programFileName());
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(UpdateCheck::UpdateDirectory(folder), folder + QLatin1Char('/'));
}

void TestUpdateCheck::check_data()
{
    QTest::addColumn<std::optional<ProgramVersion>>("published"); // none: nothing published
    QTest::addColumn<std::optional<ProgramVersion>>("recorded");  // none: never recorded
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<int>("questions");
    QTest::addColumn<ProgramVersion>("recordedAfter");
    QTest::addColumn<int>("upOnStartAfter");

    using V = ProgramVersion;
    using O = std::optional<ProgramVersion>;
    const V newer = V::fromParts(1, 11, 0, 0);
    const O never;
    const QList<bool> yes{true}, no{false}, none;
    const QList<int> quiet;

    QTest::newRow("newer, accepted") << O(newer) << never << false << yes << true << quiet << 1 << newer << 1;
    QTest::newRow("newer, declined") << O(newer) << never << false << no << false << quiet << 1 << kRunning << 1;
    QTest::newRow("newer, recorded equals running") << O(newer) << O(kRunning) << true << yes << true << quiet << 1
                                                    << newer << 1;
    QTest::newRow("equal high, larger low") << O(V::fromParts(1, 10, 0, 1)) << never << false << yes << true << quiet
                                            << 1 << V::fromParts(1, 10, 0, 1) << 1;
    QTest::newRow("same version, quiet") << O(kRunning) << never << false << none << false << quiet << 0 << kRunning
                                         << 1;
    QTest::newRow("same version, interactive") << O(kRunning) << never << true << none << false << QList<int>{57365}
                                               << 0 << kRunning << 1;
    QTest::newRow("1.2 is not newer than 1.10") << O(V::fromParts(1, 2, 0, 0)) << never << true << none << false
                                                << QList<int>{57365} << 0 << kRunning << 1;
    QTest::newRow("top bit in the high half is not newer") << O(V::fromParts(0x8000, 0, 0, 0)) << never << true << none
                                                           << false << QList<int>{57365} << 0 << kRunning << 1;
    // Asked for, these get their answer (updateNowAnswers); at start they are no news.
    QTest::newRow("nothing published, at start") << never << never << false << none << false << quiet << 0
                                                 << kRunning << 1;
    QTest::newRow("published file without a version, at start") << O(V{}) << never << false << none << false
                                                                << quiet << 0 << kRunning << 1;
    // An update to `newer` was accepted, yet this still is the old program.
    QTest::newRow("failed update, quiet") << O(newer) << O(newer) << false << yes << false << QList<int>{57351} << 0
                                          << kRunning << 0;
    QTest::newRow("failed update, interactive") << O(newer) << O(newer) << true << yes << false << QList<int>{57351}
                                                << 0 << kRunning << 0;
    QTest::newRow("failed update to an even newer one") << O(V::fromParts(2, 0, 0, 0)) << O(newer) << false << yes
                                                        << false << QList<int>{57351} << 0 << kRunning << 0;
    // Once the failure was reported the record is back at the running version: asked again.
    QTest::newRow("after a reported failure") << O(newer) << O(kRunning) << true << no << false << quiet << 1
                                              << kRunning << 1;
    QTest::newRow("recorded older than running, not newer published") << O(kRunning) << O(V::fromParts(1, 0, 0, 0))
                                                                      << false << none << false << quiet << 0
                                                                      << V::fromParts(1, 0, 0, 0) << 1;
}

void TestUpdateCheck::check()
{
    QFETCH(std::optional<ProgramVersion>, published);
    QFETCH(std::optional<ProgramVersion>, recorded);
    QFETCH(bool, interactive);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, messages);
    QFETCH(int, questions);
    QFETCH(ProgramVersion, recordedAfter);
    QFETCH(int, upOnStartAfter);

    Fixture f;
    if (published)
        f.publish(*published);
    if (recorded)
        f.record(*recorded);
    f.ui.answers = answers;

    const std::optional<bool> result = f.run(interactive);
    QVERIFY(result.has_value());
    QCOMPARE(*result, accepted);
    QStringList shown, expectedShown;
    for (const auto& m : f.ui.messages)
        shown.append(m.text);
    for (int id : messages)
        expectedShown.append(f.core->LoadLangString(id));
    QCOMPARE(shown, expectedShown);
    for (const auto& m : f.ui.messages)
        QCOMPARE(m.icon, m.text == f.core->LoadLangString(57365) ? UserInterface::Icon::Information
                                                                 : UserInterface::Icon::Error);
    QCOMPARE(f.ui.questions.size(), questions);
    if (questions)
        QCOMPARE(f.ui.questions.first(), f.core->LoadLangString(57352));
    QCOMPARE(f.recorded().toString(), recordedAfter.toString());
    QCOMPARE(f.core->settings().number(SettingKey::UpOnStart), upOnStartAfter);
    // The update program is copied beside this one exactly when the update was accepted.
    QCOMPARE(QFile::exists(f.install + UpdateCheck::updaterFileName()), accepted);
}

void TestUpdateCheck::updateNowAnswers_data()
{
    QTest::addColumn<QString>("world"); // what the update path holds
    QTest::addColumn<int>("message");   // 0: none, the question is asked
    QTest::addColumn<QString>("names"); // the path in the message, below the update folder
    QTest::addColumn<int>("icon");

    const int info = int(UserInterface::Icon::Information), error = int(UserInterface::Icon::Error);
    QTest::newRow("nothing published") << "empty" << 57389 << "" << info;
    QTest::newRow("a program without a version record") << "noversion" << 57389 << "" << info;
    QTest::newRow("update folder missing") << "missing" << 57390 << "" << error;
    QTest::newRow("a folder where the program should be") << "folder" << 57390 << "quillmere" << error;
    QTest::newRow("empty update path") << "nopath" << 57390 << "-" << error;
    QTest::newRow("already the newest") << "same" << 57365 << "" << info;
    QTest::newRow("newer available") << "newer" << 0 << "" << 0;
}

void TestUpdateCheck::updateNowAnswers()
{
    QFETCH(QString, world);
    QFETCH(int, message);
    QFETCH(QString, names);
    QFETCH(int, icon);

    Fixture f;
    if (world == QLatin1String("noversion"))
        writeFile(f.published + UpdateCheck::programFileName(), QByteArray(1000, 'x'));
    else if (world == QLatin1String("missing"))
        QVERIFY(QDir(f.published).removeRecursively());
    else if (world == QLatin1String("folder"))
        QVERIFY(QDir(f.published).mkdir(UpdateCheck::programFileName()));
    else if (world == QLatin1String("nopath"))
        f.core->settings().setText(SettingKey::Path, QString());
    else if (world == QLatin1String("same"))
        f.publish(kRunning);
    else if (world == QLatin1String("newer"))
        f.publish(ProgramVersion::fromParts(1, 11, 0, 0));
    f.ui.answers = {false};

    QCOMPARE(f.run(true), std::optional<bool>(false));
    QCOMPARE(f.ui.questions.size(), message == 0 ? 1 : 0);
    if (message == 0) {
        QVERIFY(f.ui.messages.isEmpty());
        return;
    }
    QCOMPARE(f.ui.messages.size(), 1);
    QString expected = f.core->LoadLangString(message);
    expected.replace(QLatin1String("%s"), names == QLatin1String("-") ? QString() : f.published + names);
    QCOMPARE(f.ui.messages.first().text, expected);
    QCOMPARE(int(f.ui.messages.first().icon), icon);
    // Asking changes nothing at start.
    QCOMPARE(f.core->settings().number(SettingKey::UpOnStart), 1);
}

void TestUpdateCheck::pathWithoutSlashAndProgramPath_data()
{
    QTest::addColumn<QString>("suffix"); // appended to the update directory without its '/'
    QTest::newRow("no trailing slash") << "";
    QTest::newRow("trailing slash") << "/";
    QTest::newRow("path of the published program") << "/quillmere";
}

void TestUpdateCheck::pathWithoutSlashAndProgramPath()
{
    QFETCH(QString, suffix);
    Fixture f;
    f.publish(ProgramVersion::fromParts(2, 0, 0, 0));
    QString dir = f.published;
    dir.chop(1);
    f.core->settings().setText(SettingKey::Path, dir + suffix);
    f.ui.answers = {true};
    QCOMPARE(f.run(false), std::optional<bool>(true));
    QCOMPARE(readFile(f.install + UpdateCheck::updaterFileName()), QByteArray("published updater"));
}

void TestUpdateCheck::oneQuestionAtATime()
{
    Fixture f;
    f.publish(ProgramVersion::fromParts(2, 0, 0, 0));
    std::optional<bool> first, second;
    f.check->CheckForUpdate(false, [&](bool a) { first = a; });
    QVERIFY(f.check->isAsking());
    f.check->CheckForUpdate(true, [&](bool a) { second = a; });
    QCOMPARE(second, std::optional<bool>(false));
    QCOMPARE(f.ui.questions.size(), 1);
    QVERIFY(!first.has_value());
    // A check whose object is gone before the answer comes does nothing.
    f.check.reset();
    QVERIFY(!first.has_value());
}

void TestUpdateCheck::acceptedCopyReplacesLocalUpdater()
{
    Fixture f;
    f.publish(ProgramVersion::fromParts(2, 0, 0, 0), "new updater");
    const QString local = f.install + UpdateCheck::updaterFileName();
    QVERIFY(writeFile(local, "old updater, longer than the new one"));
    f.ui.answers = {true};
    QCOMPARE(f.run(false), std::optional<bool>(true));
    QCOMPARE(readFile(local), QByteArray("new updater"));
    QVERIFY(QFileInfo(local).isExecutable());

    // Without a published update program the local one stays as it was; the update is still
    // accepted (the old update program does the work).
    Fixture g;
    g.publish(ProgramVersion::fromParts(2, 0, 0, 0));
    QFile::remove(g.published + UpdateCheck::updaterFileName());
    const QString gl = g.install + UpdateCheck::updaterFileName();
    QVERIFY(writeFile(gl, "old updater"));
    g.ui.answers = {true};
    QCOMPARE(g.run(false), std::optional<bool>(true));
    QCOMPARE(readFile(gl), QByteArray("old updater"));
}

void TestUpdateCheck::startupCheckOffReadsNothing()
{
    Fixture f;
    f.publish(ProgramVersion::fromParts(2, 0, 0, 0));
    f.core->settings().setNumber(SettingKey::UpOnStart, 0);
    f.ui.answers = {true};
    std::optional<bool> started;
    f.check->RunStartupCheck([&](bool s) { started = s; });
    QCOMPARE(started, std::optional<bool>(false));
    QVERIFY(f.ui.questions.isEmpty());
    QVERIFY(f.ui.messages.isEmpty());
    QVERIFY(!f.core->IsQuitting());
}

void TestUpdateCheck::startupStartsUpdater()
{
#ifdef Q_OS_WIN
    QSKIP("uses a shell script as the update program");
#endif
    Fixture f;
    const QString mark = f.tmp.filePath(QStringLiteral("updater-ran"));
    f.publish(ProgramVersion::fromParts(2, 0, 0, 0),
              QStringLiteral("#!/bin/sh\necho \"$PWD\" > '%1'\n").arg(mark).toUtf8());
    f.ui.answers = {true};
    std::optional<bool> started;
    f.check->RunStartupCheck([&](bool s) { started = s; });
    QVERIFY(QTest::qWaitFor([&] { return started.has_value(); }));
    QCOMPARE(*started, true);
    QVERIFY(f.core->IsQuitting());
    QVERIFY(f.ui.messages.isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(mark) && readFile(mark).endsWith('\n'); }, 30000));
    // It runs in the program's directory, without arguments.
    QCOMPARE(QDir(QString::fromUtf8(readFile(mark).trimmed())).canonicalPath(), QDir(f.install).canonicalPath());
}

void TestUpdateCheck::startupReportsMissingUpdater()
{
    Fixture f;
    f.publish(ProgramVersion::fromParts(2, 0, 0, 0));
    QFile::remove(f.published + UpdateCheck::updaterFileName());
    f.ui.answers = {true};
    std::optional<bool> started;
    f.check->RunStartupCheck([&](bool s) { started = s; });
    QVERIFY(QTest::qWaitFor([&] { return started.has_value(); }));
    QCOMPARE(*started, false);
    QCOMPARE(f.ui.messages.size(), 1);
    QCOMPARE(f.ui.messages.first().text, f.core->LoadLangString(57366));
    QCOMPARE(f.ui.messages.first().icon, UserInterface::Icon::Error);
    // The flag stays up: closing the window now ends the program.
    QVERIFY(f.core->IsQuitting());
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
