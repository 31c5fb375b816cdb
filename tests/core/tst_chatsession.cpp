// The common chat without its window: packets received through the real dispatcher, what is
// sent, the participant list, the history and the chat log.
#include <QAbstractItemModelTester>
#include <QFile>
#include <QTest>

#include "core/chat/chatsession.h"
#include "core/mainui/treesender.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/net/packet.h"
#include "storetestutil.h"

namespace {

// Records every send as "kind|destination|flag|toName|text|connection".
class RecordingSender : public TreeSender
{
public:
    bool sendPacket(quint8 kind, const QString& destination, CPeerConnection* connection, quint8 flag,
                    const QString& toName, const QString& text, const QString& replyTo,
                    const QDateTime& sendLater) override
    {
        sent << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(kind)
                    .arg(destination)
                    .arg(flag)
                    .arg(toName, text, connection ? connection->peerName() : QString());
        Q_ASSERT(replyTo == QLatin1String("0") && !sendLater.isValid());
        if (loopback)
            loopback(kind, destination, flag, text);
        if (onSend)
            onSend(destination, flag);
        return true;
    }
    quint8 currentStatus() override { return 5; }

    QStringList sent;
    std::function<void(const QString&, quint8)> onSend;
    std::function<void(quint8, const QString&, quint8, const QString&)> loopback;
};

// One copy named SELF ("Me") whose tree lists Alice (PCA) and Bob (PCB) under "All", with a
// network engine that is never started: packets go straight into its dispatcher.
struct Fixture
{
    TestHome home;
    std::unique_ptr<UserTreeModel> tree;
    std::unique_ptr<CNetwork> network;
    std::unique_ptr<ChatSession> chat;
    RecordingSender sender;
    CPeerConnection linkA;
    CPeerConnection linkB;

    explicit Fixture(bool showMe = false)
    {
        CAppCore& core = home.make(QStringLiteral("SELF"));
        core.settings().setNumber(SettingKey::ShowMe, showMe ? 1 : 0);
        core.settings().setNumber(SettingKey::ChatLog, 1);
        core.settings().setText(SettingKey::ChatPath, home.path(QStringLiteral("chat.log")));
        core.LoadSettings();
        core.SetNickname(QStringLiteral("Me"));
        tree = std::make_unique<UserTreeModel>();
        network = std::make_unique<CNetwork>(core, *tree);
        tree->setSender(&sender);
        chat = std::make_unique<ChatSession>(core, *tree, sender);
        chat->connectNetwork(*network);
        linkA.setPeerName(QStringLiteral("linkA"));
        linkB.setPeerName(QStringLiteral("linkB"));
        tree->UpdateUser(QStringLiteral("PCA"), QStringLiteral("Alice"), 3, &linkA, UserTreeModel::NoChatEvent);
        tree->UpdateUser(QStringLiteral("PCB"), QStringLiteral("Bob"), 3, &linkB, UserTreeModel::NoChatEvent);
        // What the engine sends to this very computer comes back through its dispatcher.
        sender.loopback = [this](quint8 kind, const QString& to, quint8 flag, const QString& text) {
            if (to == QLatin1String("SELF"))
                receive(QStringLiteral("%1 %2 SELF Me %3").arg(kind).arg(flag).arg(text));
        };
        if (showMe)
            tree->UpdateUser(QStringLiteral("SELF"), QStringLiteral("Me"), 3, nullptr, UserTreeModel::NoChatEvent);
    }

    // "KIND FLAG COMPUTER NICK [TEXT...]", as a packet from that computer.
    void receive(const QString& spec)
    {
        const QStringList f = spec.split(QLatin1Char(' '));
        Packet p;
        p.kind = quint8(f.value(0).toUInt());
        p.flag = quint8(f.value(1).toUInt());
        p.computer = f.value(2);
        p.nick = f.value(3);
        p.text = f.mid(4).join(QLatin1Char(' '));
        p.destination = QStringLiteral("SELF");
        p.time = QDateTime(QDate(2024, 5, 6), QTime(10, 0));
        p.id = QStringLiteral("20240506100000") + p.computer;
        p.replyTo = QStringLiteral("0");
        network->DispatchPacket(p);
    }

    // Steps: "open", "close", "say TEXT", "recv KIND FLAG COMPUTER NICK [TEXT]".
    void run(const QStringList& steps)
    {
        for (const QString& step : steps) {
            if (step == QLatin1String("open"))
                chat->Open();
            else if (step == QLatin1String("close"))
                chat->Close();
            else if (step.startsWith(QLatin1String("say ")))
                chat->SendChatLine(step.mid(4));
            else if (step.startsWith(QLatin1String("recv ")))
                receive(step.mid(5));
            else
                QFAIL(qPrintable(QStringLiteral("bad step ") + step));
        }
    }

