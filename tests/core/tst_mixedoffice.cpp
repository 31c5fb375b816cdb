// Peers as copies of the protocol on other systems behave: one that runs the mailslot transport
// alone and never announces itself still gets the receipt it asked for, by datagram, at once; and
// a message to one that is listed (heard only by datagram) goes by datagram at once instead of
// waiting for a connection that can never be made.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <memory>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/netbiosdatagram.h"
#include "core/net/network.h"
#include "core/net/packetcodec.h"
#include "nettestutil.h"

namespace {

constexpr quint16 kMailslotPort = 30051;
const QHostAddress kSelf(QStringLiteral("127.0.0.1"));
const QHostAddress kPeer(QStringLiteral("127.0.0.2"));

QByteArray mailslotDatagram(const QByteArray& packetText)
{
    MailslotDatagram d;
    d.sourceIp = kPeer.toIPv4Address();
    d.sourcePort = kMailslotPort;
    d.sourceName = NetbiosName::fromString(QStringLiteral("WINPC"));
    d.destinationName = NetbiosName::fromString(QStringLiteral("SELF"));
    d.mailslotName = QByteArrayLiteral("\\MAILSLOT\\35DO51RU");
    d.data = packetText + '\0';
    return d.build();
}

// The packets that reached the peer's mailslot so far.
QList<Packet> received(QUdpSocket& peer)
{
    QList<Packet> got;
    while (peer.hasPendingDatagrams()) {
        QByteArray bytes(int(peer.pendingDatagramSize()), Qt::Uninitialized);
        peer.readDatagram(bytes.data(), bytes.size());
        if (const auto d = MailslotDatagram::parse(bytes))
            got.append(PacketCodec::ParsePacket(d->data.left(d->data.indexOf('\0')), TextCodec()));
    }
    return got;
}

QByteArray fromPeer(quint8 kind, quint8 flag, const QString& text = QString())
{
    return PacketCodec::BuildPacket(QDateTime::currentDateTime(), QStringLiteral("WINPC"), QStringLiteral("win"),
                                    kind, flag, QStringLiteral("SELF"), QStringLiteral("0"), text, TextCodec());
}

// A copy with both transports at 127.0.0.1, and the peer: a mailslot at 127.0.0.2 with nothing
// listening on TCP there.
struct Office
{
    QTemporaryDir dir;
    std::unique_ptr<CAppCore> core;
    UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
    std::unique_ptr<CNetwork> network;
    QUdpSocket peer;

    bool start()
    {
        QFile cfg(dir.filePath(QStringLiteral("QMNetwork.cfg")));
        if (!cfg.open(QIODevice::WriteOnly))
            return false;
        cfg.write("Port_normal=30057\nPort_broadcast=30055\nPort_mailslot=" + QByteArray::number(kMailslotPort) + "\n");
        cfg.close();
        core = std::make_unique<CAppCore>(CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}});
        core->LoadSettings();
        network = std::make_unique<CNetwork>(*core, tree);
        tree.setSender(network.get());
        network->setBindAddress(kSelf);
        return network->StartTransports() && peer.bind(kPeer, kMailslotPort);
    }

    bool fromPeerByMailslot(const QByteArray& packetText)
    {
        return peer.writeDatagram(mailslotDatagram(packetText), kSelf, kMailslotPort) > 0;
    }
};

} // namespace

class TestMixedOffice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messageToAMailslotOnlyCopyGoesAtOnce();
    void receiptToASilentMailslotCopy()
    {
        if (!inPrivateNetwork())
            QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
        Office f;
        QVERIFY(f.start());
        QVERIFY(f.fromPeerByMailslot(fromPeer(PacketKind::Message, 1, QStringLiteral("hello"))));

        QList<Packet> got;
        QTRY_VERIFY_WITH_TIMEOUT((got += received(f.peer), std::any_of(got.cbegin(), got.cend(), [](const Packet& p) {
                                      return p.kind == PacketKind::Confirmation && p.flag == 1;
                                  })),
                                 3000);
    }
};

void TestMixedOffice::messageToAMailslotOnlyCopyGoesAtOnce()
{
    if (!inPrivateNetwork())
        QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
    Office f;
    QVERIFY(f.start());

    // He announces himself by mailslot only (no TCP listener at his address).
    QVERIFY(f.fromPeerByMailslot(fromPeer(PacketKind::Online, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(f.network->isUserPresent(QStringLiteral("WINPC")), 3000);
    QVERIFY(f.network->SendPacket(PacketKind::Message, QStringLiteral("WINPC"), nullptr, 0, QString(),
                               QStringLiteral("to a mailslot copy")));
    QList<Packet> got;
    QTRY_VERIFY_WITH_TIMEOUT((got += received(f.peer), std::any_of(got.cbegin(), got.cend(), [](const Packet& p) {
                                  return p.kind == PacketKind::Message && p.text == QLatin1String("to a mailslot copy");
                              })),
                             1000);
}

QTEST_GUILESS_MAIN(TestMixedOffice)
#include "tst_mixedoffice.moc"
