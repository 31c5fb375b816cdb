// Which help page Help opens: the administrator's beside the program, the installed one in the
// share folder, else the built-in page written to the cache.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app/appcore.h"
#include "ui/app/helppage.h"

class TestHelpPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void helpFile_data()
    {
        QTest::addColumn<bool>("inHome");
        QTest::addColumn<bool>("besideExecutable");
        QTest::addColumn<bool>("inShare");
        QTest::addColumn<QString>("opened"); // which page: home, bin, share or built-in

        QTest::newRow("built-in only") << false << false << false << "built-in";
        QTest::newRow("installed") << false << false << true << "share";
        QTest::newRow("portable folder") << false << true << true << "bin";
        QTest::newRow("administrator's page first") << true << true << true << "home";
    }
    void helpFile()
    {
        QFETCH(bool, inHome);
        QFETCH(bool, besideExecutable);
        QFETCH(bool, inShare);
        QFETCH(QString, opened);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString home = root.filePath(QStringLiteral("home"));
        const QString bin = root.filePath(QStringLiteral("usr/bin"));
        const QString share = root.filePath(QStringLiteral("usr/share/quillmere"));
        const auto put = [](const QString& dir, const QByteArray& marker) {
            return QDir().mkpath(dir + QStringLiteral("/help")) && [&] {
                QFile f(dir + QStringLiteral("/help/index.html"));
                return f.open(QIODevice::WriteOnly) && f.write(marker) == marker.size();
            }();
        };
        QVERIFY(QDir().mkpath(bin));
        if (inHome)
            QVERIFY(put(home, "home"));
        if (besideExecutable)
            QVERIFY(put(bin, "bin"));
        if (inShare)
            QVERIFY(put(share, "share"));

        CAppCore::Options options;
        options.home = home;
        options.executableDirectory = bin;
        options.computerName = QStringLiteral("PC1");
        CAppCore core(options);
        QFile page(HelpPage::helpFile(core));
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
        const QByteArray content = page.readAll();
        if (opened == QLatin1String("built-in")) {
            QVERIFY(content.contains("<html"));
            QVERIFY(page.fileName().startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        } else {
            QCOMPARE(QString::fromLatin1(content), opened);
        }
    }

    // A desktop without a browser: one message says where the page is; one that opens it
    // says nothing.
    void openFails_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("no handler for the page") << false;
    }
    void openFails()
    {
        QFETCH(bool, opens);
        struct Ui : UserInterface
        {
            void showMessage(const QString& text, Icon) override { messages << text; }
            void ask(const QString&, std::function<void(bool)> answer) override { answer(false); }
            QStringList messages;
        } ui;
        QTemporaryDir root;
        CAppCore::Options options;
        options.home = root.path();
        options.computerName = QStringLiteral("PC1");
        CAppCore core(options);
        core.setUserInterface(&ui);
        QList<QUrl> asked;
        QCOMPARE(HelpPage::Open(core, [&](const QUrl& url) { asked << url; return opens; }), opens);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.front().isLocalFile());
        if (opens) {
            QCOMPARE(ui.messages, QStringList());
            return;
        }
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY2(ui.messages.front().contains(asked.front().toLocalFile()), qPrintable(ui.messages.front()));
        QVERIFY(ui.messages.front().startsWith(QStringLiteral("The help page could not be opened.")));
    }
};

QTEST_MAIN(TestHelpPage)
#include "tst_helppage.moc"
