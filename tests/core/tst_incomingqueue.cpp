// The incoming queue stays bounded under a flood, by number and by size, and what it refuses is
// still archived by the dispatcher.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/app/appcore.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/incomingqueue.h"
#include "core/net/network.h"
#include "storetestutil.h"

namespace {

// Builds a Message from PEER to SELF with a fixed time and id. The text is n, a space, then
// textChars 'x's, so n shows the order and textChars sets the size: message(3, 10) gives "3
// xxxxxxxxxx".
Packet message(int n, qsizetype textChars)
{
    Packet p;
    p.kind = PacketKind::Message;
    p.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    p.computer = QStringLiteral("PEER");
    p.nick = QStringLiteral("peer");
    p.destination = QStringLiteral("SELF");
    p.id = QStringLiteral("20240305140709PEER");
    p.replyTo = QStringLiteral("0");
    p.text = QString::number(n) + QLatin1Char(' ') + QString(textChars, QLatin1Char('x'));
    return p;
}

} // namespace

class TestIncomingQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bounded_data()
    {
        QTest::addColumn<qsizetype>("textChars");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("kept");

        // Offers 50 more short messages than kMaxEntries, so the entry count is reached long
        // before kMaxBytes.
        QTest::newRow("short messages: bounded by number") << qsizetype(10) << IncomingQueue::kMaxEntries + 50
                                                           << IncomingQueue::kMaxEntries;
        // The largest text a frame can carry, as 16-bit characters.
        const qsizetype big = 128 * 1024;
        // fit is how many of the largest messages fit in kMaxBytes, so offering fit + 50 must keep
        // exactly fit.
        const int fit = int(IncomingQueue::kMaxBytes / IncomingQueue::bytesOf(message(100, big)));
        QTest::newRow("the largest messages: bounded by size") << big << fit + 50 << fit;
    }

    void bounded()
    {
        QFETCH(qsizetype, textChars);
        QFETCH(int, offered);
        QFETCH(int, kept);

        IncomingQueue q;
        int accepted = 0;
        // Only appends that return true are counted, so a refused message must leave the queue
        // unchanged.
        for (int i = 0; i < offered; ++i)
            accepted += q.append(message(i, textChars)) ? 1 : 0;
        QCOMPARE(accepted, kept);
        QCOMPARE(q.count(), kept);
        QVERIFY(q.bytes() <= IncomingQueue::kMaxBytes);
        // The ones that waited first are the ones kept.
        QVERIFY(q.head()->text.startsWith(QStringLiteral("0 ")));

        // Taking one, by either way, makes room for one.
        QVERIFY(q.takeHead());
        // Taking the head leaves the queue one short of full, so -1 fits and -2 is refused.
        QVERIFY(q.append(message(-1, textChars)));
        QVERIFY(!q.append(message(-2, textChars)));
        // Taking a message by the sender's computer name frees a slot as well.
        QVERIFY(q.takeMessage(QStringLiteral("PEER")));
        QVERIFY(q.append(message(-3, textChars)));

        q.clear();
        QCOMPARE(q.bytes(), qsizetype(0));
        QVERIFY(q.append(message(0, textChars)));
        // After clear, the byte total is exactly the bytesOf of the one queued packet.
        QCOMPARE(q.bytes(), IncomingQueue::bytesOf(message(0, textChars)));
    }

    void fullQueueStillArchives()
    {
        QTemporaryDir dir;
        CAppCore core{CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}}};
        core.LoadSettings();
        UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
        CNetwork network{core, tree};
        // Fills the dispatcher's queue directly, bypassing DispatchPacket, so none of these filler
        // packets reach the archive.
        while (network.incoming().append(message(0, 10))) {
        }
        QSignalSpy sound(&network, &CNetwork::newMessage);
        const int waiting = network.incoming().count();

        // With the queue full, the packet is refused and no newMessage is emitted. Its text is
        // still the only row in Messages.
        network.DispatchPacket(message(1, 10));
        QCOMPARE(network.incoming().count(), waiting);
        QCOMPARE(sound.count(), 0);
        const auto rows = rawRows(dir.filePath(QStringLiteral("QMMail.db")), "SELECT \"Message\" FROM Messages");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("1 xxxxxxxxxx"));
    }
};

QTEST_GUILESS_MAIN(TestIncomingQueue)
#include "tst_incomingqueue.moc"
