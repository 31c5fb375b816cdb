// The user tree model: presence updates, searches, group editing, drops, error display, sends
// and blinking.
#include <QAbstractItemModelTester>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "core/app/appcore.h"
#include "core/mainui/treesender.h"
#include "core/mainui/usertreemodel.h"
#include "usertreetext.h"

namespace {

class RecordingUi : public UserInterface
{
public:
    void showMessage(const QString& text, Icon icon) override { messages << text; icons << icon; }
    void ask(const QString&, std::function<void(bool)>) override {}
    QStringList messages;
    QList<Icon> icons;
};

// Records every send as "kind|destination|connection|flag|toName|text|replyTo|sendLater".
class RecordingSender : public TreeSender
{
public:
    bool sendPacket(quint8 kind, const QString& destination, CPeerConnection* connection, quint8 flag,
                    const QString& toName, const QString& text, const QString& replyTo,
                    const QDateTime& sendLater) override
    {
        sent << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(kind)
                    .arg(destination, connection ? connection->peerName() : QString())
                    .arg(flag)
                    .arg(toName, text, replyTo, sendLater.toString(QStringLiteral("yyyyMMddHHmmss")));
        if (onSend)
            onSend(destination);
        return true;
    }
    quint8 currentStatus() override { return status; }

    QStringList sent;
    quint8 status = UserTreeModel::StatusAway;
    std::function<void(const QString&)> onSend;
};

// Every signal of the model that the application wires, as text lines.
QStringList* recordEvents(UserTreeModel& model, QStringList* events)
{
    QObject::connect(&model, &UserTreeModel::notificationRequested, &model,
                     [events](int kind) { *events << QStringLiteral("sound %1").arg(kind); });
    QObject::connect(&model, &UserTreeModel::suspendedOnlineChanged, &model,
                     [events](const QString& name, bool online) {
                         *events << (online ? QStringLiteral("online ") : QStringLiteral("offline ")) + name;
                     });
    QObject::connect(&model, &UserTreeModel::chatParticipantChanged, &model,
                     [events](const QString& name, const QString& display, quint8 status,
                              CPeerConnection* connection, quint8 chatEvent) {
                         *events << QStringLiteral("chat %1 %2 %3 %4 %5")
                                        .arg(name, display)
                                        .arg(status)
                                        .arg(chatEvent)
                                        .arg(connection ? connection->peerName() : QStringLiteral("-"));
                     });
    return events;
}

} // namespace

class TestUserTreeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void updateUser_data();
    void updateUser();
    void userBound_data();
    void userBound();
    void findUserItem_data();
    void findUserItem();
    void deleteRules_data();
    void deleteRules();
    void rename_data();
    void rename();
    void addGroup();
    void drop_data();
    void drop();
    void transportError_data();
    void transportError();
    void sendToGroup_data();
    void sendToGroup();
    void announce_data();
    void announce();
    void blinking();
    void modelSignalsStayConsistent();

private:
    QTemporaryDir m_home;
    std::unique_ptr<CAppCore> m_core;
    RecordingUi m_ui;
};

void TestUserTreeModel::initTestCase()
{
    QVERIFY(m_home.isValid());
    CAppCore::Options options;
    options.home = m_home.path();
    options.computerName = QStringLiteral("HOST");
    options.userName = QStringLiteral("tester");
    m_core = std::make_unique<CAppCore>(options);
    m_core->setUserInterface(&m_ui);
}

