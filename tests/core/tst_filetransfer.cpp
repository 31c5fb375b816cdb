// Sender and receiver of one file over loopback: the bytes arrive whole, the checks before the
// offer, the one address served, hostile and stalled streams, cancels, and nothing left behind.
// Runs only in a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there).
#include <QDir>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "core/files/filereceiver.h"
#include "core/files/filesender.h"
#include "core/files/filetransferport.h"
#include "nettestutil.h"

using Error = FileTransfer::Error;

namespace {

constexpr quint16 kPort = 30003;
constexpr int kWait = 1; // seconds; failures by time-out take this long
constexpr int kPatience = 20000; // ms any single outcome may take on a loaded machine

QByteArray content(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(i * 31 + i / 253);
    return b;
}

QByteArray header(quint32 n)
{
    return QByteArray(1, char(n & 0xFF)) + char(n >> 8 & 0xFF) + char(n >> 16 & 0xFF) + char(n >> 24);
}

FileOffer offerFrom(const QString& address, const QString& name = QStringLiteral("x.bin"))
{
    FileOffer o;
    o.computer = QStringLiteral("PEER");
    o.nick = QStringLiteral("peer");
    o.offeredName = o.name = name;
    o.address = QHostAddress(address);
    o.age.start();
    return o;
}

// A stand-in for a sender that writes whatever the test says.
struct FakeSender
{
    QTcpServer server;
    QPointer<QTcpSocket> socket;
    bool listen() { return server.listen(QHostAddress(QStringLiteral("127.0.0.1")), kPort); }
    bool waitForReceiver()
    {
        if (!server.waitForNewConnection(kPatience))
            return false;
        socket = server.nextPendingConnection();
        return socket;
    }
};

} // namespace

