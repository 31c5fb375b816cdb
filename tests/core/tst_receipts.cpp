// A receipt is told once. A sender whose link broke before his system saw our acknowledgement
// sends the same receipt again, byte for byte, on his next connection; it may have arrived the
// first time all the same. Such a repeat is dropped; a second receipt written on the same
// connection in the same second (the same bytes) is not.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/net/peerconnection.h"

namespace {

Packet receipt(quint8 flag)
{
    Packet p;
    p.kind = PacketKind::Confirmation;
    p.flag = flag;
    p.time = QDateTime(QDate(2026, 12, 13), QTime(11, 7, 9));
    p.computer = QStringLiteral("PEER");
    p.nick = QStringLiteral("peer");
    p.destination = QStringLiteral("SELF");
    p.id = QStringLiteral("20261213110709PEER");
    p.replyTo = QStringLiteral("0");
    return p;
}

} // namespace

class TestReceipts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toldOnce_data()
    {
        // Arrivals in order: "c1"/"c2" on the first/second connection, "dg" by datagram, "end1"
        // the first connection goes away; ":1" makes it a "received" receipt (else "read").
        QTest::addColumn<QString>("arrivals");
        QTest::addColumn<int>("told");
        QTest::newRow("two on one connection") << "c1 c1" << 2;
        QTest::newRow("again on the next connection") << "c1 c2" << 1;
        QTest::newRow("again after the first ended") << "c1 end1 c2" << 1;
        QTest::newRow("again by datagram") << "c1 dg" << 1;
        QTest::newRow("two, both again") << "c1 c1 end1 c2 c2" << 2;
        QTest::newRow("two, one arrived before the break") << "c1 end1 c2 c2" << 2;
        QTest::newRow("one again, then a new one there") << "c1 c2 c2" << 2;
        QTest::newRow("received and read of one second") << "c1:1 c2" << 2;
        QTest::newRow("two datagrams") << "dg dg" << 2;
    }

    void toldOnce()
    {
        QFETCH(QString, arrivals);
        QFETCH(int, told);
        QTemporaryDir dir;
        CAppCore core{CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}}};
        core.LoadSettings();
        UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
        CNetwork network{core, tree};
        QSignalSpy confirmations(&network, &CNetwork::confirmationReceived);
        auto first = std::make_unique<CPeerConnection>();
        CPeerConnection second;

        for (const QString& arrival : arrivals.split(QLatin1Char(' '))) {
            if (arrival == QLatin1String("end1")) {
                first.reset();
                continue;
            }
            Packet p = receipt(arrival.endsWith(QLatin1String(":1")) ? 1 : 2);
            if (arrival.startsWith(QLatin1String("c"))) {
                p.connection = arrival.startsWith(QLatin1String("c1")) ? first.get() : &second;
                p.cameByConnection = true;
            }
            network.DispatchPacket(p);
        }
        QCOMPARE(confirmations.count(), told);
    }
};

QTEST_GUILESS_MAIN(TestReceipts)
#include "tst_receipts.moc"
