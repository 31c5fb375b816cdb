// Messages to a user whose entry has no connection (he was heard of by datagram, or his connection
// just ended) wait for the connection this copy opens to him and then go on it in order; a receipt
// for a message that came by datagram goes back on the sender's connection; with no way to reach
// him the message stays kept instead of counting as sent; a receipt whose sender's program ended
// goes on his next connection.
#include <QNetworkInterface>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/socket.h>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/framereader.h"
#include "core/net/framewriter.h"
#include "core/net/network.h"
#include "core/net/packetcodec.h"
#include "core/store/messagedatabase.h"
#include "nettestutil.h"

namespace {

constexpr quint16 kPort = 30027;
constexpr int kPatience = 20000;
const QHostAddress kSelf(QStringLiteral("127.0.0.1"));

struct Fixture : SocketsOnlyCopy
{
    Fixture() : SocketsOnlyCopy(kPort, 30025) {}

    // A packet from computer as the dispatcher gets it from a datagram (no connection).
    void datagramFrom(const QString& computer, quint8 kind, quint8 flag, const QString& text = QString())
    {
        const QByteArray wire = PacketCodec::BuildPacket(QDateTime::currentDateTime(), computer, QStringLiteral("peer"),
                                                         kind, flag, QStringLiteral("SELF"), QStringLiteral("0"),
                                                         text, TextCodec());
        network->DispatchPacket(PacketCodec::ParsePacket(wire, TextCodec()));
    }

    int kept()
    {
        QSqlQuery q(core->database()->connection());
        return q.exec(QStringLiteral("SELECT count(*) FROM Suspend")) && q.next() ? q.value(0).toInt() : -1;
    }
};

// The far end: takes one connection and collects the packets that come on it.
struct Peer
{
    QTcpServer server;
    QTcpSocket* socket = nullptr;
    FrameReader reader{TextCodec()};
    QList<Packet> packets;

    explicit Peer(const QHostAddress& address)
    {
        if (!server.listen(address, kPort))
            return;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] {
                reader.append(socket->readAll());
                while (auto frame = reader.next())
                    packets.append(PacketCodec::ParsePacket(*frame, TextCodec()));
            });
        });
    }

    QStringList messages() const
    {
        QStringList out;
        for (const Packet& p : packets)
            if (p.kind == PacketKind::Message)
                out.append(p.text);
        return out;
    }
};

// A copy at 127.0.0.2 that connects to SELF and introduces itself as computer.
std::unique_ptr<QTcpSocket> dialIn(const QString& computer)
{
    auto s = std::make_unique<QTcpSocket>();
    if (!s->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        return nullptr;
    s->connectToHost(kSelf, kPort);
    if (!s->waitForConnected(kPatience))
        return nullptr;
    s->write(FrameWriter::frame(PacketCodec::BuildPacket(QDateTime::currentDateTime(), computer, QStringLiteral("peer"),
                                                         PacketKind::Online, 0, QStringLiteral("SELF"),
                                                         QStringLiteral("0"), QString(), TextCodec())));
    s->waitForBytesWritten(kPatience);
    return s;
}

// The packets that came on a socket so far.
QList<Packet> packetsOn(QTcpSocket& s, FrameReader& reader)
{
    QList<Packet> out;
    reader.append(s.readAll());
    while (auto frame = reader.next())
        out.append(PacketCodec::ParsePacket(*frame, TextCodec()));
    return out;
}

// A receipt of that kind (1 received, 2 read) is among the packets.
bool hasReceipt(const QList<Packet>& packets, quint8 flag)
{
    return std::any_of(packets.cbegin(), packets.cend(), [flag](const Packet& p) {
        return p.kind == PacketKind::Confirmation && p.flag == flag;
    });
}

} // namespace

class TestLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (!inPrivateNetwork())
            QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
    }

    void messagesWaitForTheLinkInOrder()
    {
        Fixture f;
        QVERIFY(f.network->StartTransports());
        Peer peer{QHostAddress(QStringLiteral("127.0.0.2"))};
        QVERIFY(peer.server.isListening());
        const QString computer = QStringLiteral("127.0.0.2"); // a name that is its own address
        f.datagramFrom(computer, PacketKind::Online, 0);
        QVERIFY(f.tree.FindUserItem(computer, QModelIndex(), false, false).isValid());

        // Nothing carries a message to him yet: both are kept while we connect.
        QVERIFY(f.network->SendPacket(PacketKind::Message, computer, nullptr, 0, QString(), QStringLiteral("first")));
        QVERIFY(f.network->SendPacket(PacketKind::Message, computer, nullptr, 0, QString(), QStringLiteral("second")));
        QCOMPARE(f.kept(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(peer.messages(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}),
                                  kPatience);
        QVERIFY(!peer.packets.isEmpty());
        QCOMPARE(peer.packets.first().kind, quint8(PacketKind::Online)); // we introduce ourselves first
        // Once they went, the next goes at once on the same connection, after them.
        const QModelIndex item = f.tree.FindUserItem(computer, QModelIndex(), false, true);
        QVERIFY(item.isValid());
        QVERIFY(f.network->SendPacket(PacketKind::Message, computer, f.tree.UserConnection(item), 0, QString(),
                                      QStringLiteral("third")));
        QTRY_COMPARE_WITH_TIMEOUT(peer.messages().size(), 3, kPatience);
        QCOMPARE(peer.messages().last(), QStringLiteral("third"));
        // Their rows go as the peer's system acknowledges them.
        QTRY_COMPARE_WITH_TIMEOUT(f.kept(), 0, kPatience);

        // A receipt for a message that came by datagram goes back on his connection.
        f.datagramFrom(computer, PacketKind::Message, 1, QStringLiteral("by datagram"));
        QTRY_VERIFY_WITH_TIMEOUT(hasReceipt(peer.packets, 1), kPatience);
    }

    void receiptWaitsForTheNextConnection()
    {
        // His program ended (a reset) before the user read his message: the read receipt goes
        // on the connection of his next start instead of into nowhere.
        Fixture f;
        QVERIFY(f.network->StartTransports());
        const QString computer = QStringLiteral("PEERA");
        auto first = dialIn(computer);
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(f.connected(computer), kPatience);
        const linger reset{1, 0}; // closing resets, as the end of a killed program with unread bytes
        ::setsockopt(int(first->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        first->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.connected(computer), kPatience);
        const auto stamp = [] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); };
        const QString before = stamp();
        QVERIFY(f.network->SendPacket(PacketKind::Confirmation, computer, nullptr, 2));
        const QString after = stamp();
        QTest::qWait(1100);

        auto second = dialIn(computer);
        QVERIFY(second);
        QTRY_VERIFY_WITH_TIMEOUT(f.connected(computer), kPatience);
        QVERIFY(f.network->SendDueSuspended());
        FrameReader reader;
        QList<Packet> got;
        QTRY_VERIFY_WITH_TIMEOUT((got += packetsOn(*second, reader), hasReceipt(got, 2)), kPatience);
        // The same bytes as when it was written: a receiver who had it already tells it apart.
        const auto it = std::find_if(got.cbegin(), got.cend(), [](const Packet& p) { return p.kind == PacketKind::Confirmation; });
        QVERIFY2(it->id.left(14) >= before && it->id.left(14) <= after, qPrintable(it->id));
    }

    void introductionOnANewConnectionIsAnswered()
    {
        // He lists us no more (he missed our start, or took us for gone) and connects again to
        // introduce himself: we list him already, and still answer with our status, or he would
        // never list us again.
        Fixture f;
        QVERIFY(f.network->StartTransports());
        const QString computer = QStringLiteral("PEERC");
        auto first = dialIn(computer);
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(f.connected(computer), kPatience);
        auto second = dialIn(computer);
        QVERIFY(second);
        FrameReader reader;
        QList<Packet> got;
        QTRY_VERIFY_WITH_TIMEOUT((got += packetsOn(*second, reader), !got.isEmpty()), kPatience);
        QCOMPARE(got.first().kind, quint8(PacketKind::Online));
        QCOMPARE(got.first().computer, QStringLiteral("SELF"));
        // One answer, no exchange without end.
        QTest::qWait(300);
        got += packetsOn(*second, reader);
        QCOMPARE(got.size(), 1);
    }

    void copyThatSpokeOnConnectionsNeverGetsDatagrams()
    {
        // A copy that quit while we were cut off is still listed; when nothing answers at his
        // address he leaves the list (his messages wait for him) instead of being taken for a
        // copy without sockets.
        Fixture f;
        QVERIFY(f.network->StartTransports());
        const QString computer = QStringLiteral("PEERB");
        auto link = dialIn(computer); // from 127.0.0.2, where nothing listens
        QVERIFY(link);
        QTRY_VERIFY_WITH_TIMEOUT(f.connected(computer), kPatience);
        link->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.connected(computer), kPatience);
        f.datagramFrom(computer, PacketKind::Online, 0); // still listed, as by a late datagram
        QVERIFY(f.network->SendPacket(PacketKind::Message, computer, nullptr, 0, QString(), QStringLiteral("waits")));
        QCOMPARE(f.kept(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!f.network->isUserPresent(computer), kPatience);
    }

    void unreachableUserKeepsTheMessage()
    {
        // Nobody listens at his address and datagrams are off: the message must not count as
        // sent into nowhere; it stays kept for a later try.
        Fixture f;
        QVERIFY(f.network->StartTransports());
        const QString computer = QStringLiteral("127.0.0.3");
        f.datagramFrom(computer, PacketKind::Online, 0);
        QVERIFY(f.network->SendPacket(PacketKind::Message, computer, nullptr, 0, QString(), QStringLiteral("kept")));
        QCOMPARE(f.kept(), 1);
        QTest::qWait(500); // the connection is refused
        QVERIFY(f.network->SendDueSuspended());
        QCOMPARE(f.kept(), 1);
        QVERIFY(f.network->SendPacket(PacketKind::Message, computer, nullptr, 0, QString(), QStringLiteral("again")));
        QCOMPARE(f.kept(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