// calls: "NAME|Display|status[|chatEvent[|connection]]", or "-NAME" for RemoveUser (result "-").
void TestUserTreeModel::updateUser_data()
{
    QTest::addColumn<QString>("groups");
    QTest::addColumn<bool>("chatOpen");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("newcomers sorted, added once")
        << "" << false << QStringList{"BOB|Bob|3", "ANN|ann|3", "CAROL|Carol|5", "ANN|ann|3"} << "1110"
        << "All[ann@ANN=1/1,Bob@BOB=1/1,Carol@CAROL=3/3]"
        << QStringList{"sound 2", "online BOB", "sound 2", "online ANN", "sound 2", "online CAROL"};
    QTest::newRow("status change of a known user")
        << "" << false << QStringList{"ANN|Ann|3", "ANN|Ann|6", "ANN|Ann|5"} << "100"
        << "All[Ann@ANN=3/3]" << QStringList{"sound 2", "online ANN"};
    QTest::newRow("leaving keeps the group copies, off line")
        << "G1[Ann@ANN],G2[Ann@ANN,Bob@BOB]" << false << QStringList{"ANN|Ann|3", "ANN||4"} << "10"
        << "All[],G1[Ann@ANN=2/2],G2[Ann@ANN=2/2,Bob@BOB=2/2]"
        << QStringList{"sound 2", "online ANN", "sound 3", "offline ANN"};
    QTest::newRow("one change reaches three copies")
        << "A[Ann@ANN],B[Ann@ANN],C[Sub[Ann@ANN]]" << false << QStringList{"ANN|Ann|6"} << "1"
        << "All[Ann@ANN=4/4],A[Ann@ANN=4/4],B[Ann@ANN=4/4],C[Sub[Ann@ANN=4/4]]"
        << QStringList{"sound 2", "online ANN"};
    QTest::newRow("new display name everywhere, empty one keeps it")
        << "G[Ann@ANN]" << false << QStringList{"ANN|Ann|3", "ANN|Anna|3", "ANN||5"} << "100"
        << "All[Anna@ANN=3/3],G[Anna@ANN=3/3]" << QStringList{"sound 2", "online ANN"};
    QTest::newRow("connection kept when none is given")
        << "G[Ann@ANN]" << false << QStringList{"ANN|Ann|3|255|c1", "ANN|Ann|5"} << "10"
        << "All[Ann@ANN#c1=3/3],G[Ann@ANN#c1=3/3]" << QStringList{"sound 2", "online ANN"};
    QTest::newRow("connection replaced when given")
        << "G[Ann@ANN]" << false << QStringList{"ANN|Ann|3|255|c1", "ANN|Ann|3|255|c2"} << "10"
        << "All[Ann@ANN#c2=1/1],G[Ann@ANN#c2=1/1]" << QStringList{"sound 2", "online ANN"};
    QTest::newRow("unknown user leaving: only the sound")
        << "" << false << QStringList{"ANN||4"} << "0" << "All[]" << QStringList{"sound 3"};
    QTest::newRow("group member comes on line")
        << "G[Ann@ANN]" << false << QStringList{"ANN|Ann|3"} << "1" << "All[Ann@ANN=1/1],G[Ann@ANN=1/1]"
        << QStringList{"sound 2", "online ANN"};
    QTest::newRow("chat news never adds, not even with the chat open")
        << "G[Ann@ANN]" << true << QStringList{"ANN|Ann|3|5", "BOB|Bob|3|7", "BOB|Bob|4|6"} << "000"
        << "All[],G[Ann@ANN=1/1]" << QStringList{"sound 3"};
    QTest::newRow("chat mirror for users in All")
        << "" << true << QStringList{"ANN|Ann|3|255|c1", "ANN|Ann|3|5", "ANN|Ann|6|255|c2", "ANN||4|6"} << "1000"
        << "All[]"
        << QStringList{"sound 2", "online ANN", "chat ANN Ann 3 5 c1", "chat ANN Ann 6 255 c2", "sound 3",
                       "chat ANN  4 6 c2", "offline ANN"};
    QTest::newRow("no mirror while the chat is closed")
        << "" << false << QStringList{"ANN|Ann|3", "ANN|Ann|3|5", "ANN||4|6"} << "100" << "All[]"
        << QStringList{"sound 2", "online ANN", "sound 3", "offline ANN"};
    QTest::newRow("names no computer can have")
        << "" << false << QStringList{"**|X|3", "*|X|3", "|X|3", "ABCDEFGHIJKLMNOP|X|3", "ABCDEFGHIJKLMNO|Y|3"}
        << "00001" << "All[Y@ABCDEFGHIJKLMNO=1/1]" << QStringList{"sound 2", "online ABCDEFGHIJKLMNO"};
    QTest::newRow("status codes outside 3 to 6 show on line")
        << "" << false << QStringList{"ANN|Ann|1", "BOB|Bob|7", "CAL|Cal|200"} << "111"
        << "All[Ann@ANN=1/1,Bob@BOB=1/1,Cal@CAL=1/1]"
        << QStringList{"sound 2", "online ANN", "sound 2", "online BOB", "sound 2", "online CAL"};
    QTest::newRow("own entry removed")
        << "G[Me@HOST]" << false << QStringList{"HOST|Me|3", "-HOST"} << "1-" << "All[],G[Me@HOST=2/2]"
        << QStringList{"sound 2", "online HOST", "sound 3", "offline HOST"};
}

