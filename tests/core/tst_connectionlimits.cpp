// How many peer connections a running copy keeps: the bound follows the process's descriptor
// limit, a storm of idle connections and a flood of connect attempts give way before the links of
// users, and running out of descriptors does not stop the copy from accepting for good.
#include <QDir>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/framewriter.h"
#include "core/net/network.h"
#include "core/net/packetcodec.h"
#include "nettestutil.h"

namespace {

constexpr quint16 kPort = 30017;
constexpr int kPatience = 20000;
const QHostAddress kLoopback(QStringLiteral("127.0.0.1"));

// Sets the soft descriptor limit for the life of the object.
struct DescriptorLimit
{
    rlimit saved{};
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = std::min(soft, saved.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved); }
};

struct Fixture : SocketsOnlyCopy
{
    Fixture() : SocketsOnlyCopy(kPort, 30015) {}
};

// A peer that connects and, unless told otherwise, introduces itself as a copy does.
std::unique_ptr<QTcpSocket> peer(const QString& computer = QString(), const QByteArray& raw = {})
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(kLoopback, kPort);
    if (!s->waitForConnected(kPatience))
        return nullptr;
    QByteArray bytes = raw;
    if (!computer.isEmpty())
        bytes = FrameWriter::frame(PacketCodec::BuildPacket(QDateTime::currentDateTime(), computer,
                                                            computer.toLower(), 3, 0, QStringLiteral("SELF"),
                                                            QStringLiteral("0"), QString(), TextCodec()));
    if (!bytes.isEmpty()) {
        s->write(bytes);
        s->waitForBytesWritten(kPatience);
    }
    return s;
}

} // namespace

