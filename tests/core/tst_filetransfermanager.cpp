// The file transfers of a running copy: who a file may go to, and offers: one question each,
// with a cleaned name, only for offers on a peer connection, bounded in number, and the
// receiver's failure reported by name and nick.
#include <QDir>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "core/app/appcore.h"
#include "core/files/filereceiver.h"
#include "core/files/filetransfermanager.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/net/packet.h"
#include "core/net/textcodec.h"
#include "nettestutil.h"

namespace {

constexpr quint16 kFilePort = 30013;
constexpr int kPatience = 20000;

class ScriptedUi : public UserInterface
{
public:
    void showMessage(const QString& text, Icon) override { messages.append(text); }
    void ask(const QString& text, std::function<void(bool)> answer) override
    {
        questions.append(text);
        answers.push_back(std::move(answer));
    }
    QStringList messages;
    QStringList questions;
    std::vector<std::function<void(bool)>> answers;
};

struct Fixture
{
    QTemporaryDir dir;
    ScriptedUi ui;
    std::unique_ptr<CAppCore> core;
    UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
    std::unique_ptr<CNetwork> network;
    std::unique_ptr<FileTransferManager> manager;

    Fixture()
    {
        QFile cfg(dir.filePath(QStringLiteral("QMNetwork.cfg")));
        if (cfg.open(QIODevice::WriteOnly))
            cfg.write("Port_filetransfer=" + QByteArray::number(kFilePort) + "\nWaitConnect_Time=2\n");
        cfg.close();
        core = std::make_unique<CAppCore>(CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}});
        core->setUserInterface(&ui);
        core->LoadSettings();
        network = std::make_unique<CNetwork>(*core, tree);
        manager = std::make_unique<FileTransferManager>(*core, *network, tree);
    }
};

// Both ends of a real connection on loopback; the copy keeps the accepted end.
struct LoopbackLink
{
    QTcpServer server;
    QTcpSocket client;
    CPeerConnection* accepted = nullptr;

    bool open(QObject* owner)
    {
        if (!server.listen(QHostAddress(QStringLiteral("127.0.0.1"))))
            return false;
        client.connectToHost(server.serverAddress(), server.serverPort());
        if (!server.waitForNewConnection(kPatience))
            return false;
        accepted = new CPeerConnection(server.nextPendingConnection(), TextCodec(), owner);
        return client.waitForConnected(kPatience);
    }
};

Packet offer(const QString& name, CPeerConnection* connection)
{
    Packet p;
    p.kind = PacketKind::Online;
    p.flag = PacketFlag::FileOffer;
    p.computer = QStringLiteral("PEER");
    p.nick = QStringLiteral("Pat");
    p.text = name;
    p.connection = connection;
    return p;
}

} // namespace

class TestFileTransferManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendable_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("sendable");

        QTest::newRow("online, connected") << "PEER" << 3 << true << true;
        QTest::newRow("online, mailslot only") << "PEER" << 3 << false << false;
        QTest::newRow("away") << "PEER" << 5 << true << false;
        QTest::newRow("busy") << "PEER" << 6 << true << false;
        QTest::newRow("oneself") << "SELF" << 3 << true << false;
    }

    void sendable()
    {
        QFETCH(QString, computer);
        QFETCH(int, status);
        QFETCH(bool, connected);
        QFETCH(bool, sendable);
        Fixture f;
        auto* connection = connected ? new CPeerConnection(&f.tree) : nullptr;
        f.tree.UpdateUser(computer, QStringLiteral("Someone"), quint8(status), connection, UserTreeModel::NoChatEvent);
        const QModelIndex item = f.tree.FindUserItem(computer);
        QVERIFY(item.isValid());
        QCOMPARE(f.manager->SendableItem(item).isValid(), sendable);
        QCOMPARE(f.manager->SendableItem(computer).isValid(), sendable);
        if (sendable)
            return;
        QSignalSpy started(f.manager.get(), &FileTransferManager::sendStarted);
        QCOMPARE(f.manager->SendFile(item, f.dir.filePath(QStringLiteral("QMNetwork.cfg"))), nullptr);
        QCOMPARE(f.ui.messages, QStringList{QStringLiteral("Couldn't send a file to the current user!")});
        QCOMPARE(started.size(), 0);
    }

    void groupIsNotSendable()
    {
        Fixture f;
        QVERIFY(!f.manager->SendableItem(f.tree.allItem()).isValid());
    }

    void offers()
    {
        if (!inPrivateNetwork())
            QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
        Fixture f;
        LoopbackLink link;
        QVERIFY(link.open(&f.tree));

        // Not on a peer connection: nobody to connect back to, so no question.
        f.manager->ReceiveFileOffer(offer(QStringLiteral("lost.txt"), nullptr));
        QVERIFY(f.ui.questions.isEmpty());

        // Two offers at once: two questions, the name as a plain name.
        QSignalSpy offered(f.manager.get(), &FileTransferManager::offerReceived);
        f.manager->ReceiveFileOffer(offer(QStringLiteral("..\\..\\boot.ini"), link.accepted));
        f.manager->ReceiveFileOffer(offer(QStringLiteral("two.txt"), link.accepted));
        QCOMPARE(f.ui.questions, (QStringList{QStringLiteral("Do you want to receive the file boot.ini from Pat?"),
                                             QStringLiteral("Do you want to receive the file two.txt from Pat?")}));
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered.at(0).at(0).value<FileOffer>().address, QHostAddress(QStringLiteral("127.0.0.1")));

        // No: nothing is started. Yes to the other: its receiver connects back to the
        // connection's peer on the file port; a broken stream ends in 61214 with name and nick.
        QTcpServer fakeSender;
        QVERIFY(fakeSender.listen(QHostAddress(QStringLiteral("127.0.0.1")), kFilePort));
        QSignalSpy started(f.manager.get(), &FileTransferManager::receiveStarted);
        f.ui.answers.at(0)(false);
        QCOMPARE(started.size(), 0);
        QTemporaryDir out;
        connect(f.manager.get(), &FileTransferManager::receiveStarted, this,
                [&out](FileReceiver* r) { r->setTarget(out.filePath(r->offer().name)); });
        f.ui.answers.at(1)(true);
        f.ui.answers.at(1)(true); // a second answer to the same question does nothing
        QCOMPARE(started.size(), 1);
        QCOMPARE(f.manager->activeReceivers(), 1);
        QVERIFY(fakeSender.waitForNewConnection(kPatience));
        QTcpSocket* stream = fakeSender.nextPendingConnection();
        stream->write(QByteArray("\x0a\x00\x00\x00" "abc", 7));
        stream->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(f.manager->activeReceivers(), 0, kPatience);
        QCOMPARE(f.ui.messages, QStringList{QStringLiteral("Couldn't receive the file two.txt from Pat")});
        QVERIFY(QDir(out.path()).isEmpty());
    }

    void offerFloodIsBounded()
    {
        if (!inPrivateNetwork())
            QSKIP("needs a private network namespace (scripts/test.sh sets QM_PRIVATE_NET there)");
        Fixture f;
        LoopbackLink link;
        QVERIFY(link.open(&f.tree));
        QSignalSpy ignored(f.manager.get(), &FileTransferManager::offerIgnored);
        for (int i = 0; i < FileTransferManager::kMaxQuestions + 5; ++i)
            f.manager->ReceiveFileOffer(offer(QStringLiteral("f%1").arg(i), link.accepted));
        QCOMPARE(f.ui.questions.size(), FileTransferManager::kMaxQuestions);
        QCOMPARE(ignored.size(), 5);
        // An answered question makes room for the next offer.
        f.ui.answers.front()(false);
        f.manager->ReceiveFileOffer(offer(QStringLiteral("late"), link.accepted));
        QCOMPARE(f.ui.questions.size(), FileTransferManager::kMaxQuestions + 1);
    }
};

QTEST_GUILESS_MAIN(TestFileTransferManager)
#include "tst_filetransfermanager.moc"