void TestUserTreeModel::updateUser()
{
    QFETCH(QString, groups);
    QFETCH(bool, chatOpen);
    QFETCH(QStringList, calls);
    QFETCH(QString, results);
    QFETCH(QString, tree);
    QFETCH(QStringList, events);

    UserTreeModel model;
    TreeText text;
    text.build(model, groups);
    model.setChatOpen(chatOpen);
    QStringList seen;
    recordEvents(model, &seen);

    QString got;
    for (const QString& call : calls) {
        if (call.startsWith(QLatin1Char('-'))) {
            model.RemoveUser(call.mid(1));
            got += QLatin1Char('-');
            continue;
        }
        const QStringList f = call.split(QLatin1Char('|'));
        const quint8 chat = f.size() > 3 ? quint8(f[3].toInt()) : UserTreeModel::NoChatEvent;
        CPeerConnection* c = f.size() > 4 ? text.connection(f[4]) : nullptr;
        got += model.UpdateUser(f[0], f[1], quint8(f[2].toInt()), c, chat) ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(got, results);
    QCOMPARE(TreeText::dump(model), tree);
    QCOMPARE(seen, events);
}

// "All" filled with `fill` users U0000, U0001, ... in that order, on the connection `via` ("": none,
// "own": one named after each user, else that one connection); `owned` then speak on connections
// of their own, connection `dropped` closes, `leave` leaves, and `call` ("NAME|status") arrives.
// `gone`: who is no longer under "All" afterwards; `groupImage`: U0000's copy in group G.
void TestUserTreeModel::userBound_data()
{
    QTest::addColumn<int>("fill");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QStringList>("owned");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<int>("groupImage");
    QTest::addColumn<QStringList>("events");

    const int max = UserTreeModel::MaxUsersInAll;
    const int online = UserTreeModel::OnlineImage;
    QTest::newRow("room for one more")
        << max - 1 << "" << QStringList() << "" << "" << "NEW|3" << true << "" << online
        << QStringList{"sound 2", "online NEW"};
    QTest::newRow("full, nobody connected: the earliest gives way")
        << max << "" << QStringList() << "" << "" << "NEW|3" << true << "U0000" << int(UserTreeModel::OfflineImage)
        << QStringList{"chat U0000  4 255 -", "offline U0000", "sound 2", "online NEW"};
    QTest::newRow("full: users on connections of their own keep their place")
        << max << "" << QStringList{"U0000", "U0001", "U0002"} << "" << "" << "NEW|5" << true << "U0003" << online
        << QStringList{"chat U0003  4 255 -", "offline U0003", "sound 2", "online NEW"};
    QTest::newRow("full: one connection for all names holds only the latest")
        << max << QString("U%1").arg(max - 1) << QStringList() << "" << "" << "NEW|3" << true << "U0000"
        << int(UserTreeModel::OfflineImage)
        << QStringList{"chat U0000  4 255 -", "offline U0000", "sound 2", "online NEW"};
    QTest::newRow("full, everyone connected: newcomer ignored")
        << max << "own" << QStringList() << "" << "" << "NEW|3" << false << "" << online << QStringList();
    QTest::newRow("full: a user whose connection closed gives way")
        << max << "own" << QStringList() << "U0001" << "" << "NEW|3" << true << "U0001" << online
        << QStringList{"chat U0001  4 255 -", "offline U0001", "sound 2", "online NEW"};
    QTest::newRow("full: a known user still changes status")
        << max << "" << QStringList() << "" << "" << "U0000|6" << false << "" << int(UserTreeModel::BusyImage)
        << QStringList{"chat U0000  6 255 -"};
    QTest::newRow("full: a user leaving makes room")
        << max << "own" << QStringList() << "" << "U0100" << "NEW|3" << true << "U0100" << online
        << QStringList{"sound 3", "chat U0100  4 255 U0100", "offline U0100", "sound 2", "online NEW"};
    QTest::newRow("full: a leaving newcomer is no newcomer")
        << max << "" << QStringList() << "" << "" << "NEW|4" << false << "" << online << QStringList{"sound 3"};
}

void TestUserTreeModel::userBound()
{
    QFETCH(int, fill);
    QFETCH(QString, via);
    QFETCH(QStringList, owned);
    QFETCH(QString, dropped);
    QFETCH(QString, leave);
    QFETCH(QString, call);
    QFETCH(bool, added);
    QFETCH(QString, gone);
    QFETCH(int, groupImage);
    QFETCH(QStringList, events);

    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("G[u@U0000]"));
    const auto name = [](int i) { return QStringLiteral("U%1").arg(i, 4, 10, QLatin1Char('0')); };
    for (int i = 0; i < fill; ++i) {
        CPeerConnection* c = via.isEmpty() ? nullptr : text.connection(via == QLatin1String("own") ? name(i) : via);
        QVERIFY(model.UpdateUser(name(i), QStringLiteral("u"), UserTreeModel::StatusOnline, c,
                                 UserTreeModel::NoChatEvent));
    }
    for (const QString& n : owned)
        QVERIFY(!model.UpdateUser(n, QString(), UserTreeModel::StatusOnline, text.connection(n),
                                  UserTreeModel::NoChatEvent));
    if (!dropped.isEmpty())
        text.dropConnection(dropped);
    model.setChatOpen(true);
    QStringList seen;
    recordEvents(model, &seen);
    if (!leave.isEmpty())
        model.RemoveUser(leave);

    const QStringList f = call.split(QLatin1Char('|'));
    QCOMPARE(model.UpdateUser(f[0], QString(), quint8(f[1].toInt()), nullptr, UserTreeModel::NoChatEvent), added);
    QCOMPARE(seen, events);

    const QModelIndex all = model.allItem();
    const bool gaveWay = added && !gone.isEmpty() && gone != leave;
    QCOMPARE(model.rowCount(all), fill - int(!leave.isEmpty()) + int(added) - int(gaveWay));
    QVERIFY(model.rowCount(all) <= UserTreeModel::MaxUsersInAll);
    QCOMPARE(model.FindUserItem(f[0], all, true).isValid(), added || f[0] != QLatin1String("NEW"));
    for (int i = 0; i < fill; ++i)
        QVERIFY2(model.FindUserItem(name(i), all, true).isValid() == (name(i) != gone), qPrintable(name(i)));
    // The copy in the group stays, with the image of U0000's presence.
    const QModelIndex inGroup = model.FindUserItem(QStringLiteral("U0000"), model.index(1, 0), true);
    QVERIFY(inGroup.isValid());
    QCOMPARE(model.data(inGroup, UserTreeModel::ImageRole).toInt(), groupImage);
}