class TestConnectionLimits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsDescriptorLimit_data()
    {
        QTest::addColumn<int>("soft");
        QTest::addColumn<int>("limit");
        QTest::newRow("plenty") << 65536 << 4096;
        QTest::newRow("the usual 1024") << 1024 << 960;
        QTest::newRow("256") << 256 << 192;
        QTest::newRow("100") << 100 << 36;
        QTest::newRow("too few for any reserve") << 40 << 8;
    }

    void followsDescriptorLimit()
    {
        QFETCH(int, soft);
        QFETCH(int, limit);
        Fixture f;
        rlimit now{};
        ::getrlimit(RLIMIT_NOFILE, &now);
        if (rlim_t(soft) > now.rlim_max)
            QSKIP("the hard descriptor limit is lower than this row needs");
        DescriptorLimit lowered{rlim_t(soft)};
        QCOMPARE(f.network->connectionLimit(), limit);
        // Read anew each time: a limit changed while running counts.
        DescriptorLimit again{rlim_t(soft) * 2};
        QCOMPARE(f.network->connectionLimit(), std::min(4096, std::max(8, soft * 2 - 64)));
    }

    void startRaisesTheDescriptorLimit()
    {
        // The usual soft limit of 1024 holds some 450 copies; a copy makes room for thousands as
        // far as the hard limit allows, and never lowers a limit set higher.
        if (!inPrivateNetwork())
            QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
        rlimit now{};
        ::getrlimit(RLIMIT_NOFILE, &now);
        if (now.rlim_max != RLIM_INFINITY && now.rlim_max < 4352)
            QSKIP("the hard descriptor limit is lower than a copy asks for");
        {
            DescriptorLimit usual{1024};
            Fixture f;
            QVERIFY(f.network->StartTransports());
            rlimit raised{};
            ::getrlimit(RLIMIT_NOFILE, &raised);
            QCOMPARE(raised.rlim_cur, rlim_t(4352));
            QCOMPARE(f.network->connectionLimit(), 4096);
        }
        {
            DescriptorLimit high{8192};
            Fixture f;
            QVERIFY(f.network->StartTransports());
            rlimit kept{};
            ::getrlimit(RLIMIT_NOFILE, &kept);
            QCOMPARE(kept.rlim_cur, std::min(rlim_t(8192), now.rlim_max));
        }
    }

    void usersKeepTheirLinks_data()
    {
        QTest::addColumn<bool>("notices");
        QTest::newRow("idle connections, some in the middle of a frame") << false;
        QTest::newRow("notices from made-up computers at a host that is no copy") << true;
    }

    void usersKeepTheirLinks()
    {
        QFETCH(bool, notices);
        if (!inPrivateNetwork())
            QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
        Fixture f;
        constexpr int kLimit = 8;
        constexpr int kStorm = 30;
        f.network->setConnectionLimit(kLimit);
        QVERIFY(f.network->StartTransports());
        // A host that takes connections and never says a word.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.2")), kPort));
        int reached = 0;
        connect(&silent, &QTcpServer::newConnection, &silent, [&silent, &reached] {
            for (; silent.hasPendingConnections(); ++reached)
                silent.nextPendingConnection();
        });

        auto good = peer(QStringLiteral("GOOD"));
        QVERIFY(good);
        QTRY_VERIFY_WITH_TIMEOUT(f.connected(QStringLiteral("GOOD")), kPatience);

        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < kStorm; ++i) {
            if (notices) {
                // Each one makes the copy connect there to introduce itself.
                f.network->OnPresenceNotice(QStringLiteral("FLOOD%1").arg(i), PacketKind::Hello,
                                            QHostAddress(QStringLiteral("127.0.0.2")));
            } else {
                idle.push_back(peer(QString(), i % 3 ? QByteArray() : QByteArray("\xc8partial")));
                QVERIFY(idle.back());
            }
            QTest::qWait(5);
        }
        if (notices) {
            QTRY_VERIFY_WITH_TIMEOUT(reached >= kStorm - kLimit, kPatience);
        } else {
            // Room is made among the idle ones: all but those that fit are closed.
            QTRY_VERIFY_WITH_TIMEOUT(std::count_if(idle.begin(), idle.end(), [](const auto& s) {
                                         return s->state() != QAbstractSocket::ConnectedState;
                                     }) >= kStorm - (kLimit - 1),
                                     kPatience);
        }
        QTest::qWait(100);
        QVERIFY(f.network->connectionCount() <= kLimit);
        // The user's link stays.
        QCOMPARE(good->state(), QAbstractSocket::ConnectedState);
        QVERIFY(f.connected(QStringLiteral("GOOD")));

        // A copy that comes now still gets in, and the user keeps his link.
        auto late = peer(QStringLiteral("LATE"));
        QVERIFY(late);
        QTRY_VERIFY_WITH_TIMEOUT(f.connected(QStringLiteral("LATE")), kPatience);
        QVERIFY(f.connected(QStringLiteral("GOOD")));
        QCOMPARE(good->state(), QAbstractSocket::ConnectedState);
    }

    void acceptsAgainAfterRunningOut()
    {
        if (!inPrivateNetwork())
            QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
        Fixture f;
        QVERIFY(f.network->StartTransports());
        // A peer connects and introduces itself while the process has no descriptor left, so
        // that accepting it fails.
        std::vector<int> filler;
        auto late = peer(QStringLiteral("LATE"));
        QVERIFY(late);
        {
            DescriptorLimit lowered{rlim_t(QDir(QStringLiteral("/proc/self/fd")).count() + 16)};
            for (int fd; (fd = ::dup(0)) >= 0;)
                filler.push_back(fd);
            QTest::qWait(300);
            QVERIFY(!f.connected(QStringLiteral("LATE")));
            for (int fd : filler)
                ::close(fd);
        }
        // Once descriptors are free again the copy takes the waiting connection.
        QTRY_VERIFY_WITH_TIMEOUT(f.connected(QStringLiteral("LATE")), kPatience);
    }
};

QTEST_GUILESS_MAIN(TestConnectionLimits)
#include "tst_connectionlimits.moc"