    // "Display:image" per row, in the order shown.
    QStringList participants() const
    {
        QStringList out;
        const ChatParticipantModel& m = chat->participants();
        for (int r = 0; r < m.rowCount(); ++r) {
            const QModelIndex i = m.index(r);
            out << i.data().toString() + QLatin1Char(':') + i.data(UserTreeModel::ImageRole).toString();
        }
        return out;
    }

    // The chat log's lines without their time stamps.
    QStringList logLines() const
    {
        QFile f(home.path(QStringLiteral("chat.log")));
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << line.section(QLatin1Char('\t'), 1);
        return out;
    }
};

const QString kAnnounce = QStringLiteral("5|PCA|5|||linkA,5|PCB|5|||linkB");

QStringList list(const QString& commaSeparated)
{
    return commaSeparated.isEmpty() ? QStringList() : commaSeparated.split(QLatin1Char(','));
}

} // namespace

class TestChatSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void protocol_data()
    {
        QTest::addColumn<bool>("showMe");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QStringList>("participants");
        QTest::addColumn<QString>("sent"); // comma-separated, kAnnounce spelled out

        QTest::newRow("opening announces to everybody in All and shows the own line")
            << false << QStringList{"open"} << QStringList{"Me joined the chat"} << QStringList() << kAnnounce;
        QTest::newRow("a joiner is shown, listed and answered with 7")
            << false << QStringList{"open", "recv 6 5 PCB Bob"}
            << QStringList{"Me joined the chat", "Bob joined the chat"} << QStringList{"Bob:4"}
            << kAnnounce + ",5|PCB|7|Bob||linkB";
        QTest::newRow("an answer lists its sender without a line")
            << false << QStringList{"open", "recv 5 7 PCB Bob", "recv 3 7 PCA Alice"}
            << QStringList{"Me joined the chat"} << QStringList{"Alice:1", "Bob:3"} << kAnnounce;
        QTest::newRow("a second answer from the same user lists him once")
            << false << QStringList{"open", "recv 3 7 PCB Bob", "recv 3 7 PCB Bob"}
            << QStringList{"Me joined the chat"} << QStringList{"Bob:1"} << kAnnounce;
        QTest::newRow("flag 6 removes the participant with a line")
            << false << QStringList{"open", "recv 3 7 PCB Bob", "recv 3 6 PCB Bob"}
            << QStringList{"Me joined the chat", "Bob exited from chat"} << QStringList() << kAnnounce;
        QTest::newRow("leaving the network removes the participant with a line")
            << false << QStringList{"open", "recv 3 7 PCB Bob", "recv 4 0 PCB Bob"}
            << QStringList{"Me joined the chat", "Bob exited from chat"} << QStringList() << kAnnounce;
        QTest::newRow("someone who was not chatting leaves without a line")
            << false << QStringList{"open", "recv 3 7 PCB Bob", "recv 4 0 PCA Alice", "recv 3 6 PCA Alice"}
            << QStringList{"Me joined the chat"} << QStringList{"Bob:1"} << kAnnounce;
        QTest::newRow("presence of a participant renames, re-sorts and sets the image")
            << false << QStringList{"open", "recv 3 7 PCB Bob", "recv 3 7 PCA Alice", "recv 6 0 PCB Aaron"}
            << QStringList{"Me joined the chat"} << QStringList{"Aaron:4", "Alice:1"} << kAnnounce;
        QTest::newRow("a line from another computer")
            << false << QStringList{"open", "recv 3 8 PCB Bob hi there"}
            << QStringList{"Me joined the chat", "Bob> hi there"} << QStringList() << kAnnounce;
        QTest::newRow("chat packets of a user outside All change nothing")
            << false << QStringList{"open", "recv 3 5 PCX Xena"}
            << QStringList{"Me joined the chat"} << QStringList() << kAnnounce;
        QTest::newRow("a closed chat ignores everything and answers nobody")
            << false << QStringList{"recv 3 5 PCB Bob", "recv 3 7 PCA Alice", "recv 3 8 PCB Bob hi"}
            << QStringList() << QStringList() << QString();
        QTest::newRow("a line goes to each participant except this computer, then shows")
            << true << QStringList{"open", "recv 3 7 PCB Bob", "say hello  you"}
            << QStringList{"Me joined the chat", "Me> hello  you"} << QStringList{"Bob:1", "Me:3"}
            << kAnnounce + ",5|SELF|5|||,5|PCB|8|Bob|hello  you|linkB";
        QTest::newRow("the own announcement heard back lists the own user only")
            << true << QStringList{"open"} << QStringList{"Me joined the chat"} << QStringList{"Me:3"}
            << kAnnounce + ",5|SELF|5|||";
        QTest::newRow("an own line heard back is not shown twice")
            << true << QStringList{"open", "recv 3 8 SELF Me echo"} << QStringList{"Me joined the chat"}
            << QStringList{"Me:3"} << kAnnounce + ",5|SELF|5|||";
        QTest::newRow("an empty line is sent like any other")
            << false << QStringList{"open", "recv 3 7 PCA Alice", "say "}
            << QStringList{"Me joined the chat", "Me> "} << QStringList{"Alice:1"}
            << kAnnounce + ",5|PCA|8|Alice||linkA";
        QTest::newRow("closing says goodbye to every other participant and empties everything")
            << true << QStringList{"open", "recv 3 7 PCA Alice", "recv 3 7 PCB Bob", "close", "recv 3 5 PCB Bob"}
            << QStringList() << QStringList() << kAnnounce + ",5|SELF|5|||,5|PCA|6|||linkA,5|PCB|6|||linkB";
        QTest::newRow("reopening starts afresh")
            << false << QStringList{"open", "recv 3 7 PCB Bob", "recv 3 8 PCB Bob x", "close", "open"}
            << QStringList{"Me joined the chat"} << QStringList()
            << kAnnounce + ",5|PCB|6|||linkB," + kAnnounce;
    }
    void protocol()
    {
        QFETCH(bool, showMe);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, history);
        QFETCH(QStringList, participants);
        QFETCH(QString, sent);
        Fixture f(showMe);
        QAbstractItemModelTester tester(&f.chat->participants());
        QStringList shown;
        connect(f.chat.get(), &ChatSession::lineAppended, this, [&shown](const QString& l) { shown << l; });
        f.run(steps);
        QCOMPARE(f.chat->history(), history);
        QCOMPARE(f.participants(), participants);
        QCOMPARE(f.sender.sent, list(sent));
        // Every line shown went to the chat log, and nothing else did.
        QCOMPARE(f.logLines(), shown);
    }

    void failedSendDuringTheLoopIsSafe()
    {
        // A send that fails makes the engine report the user gone, which removes him from the
        // participants while the line is still being sent to the others.
        Fixture f;
        f.run({"open", "recv 3 7 PCA Alice", "recv 3 7 PCB Bob"});
        f.sender.onSend = [&f](const QString& to, quint8 flag) {
            if (flag == PacketFlag::ChatLine)
                f.tree->UpdateUser(to, QString(), UserTreeModel::StatusLeft, nullptr, PacketFlag::ChatLeft);
        };
        f.chat->SendChatLine(QStringLiteral("anyone?"));
        QCOMPARE(f.chat->history(), (QStringList{"Me joined the chat", "Alice exited from chat",
                                                 "Bob exited from chat", "Me> anyone?"}));
        QCOMPARE(f.participants(), QStringList());
    }

    void goodbyeThatFailsDoesNotReachTheClosedChat()
    {
        Fixture f;
        f.run({"open", "recv 3 7 PCB Bob"});
        f.sender.onSend = [&f](const QString& to, quint8) {
            f.tree->UpdateUser(to, QString(), UserTreeModel::StatusLeft, nullptr, PacketFlag::ChatLeft);
        };
        QStringList shown;
        connect(f.chat.get(), &ChatSession::lineAppended, this, [&shown](const QString& l) { shown << l; });
        f.chat->Close();
        QVERIFY(shown.isEmpty());
        QVERIFY(!f.tree->isChatOpen());
    }

    void lineUsesTheTreeConnectionOnceTheParticipantsIsGone()
    {
        Fixture f;
        auto first = std::make_unique<CPeerConnection>();
        first->setPeerName(QStringLiteral("first"));
        f.tree->UpdateUser(QStringLiteral("PCB"), QString(), 3, first.get(), UserTreeModel::NoChatEvent);
        f.run({"open", "recv 3 7 PCB Bob"});
        // Bob's participant row learnt "first" from the tree; the link dies and the tree records
        // a new one that the chat does not hear of (a connection opened to Bob from here).
        first.reset();
        f.tree->SetUserConnection(QStringLiteral("PCB"), &f.linkB);
        f.sender.sent.clear();
        f.chat->SendChatLine(QStringLiteral("x"));
        QCOMPARE(f.sender.sent, QStringList{"5|PCB|8|Bob|x|linkB"});
    }

    void historyIsBounded()
    {
        Fixture f;
        f.run({"open"});
        for (int i = 0; i < ChatSession::MaxHistoryLines + 10; ++i)
            f.chat->AppendChatLine(QString::number(i));
        QCOMPARE(f.chat->history().size(), ChatSession::MaxHistoryLines);
        QCOMPARE(f.chat->history().last(), QString::number(ChatSession::MaxHistoryLines + 9));
        QCOMPARE(f.chat->history().first(), QStringLiteral("10"));
    }
};

QTEST_GUILESS_MAIN(TestChatSession)
#include "tst_chatsession.moc"