void TestUserTreeModel::findUserItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("childrenOnly");
    QTest::addColumn<bool>("needConnection");
    QTest::addColumn<bool>("connectionGone");
    QTest::addColumn<QString>("found");

    QTest::newRow("whole tree: All first") << "BOB" << "" << false << false << false << "All/Bob";
    QTest::newRow("from a group: its copy") << "BOB" << "G1" << false << false << false << "G1/Bob";
    QTest::newRow("following siblings searched") << "DAN" << "G1" << false << false << false << "G3/Dan";
    QTest::newRow("earlier items not") << "ANN" << "G2" << false << false << false << "";
    QTest::newRow("never climbs to the parent's siblings") << "DAN" << "G2/Sub" << false << false << false << "";
    QTest::newRow("start itself") << "CARL" << "G2/Sub/Carl" << false << false << false << "G2/Sub/Carl";
    QTest::newRow("children only: no grandchildren") << "CARL" << "G2" << true << false << false << "";
    QTest::newRow("children only") << "CARL" << "G2/Sub" << true << false << false << "G2/Sub/Carl";
    QTest::newRow("children only: no siblings") << "DAN" << "G1" << true << false << false << "";
    QTest::newRow("any user") << "**" << "" << false << false << false << "All/Bob";
    QTest::newRow("any user below a group") << "**" << "G2" << false << false << false << "G2/Sub/Carl";
    QTest::newRow("connection required, none") << "ANN" << "" << false << true << false << "";
    QTest::newRow("connection required, copy") << "BOB" << "G1" << false << true << false << "G1/Bob";
    QTest::newRow("any user with a connection") << "**" << "G2" << false << true << false << "G3/Bob";
    QTest::newRow("connection gone counts as none") << "BOB" << "" << false << true << true << "";
    QTest::newRow("names are exact") << "bob" << "" << false << false << false << "";
}

void TestUserTreeModel::findUserItem()
{
    QFETCH(QString, name);
    QFETCH(QString, start);
    QFETCH(bool, childrenOnly);
    QFETCH(bool, needConnection);
    QFETCH(bool, connectionGone);
    QFETCH(QString, found);

    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Bob@BOB#c1],G1[Ann@ANN,Bob@BOB],G2[Sub[Carl@CARL]],G3[Bob@BOB,Dan@DAN]"));
    if (connectionGone)
        text.dropConnection(QStringLiteral("c1"));
    const QModelIndex from = TreeText::find(model, start);
    QVERIFY(start.isEmpty() || from.isValid());
    const QModelIndex hit = model.FindUserItem(name, from, childrenOnly, needConnection);
    QCOMPARE(TreeText::path(hit), found);
    if (hit.isValid() && needConnection)
        QCOMPARE(model.UserConnection(hit), text.connection(QStringLiteral("c1")));
}

void TestUserTreeModel::deleteRules_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("tree");

    const QString tree = QStringLiteral("All[Ann@ANN],G[Bob@BOB],Default[DG[Dan@DAN],Eve@EVE]");
    QTest::newRow("All") << "All" << false << tree;
    QTest::newRow("user under All") << "All/Ann" << false << tree;
    QTest::newRow("Default") << "Default" << true << "All[Ann@ANN],G[Bob@BOB]";
    QTest::newRow("user under Default") << "Default/Eve" << true << "All[Ann@ANN],G[Bob@BOB],Default[DG[Dan@DAN]]";
    QTest::newRow("group under Default") << "Default/DG" << true << "All[Ann@ANN],G[Bob@BOB],Default[Eve@EVE]";
    QTest::newRow("group member") << "G/Bob" << true << "All[Ann@ANN],G[],Default[DG[Dan@DAN],Eve@EVE]";
    QTest::newRow("own group") << "G" << true << "All[Ann@ANN],Default[DG[Dan@DAN],Eve@EVE]";
    QTest::newRow("nothing") << "" << false << tree;
}

