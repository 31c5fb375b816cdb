// The update program's run in its window, on real files: what the user is told, what lies in
// the program directory afterwards, the versions shown and the progress bar at every step.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "updater/updaterdialog.h"
#include "updater/updaterstrings.h"
#include "updater/updaterun.h"
#include "updater/updatersettings.h"

namespace {

// A program file with a version record: a copy of `true` (which ends at once and, unlike a
// script, needs its file no more once started), or bytes that no system can run.
QByteArray program(quint16 minor, bool runs)
{
    QByteArray bytes(300, '\0');
    if (runs) {
        QFile trueProgram(QStandardPaths::findExecutable(QStringLiteral("true")));
        if (trueProgram.open(QIODevice::ReadOnly))
            bytes = trueProgram.readAll();
    }
    bytes += "QMVERSIONRECORD1";
    for (quint16 n : {quint16(3), minor, quint16(0), quint16(0)}) {
        bytes.append(char(n & 0xFF));
        bytes.append(char(n >> 8));
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()
           && f.setPermissions(f.permissions() | QFile::ExeOwner);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

class TestUpdateRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void channelIsInTheRuntimeDirectory();
    void run_data();
    void run();

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_temp;
};

void TestUpdateRun::initTestCase()
{
    // A desktop session: the runtime directory is not the temporary one.
    QVERIFY(m_runtime.isValid() && m_temp.isValid());
    QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
}

// The messenger listens in the runtime directory; a bare name would be looked up in the
// temporary directory and find nobody.
void TestUpdateRun::channelIsInTheRuntimeDirectory()
{
    qputenv("QUILLMERE_USER_NAME", "someone");
    qputenv("QUILLMERE_HOME", "/srv/home of someone");
    QCOMPARE(UpdaterSettings::messengerServerName(),
             m_runtime.path() + QStringLiteral("/QuillmereApp-someone-")
                 + QString::fromLatin1(QCryptographicHash::hash("/srv/home of someone", QCryptographicHash::Sha1)
                                           .toHex()
                                           .left(12)));
}

void TestUpdateRun::run_data()
{
    QTest::addColumn<int>("published");      // minor version of the published program
    QTest::addColumn<bool>("publishedRuns"); // the published program can be started
    QTest::addColumn<bool>("messengerStays"); // a messenger listens and never ends
    QTest::addColumn<bool>("exchange");       // the file system exchanges two names in one step
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("replaced");      // the new program is in place, the old one is quillmere-old
    QTest::addColumn<QList<int>>("progress"); // the bar's value after each step

    const QString finished = QStringLiteral("qmupdate information: Update finished. Now you have the latest version "
                                            "of Quillmere.\\nOld version was renamed to quillmere-old");
    QTest::newRow("updated") << 10 << true << false << true << finished << true << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("updated without the exchange")
        << 10 << true << false << false << finished << true << QList<int>{1, 2, 3, 4, 5, 6, 7};
    // Never "finished" after a failure, and the old program stays or comes back.
    QTest::newRow("the messenger does not end")
        << 10 << true << true << true
        << "qmupdate error: Quillmere did not end, so nothing was replaced. Close Quillmere and start the update again."
        << false << QList<int>{1, 2};
    QTest::newRow("the new program does not start")
        << 10 << false << false << true
        << "qmupdate error: Couldn't start %1/quillmere. The old version was put back in place."
        << false << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("the new program does not start, without the exchange")
        << 10 << false << false << false
        << "qmupdate error: Couldn't start %1/quillmere. The old version was put back in place."
        << false << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("already the newest")
        << 4 << true << false << true << "qmupdate information: You already have last version of Quillmere.\\n" << false
        << QList<int>{};
}

void TestUpdateRun::run()
{
    QFETCH(int, published);
    QFETCH(bool, publishedRuns);
    QFETCH(bool, messengerStays);
    QFETCH(bool, exchange);
    QFETCH(QString, box);
    QFETCH(bool, replaced);
    QFETCH(QList<int>, progress);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString app = tmp.filePath(QStringLiteral("app"));
    const QString pub = tmp.filePath(QStringLiteral("pub"));
    QVERIFY(QDir().mkpath(app) && QDir().mkpath(pub));
    const QByteArray oldProgram = program(4, true);
    const QByteArray newProgram = program(quint16(published), publishedRuns);
    QVERIFY(writeFile(app + QStringLiteral("/quillmere"), oldProgram));
    QVERIFY(writeFile(pub + QStringLiteral("/quillmere"), newProgram));
    const QString boxLog = tmp.filePath(QStringLiteral("boxes.log"));
    qputenv("QUILLMERE_TEST_BOXLOG", boxLog.toLocal8Bit());

    // A messenger that takes the request to quit and goes on running.
    QLocalServer messenger;
    UpdateRun::Setup setup;
    setup.programDirectory = app + QLatin1Char('/');
    setup.updatePath = pub;
    setup.quitWaitMs = 500;
    setup.exchange = exchange;
    if (messengerStays) {
        setup.serverName = tmp.filePath(QStringLiteral("channel"));
        QVERIFY(messenger.listen(setup.serverName));
    }

    UpdateRun run(setup);
    UpdaterStrings strings;
    strings.load(QString());
    UpdaterDialog dialog(strings, &run);
    QList<int> seen;
    connect(&run, &UpdateRun::progressed, this, [&] { seen.append(dialog.progressValue()); });
    QSignalSpy done(&run, &UpdateRun::finished);
    dialog.show();
    QVERIFY(done.wait(20000));

    QCOMPARE(QString::fromUtf8(readFile(boxLog)).trimmed(), QString(box).replace(QLatin1String("%1"), app));
    QCOMPARE(done.first().first().toBool(), replaced);
    QCOMPARE(seen, progress);
    QCOMPARE(dialog.versionsText(), QStringLiteral("Version 3.4.0.0 → 3.%1.0.0").arg(published));
    QCOMPARE(readFile(app + QStringLiteral("/quillmere")), replaced ? newProgram : oldProgram);
    QCOMPARE(readFile(app + QStringLiteral("/quillmere-old")), replaced ? oldProgram : QByteArray("(missing)"));
    const QStringList left = replaced ? QStringList{"quillmere", "quillmere-old"} : QStringList{"quillmere"};
    QCOMPARE(QDir(app).entryList(QDir::Files | QDir::Hidden), left);
}

QTEST_MAIN(TestUpdateRun)
#include "tst_updaterun.moc"