class TestFileTransfer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every file in the directory, to prove that nothing half-written stays behind.
    QStringList files(const QString& dir) const
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("QM_PRIVATE_NET"))
            QSKIP("needs a private network namespace: run through scripts/test.sh, or as root with "
                  "unshare --net and QM_PRIVATE_NET=1");
        if (!onlyLoopbackIsUp())
            QSKIP("QM_PRIVATE_NET is set but interfaces other than loopback are up");
        qRegisterMetaType<FileTransfer::Error>();
        QVERIFY(m_dir.isValid());
    }

    void cleanup()
    {
        // The port closes once nobody waits: no test may leave it open for the next.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), kPort));
    }

    void roundTrip_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("targetFirst");

        QTest::newRow("one byte, target known") << qsizetype(1) << true;
        QTest::newRow("odd size, target later") << qsizetype(200003) << false;
        QTest::newRow("the limit, target known") << qsizetype(FileTransfer::kMaxFileBytes) << true;
        QTest::newRow("the limit, target later") << qsizetype(FileTransfer::kMaxFileBytes) << false;
    }

    void roundTrip()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, targetFirst);
        const QByteArray bytes = content(size);
        const QString source = writeFile(QStringLiteral("source.bin"), bytes);
        QVERIFY(!source.isEmpty());
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("saved.bin"));
        QTemporaryDir staging;

        FileTransferPort port;
        port.setAddress(QHostAddress(QStringLiteral("127.0.0.1")), kPort);
        FileSender sender(source, QStringLiteral("PEER"), QStringLiteral("Peer"),
                          QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        std::unique_ptr<FileReceiver> receiver;
        QString offeredName;
        sender.setOfferFunction([&](const QString& name) {
            offeredName = name;
            // The receiver answers at once: the port must already be open.
            receiver = std::make_unique<FileReceiver>(offerFrom(QStringLiteral("127.0.0.1"), name), kPort, kWait);
            receiver->setStagingDirectory(staging.path());
            if (targetFirst)
                receiver->setTarget(target);
            receiver->start();
            return true;
        });
        QSignalSpy sent(&sender, &FileSender::finished);
        QSignalSpy senderFailed(&sender, &FileSender::failed);
        sender.start();
        QVERIFY(receiver);
        QCOMPARE(offeredName, QStringLiteral("source.bin"));
        QSignalSpy saved(receiver.get(), &FileReceiver::finished);
        QSignalSpy receiverFailed(receiver.get(), &FileReceiver::failed);
        if (!targetFirst) {
            QSignalSpy arrived(receiver.get(), &FileReceiver::arrived);
            QVERIFY(arrived.wait(kPatience));
            QCOMPARE(receiver->state(), FileReceiver::State::AwaitingTarget);
            QVERIFY(!QFile::exists(target));
            receiver->setTarget(target);
        }
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, kPatience);
        QCOMPARE(senderFailed.size(), 0);
        QCOMPARE(receiverFailed.size(), 0);
        QCOMPARE(saved.at(0).at(0).toString(), target);
        QCOMPARE(saved.at(0).at(1).toLongLong(), qint64(size));
        QVERIFY(readFile(target) == bytes);
        QCOMPARE(files(out.path()), QStringList{QStringLiteral("saved.bin")});
        QVERIFY(files(staging.path()).isEmpty());
        QVERIFY(!port.isListening());
    }

    void replacesChosenTarget()
    {
        // The user confirmed replacing the file in the save dialog.
        const QString source = writeFile(QStringLiteral("new.txt"), "new contents");
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("old.txt"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old contents, longer than the new") > 0);
        old.close();
        FileTransferPort port;
        FileSender sender(source, {}, {}, QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        FileReceiver receiver(offerFrom(QStringLiteral("127.0.0.1")), kPort, kWait);
        receiver.setTarget(target);
        sender.setOfferFunction([&](const QString&) { receiver.start(); return true; });
        QSignalSpy saved(&receiver, &FileReceiver::finished);
        sender.start();
        QVERIFY(saved.wait(kPatience));
        QCOMPARE(readFile(target), QByteArray("new contents"));
    }

    void checksBeforeOffer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qsizetype>("size"); // -1: no such file, -2: a directory
        QTest::addColumn<int>("error");

        QTest::newRow("one byte above the limit") << "big.bin" << qsizetype(FileTransfer::kMaxFileBytes + 1) << int(Error::TooBig);
        QTest::newRow("empty") << "empty.bin" << qsizetype(0) << int(Error::Empty);
        QTest::newRow("missing") << "missing.bin" << qsizetype(-1) << int(Error::Unreadable);
        QTest::newRow("directory") << "adir" << qsizetype(-2) << int(Error::Unreadable);
    }

    void checksBeforeOffer()
    {
        QFETCH(QString, name);
        QFETCH(qsizetype, size);
        QFETCH(int, error);
        QString path = m_dir.filePath(name);
        if (size >= 0)
            path = writeFile(name, QByteArray(size, 'x'));
        if (size == -2)
            QVERIFY(QDir(m_dir.path()).mkpath(name));
        FileTransferPort port;
        FileSender sender(path, {}, {}, QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        bool offered = false;
        sender.setOfferFunction([&](const QString&) { return offered = true; });
        QSignalSpy failed(&sender, &FileSender::failed);
        sender.start();
        QCOMPARE(failed.size(), 1); // at once, not after a wait
        QCOMPARE(int(failed.at(0).at(0).value<Error>()), error);
        QVERIFY(!offered);
        QVERIFY(!port.isListening());
    }

    void offerNotDelivered()
    {
        FileTransferPort port;
        FileSender sender(writeFile(QStringLiteral("a.txt"), "a"), {}, {},
                          QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        sender.setOfferFunction([](const QString&) { return false; });
        QSignalSpy failed(&sender, &FileSender::failed);
        sender.start();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).value<Error>(), Error::NotDelivered);
        QVERIFY(!port.isListening());
    }

    void nobodyConnects()
    {
        // A refusal sends nothing: the wait runs out.
        FileTransferPort port;
        FileSender sender(writeFile(QStringLiteral("a.txt"), "a"), {}, {},
                          QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        sender.setOfferFunction([](const QString&) { return true; });
        QSignalSpy failed(&sender, &FileSender::failed);
        sender.start();
        QVERIFY(port.isListening());
        QVERIFY(failed.wait(kPatience));
        QCOMPARE(failed.at(0).at(0).value<Error>(), Error::NoConnection);
        QVERIFY(!port.isListening());
    }

    void portHeldElsewhere()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::AnyIPv4, kPort));
        FileTransferPort port;
        FileSender sender(writeFile(QStringLiteral("a.txt"), "a"), {}, {},
                          QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        bool offered = false;
        sender.setOfferFunction([&](const QString&) { return offered = true; });
        QSignalSpy failed(&sender, &FileSender::failed);
        sender.start();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).value<Error>(), Error::PortBusy);
        QVERIFY(!offered);
    }

    void strangerGetsNothing()
    {
        // The offer went to 127.0.0.1; a host at 127.0.0.3 comes first and is turned away, and
        // the user still gets the file.
        const QByteArray bytes = content(100000);
        FileTransferPort port;
        QSignalSpy refused(&port, &FileTransferPort::strangerRefused);
        FileSender sender(writeFile(QStringLiteral("s.bin"), bytes), {}, {},
                          QHostAddress(QStringLiteral("127.0.0.1")), port, 5);
        sender.setOfferFunction([](const QString&) { return true; });
        sender.start();
        QTcpSocket stranger;
        if (!stranger.bind(QHostAddress(QStringLiteral("127.0.0.3"))))
            QSKIP("cannot bind 127.0.0.3");
        stranger.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), kPort);
        QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, kPatience);
        QCOMPARE(refused.at(0).at(0).value<QHostAddress>(), QHostAddress(QStringLiteral("127.0.0.3")));
        QTRY_VERIFY_WITH_TIMEOUT(stranger.state() == QAbstractSocket::UnconnectedState, kPatience);
        QCOMPARE(stranger.readAll(), QByteArray());
        QCOMPARE(sender.state(), FileSender::State::Waiting);

        QTemporaryDir out;
        FileReceiver receiver(offerFrom(QStringLiteral("127.0.0.1")), kPort, 5);
        receiver.setTarget(out.filePath(QStringLiteral("s.bin")));
        QSignalSpy saved(&receiver, &FileReceiver::finished);
        receiver.start();
        QVERIFY(saved.wait(kPatience));
        QVERIFY(readFile(out.filePath(QStringLiteral("s.bin"))) == bytes);
    }

    void hostileStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("closeAfter"); // false: the sender stalls
        QTest::addColumn<int>("error");

        QTest::newRow("zero length") << header(0) << false << int(Error::BadStream);
        QTest::newRow("one above the limit") << header(FileTransfer::kMaxFileBytes + 1) + content(4096) << false << int(Error::BadStream);
        QTest::newRow("4 GiB") << header(0xFFFFFFFFu) + content(1 << 20) << false << int(Error::BadStream);
        QTest::newRow("closed in the header") << QByteArray("\x10\x00", 2) << true << int(Error::Broken);
        QTest::newRow("closed in the body") << header(1000) + content(999) << true << int(Error::Broken);
        QTest::newRow("stalls in the body") << header(1000) + content(10) << false << int(Error::Stalled);
        QTest::newRow("stalls before anything") << QByteArray() << false << int(Error::Stalled);
    }

    void hostileStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, closeAfter);
        QFETCH(int, error);
        FakeSender fake;
        QVERIFY(fake.listen());
        QTemporaryDir out;
        QTemporaryDir staging;
        const QString target = out.filePath(QStringLiteral("t.bin"));
        // Once writing beside the target, once into the staging directory.
        for (bool targetFirst : {true, false}) {
            auto receiver = std::make_unique<FileReceiver>(offerFrom(QStringLiteral("127.0.0.1")), kPort, kWait);
            if (targetFirst)
                receiver->setTarget(target);
            else
                receiver->setStagingDirectory(staging.path());
            QSignalSpy failed(receiver.get(), &FileReceiver::failed);
            receiver->start();
            QVERIFY(fake.waitForReceiver());
            fake.socket->write(stream);
            if (closeAfter)
                fake.socket->disconnectFromHost();
            QVERIFY(failed.wait(kPatience));
            QCOMPARE(int(failed.at(0).at(0).value<Error>()), error);
            if (error == int(Error::BadStream)) // refused at the header: not a byte taken
                QCOMPARE(receiver->received(), qint64(0));
            delete fake.socket;
        }
        QVERIFY(files(out.path()).isEmpty());
        QVERIFY(files(staging.path()).isEmpty());
    }

    void senderStallsOnSilentReceiver()
    {
        // A receiver that connects and then takes nothing and never closes.
        FileTransferPort port;
        FileSender sender(writeFile(QStringLiteral("big.bin"), content(FileTransfer::kMaxFileBytes)), {}, {},
                          QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        QTcpSocket silent;
        silent.setReadBufferSize(1);
        sender.setOfferFunction([&](const QString&) {
            silent.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), kPort);
            return true;
        });
        QSignalSpy connected(&sender, &FileSender::connected);
        QSignalSpy failed(&sender, &FileSender::failed);
        sender.start();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kPatience);
        QCOMPARE(connected.size(), 1);
        QCOMPARE(failed.at(0).at(0).value<Error>(), Error::Stalled);
    }

    void receiverHoldsTheConnectionWhileHisUserChooses()
    {
        // A receiver that takes every byte at once, then keeps the connection open while his
        // user picks where to save (as some do), and closes only later: delivered, never failed.
        FileTransferPort port;
        const QByteArray bytes = content(300000);
        FileSender sender(writeFile(QStringLiteral("held.bin"), bytes), {}, {},
                          QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        QTcpSocket holder;
        QByteArray got;
        connect(&holder, &QTcpSocket::readyRead, &holder, [&] { got += holder.readAll(); });
        sender.setOfferFunction([&](const QString&) {
            holder.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), kPort);
            return true;
        });
        QSignalSpy failed(&sender, &FileSender::failed);
        QSignalSpy finished(&sender, &FileSender::finished);
        sender.start();
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), bytes.size() + 4, kPatience);
        QTest::qWait(4 * kWait * 1000); // several times the sender's wait
        QCOMPARE(failed.size(), 0);
        QCOMPARE(finished.size(), 0);
        holder.close();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPatience);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(got.mid(4), bytes);
    }

    void cancels()
    {
        // Sender cancelled while waiting: the port closes; receiver cancelled mid-stream: no file.
        FileTransferPort port;
        FileSender waiting(writeFile(QStringLiteral("c.txt"), "c"), {}, {},
                           QHostAddress(QStringLiteral("127.0.0.1")), port, 30);
        waiting.setOfferFunction([](const QString&) { return true; });
        QSignalSpy senderFailed(&waiting, &FileSender::failed);
        waiting.start();
        waiting.cancel();
        QCOMPARE(senderFailed.size(), 1);
        QCOMPARE(senderFailed.at(0).at(0).value<Error>(), Error::Cancelled);
        QVERIFY(!port.isListening());

        FakeSender fake;
        QVERIFY(fake.listen());
        QTemporaryDir out;
        FileReceiver receiver(offerFrom(QStringLiteral("127.0.0.1")), kPort, 30);
        receiver.setTarget(out.filePath(QStringLiteral("c.bin")));
        QSignalSpy progress(&receiver, &FileReceiver::progress);
        QSignalSpy failed(&receiver, &FileReceiver::failed);
        receiver.start();
        QVERIFY(fake.waitForReceiver());
        fake.socket->write(header(1000) + content(500));
        QVERIFY(progress.wait(kPatience));
        receiver.cancel();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).value<Error>(), Error::Cancelled);
        QVERIFY(files(out.path()).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(fake.socket->state() == QAbstractSocket::UnconnectedState
                                     || !fake.socket->waitForReadyRead(10),
                                 kPatience);
    }

    void discardAfterArrival()
    {
        // The save dialog was cancelled once the bytes were in: they are dropped, and the sender
        // still succeeded.
        FileTransferPort port;
        FileSender sender(writeFile(QStringLiteral("d.txt"), "dropped"), {}, {},
                          QHostAddress(QStringLiteral("127.0.0.1")), port, kWait);
        QTemporaryDir staging;
        FileReceiver receiver(offerFrom(QStringLiteral("127.0.0.1")), kPort, kWait);
        receiver.setStagingDirectory(staging.path());
        sender.setOfferFunction([&](const QString&) { receiver.start(); return true; });
        QSignalSpy arrived(&receiver, &FileReceiver::arrived);
        QSignalSpy dropped(&receiver, &FileReceiver::dropped);
        QSignalSpy sent(&sender, &FileSender::finished);
        sender.start();
        QVERIFY(arrived.wait(kPatience));
        receiver.discard();
        QCOMPARE(dropped.size(), 1);
        QVERIFY(files(staging.path()).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, kPatience);
    }

    void senderListensLate()
    {
        // A sender may open its port only after its offer went out: a refused connect is tried
        // again until the wait is over, and only then given up.
        QTemporaryDir out;
        FileReceiver receiver(offerFrom(QStringLiteral("127.0.0.1")), kPort, 5);
        receiver.setTarget(out.filePath(QStringLiteral("late.bin")));
        QSignalSpy saved(&receiver, &FileReceiver::finished);
        QSignalSpy failed(&receiver, &FileReceiver::failed);
        receiver.start();
        QTest::qWait(600); // refused a few times meanwhile
        QCOMPARE(failed.size(), 0);
        FakeSender fake;
        QVERIFY(fake.listen());
        // The next attempt comes from the receiver's timer: keep the event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(fake.server.hasPendingConnections(), kPatience);
        fake.socket = fake.server.nextPendingConnection();
        fake.socket->write(header(3) + "abc");
        QVERIFY(saved.wait(kPatience));
        QCOMPARE(readFile(out.filePath(QStringLiteral("late.bin"))), QByteArray("abc"));
        fake.server.close();

        FileReceiver lonely(offerFrom(QStringLiteral("127.0.0.1")), kPort, kWait);
        QSignalSpy gaveUp(&lonely, &FileReceiver::failed);
        lonely.start();
        QVERIFY(gaveUp.wait(kPatience));
        QCOMPARE(gaveUp.at(0).at(0).value<Error>(), Error::NoConnection);
    }

    void lateAnswerDoesNotConnect()
    {
        FakeSender fake;
        QVERIFY(fake.listen());
        FileOffer offer = offerFrom(QStringLiteral("127.0.0.1"));
        FileReceiver receiver(offer, kPort, kWait);
        QTest::qWait(kWait * 1000 + 200); // the answer comes after the sender stopped waiting
        QSignalSpy failed(&receiver, &FileReceiver::failed);
        receiver.start();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).value<Error>(), Error::Expired);
        QVERIFY(!fake.server.waitForNewConnection(200));
    }
};

QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