void TestUserTreeModel::deleteRules()
{
    QFETCH(QString, item);
    QFETCH(bool, deleted);
    QFETCH(QString, tree);

    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Ann@ANN],G[Bob@BOB],Default[DG[Dan@DAN],Eve@EVE]"));
    const QModelIndex index = TreeText::find(model, item);
    QCOMPARE(model.canDelete(index), deleted);
    QCOMPARE(model.deleteItem(index), deleted);
    QCOMPARE(TreeText::dump(model, false), tree);
}

// With a language module: "All" reads "Alle" and "Default" "Standard"; the English names stay
// reserved as well.
void TestUserTreeModel::rename_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("message");

    QTest::newRow("to All") << "G" << "All" << true << false << true;
    QTest::newRow("to Default") << "G" << "Default" << true << false << true;
    QTest::newRow("to the shown All") << "G" << "Alle" << true << false << true;
    QTest::newRow("to the shown Default") << "Default-group" << "Standard" << true << false << true;
    QTest::newRow("to all, lower case") << "G" << "all" << true << true << false;
    QTest::newRow("to a new name") << "G" << "Friends" << true << true << false;
    QTest::newRow("group under Default") << "Standard/DG" << "Team" << true << true << false;
    QTest::newRow("All itself") << "Alle" << "Everyone" << false << false << false;
    QTest::newRow("Default itself") << "Standard" << "Admins" << false << false << false;
    QTest::newRow("a user") << "G/Bob" << "Robert" << false << false << false;
}

void TestUserTreeModel::rename()
{
    QFETCH(QString, item);
    QFETCH(QString, newText);
    QFETCH(bool, editable);
    QFETCH(bool, accepted);
    QFETCH(bool, message);

    UserTreeModel model(QStringLiteral("Alle"), QStringLiteral("Standard"));
    TreeText text;
    text.build(model, QStringLiteral("Alle[Ann@ANN],G[Bob@BOB],Default-group[],Standard[DG]"));
    const QModelIndex index = TreeText::find(model, item);
    QVERIFY(index.isValid());
    const QString before = index.data().toString();
    m_ui.messages.clear();
    m_ui.icons.clear();

    QCOMPARE(model.canEdit(index), editable);
    QCOMPARE(model.flags(index).testFlag(Qt::ItemIsEditable), editable);
    QCOMPARE(model.setData(index, newText), accepted);
    QCOMPARE(index.data().toString(), accepted ? newText : before);
    if (message) {
        QCOMPARE(m_ui.messages, QStringList{"You can't create group with name 'All' or 'Default'"});
        QCOMPARE(m_ui.icons, QList<UserInterface::Icon>{UserInterface::Icon::Exclamation});
    } else {
        QVERIFY(m_ui.messages.isEmpty());
    }
}

void TestUserTreeModel::addGroup()
{
    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Ann@ANN],Default[DG],Mine[]"));
    const QModelIndex made = model.addGroup();
    QCOMPARE(made.row(), 3);
    QVERIFY(!made.parent().isValid());
    QVERIFY(model.canEdit(made));
    QVERIFY(model.setData(made, QStringLiteral("Friends")));
    QCOMPARE(TreeText::dump(model, false), QStringLiteral("All[Ann@ANN],Default[DG[]],Mine[],Friends[]"));
}

