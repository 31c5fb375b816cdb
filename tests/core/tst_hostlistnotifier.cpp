// The host list read piece by piece, and the notices to its hosts sent without holding the
// program up: every host once, a slice per turn of the event loop, a few name lookups at a time.
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/app/configreader.h"
#include "core/app/hostlistreader.h"
#include "core/net/hostlistnotifier.h"

namespace {

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A list of `addresses` dotted addresses, `names` computer names that resolve and `unknown` that
// do not, interleaved, with comments and blank lines between them.
QByteArray hostList(int addresses, int names, int unknown)
{
    QByteArray out;
    for (int i = 0; i < std::max({addresses, names, unknown}); ++i) {
        if (i < addresses)
            out += QByteArray("10.") + QByteArray::number(i / 65536) + '.' + QByteArray::number(i / 256 % 256) + '.'
                   + QByteArray::number(i % 256) + "\n";
        if (i < names)
            out += "  pc" + QByteArray::number(i) + "\t\r\n";
        if (i < unknown)
            out += "ghost" + QByteArray::number(i) + "\n";
        if (i % 100 == 0)
            out += "; a comment\n\n";
    }
    return out;
}

// Name lookups answered on a later turn of the event loop: "pcN" is 172.16.x.y, "ghostN" unknown.
struct FakeResolver
{
    int underWay = 0;
    int mostAtOnce = 0;
    int asked = 0;

    HostListNotifier::Lookup lookup()
    {
        return [this](const QString& name, std::function<void(const QHostAddress&)> done) {
            ++asked;
            mostAtOnce = std::max(mostAtOnce, ++underWay);
            QTimer::singleShot(0, [this, name, done = std::move(done)] {
                --underWay;
                if (!name.startsWith(QLatin1String("pc")))
                    return done(QHostAddress());
                const quint32 n = name.mid(2).toUInt();
                done(QHostAddress((172u << 24) | (16u << 16) | n));
            });
        };
    }
};

} // namespace

class TestHostListNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Reading in pieces gives exactly the hosts the line rules give for the whole file, however
    // the pieces and the lines fall (lines longer than the 4095-byte line buffer included).
    void readerFollowsTheLineRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("long list") << hostList(3000, 3000, 3000);
        QTest::newRow("no newline at the end") << QByteArray("pc1\npc2\n  pc3  ");
        QTest::newRow("empty") << QByteArray();
        QByteArray longLines;
        for (int len : {4094, 4095, 4096, 8190, 8191, 70000, 200000})
            longLines += QByteArray(len, 'h') + (len % 2 ? "\r\n" : "\n") + "pc" + QByteArray::number(len) + "\n";
        QTest::newRow("lines longer than the line buffer") << longLines;
        QTest::newRow("one endless line") << QByteArray(300000, 'x');
        QByteArray random(200000, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (char& c : random) {
            const quint32 r = gen.bounded(40);
            c = r == 0 ? '\n' : r == 1 ? '\0' : r == 2 ? ';' : r == 3 ? '\r' : char(gen.bounded(256));
        }
        QTest::newRow("binary garbage") << random;
    }
    void readerFollowsTheLineRules()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QMiplist.cfg"));
        QVERIFY(writeFile(path, content));
        const QStringList whole = ConfigReader::hostListFromContent(content);
        for (int take : {1, 7, 256}) {
            HostListReader reader(path);
            QVERIFY(reader.isOpen());
            QStringList got;
            while (!reader.atEnd()) {
                const QStringList part = reader.next(take);
                QVERIFY(part.size() <= take);
                got += part;
            }
            QCOMPARE(got, whole);
        }
    }

    // Every host hears the notice once: addresses at once, names through the resolver; the first
    // slice before start() returns, the rest from the event loop; lookups a few at a time.
    void everyHostOnce_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("unknown");
        QTest::newRow("a few of each") << 3 << 2 << 1;
        QTest::newRow("addresses only, many") << 5000 << 0 << 0;
        QTest::newRow("names only, many") << 0 << 2000 << 0;
        QTest::newRow("a hundred thousand lines") << 60000 << 30000 << 10000;
        QTest::newRow("no list") << -1 << 0 << 0;
    }
    void everyHostOnce()
    {
        QFETCH(int, addresses);
        QFETCH(int, names);
        QFETCH(int, unknown);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QMiplist.cfg"));
        if (addresses >= 0)
            QVERIFY(writeFile(path, hostList(addresses, names, unknown)));
        QHash<quint32, int> heard;
        int wrongNotice = 0;
        HostListNotifier notifier([&](const QHostAddress& a, const QByteArray& notice) {
            ++heard[a.toIPv4Address()];
            wrongNotice += notice != "hello";
        });
        FakeResolver resolver;
        notifier.setLookup(resolver.lookup());
        bool finished = false;
        connect(&notifier, &HostListNotifier::finished, this, [&] { finished = true; });

        notifier.start(path, "hello");
        QVERIFY(heard.size() <= HostListNotifier::SliceHosts);
        QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
        QVERIFY(!notifier.isRunning());
        const int expected = std::max(addresses, 0) + names;
        QCOMPARE(heard.size(), expected);
        for (auto it = heard.cbegin(); it != heard.cend(); ++it)
            QCOMPARE(it.value(), 1);
        QCOMPARE(wrongNotice, 0);
        QCOMPARE(resolver.asked, names + unknown);
        QVERIFY(resolver.mostAtOnce <= HostListNotifier::MaxLookups);
    }

    // A newer notice takes over the list: every host hears it, and no host hears the older one
    // once the newer has started.
    void newerNoticeSupersedes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QMiplist.cfg"));
        QVERIFY(writeFile(path, hostList(2000, 500, 0)));
        QHash<QByteArray, QSet<quint32>> heard;
        bool newerStarted = false;
        int olderAfterNewer = 0;
        HostListNotifier notifier([&](const QHostAddress& a, const QByteArray& notice) {
            heard[notice].insert(a.toIPv4Address());
            olderAfterNewer += newerStarted && notice == "away";
        });
        FakeResolver resolver;
        notifier.setLookup(resolver.lookup());
        bool finished = false;
        connect(&notifier, &HostListNotifier::finished, this, [&] { finished = true; });
        notifier.start(path, "away");
        QVERIFY(notifier.isRunning()); // one slice of the list has heard "away", the rest has not
        QVERIFY(!heard.value("away").isEmpty());
        newerStarted = true;
        notifier.start(path, "online");
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        QCOMPARE(heard.value("online").size(), 2500);
        QCOMPARE(olderAfterNewer, 0);
    }

    // The leaving notice goes to every listed address before the call returns, and to every
    // listed name that an earlier run looked up (a lookup now would answer too late); a run under
    // way ends.
    void leavingGoesToAddressesAtOnce_data()
    {
        QTest::addColumn<bool>("earlierRun");
        QTest::addColumn<int>("byes");
        QTest::newRow("before any name was looked up") << false << 3000;
        QTest::newRow("after a run that looked the names up") << true << 3100;
    }

    void leavingGoesToAddressesAtOnce()
    {
        QFETCH(bool, earlierRun);
        QFETCH(int, byes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QMiplist.cfg"));
        QVERIFY(writeFile(path, hostList(3000, 100, 10)));
        QHash<QByteArray, int> heard;
        HostListNotifier notifier([&](const QHostAddress&, const QByteArray& notice) { ++heard[notice]; });
        FakeResolver resolver;
        notifier.setLookup(resolver.lookup());
        if (earlierRun) {
            bool finished = false;
            connect(&notifier, &HostListNotifier::finished, this, [&] { finished = true; });
            notifier.start(path, "online");
            QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        }
        notifier.start(path, "hello");
        notifier.sendToAddressesNow(path, "bye");
        QCOMPARE(heard.value("bye"), byes);
        QVERIFY(!notifier.isRunning());
        const int hellos = heard.value("hello");
        QTest::qWait(50);
        QCOMPARE(heard.value("hello"), hellos);
        QCOMPARE(heard.value("bye"), byes);
    }
};

QTEST_GUILESS_MAIN(TestHostListNotifier)
#include "tst_hostlistnotifier.moc"
