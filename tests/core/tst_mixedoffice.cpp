// Peers as copies of the protocol on other systems behave: one that runs the mailslot transport
// alone and never announces itself still gets the receipt it asked for, by datagram, at once; and
// a message to one that is listed (heard only by datagram) goes by datagram at once instead of
// waiting for a connection that can never be made.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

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
        QTemporaryDir dir;
        QFile cfg(dir.filePath(QStringLiteral("QMNetwork.cfg")));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write("Port_normal=30057\nPort_broadcast=30055\nPort_mailslot=" + QByteArray::number(kMailslotPort) + "\n");
        cfg.close();
        CAppCore core{CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}}};
        core.LoadSettings();
        UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
        CNetwork network{core, tree};
        tree.setSender(&network);
        network.setBindAddress(kSelf);
        QVERIFY(network.StartTransports());

        // The peer: a mailslot at 127.0.0.2, nothing listening on TCP there.
        QUdpSocket peer;
        QVERIFY(peer.bind(kPeer, kMailslotPort));
        const QByteArray message = PacketCodec::BuildPacket(QDateTime::currentDateTime(), QStringLiteral("WINPC"),
                                                            QStringLiteral("win"), PacketKind::Message, 1,
                                                            QStringLiteral("SELF"), QStringLiteral("0"),
                                                            QStringLiteral("hello"), TextCodec());
        QVERIFY(peer.writeDatagram(mailslotDatagram(message), kSelf, kMailslotPort) > 0);

        QList<Packet> got;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                while (peer.hasPendingDatagrams()) {
                    QByteArray bytes(int(peer.pendingDatagramSize()), Qt::Uninitialized);
                    peer.readDatagram(bytes.data(), bytes.size());
                    if (const auto d = MailslotDatagram::parse(bytes))
                        got.append(PacketCodec::ParsePacket(d->data.left(d->data.indexOf('\0')), TextCodec()));
                }
                return std::any_of(got.cbegin(), got.cend(), [](const Packet& p) {
                    return p.kind == PacketKind::Confirmation && p.flag == 1;
                });
            }(),
            3000);
    }
};

void TestMixedOffice::messageToAMailslotOnlyCopyGoesAtOnce()
{
    if (!inPrivateNetwork())
        QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
    QTemporaryDir dir;
    QFile cfg(dir.filePath(QStringLiteral("QMNetwork.cfg")));
    QVERIFY(cfg.open(QIODevice::WriteOnly));
    cfg.write("Port_normal=30057\nPort_broadcast=30055\nPort_mailslot=" + QByteArray::number(kMailslotPort) + "\n");
    cfg.close();
    CAppCore core{CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}}};
    core.LoadSettings();
    UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
    CNetwork network{core, tree};
    tree.setSender(&network);
    network.setBindAddress(kSelf);
    QVERIFY(network.StartTransports());
    QUdpSocket peer;
    QVERIFY(peer.bind(kPeer, kMailslotPort));

    // He announces himself by mailslot only (no TCP listener at his address).
    QVERIFY(peer.writeDatagram(mailslotDatagram(fromPeer(PacketKind::Online, 0)), kSelf, kMailslotPort) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(network.isUserPresent(QStringLiteral("WINPC")), 3000);
    QVERIFY(network.SendPacket(PacketKind::Message, QStringLiteral("WINPC"), nullptr, 0, QString(),
                               QStringLiteral("to a mailslot copy")));
    QList<Packet> got;
    QTRY_VERIFY_WITH_TIMEOUT((got += received(peer), std::any_of(got.cbegin(), got.cend(), [](const Packet& p) {
                                  return p.kind == PacketKind::Message && p.text == QLatin1String("to a mailslot copy");
                              })),
                             1000);
}

QTEST_GUILESS_MAIN(TestMixedOffice)
#include "tst_mixedoffice.moc"