void TestUserTreeModel::drop_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("hovered");
    QTest::addColumn<UserTreeModel::DropResult>("result");
    QTest::addColumn<QString>("expand");
    QTest::addColumn<QString>("tree");

    const QString base = QStringLiteral("All[Ann@ANN,Bob@BOB,Carl@CARL],G1[Ann@ANN,Bob@BOB],G2[Ann@ANN],"
                                        "G3[Sub[Eve@EVE]],G4[Zed@ZED,Abe@ABE],Default[DG[Dan@DAN],Fay@FAY]");
    auto with = [&](std::initializer_list<std::pair<const char*, const char*>> edits) {
        QString s = base;
        for (const auto& [from, to] : edits) {
            const QString f = QString::fromLatin1(from);
            Q_ASSERT(s.count(f) == 1);
            s.replace(f, QString::fromLatin1(to));
        }
        return s;
    };
    using R = UserTreeModel::DropResult;

    QTest::newRow("from All onto a group that has the user") << "All/Ann" << "G1" << R::Done << "G1" << base;
    QTest::newRow("from All: copied, sorted, stays in All")
        << "All/Carl" << "G1" << R::Done << "G1" << with({{"G1[Ann@ANN,Bob@BOB]", "G1[Ann@ANN,Bob@BOB,Carl@CARL]"}});
    QTest::newRow("onto a member means onto its group")
        << "All/Carl" << "G2/Ann" << R::Done << "G2" << with({{"G2[Ann@ANN]", "G2[Ann@ANN,Carl@CARL]"}});
    QTest::newRow("member moves between groups")
        << "G1/Bob" << "G2" << R::Done << "G2"
        << with({{"G1[Ann@ANN,Bob@BOB]", "G1[Ann@ANN]"}, {"G2[Ann@ANN]", "G2[Ann@ANN,Bob@BOB]"}});
    QTest::newRow("member onto a group that has the user: only removed")
        << "G1/Ann" << "G2" << R::Done << "G2" << with({{"G1[Ann@ANN,Bob@BOB]", "G1[Bob@BOB]"}});
    QTest::newRow("member onto All leaves its group")
        << "G1/Bob" << "All" << R::Done << "All" << with({{"G1[Ann@ANN,Bob@BOB]", "G1[Ann@ANN]"}});
    QTest::newRow("member onto a user under Default leaves its group")
        << "G1/Bob" << "Default/Fay" << R::Done << "Default" << with({{"G1[Ann@ANN,Bob@BOB]", "G1[Ann@ANN]"}});
    QTest::newRow("group moves with its members, each sorted")
        << "G4" << "G2" << R::Done << "G2"
        << with({{"G2[Ann@ANN]", "G2[Ann@ANN,G4[Abe@ABE,Zed@ZED]]"}, {",G4[Zed@ZED,Abe@ABE]", ""}});
    QTest::newRow("group into another group's subgroup")
        << "G1" << "G3/Sub" << R::Done << "G3/Sub"
        << with({{"G1[Ann@ANN,Bob@BOB],", ""}, {"Sub[Eve@EVE]", "Sub[Eve@EVE,G1[Ann@ANN,Bob@BOB]]"}});
    QTest::newRow("group onto All is gone") << "G1" << "All" << R::Done << "All"
                                            << with({{"G1[Ann@ANN,Bob@BOB],", ""}});
    QTest::newRow("admin member moves out of its group")
        << "Default/DG/Dan" << "G1" << R::Done << "G1"
        << with({{"G1[Ann@ANN,Bob@BOB]", "G1[Ann@ANN,Bob@BOB,Dan@DAN]"}, {"DG[Dan@DAN]", "DG[]"}});
    QTest::newRow("user directly under Default stays there")
        << "Default/Fay" << "G2" << R::Done << "G2" << with({{"G2[Ann@ANN]", "G2[Ann@ANN,Fay@FAY]"}});
    QTest::newRow("admin group copied out of Default")
        << "Default/DG" << "G2" << R::Done << "G2"
        << with({{"G2[Ann@ANN]", "G2[Ann@ANN,DG[Dan@DAN]]"}, {"Default[DG[Dan@DAN],", "Default["}});
    QTest::newRow("onto itself") << "G1" << "G1" << R::Refused << "" << base;
    QTest::newRow("onto its own member") << "G1" << "G1/Ann" << R::Refused << "" << base;
    QTest::newRow("into its own subtree") << "G3" << "G3/Sub/Eve" << R::Refused << "" << base;
    QTest::newRow("onto its own group") << "G1/Ann" << "G1" << R::Refused << "" << base;
    QTest::newRow("within All") << "All/Ann" << "All/Bob" << R::Refused << "" << base;
    QTest::newRow("All is not dragged") << "All" << "G1" << R::Ignored << "" << base;
    QTest::newRow("Default is not dragged") << "Default" << "G1" << R::Ignored << "" << base;
    QTest::newRow("nothing under the cursor") << "G1/Ann" << "" << R::Ignored << "" << base;
}

void TestUserTreeModel::drop()
{
    QFETCH(QString, dragged);
    QFETCH(QString, hovered);
    QFETCH(UserTreeModel::DropResult, result);
    QFETCH(QString, expand);
    QFETCH(QString, tree);

    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Ann@ANN,Bob@BOB,Carl@CARL],G1[Ann@ANN,Bob@BOB],G2[Ann@ANN],"
                                     "G3[Sub[Eve@EVE]],G4[Zed@ZED,Abe@ABE],Default[DG[Dan@DAN],Fay@FAY]"));
    const QModelIndex d = TreeText::find(model, dragged);
    QVERIFY(d.isValid());
    const QModelIndex h = TreeText::find(model, hovered);
    QCOMPARE(model.canDrag(d), dragged != QLatin1String("All") && dragged != QLatin1String("Default"));
    QModelIndex expanded;
    QCOMPARE(model.drop(d, h, &expanded), result);
    QCOMPARE(TreeText::path(expanded), expand);
    QCOMPARE(TreeText::dump(model, false), tree);
}

void TestUserTreeModel::transportError_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("lines");

    QTest::newRow("mailslot not created") << QList<int>{32775, 32778, 32779} << "Couldn't,create,mailslot";
    QTest::newRow("mailslot not read") << QList<int>{32775, 32777, 32780} << "Couldn't,read received,a message";
    QTest::newRow("message not sent") << QList<int>{32775, 32776, 32780} << "Couldn't,send,a message";
}

void TestUserTreeModel::transportError()
{
    QFETCH(QList<int>, ids);
    QFETCH(QString, lines);

    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Ann@ANN],G[Ann@ANN,Bob@BOB]"));
    RecordingSender sender;
    model.setSender(&sender);
    int shown = 0;
    connect(&model, &UserTreeModel::transportErrorShown, this, [&] { ++shown; });

    model.ShowTransportError(ids[0], ids[1], ids[2]);
    QCOMPARE(shown, 1);
    QVERIFY(model.isTransportError());
    QCOMPARE(TreeText::dump(model), lines);
    const QModelIndex first = model.index(0, 0);
    QVERIFY(!model.data(first, UserTreeModel::ImageRole).isValid());
    QVERIFY(!(model.flags(first) & (Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled)));

    // Locked for good: nothing the network or the user does changes it.
    QVERIFY(!model.UpdateUser(QStringLiteral("CARL"), QStringLiteral("Carl"), 3, nullptr, 255));
    QVERIFY(!model.addGroup().isValid());
    QVERIFY(!model.deleteItem(first));
    QVERIFY(!model.setData(first, QStringLiteral("x")));
    QCOMPARE(model.drop(model.index(1, 0), first), UserTreeModel::DropResult::Ignored);
    QVERIFY(!model.appendItem(QModelIndex(), QStringLiteral("G2"), false).isValid());
    model.AnnounceToAll();
    model.SendToGroup(first, QStringLiteral("hi"), 0, QDateTime());
    QVERIFY(sender.sent.isEmpty());
    QCOMPARE(TreeText::dump(model), lines);
}

void TestUserTreeModel::sendToGroup_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("blinking");
    QTest::addColumn<QStringList>("sent");

    const QString ann = QStringLiteral("0|ANN|c1|1|Ann|hi|0|20240102030405");
    const QString carl = QStringLiteral("0|CARL||1|Carl|hi|0|20240102030405");
    QTest::newRow("group: on-line members once each") << "G" << false << QStringList{ann, carl};
    QTest::newRow("All") << "All" << false << QStringList{ann, carl};
    QTest::newRow("subgroup") << "G/Sub" << false << QStringList{ann};
    QTest::newRow("a user item holds no members") << "G/Bob" << false << QStringList{};
    QTest::newRow("blinking: on-line sent, off-line not") << "G" << true << QStringList{ann, carl};
}

void TestUserTreeModel::sendToGroup()
{
    QFETCH(QString, group);
    QFETCH(bool, blinking);
    QFETCH(QStringList, sent);

    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Ann@ANN#c1,Carl@CARL],G[Ann@ANN,Bob@BOB,Carl@CARL,Sub[Ann@ANN,Dave@DAVE]]"));
    if (blinking) {
        model.setQueuedMessageProbe([](const QString& name) { return name != QLatin1String("CARL"); });
        model.BlinkStep();
        QCOMPARE(TreeText::find(model, QStringLiteral("G/Bob")).data(UserTreeModel::ImageRole).toInt(),
                 int(UserTreeModel::UnreadImage));
    }
    RecordingSender sender;
    model.setSender(&sender);
    model.SendToGroup(TreeText::find(model, group), QStringLiteral("hi"), 1,
                      QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(sender.sent, sent);
}

void TestUserTreeModel::announce_data()
{
    QTest::addColumn<bool>("chatJoin");
    QTest::addColumn<bool>("userDropsOut");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("status to every item, copies too")
        << false << false << QStringList{"5|ANN|c1|0|||0|", "5|BOB||0|||0|", "5|ANN|c1|0|||0|"};
    // Sending to ANN fails: the engine drops the connection and takes ANN out of the tree.
    QTest::newRow("a send that removes the user")
        << false << true << QStringList{"5|ANN|c1|0|||0|", "5|BOB||0|||0|", "5|ANN||0|||0|"};
    QTest::newRow("chat join: users under All only") << true << false << QStringList{"5|ANN|c1|5|||0|", "5|BOB||5|||0|"};
    QTest::newRow("chat join, a send that removes the user")
        << true << true << QStringList{"5|ANN|c1|5|||0|", "5|BOB||5|||0|"};
}

void TestUserTreeModel::announce()
{
    QFETCH(bool, chatJoin);
    QFETCH(bool, userDropsOut);
    QFETCH(QStringList, sent);

    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Ann@ANN#c1,Bob@BOB],G[Ann@ANN]"));
    RecordingSender sender;
    model.setSender(&sender);
    if (userDropsOut) {
        sender.onSend = [&](const QString& destination) {
            if (destination != QLatin1String("ANN") || !model.FindUserItem(destination).isValid())
                return;
            model.UpdateUser(destination, QString(), UserTreeModel::StatusLeft, nullptr, 6);
            text.dropConnection(QStringLiteral("c1"));
        };
    }
    if (chatJoin)
        model.AnnounceChatJoin();
    else
        model.AnnounceToAll();
    QCOMPARE(sender.sent, sent);
}

void TestUserTreeModel::blinking()
{
    UserTreeModel model;
    TreeText text;
    text.build(model, QStringLiteral("All[Ann@ANN,Bob@BOB],G[Ann@ANN]"));
    QSet<QString> queued{QStringLiteral("ANN")};
    model.setQueuedMessageProbe([&](const QString& name) { return queued.contains(name); });
    QVERIFY(model.HasQueuedMessageFrom(QStringLiteral("ANN")));

    struct Step
    {
        std::function<void()> action;
        const char* tree;
    };
    const std::vector<Step> steps = {
        {[&] { model.BlinkStep(); }, "All[Ann@ANN=5/1,Bob@BOB=1/1],G[Ann@ANN=5/1]"},
        {[&] { model.BlinkStep(); }, "All[Ann@ANN=1/5,Bob@BOB=1/1],G[Ann@ANN=1/5]"},
        {[&] { model.BlinkStep(); }, "All[Ann@ANN=5/1,Bob@BOB=1/1],G[Ann@ANN=5/1]"},
        // A status change while blinking: the status image, the unread one as selected image.
        {[&] { model.UpdateUser("ANN", "Ann", UserTreeModel::StatusAway, nullptr, 255); },
         "All[Ann@ANN=3/5,Bob@BOB=1/1],G[Ann@ANN=3/5]"},
        {[&] { model.BlinkStep(); }, "All[Ann@ANN=5/3,Bob@BOB=1/1],G[Ann@ANN=5/3]"},
        // Still queued: the mark stays.
        {[&] { model.ClearUnreadMark("ANN"); }, "All[Ann@ANN=5/3,Bob@BOB=1/1],G[Ann@ANN=5/3]"},
        {[&] {
             queued.clear();
             model.ClearUnreadMark("ANN");
         },
         "All[Ann@ANN=3/3,Bob@BOB=1/1],G[Ann@ANN=3/3]"},
        {[&] { model.BlinkStep(); }, "All[Ann@ANN=3/3,Bob@BOB=1/1],G[Ann@ANN=3/3]"},
        // Leaving while blinking: the copy shows off line and keeps blinking.
        {[&] {
             queued.insert("ANN");
             model.BlinkStep();
             model.UpdateUser("ANN", "", UserTreeModel::StatusLeft, nullptr, 255);
         },
         "All[Bob@BOB=1/1],G[Ann@ANN=2/5]"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].action();
        QVERIFY2(TreeText::dump(model) == QLatin1String(steps[i].tree),
                 qPrintable(QStringLiteral("step %1: %2").arg(i).arg(TreeText::dump(model))));
    }
}

void TestUserTreeModel::modelSignalsStayConsistent()
{
    UserTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeText text;
    text.build(model, QStringLiteral("All[Bob@BOB],G1[Ann@ANN,Bob@BOB],G2[Sub[Eve@EVE]],Default[DG[Dan@DAN]]"));
    model.setQueuedMessageProbe([](const QString& name) { return name == QLatin1String("BOB"); });

    model.UpdateUser(QStringLiteral("ANN"), QStringLiteral("Ann"), 3, text.connection("c1"), 255);
    model.UpdateUser(QStringLiteral("CARL"), QStringLiteral("Carl"), 5, nullptr, 255);
    model.UpdateUser(QStringLiteral("ANN"), QStringLiteral("Anna"), 6, nullptr, 255);
    model.BlinkStep();
    model.BlinkStep();
    const QModelIndex g = model.addGroup();
    QVERIFY(model.setData(g, QStringLiteral("Friends")));
    QCOMPARE(model.drop(TreeText::find(model, "All/Carl"), g), UserTreeModel::DropResult::Done);
    QCOMPARE(model.drop(TreeText::find(model, "G2"), TreeText::find(model, "Friends")), UserTreeModel::DropResult::Done);
    QCOMPARE(model.drop(TreeText::find(model, "Default/DG"), TreeText::find(model, "Friends/G2/Sub")),
             UserTreeModel::DropResult::Done);
    QVERIFY(model.deleteItem(TreeText::find(model, "G1/Bob")));
    model.UpdateUser(QStringLiteral("ANN"), QString(), 4, nullptr, 255);
    model.ClearUnreadMark(QStringLiteral("BOB"));
    QVERIFY(model.deleteItem(TreeText::find(model, "Default")));
    QCOMPARE(TreeText::dump(model, false),
             QStringLiteral("All[Bob@BOB,Carl@CARL],G1[Anna@ANN#c1],Friends[Carl@CARL,G2[Sub[DG[Dan@DAN],Eve@EVE]]]"));
    model.ShowTransportError(32775, 32776, 32780);
}

QTEST_GUILESS_MAIN(TestUserTreeModel)
#include "tst_usertreemodel.moc"
