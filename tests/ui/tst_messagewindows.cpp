// The message windows offscreen: what the compose window sends (flag, length limit, later
// times, failed connections, groups), what the received window shows and sends back (read
// receipts, ">>", answers), and the info window, with a real tree and queue and a recording
// sender in place of the network engine.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include "core/app/appcore.h"
#include "core/mainui/treesender.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/incomingqueue.h"
#include "core/net/peerconnection.h"
#include "core/store/messagedatabase.h"
#include "ui/msgwnd/ccomposedlg.h"
#include "ui/msgwnd/creceiveddlg.h"
#include "ui/msgwnd/cuserinfodlg.h"
#include "ui/msgwnd/messagewindows.h"

namespace {

// One recorded sendPacket call; the fields follow the order of that call's parameters so a test
// can check every argument it was given.
struct Sent
{
    quint8 kind;
    QString to;
    CPeerConnection* connection;
    quint8 flag;
    QString toName;
    QString text;
    QString replyTo;
    // Invalid for a message sent at once; the tests expect a valid date and time when a message is
    // handed over to be sent later.
    QDateTime later;
};

// Takes the place of the network engine: it records every packet the windows ask to send and
// answers as a real sender would, so tests inspect `sent` instead of the wire.
class RecordingSender : public TreeSender
{
public:
    bool sendPacket(quint8 kind, const QString& destination, CPeerConnection* connection, quint8 flag,
                    const QString& toName, const QString& text, const QString& replyTo,
                    const QDateTime& sendLater) override
    {
        sent.append({kind, destination, connection, flag, toName, text, replyTo, sendLater});
        // The call is recorded before it is refused, so a refused message still shows up in
        // `sent`; refusedSendKeepsWindow counts exactly one such attempt.
        return !(refuseMessages && kind == 0);
    }
    // failedConnectionKeepsMessage sets `status` to StatusBusy and expects the first packet's kind
    // to equal it, so the windows read this value when they knock on a user.
    quint8 currentStatus() override { return status; }

    // Filters `sent` by packet kind and keeps the order in which the calls were made.
    QList<Sent> ofKind(quint8 kind) const
    {
        QList<Sent> out;
        for (const Sent& s : sent)
            if (s.kind == kind)
                out.append(s);
        return out;
    }

    QList<Sent> sent;
    // Only failedConnectionKeepsMessage changes this.
    quint8 status = 3;
    // Messages neither sent nor kept (a full disk, the network stopped).
    bool refuseMessages = false;
};

// Keeps every notice text in `shown` and answers every question with "no" before `ask` returns, so
// no dialog waits for a click in an offscreen run.
class ScriptedUi : public UserInterface
{
public:
    void showMessage(const QString& text, Icon) override { shown.append(text); }
    void ask(const QString&, std::function<void(bool)> answer) override { answer(false); }
    QStringList shown;
};

// Members are built in declaration order, so `dir` exists before `core` takes its path. `core` is
// given the user interface, and `tree` is given the sender and the queue probe, before any window
// is opened.
struct Fixture
{
    // Passing false skips LoadSettings; the tests that do this expect the send-later parts to have
    // no database behind them.
    explicit Fixture(bool database = true)
    {
        core.setUserInterface(&ui);
        if (database)
            core.LoadSettings();
        tree.setSender(&sender);
        // Lets the tree ask whether a message from a name still waits in the queue;
        // unreadMarkClearedWhenNothingWaits depends on this link to clear the unread mark.
        tree.setQueuedMessageProbe([this](const QString& name) { return queue.hasMessageFrom(name); });
    }

    // Adds the computer as an on-line user, or updates it if it is already there, optionally with
    // a connection, and returns its item; calling it again with the same computer updates that
    // entry.
    QModelIndex user(const QString& computer, const QString& nick, CPeerConnection* connection = nullptr)
    {
        tree.UpdateUser(computer, nick, UserTreeModel::StatusOnline, connection, UserTreeModel::NoChatEvent);
        return tree.FindUserItem(computer);
    }
    // A group of the user's own with the given members; members not on line show off line.
    QModelIndex group(const QString& name, const QStringList& members)
    {
        // The group goes at the top level; each member is added with its name lower-cased as the
        // second argument and as given as the fourth.
        const QModelIndex g = tree.appendItem(QModelIndex(), name, false);
        for (const QString& m : members)
            tree.appendItem(g, m.toLower(), true, m);
        // Second pass: only members that FindUserItem finds under the All item, which are those
        // added earlier through user(), are marked on line again (with no connection). A member
        // such as GONE, never added, stays off line.
        for (const QString& m : members)
            if (tree.FindUserItem(m, tree.allItem(), true).isValid())
                tree.UpdateUser(m, m.toLower(), UserTreeModel::StatusOnline, nullptr, UserTreeModel::NoChatEvent);
        return g;
    }

    // Every packet gets the same fixed time, with minutes and seconds 05:09, so the received
    // window's title can be checked. The id is made unique by the serial: the first packet from
    // PEER ends in "PEER#1", the next one in "PEER#2".
    Packet message(const QString& computer, quint8 flag, const QString& text = QStringLiteral("hi"))
    {
        Packet p;
        p.kind = PacketKind::Message;
        p.flag = flag;
        p.computer = computer;
        p.nick = computer.toLower();
        p.text = text;
        p.time = QDateTime(QDate(2024, 5, 6), QTime(14, 5, 9));
        p.id = QStringLiteral("20240506140509%1#%2").arg(computer).arg(++serial);
        // The tests use HERE as this computer's own name, matching the name given in the core
        // options below.
        p.destination = QStringLiteral("HERE");
        return p;
    }

    // Read receipts sent to one computer, in the order they were sent; tests use it to count
    // receipts per sender.
    QList<Sent> receiptsTo(const QString& computer) const
    {
        QList<Sent> out;
        for (const Sent& s : sender.ofKind(PacketKind::Confirmation))
            if (s.to == computer)
                out.append(s);
        return out;
    }

    QTemporaryDir dir;
    // The core keeps its files under the temporary directory, which is removed when the fixture
    // goes away; HERE is the name the tests treat as this computer.
    CAppCore core{CAppCore::Options{dir.path(), QStringLiteral("HERE"), QStringLiteral("me"), {}}};
    UserTreeModel tree{QStringLiteral("All"), QStringLiteral("Default")};
    RecordingSender sender;
    IncomingQueue queue;
    ScriptedUi ui;
    // Counts the packets built by message() and numbers their ids.
    int serial = 0;
};

// Looks up a named child widget of type T; a missing one stops the whole run through qFatal rather
// than returning null for later checks to dereference.
template <typename T>
T* part(QWidget* window, const char* name)
{
    T* w = window->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no %s in %s", name, window->metaObject()->className());
    return w;
}

// A disabled button is recorded as a failure and is not clicked.
void click(QWidget* window, const char* name)
{
    QAbstractButton* b = part<QAbstractButton>(window, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// Delivers pending deleteLater requests. Without this, a window that closed and deleted itself
// would still exist, and the QPointer isNull checks would not see it go.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A text of n 'x' characters, such as "xxx" for 3; it contains no line breaks, so its length on
// the wire equals n.
QString repeated(int n)
{
    return QString(n, QLatin1Char('x'));
}

} // namespace

// Each slot whose name ends in _data supplies the rows for the slot of the same name without it.
class TestMessageWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openers_data();
    void openers();
    void notifyBoxesGiveFlag_data();
    void notifyBoxesGiveFlag();
    void lengthLimit_data();
    void lengthLimit();
    void sendLater_data();
    void sendLater();
    void sendLaterWithoutDatabase();
    void forgetAndEmptySendNothing_data();
    void forgetAndEmptySendNothing();
    void failedConnectionKeepsMessage();
    void refusedSendKeepsWindow_data();
    void refusedSendKeepsWindow();
    void groupSendSkipsOfflineMembers();
    void infoRequest_data();
    void infoRequest();
    void shownAsPlainText();
    void readReceiptOnce_data();
    void readReceiptOnce();
    void nextDecidesByItsOwnFlag();
    void nextCountsDown();
    void multiWindowMode();
    void unreadMarkClearedWhenNothingWaits();
    void answer_data();
    void answer();
    void infoWindows_data();
    void infoWindows();
    void infoWindowsInTurn();
    void colours_data();
    void colours();
    void desktopLooks_data();
    void desktopLooks();
    void singleWindowRemadeForNewColours();
};

// One row per way of opening a compose window, listing the target it should produce and what the
// window shows.
void TestMessageWindows::openers_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<bool>("connection");
    QTest::addColumn<bool>("treeItem");

    // Writing to all uses the destination "*", and writing to a group uses "**".
    QTest::newRow("all") << "all" << "*" << "All" << "" << false << true;
    QTest::newRow("group") << "group" << "**" << "Team" << "" << false << true;
    // openComposeFor given a group index must give the same target as openComposeToGroup.
    QTest::newRow("current user with a group selected") << "for group" << "**" << "Team" << "" << false << true;
    // ANN has no connection, so the window shows the 300-character hint; SOCK has a socket and
    // shows no hint; GONE shows the off-line text.
    QTest::newRow("user by mailslot") << "user" << "ANN" << "ann" << "(Maximum 300 characters)" << false << false;
    QTest::newRow("user by socket") << "socket user" << "SOCK" << "sock" << "" << true << false;
    QTest::newRow("user off line") << "offline user" << "GONE" << "gone" << "(Offline. Send later)" << false << false;
}

void TestMessageWindows::openers()
{
    QFETCH(QString, opener);
    QFETCH(QString, destination);
    QFETCH(QString, nick);
    QFETCH(QString, statusLine);
    QFETCH(bool, connection);
    QFETCH(bool, treeItem);

    // The CPeerConnection lives on the stack for the whole test because the tree keeps a pointer
    // to it.
    Fixture f;
    CPeerConnection socket;
    f.user(QStringLiteral("ANN"), QStringLiteral("ann"));
    f.user(QStringLiteral("SOCK"), QStringLiteral("sock"), &socket);
    const QModelIndex team = f.group(QStringLiteral("Team"), {QStringLiteral("ANN"), QStringLiteral("GONE")});
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);

    CComposeDlg* c = nullptr;
    // Any opener string not matched above, which here is "offline user", falls to the last branch.
    if (opener == QLatin1String("all"))
        c = windows.openComposeToAll();
    else if (opener == QLatin1String("group"))
        c = windows.openComposeToGroup(team);
    else if (opener == QLatin1String("for group"))
        c = windows.openComposeFor(team);
    else if (opener == QLatin1String("user"))
        c = windows.openComposeFor(f.tree.FindUserItem(QStringLiteral("ANN")));
    else if (opener == QLatin1String("socket user"))
        c = windows.openComposeToUser(f.tree.FindUserItem(QStringLiteral("SOCK")));
    else
        c = windows.openComposeToUser(f.tree.FindUserItem(QStringLiteral("GONE")));
    QVERIFY(c);
    QCOMPARE(c->target().destination, destination);
    // A new message answers nothing, so replyTo is "0"; answer() shows that it becomes the
    // received message's id instead.
    QCOMPARE(c->target().replyTo, QStringLiteral("0"));
    QCOMPARE(part<QLineEdit>(c, "recipientNick")->text(), nick);
    QCOMPARE(part<QLineEdit>(c, "statusLine")->text(), statusLine);
    // Non-null only when the user was added with a connection, as SOCK was.
    QCOMPARE(!c->target().connection.isNull(), connection);
    QCOMPARE(c->target().treeItem.isValid(), treeItem);
    // Writing to all points the target at the tree's All item itself.
    if (destination == QLatin1String("*"))
        QCOMPARE(QModelIndex(c->target().treeItem), f.tree.allItem());
    QVERIFY(c->isVisible());
    QVERIFY(part<QPlainTextEdit>(c, "text")->toPlainText().isEmpty());
}

// The two boxes give the packet flag: the received box adds 1 and the read box adds 2, so both
// give 3.
void TestMessageWindows::notifyBoxesGiveFlag_data()
{
    QTest::addColumn<int>("notifyRv");
    QTest::addColumn<int>("notifyRd");
    QTest::addColumn<int>("flag");
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("received") << 1 << 0 << 1;
    QTest::newRow("read") << 0 << 1 << 2;
    QTest::newRow("both") << 1 << 1 << 3;
}

void TestMessageWindows::notifyBoxesGiveFlag()
{
    QFETCH(int, notifyRv);
    QFETCH(int, notifyRd);
    QFETCH(int, flag);

    Fixture f;
    // The settings are written before MessageWindows is built, so the boxes start from them.
    f.core.settings().setNumber(SettingKey::NotifyRv, notifyRv);
    f.core.settings().setNumber(SettingKey::NotifyRd, notifyRd);
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    CComposeDlg* c = windows.openComposeToUser(f.user(QStringLiteral("ANN"), QStringLiteral("ann")));
    QCOMPARE(part<QCheckBox>(c, "notifyReceived")->isChecked(), notifyRv == 1);
    QCOMPARE(part<QCheckBox>(c, "notifyRead")->isChecked(), notifyRd == 1);
    // Both send-later boxes start unchecked, so this message goes at once and its later time is
    // invalid.
    QVERIFY(!part<QCheckBox>(c, "timeCheck")->isChecked());
    QVERIFY(!part<QCheckBox>(c, "dateCheck")->isChecked());

    part<QPlainTextEdit>(c, "text")->setPlainText(QStringLiteral("hello"));
    click(c, "sendButton");
    QCOMPARE(f.sender.sent.size(), 1);
    const Sent s = f.sender.sent.first();
    QCOMPARE(s.kind, quint8(0));
    QCOMPARE(s.flag, quint8(flag));
    QCOMPARE(s.to, QStringLiteral("ANN"));
    QCOMPARE(s.toName, QStringLiteral("ann"));
    QCOMPARE(s.text, QStringLiteral("hello"));
    QCOMPARE(s.replyTo, QStringLiteral("0"));
    QVERIFY(!s.later.isValid());

    // The boxes as the user changes them, not only as the settings start them.
    CComposeDlg* d = windows.openComposeToUser(f.tree.FindUserItem(QStringLiteral("ANN")));
    // Each click flips its box. The second message's flag is therefore the first one with both
    // bits flipped; for the "received" row, 1 becomes 2.
    part<QCheckBox>(d, "notifyReceived")->click();
    part<QCheckBox>(d, "notifyRead")->click();
    part<QPlainTextEdit>(d, "text")->setPlainText(QStringLiteral("again"));
    click(d, "sendButton");
    QCOMPARE(f.sender.sent.size(), 2);
    // For flags 0 to 3, subtracting from 3 flips both bits: 0 gives 3, 1 gives 2, 2 gives 1, and 3
    // gives 0.
    QCOMPARE(f.sender.sent.last().flag, quint8(3 - flag));
}

// The 300-character limit and its counter apply to users without a connection, whether on line or
// off line; socket users, groups, all and oneself are not limited.
void TestMessageWindows::lengthLimit_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<bool>("lengthShown");

    const QString hint = QStringLiteral("(Maximum 300 characters)");
    // Exactly 300 characters pass and 301 are refused.
    QTest::newRow("mailslot user, 300") << "ANN" << repeated(300) << true << hint << true;
    QTest::newRow("mailslot user, 301") << "ANN" << repeated(301) << false << hint << true;
    // Each line break goes out as CR LF: 101 characters in the field, 301 on the wire.
    QTest::newRow("mailslot user, line breaks count two")
        << "ANN" << QString(QStringLiteral("xx\n")).repeated(100) + QLatin1Char('x') << false << hint << true;
    QTest::newRow("socket user, 301") << "SOCK" << repeated(301) << true << "" << false;
    QTest::newRow("group, 301") << "group" << repeated(301) << true << "" << false;
    QTest::newRow("all, 301") << "all" << repeated(301) << true << "" << false;
    // HERE is this computer itself, so even 1000 characters go out.
    QTest::newRow("oneself, 1000") << "HERE" << repeated(1000) << true << "" << false;
    // GONE shows the off-line text where the hint would be, yet the limit still holds.
    QTest::newRow("off line user: status line instead of the hint, limit kept")
        << "GONE" << repeated(301) << false << "(Offline. Send later)" << true;
    QTest::newRow("off line user, 300") << "GONE" << repeated(300) << true << "(Offline. Send later)" << true;
}

void TestMessageWindows::lengthLimit()
{
    QFETCH(QString, target);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    QFETCH(QString, statusLine);
    QFETCH(bool, lengthShown);

    Fixture f;
    CPeerConnection socket;
    f.user(QStringLiteral("ANN"), QStringLiteral("ann"));
    // HERE is added as a user so the "oneself" row can find it.
    f.user(QStringLiteral("HERE"), QStringLiteral("me"));
    f.user(QStringLiteral("SOCK"), QStringLiteral("sock"), &socket);
    const QModelIndex team = f.group(QStringLiteral("Team"), {QStringLiteral("ANN"), QStringLiteral("GONE")});
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);

    // GONE exists only inside Team, so it is looked up under that group.
    CComposeDlg* c = target == QLatin1String("group") ? windows.openComposeToGroup(team)
                     : target == QLatin1String("all") ? windows.openComposeToAll()
                     : target == QLatin1String("GONE")
                         ? windows.openComposeToUser(f.tree.FindUserItem(target, team, true))
                         : windows.openComposeToUser(f.tree.FindUserItem(target));
    // Watches whether the window deletes itself once the send is done.
    QPointer<CComposeDlg> window(c);
    QCOMPARE(part<QLineEdit>(c, "statusLine")->text(), statusLine);
    part<QPlainTextEdit>(c, "text")->setPlainText(text);
    // isVisibleTo asks whether the label would show within the window, whatever the window's own
    // state is.
    QCOMPARE(part<QLabel>(c, "lengthLabel")->isVisibleTo(c), lengthShown);
    // The counter starts with the length on the wire, which is the characters plus one per line
    // break; 301 plain x's read "301 ".
    if (lengthShown)
        QVERIFY(part<QLabel>(c, "lengthLabel")->text().startsWith(
            QString::number(text.size() + text.count(QLatin1Char('\n'))) + QLatin1Char(' ')));

    click(c, "sendButton");
    QCOMPARE(!f.sender.ofKind(PacketKind::Message).isEmpty(), sent);
    if (sent) {
        // Each "\n" goes out as CR LF, so the wire text is longer than the field by the number of
        // line breaks.
        QCOMPARE(f.sender.ofKind(PacketKind::Message).first().text.size(),
                 text.size() + text.count(QLatin1Char('\n')));
        QVERIFY(f.ui.shown.isEmpty());
    } else {
        // A refused text brings exactly one notice, and the window stays open with the text
        // untouched for another try.
        QCOMPARE(f.ui.shown, QStringList{QStringLiteral("Please enter no more than 300 characters.")});
        QVERIFY(c->isVisible());
        QCOMPARE(part<QPlainTextEdit>(c, "text")->toPlainText(), text);
    }
    flushDeletes();
    // A sent message closes and deletes its window; a refused one leaves it.
    QCOMPARE(window.isNull(), sent);
}

// Which of the date and time pickers is set; a part left unset is filled from the current clock.
void TestMessageWindows::sendLater_data()
{
    QTest::addColumn<bool>("setDate");
    QTest::addColumn<bool>("setTime");
    QTest::addColumn<bool>("toGroup");
    QTest::newRow("time only: today") << false << true << false;
    QTest::newRow("date only: now's time of day") << true << false << false;
    QTest::newRow("both") << true << true << false;
    QTest::newRow("both, to a group") << true << true << true;
}

void TestMessageWindows::sendLater()
{
    QFETCH(bool, setDate);
    QFETCH(bool, setTime);
    QFETCH(bool, toGroup);

    Fixture f;
    const QModelIndex ann = f.user(QStringLiteral("ANN"), QStringLiteral("ann"));
    f.user(QStringLiteral("BEN"), QStringLiteral("ben"));
    const QModelIndex team = f.group(QStringLiteral("Team"), {QStringLiteral("ANN"), QStringLiteral("BEN")});
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    // Team's two members are both on line, so a group send makes two packets.
    CComposeDlg* c = toGroup ? windows.openComposeToGroup(team) : windows.openComposeToUser(ann);
    const QDate date(2031, 7, 14);
    const QTime time(18, 45, 7);
    if (setDate)
        part<QDateEdit>(c, "datePicker")->setDate(date);
    if (setTime)
        part<QTimeEdit>(c, "timePicker")->setTime(time);
    // Choosing a value checks the picker's box.
    QCOMPARE(part<QCheckBox>(c, "dateCheck")->isChecked(), setDate);
    QCOMPARE(part<QCheckBox>(c, "timeCheck")->isChecked(), setTime);
    part<QPlainTextEdit>(c, "text")->setPlainText(QStringLiteral("later"));

    // Reading the clock before and after the click bounds whatever part of the later time was
    // taken from the clock.
    const QDateTime before = QDateTime::currentDateTime();
    click(c, "sendButton");
    const QDateTime after = QDateTime::currentDateTime();

    const QList<Sent> sent = f.sender.ofKind(PacketKind::Message);
    // A group send makes one message per on-line member, and each must carry the same later time.
    QCOMPARE(sent.size(), toGroup ? 2 : 1);
    for (const Sent& s : sent) {
        QVERIFY(s.later.isValid());
        if (setDate)
            QCOMPARE(s.later.date(), date);
        else
            QVERIFY(s.later.date() == before.date() || s.later.date() == after.date());
        if (setTime) {
            QCOMPARE(s.later.time(), time);
        } else {
            // `from` drops the milliseconds: with `before` at 10:00:00.700, a later time of
            // 10:00:00 still passes, since the stored time carries whole seconds.
            const QTime from = QTime(before.time().hour(), before.time().minute(), before.time().second());
            QVERIFY2(s.later.time() >= from && s.later.time() <= after.time(),
                     qPrintable(s.later.toString(Qt::ISODate)));
        }
    }
}

void TestMessageWindows::sendLaterWithoutDatabase()
{
    // Without a database from the start the pickers cannot be used at all.
    {
        // The fixture and the windows are destroyed at the closing brace, before the second part
        // builds its own.
        Fixture f(false);
        MessageWindows windows(f.core, f.sender, f.tree, f.queue);
        CComposeDlg* c = windows.openComposeToUser(f.user(QStringLiteral("ANN"), QStringLiteral("ann")));
        // All four send-later widgets must be disabled.
        for (const char* name : {"timeCheck", "dateCheck", "timePicker", "datePicker"})
            QVERIFY2(!part<QWidget>(c, name)->isEnabled(), name);
    }
    // The database goes away while the window is open: nothing is sent, the user is told, the
    // boxes are cleared and the window stays; sending at once still works then.
    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QPointer<CComposeDlg> c = windows.openComposeToUser(f.user(QStringLiteral("ANN"), QStringLiteral("ann")));
    // Choosing a time checks the time box, which makes this a send-later message.
    part<QTimeEdit>(c, "timePicker")->setTime(QTime(9, 0, 0));
    part<QPlainTextEdit>(c, "text")->setPlainText(QStringLiteral("later"));
    // The database closes after the window is already open with send-later enabled.
    f.core.database()->close();
    click(c, "sendButton");
    QVERIFY(f.sender.sent.isEmpty());
    QCOMPARE(f.ui.shown, QStringList{QStringLiteral("Sorry, couldn't save the message to send later.")});
    // Both boxes are cleared by the failed attempt, so the next Send goes at once.
    QVERIFY(!part<QCheckBox>(c, "timeCheck")->isChecked());
    QVERIFY(!part<QCheckBox>(c, "dateCheck")->isChecked());
    flushDeletes();
    // The window survives the deferred deletes.
    QVERIFY(c);
    click(c, "sendButton");
    QCOMPARE(f.sender.ofKind(PacketKind::Message).size(), 1);
    // first() is this message because the first click recorded nothing.
    QVERIFY(!f.sender.sent.first().later.isValid());
}

// Four ways of leaving with nothing sent, and one single-blank text that is sent.
void TestMessageWindows::forgetAndEmptySendNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Forget button") << "forget";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
    QTest::newRow("Send with an empty text") << "empty";
    QTest::newRow("Send with one blank: sent") << "blank";
}

void TestMessageWindows::forgetAndEmptySendNothing()
{
    QFETCH(QString, how);

    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QPointer<CComposeDlg> c = windows.openComposeToUser(f.user(QStringLiteral("ANN"), QStringLiteral("ann")));
    // The empty row uses a null QString, the blank row uses one space, and every other row uses
    // "never mind".
    part<QPlainTextEdit>(c, "text")->setPlainText(how == QLatin1String("empty") ? QString()
                                                  : how == QLatin1String("blank") ? QStringLiteral(" ")
                                                                                  : QStringLiteral("never mind"));
    if (how == QLatin1String("forget"))
        click(c, "forgetButton");
    else if (how == QLatin1String("esc"))
        QTest::keyClick(c, Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        c->close();
    else
        click(c, "sendButton");
    flushDeletes();
    // Every row ends with the window deleted, including Send with an empty text.
    QVERIFY(c.isNull());
    // A text of one blank is a text; only an empty one is not sent.
    QCOMPARE(f.sender.sent.size(), how == QLatin1String("blank") ? 1 : 0);
    // No notice in any row; an empty text is dropped silently.
    QVERIFY(f.ui.shown.isEmpty());
}

void TestMessageWindows::failedConnectionKeepsMessage()
{
    Fixture f;
    // The knock packet must carry this status as its kind.
    f.sender.status = UserTreeModel::StatusBusy;
    // A connection whose every attempt failed (no address, no name: no socket is even opened).
    CPeerConnection broken;
    // Neither an address nor a name is given, so every attempt fails and isBroken becomes true.
    broken.connectToPeer(QHostAddress(), QString(), 30007, 1);
    QVERIFY(broken.isBroken());
    // The read box starts checked, so the kept message carries flag 2.
    f.core.settings().setNumber(SettingKey::NotifyRd, 1);
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QPointer<CComposeDlg> c = windows.openComposeToUser(f.user(QStringLiteral("SOCK"), QStringLiteral("sock"), &broken));
    // A later time is chosen only to show that it is ignored for a broken link.
    part<QTimeEdit>(c, "timePicker")->setTime(QTime(23, 59, 59));
    part<QPlainTextEdit>(c, "text")->setPlainText(QStringLiteral("are you there"));
    // One second of slack on each side of the click for the kept message's timestamp.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    click(c, "sendButton");
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // Two calls: first a packet whose kind is the current status, with flag 0 and no text, over
    // the broken connection; then the message itself, handed over with a later time so that it
    // waits.
    QCOMPARE(f.sender.sent.size(), 2);
    const Sent knock = f.sender.sent.at(0);
    QCOMPARE(knock.kind, quint8(UserTreeModel::StatusBusy));
    QCOMPARE(knock.to, QStringLiteral("SOCK"));
    QCOMPARE(knock.connection, &broken);
    QCOMPARE(knock.flag, quint8(0));
    QVERIFY(knock.text.isEmpty() && !knock.later.isValid());
    const Sent kept = f.sender.sent.at(1);
    QCOMPARE(kept.kind, quint8(0));
    QCOMPARE(kept.flag, quint8(2));
    QCOMPARE(kept.text, QStringLiteral("are you there"));
    QCOMPARE(kept.toName, QStringLiteral("sock"));
    // Kept with the current time, whatever later time was chosen.
    QVERIFY(kept.later >= before && kept.later <= after);
    // Compared word for word, so this test must change with the window's wording.
    QCOMPARE(f.ui.shown, QStringList{QStringLiteral("Couldn't send the message. It will be send as soon as user is online.")});
    flushDeletes();
    // Once the message is kept, the window closes and deletes itself.
    QVERIFY(c.isNull());
}

void TestMessageWindows::refusedSendKeepsWindow_data()
{
    // brokenLink decides whether SOCK's connection has failed; database decides whether the
    // fixture loads settings.
    QTest::addColumn<bool>("brokenLink");
    QTest::addColumn<bool>("database");
    QTest::addColumn<QStringList>("shown");
    // With a database the store says itself why it refused; without one the window says it.
    QTest::newRow("broken link, store refuses") << true << true << QStringList();
    QTest::newRow("on line, no database") << false << false
                                          << QStringList{QStringLiteral("Sorry, couldn't save the message to send later.")};
}

void TestMessageWindows::refusedSendKeepsWindow()
{
    QFETCH(bool, brokenLink);
    QFETCH(bool, database);
    QFETCH(QStringList, shown);
    Fixture f(database);
    // Every attempt to send a message is refused.
    f.sender.refuseMessages = true;
    CPeerConnection broken;
    if (brokenLink)
        broken.connectToPeer(QHostAddress(), QString(), 30007, 1);
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QPointer<CComposeDlg> c = windows.openComposeToUser(
        f.user(QStringLiteral("SOCK"), QStringLiteral("sock"), brokenLink ? &broken : nullptr));
    part<QPlainTextEdit>(c, "text")->setPlainText(QStringLiteral("do not lose me"));
    click(c, "sendButton");

    // Exactly one attempt at the message is recorded.
    QCOMPARE(f.sender.ofKind(0).size(), 1);
    // Never "it will be sent" for a message that was not kept; the text stays for another try.
    QCOMPARE(f.ui.shown, shown);
    flushDeletes();
    // A refused message keeps its window.
    QVERIFY(!c.isNull());
    QCOMPARE(part<QPlainTextEdit>(c, "text")->toPlainText(), QStringLiteral("do not lose me"));
}

void TestMessageWindows::groupSendSkipsOfflineMembers()
{
    // GONE is a member but was never added as a user, so it is off line and gets nothing.
    Fixture f;
    f.user(QStringLiteral("ANN"), QStringLiteral("ann"));
    f.user(QStringLiteral("BEN"), QStringLiteral("ben"));
    const QModelIndex team = f.group(QStringLiteral("Team"),
                                     {QStringLiteral("ANN"), QStringLiteral("GONE"), QStringLiteral("BEN")});
    // The received box starts checked, so every member's copy carries flag 1.
    f.core.settings().setNumber(SettingKey::NotifyRv, 1);
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);

    CComposeDlg* c = windows.openComposeToGroup(team);
    part<QPlainTextEdit>(c, "text")->setPlainText(QStringLiteral("team news"));
    click(c, "sendButton");
    QStringList to;
    for (const Sent& s : f.sender.ofKind(PacketKind::Message)) {
        to.append(s.to);
        QCOMPARE(s.flag, quint8(1));
        QCOMPARE(s.text, QStringLiteral("team news"));
    }
    // Sorted because the order in which members are sent to is not part of what is checked.
    to.sort();
    QCOMPARE(to, (QStringList{QStringLiteral("ANN"), QStringLiteral("BEN")}));

    // "All" reaches everyone on line, once each.
    f.sender.sent.clear();
    // Only ANN and BEN were added on line here, so All reaches those two.
    CComposeDlg* all = windows.openComposeToAll();
    part<QPlainTextEdit>(all, "text")->setPlainText(QStringLiteral("everyone"));
    click(all, "sendButton");
    to.clear();
    for (const Sent& s : f.sender.ofKind(PacketKind::Message))
        to.append(s.to);
    to.sort();
    QCOMPARE(to, (QStringList{QStringLiteral("ANN"), QStringLiteral("BEN")}));

    // A group deleted while its window is open: nothing is sent and the text stays.
    f.sender.sent.clear();
    QPointer<CComposeDlg> orphan = windows.openComposeToGroup(team);
    part<QPlainTextEdit>(orphan, "text")->setPlainText(QStringLiteral("anyone?"));
    // deleteItem reports success for the group.
    QVERIFY(f.tree.deleteItem(team));
    click(orphan, "sendButton");
    flushDeletes();
    // The window still exists after the deferred deletes.
    QVERIFY(orphan);
    QVERIFY(f.sender.sent.isEmpty());
}

// Only a single user can be asked for information.
void TestMessageWindows::infoRequest_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("asked");
    QTest::newRow("user") << "user" << true;
    QTest::newRow("group") << "group" << false;
    QTest::newRow("all") << "all" << false;
}

void TestMessageWindows::infoRequest()
{
    QFETCH(QString, target);
    QFETCH(bool, asked);

    Fixture f;
    CPeerConnection socket;
    const QModelIndex ann = f.user(QStringLiteral("ANN"), QStringLiteral("ann"), &socket);
    const QModelIndex team = f.group(QStringLiteral("Team"), {QStringLiteral("ANN")});
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QPointer<CComposeDlg> c = target == QLatin1String("user")    ? windows.openComposeToUser(ann)
                              : target == QLatin1String("group") ? windows.openComposeToGroup(team)
                                                                 : windows.openComposeToAll();
    // The Info button is enabled only when the target is one user.
    QCOMPARE(part<QAbstractButton>(c, "infoButton")->isEnabled(), asked);
    // Called directly even when the button is disabled, which checks that the method itself sends
    // nothing for a group or all.
    c->requestInfo();
    QCOMPARE(f.sender.sent.size(), asked ? 1 : 0);
    if (asked) {
        const Sent s = f.sender.sent.first();
        // The request goes over ANN's socket and carries neither text nor a recipient name.
        QCOMPARE(s.kind, PacketKind::InfoRequest);
        QCOMPARE(s.to, QStringLiteral("ANN"));
        QCOMPARE(s.connection, &socket);
        QVERIFY(s.text.isEmpty() && s.toName.isEmpty());
    }
    // The compose window stays open for the message.
    flushDeletes();
    QVERIFY(c && c->isVisible());
}

void TestMessageWindows::shownAsPlainText()
{
    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    // Markup in both the text and the nick, with a CR LF line break in the text.
    Packet p = f.message(QStringLiteral("PEER"), 0, QStringLiteral("<img src=x> and <b>bold</b>\r\nline two"));
    p.nick = QStringLiteral("<b>Eve</b>");
    f.queue.append(p);
    windows.ShowNextMessage();
    CReceivedDlg* r = windows.currentReceived();
    QVERIFY(r && r->isVisible());
    QCOMPARE(part<QPlainTextEdit>(r, "senderNick")->toPlainText(), QStringLiteral("<b>Eve</b>"));
    // Markup shows as literal characters, and CR LF shows as a single line break.
    QCOMPARE(part<QPlainTextEdit>(r, "text")->toPlainText(), QStringLiteral("<img src=x> and <b>bold</b>\nline two"));
    QVERIFY(r->windowTitle().startsWith(QStringLiteral("Received new message ")));
    // Only the packet time's minutes and seconds are checked, leaving the date and hour format
    // open.
    QVERIFY2(r->windowTitle().contains(QStringLiteral(":05:09")), qPrintable(r->windowTitle()));
    // Showing the message took it off the queue.
    QVERIFY(f.queue.isEmpty());
}

void TestMessageWindows::readReceiptOnce_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("leave");
    // Four flags times five ways out makes 20 rows, named like "flag 2, esc".
    for (int flag = 0; flag <= 3; ++flag)
        for (const char* how : {"ok", "esc", "close box", "next", "answer"})
            QTest::addRow("flag %d, %s", flag, how) << flag << QString::fromLatin1(how);
}

void TestMessageWindows::readReceiptOnce()
{
    QFETCH(int, flag);
    QFETCH(QString, leave);

    Fixture f;
    CPeerConnection socket;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    // PEER's message carries the flag under test and a socket; OTHER's waits behind it so that
    // Next has somewhere to go.
    Packet first = f.message(QStringLiteral("PEER"), static_cast<quint8>(flag));
    first.connection = &socket;
    f.queue.append(first);
    f.queue.append(f.message(QStringLiteral("OTHER"), 0));
    windows.ShowNextMessage();
    // OneWndR is left unset here, and the single window is the one in use.
    CReceivedDlg* r = windows.singleWindow();
    QVERIFY(r && r->isVisible());
    QCOMPARE(r->messageId(), first.id);
    // Nothing goes back while the message is only shown.
    QVERIFY(f.sender.sent.isEmpty());

    if (leave == QLatin1String("ok"))
        click(r, "okButton");
    else if (leave == QLatin1String("esc"))
        QTest::keyClick(r, Qt::Key_Escape);
    else if (leave == QLatin1String("close box"))
        r->close();
    else if (leave == QLatin1String("next"))
        click(r, "nextButton");
    else
        click(r, "answerButton");
    // Whatever the reader does afterwards with the window, the receipt is not repeated.
    r->ok();
    r->close();
    r->writeAnswer();

    const QList<Sent> receipts = f.receiptsTo(QStringLiteral("PEER"));
    // Only flags with the read bit, 2 and 3, bring a receipt, and it is sent exactly once.
    QCOMPARE(receipts.size(), flag >= 2 ? 1 : 0);
    if (!receipts.isEmpty()) {
        // The receipt carries flag 2 over the original socket, with no text and replyTo "0".
        QCOMPARE(receipts.first().flag, quint8(2));
        QCOMPARE(receipts.first().connection, &socket);
        QVERIFY(receipts.first().text.isEmpty() && receipts.first().replyTo == QLatin1String("0"));
    }
    // OTHER's flag is 0, so every confirmation went to PEER.
    QCOMPARE(f.sender.ofKind(PacketKind::Confirmation).size(), receipts.size());
    // The single window is never destroyed by leaving a message.
    flushDeletes();
    // The single window survives every way of leaving.
    QVERIFY(windows.singleWindow() == r);
}

void TestMessageWindows::nextDecidesByItsOwnFlag()
{
    // ANN asks for nothing, BEN asks for a read receipt and CAT only for a received one.
    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    f.queue.append(f.message(QStringLiteral("ANN"), 0));
    f.queue.append(f.message(QStringLiteral("BEN"), 2));
    f.queue.append(f.message(QStringLiteral("CAT"), 1));
    windows.ShowNextMessage();
    CReceivedDlg* r = windows.singleWindow();
    // Leaving ANN's message sends nothing even though BEN's message, shown next, has the read bit.
    click(r, "nextButton");
    QVERIFY(f.sender.sent.isEmpty());
    QCOMPARE(r->senderComputer(), QStringLiteral("BEN"));
    click(r, "nextButton");
    // Leaving BEN's message with Next sends its receipt.
    QCOMPARE(f.receiptsTo(QStringLiteral("BEN")).size(), 1);
    QCOMPARE(r->senderComputer(), QStringLiteral("CAT"));
    click(r, "okButton");
    // OK on CAT's message, whose flag is 1, sends nothing more, so there is still one packet.
    QCOMPARE(f.sender.sent.size(), 1);
}

void TestMessageWindows::nextCountsDown()
{
    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    // The single window exists, hidden, before any message has come.
    QVERIFY(windows.singleWindow());
    QVERIFY(!windows.singleWindow()->isVisible());
    QVERIFY(!windows.isSingleWindowVisible());
    for (const char* c : {"ANN", "BEN", "CAT"})
        f.queue.append(f.message(QString::fromLatin1(c), 0, QStringLiteral("from %1").arg(QLatin1String(c))));
    windows.ShowNextMessage();
    CReceivedDlg* r = windows.singleWindow();
    QVERIFY(windows.isSingleWindowVisible());
    QPushButton* next = part<QPushButton>(r, "nextButton");
    QVERIFY(next->isVisible());
    // The count is the number of messages waiting behind the shown one: ANN is shown and BEN and
    // CAT wait, so it reads 2.
    QCOMPARE(next->text(), QStringLiteral("2 >>"));
    QVERIFY(next->isEnabled());

    // While the window is on the screen a new message only raises the count; the shown message
    // stays, and an info reply does not count.
    Packet info;
    info.kind = PacketKind::InfoReply;
    info.computer = QStringLiteral("DAN");
    f.queue.append(info);
    // Two more packets arrive, but only DAN's message raises the count, from 2 to 3.
    f.queue.append(f.message(QStringLiteral("DAN"), 0, QStringLiteral("from DAN")));
    windows.ShowNextMessage();
    QCOMPARE(r->senderComputer(), QStringLiteral("ANN"));
    QCOMPARE(next->text(), QStringLiteral("3 >>"));

    const QStringList expected{QStringLiteral("2 >>"), QStringLiteral("1 >>"), QStringLiteral(">>")};
    const QStringList senders{QStringLiteral("BEN"), QStringLiteral("CAT"), QStringLiteral("DAN")};
    // Each Next shows the following sender, and the count falls to 2 and 1 and then to a bare
    // ">>".
    for (int i = 0; i < 3; ++i) {
        click(r, "nextButton");
        QCOMPARE(r->senderComputer(), senders.at(i));
        QCOMPARE(part<QPlainTextEdit>(r, "text")->toPlainText(), QStringLiteral("from %1").arg(senders.at(i)));
        QCOMPARE(next->text(), expected.at(i));
    }
    // With nothing left to read, Next is disabled.
    QVERIFY(!next->isEnabled());
    // The info reply is left for its own window.
    QCOMPARE(f.queue.count(), 1);
    QCOMPARE(f.queue.head()->kind, PacketKind::InfoReply);

    // Closed, the window does not come back without a new message.
    click(r, "okButton");
    // A queue holding only an info reply does not bring the window back.
    windows.ShowNextMessage();
    QVERIFY(!r->isVisible());
}

void TestMessageWindows::multiWindowMode()
{
    Fixture f;
    // With OneWndR at 0 there is no single window; each ShowNextMessage opens a window of its own.
    f.core.settings().setNumber(SettingKey::OneWndR, 0);
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QVERIFY(!windows.singleWindow());
    for (const char* c : {"ANN", "BEN", "CAT"})
        f.queue.append(f.message(QString::fromLatin1(c), 2));
    QList<QPointer<CReceivedDlg>> shown;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!windows.isSingleWindowVisible());
        windows.ShowNextMessage();
        shown.append(windows.currentReceived());
    }
    QVERIFY(f.queue.isEmpty());
    QCOMPARE(shown.at(0)->senderComputer(), QStringLiteral("ANN"));
    QCOMPARE(shown.at(2)->senderComputer(), QStringLiteral("CAT"));
    for (const auto& r : shown) {
        QVERIFY(r->isVisible());
        // Windows opened one per message have no Next button.
        QVERIFY(!part<QPushButton>(r, "nextButton")->isVisible());
    }
    QVERIFY(shown.at(0) != shown.at(1) && shown.at(1) != shown.at(2));
    // Nothing waits: no empty window.
    windows.ShowNextMessage();
    // With nothing waiting, no window opens and the current one stays the last opened.
    QCOMPARE(windows.currentReceived(), shown.at(2).data());

    click(shown.at(1), "okButton");
    click(shown.at(2), "answerButton");
    flushDeletes();
    // OK and Answer both delete a window opened one per message.
    QVERIFY(shown.at(1).isNull());
    QVERIFY(shown.at(2).isNull());
    QVERIFY(shown.at(0));
    // The current window is cleared once the last opened one is gone, even though the first is
    // still open.
    QVERIFY(windows.currentReceived() == nullptr);
    // Only the two windows that were left sent receipts; the one still open has sent none.
    QCOMPARE(f.sender.ofKind(PacketKind::Confirmation).size(), 2);
}

void TestMessageWindows::unreadMarkClearedWhenNothingWaits()
{
    Fixture f;
    const QModelIndex ann = f.user(QStringLiteral("ANN"), QStringLiteral("ann"));
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    f.queue.append(f.message(QStringLiteral("ANN"), 0));
    f.queue.append(f.message(QStringLiteral("ANN"), 0));
    // One blink step shows the unread picture in one of the item's two roles.
    f.tree.BlinkStep();
    const auto blinking = [&] {
        return ann.data(UserTreeModel::ImageRole).toInt() == UserTreeModel::UnreadImage
               || ann.data(UserTreeModel::SelectedImageRole).toInt() == UserTreeModel::UnreadImage;
    };
    QVERIFY(blinking());
    windows.ShowNextMessage();
    // One message from ANN still waits, so the mark stays.
    QVERIFY(blinking());
    click(windows.singleWindow(), "nextButton");
    // After Next nothing from ANN waits, so the mark clears and the item goes back to the on-line
    // picture.
    QVERIFY(!blinking());
    QCOMPARE(ann.data(UserTreeModel::ImageRole).toInt(), int(UserTreeModel::OnlineImage));
}

// AddOld quotes the original with a ">" on each line. The field shows "\n" breaks and the wire
// carries CR LF; without quoting, the field starts empty.
void TestMessageWindows::answer_data()
{
    QTest::addColumn<int>("addOld");
    QTest::addColumn<int>("oneWindow");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("wire");
    QTest::newRow("quoted, single window") << 1 << 1 << ">a\n>b" << ">a\r\n>b";
    QTest::newRow("quoted, own window") << 1 << 0 << ">a\n>b" << ">a\r\n>b";
    QTest::newRow("not quoted") << 0 << 1 << "" << "";
}

void TestMessageWindows::answer()
{
    QFETCH(int, addOld);
    QFETCH(int, oneWindow);
    QFETCH(QString, field);
    QFETCH(QString, wire);

    Fixture f;
    f.core.settings().setNumber(SettingKey::AddOld, addOld);
    f.core.settings().setNumber(SettingKey::OneWndR, oneWindow);
    CPeerConnection socket;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QSignalSpy opened(&windows, &MessageWindows::composeOpened);
    // Flag 3 includes the read bit, and the text's CR LF becomes a line break when quoted.
    Packet p = f.message(QStringLiteral("PEER"), 3, QStringLiteral("a\r\nb"));
    p.connection = &socket;
    f.queue.append(p);
    windows.ShowNextMessage();
    QPointer<CReceivedDlg> r = windows.currentReceived();

    CComposeDlg* c = r->writeAnswer();
    // Opening an answer emits composeOpened exactly once.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(c->target().destination, QStringLiteral("PEER"));
    QCOMPARE(c->target().replyTo, p.id);
    // message() lower-cases the computer for the nick, so the recipient is "peer".
    QCOMPARE(c->target().recipientNick, QStringLiteral("peer"));
    QCOMPARE(c->target().connection.data(), &socket);
    QCOMPARE(part<QPlainTextEdit>(c, "text")->toPlainText(), field);
    QVERIFY(c->isVisible());
    flushDeletes();
    // The single window is hidden and kept; a window of its own is deleted.
    if (oneWindow)
        QVERIFY(r && !r->isVisible());
    else
        QVERIFY(r.isNull());

    // Answering counts as reading, and flag 3 has the read bit.
    QCOMPARE(f.sender.sent.size(), 1); // the read receipt
    part<QPlainTextEdit>(c, "text")->appendPlainText(QStringLiteral("yes"));
    click(c, "sendButton");
    const Sent s = f.sender.sent.last();
    QCOMPARE(s.kind, quint8(0));
    QCOMPARE(s.to, QStringLiteral("PEER"));
    QCOMPARE(s.replyTo, p.id);
    QCOMPARE(s.connection, &socket);
    // appendPlainText puts "yes" on a new line, so ">a\n>b\nyes" goes out as ">a\r\n>b\r\nyes".
    // Unquoted, the field was empty and only "yes" goes out.
    QCOMPARE(s.text, wire.isEmpty() ? QStringLiteral("yes") : wire + QStringLiteral("\r\nyes"));
}

void TestMessageWindows::infoWindows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("computer");
    // The reply's fields are joined with this character. The six shown fields come first, and the
    // last field decides whether the computer name appears.
    const QChar s(0x02);
    const QString disabled = QStringLiteral("Information disabled by user");
    QTest::newRow("nothing filled in")
        << QStringList{"", "", "", "", "", "1.2.3.4", "0"}.join(s)
        << QStringList{"", "", "", "", "", "1.2.3.4"} << "PEER";
    // A last field of "1" hides the computer name behind the disabled text.
    QTest::newRow("computer hidden")
        << QStringList{"Bob Builder", "Works", "Foreman", "B 12", "4711", "1.2.3.4", "1"}.join(s)
        << QStringList{"Bob Builder", "Works", "Foreman", "B 12", "4711", "1.2.3.4"} << disabled;
    // A reply with no separator leaves every field empty and hides the computer name.
    QTest::newRow("no separator") << "garbage" << QStringList{"", "", "", "", "", ""} << disabled;
    QTest::newRow("markup shown as it is")
        << QStringList{"<b>x</b>", "", "", "", "", "1", "0"}.join(s)
        << QStringList{"<b>x</b>", "", "", "", "", "1"} << "PEER";
}

void TestMessageWindows::infoWindows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(QString, computer);

    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    Packet reply;
    reply.kind = PacketKind::InfoReply;
    reply.computer = QStringLiteral("PEER");
    reply.nick = QStringLiteral("Bobby");
    reply.text = text;
    f.queue.append(reply);
    // ShowNextInfo takes the reply off the queue.
    windows.ShowNextInfo();
    QVERIFY(f.queue.isEmpty());
    CUserInfoDlg* w = windows.infoWindow();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Info about user"));
    QCOMPARE(part<QLineEdit>(w, "nickname")->text(), QStringLiteral("Bobby"));
    // Field order in the reply: real name, department, job title, room, phone, version.
    const char* names[] = {"realName", "department", "jobTitle", "room", "phone", "version"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(part<QLineEdit>(w, names[i])->text(), fields.at(i));
    QCOMPARE(part<QLineEdit>(w, "computerName")->text(), computer);
}

void TestMessageWindows::infoWindowsInTurn()
{
    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    for (const char* nick : {"one", "two"}) {
        Packet reply;
        reply.kind = PacketKind::InfoReply;
        reply.computer = QStringLiteral("PEER");
        reply.nick = QString::fromLatin1(nick);
        f.queue.append(reply);
    }
    f.queue.append(f.message(QStringLiteral("PEER"), 0));
    QSignalSpy shown(&windows, &MessageWindows::infoShown);
    // The first call shows "one"; the second, with that window open, moves "two" off the queue to
    // wait.
    windows.ShowNextInfo();
    windows.ShowNextInfo();
    // A message at the head is not an info reply.
    windows.ShowNextInfo();
    // Only the message is left in the queue, one reply waits, and only one info window has been
    // shown.
    QCOMPARE(f.queue.count(), 1);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(windows.waitingInfoCount(), 1);
    QPointer<CUserInfoDlg> first = windows.infoWindow();
    QCOMPARE(part<QLineEdit>(first, "nickname")->text(), QStringLiteral("one"));
    QTest::keyClick(first, Qt::Key_Escape);
    flushDeletes();
    QVERIFY(first.isNull());
    // Closing the first window shows the waiting reply at once.
    QCOMPARE(shown.count(), 2);
    QCOMPARE(part<QLineEdit>(windows.infoWindow(), "nickname")->text(), QStringLiteral("two"));
    click(windows.infoWindow(), "okButton");
    flushDeletes();
    QVERIFY(!windows.infoWindow());
    // After OK nothing is left and nothing waits.
    QCOMPARE(windows.waitingInfoCount(), 0);
}

void TestMessageWindows::colours_data()
{
    QTest::addColumn<bool>("received");
    QTest::newRow("compose") << false;
    QTest::newRow("received") << true;
}

void TestMessageWindows::colours()
{
    QFETCH(bool, received);

    Fixture f;
    Settings& s = f.core.settings();
    // 0x00BBGGRR: pure red, green and blue, so that a swapped byte order shows.
    s.setNumber(received ? SettingKey::ResBC : SettingKey::NewBC, 0x0000FF);
    s.setNumber(received ? SettingKey::ResBCtxt : SettingKey::NewBCtxt, 0x00FF00);
    s.setNumber(received ? SettingKey::ResBCform : SettingKey::NewBCform, 0xFF0000);
    // The font applies only to the message text.
    s.setText(SettingKey::FontName, QStringLiteral("DejaVu Serif"));
    s.setNumber(SettingKey::FontSize, 17);
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QWidget* w = nullptr;
    QWidget* formField = nullptr;
    QWidget* label = nullptr;
    if (received) {
        f.queue.append(f.message(QStringLiteral("PEER"), 0));
        windows.ShowNextMessage();
        w = windows.currentReceived();
        formField = part<QWidget>(w, "senderNick");
        label = part<QWidget>(w, "fromLabel");
    } else {
        w = windows.openComposeToUser(f.user(QStringLiteral("ANN"), QStringLiteral("ann")));
        formField = part<QWidget>(w, "recipientNick");
        label = part<QWidget>(w, "toLabel");
        // The box's text takes the window colour inverted channel by channel: blue, 0 0 255,
        // becomes 255 255 0, yellow.
        QCOMPARE(part<QWidget>(w, "notifyRead")->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    }
    const QWidget* text = part<QWidget>(w, "text");
    QCOMPARE(text->palette().color(QPalette::Base), QColor(Qt::red));
    QCOMPARE(text->palette().color(QPalette::Text), QColor(Qt::green));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(Qt::blue));
    // Statics in the inverse of the window colour.
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    // The nick field takes the window colour as its background and the inverted colour as its
    // text.
    QCOMPARE(formField->palette().color(QPalette::Base), QColor(Qt::blue));
    QCOMPARE(formField->palette().color(QPalette::Text), QColor(Qt::yellow));
    QCOMPARE(text->font().pointSize(), 17);
    QCOMPARE(text->font().families().value(0), QStringLiteral("DejaVu Serif"));
    // The font is the message's only.
    QVERIFY(label->font().pointSize() != 17);
}

void TestMessageWindows::desktopLooks_data()
{
    // Reuses the compose and received rows of colours.
    colours_data();
}

// Nothing stored: the windows look like the rest of the desktop (its palette and UI font).
void TestMessageWindows::desktopLooks()
{
    QFETCH(bool, received);

    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QWidget* w = nullptr;
    if (received) {
        f.queue.append(f.message(QStringLiteral("PEER"), 0));
        windows.ShowNextMessage();
        w = windows.currentReceived();
    } else {
        w = windows.openComposeToUser(f.user(QStringLiteral("ANN"), QStringLiteral("ann")));
    }
    // With no colours or font stored, everything is compared with the application's own palette
    // and font.
    const QPalette desktop = QApplication::palette();
    const QWidget* text = part<QWidget>(w, "text");
    QCOMPARE(text->palette().color(QPalette::Base), desktop.color(QPalette::Base));
    QCOMPARE(text->palette().color(QPalette::Text), desktop.color(QPalette::Text));
    QCOMPARE(w->palette().color(QPalette::Window), desktop.color(QPalette::Window));
    QCOMPARE(w->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
    QCOMPARE(text->font().family(), QApplication::font().family());
    QCOMPARE(text->font().pointSize(), QApplication::font().pointSize());
    // The picture-only button says what it does.
    QCOMPARE(part<QWidget>(w, "infoButton")->toolTip(), QStringLiteral("Info about user"));
}

void TestMessageWindows::singleWindowRemadeForNewColours()
{
    Fixture f;
    MessageWindows windows(f.core, f.sender, f.tree, f.queue);
    QPointer<CReceivedDlg> before = windows.singleWindow();
    f.core.settings().setNumber(SettingKey::ResBC, 0x0000FF);
    // The hidden single window is replaced; the old one is deleted, and the new one takes the new
    // red background.
    windows.reloadAppearance();
    flushDeletes();
    QVERIFY(before.isNull());
    QCOMPARE(part<QWidget>(windows.singleWindow(), "text")->palette().color(QPalette::Base), QColor(Qt::red));

    // A window on the screen is left alone; switching to a window per message drops the hidden one.
    f.queue.append(f.message(QStringLiteral("PEER"), 0));
    windows.ShowNextMessage();
    QPointer<CReceivedDlg> visible = windows.singleWindow();
    // A single window that is on the screen is kept as it is.
    windows.reloadAppearance();
    QCOMPARE(windows.singleWindow(), visible.data());
    f.core.settings().setNumber(SettingKey::OneWndR, 0);
    // With the setting now at 0, OK on the old single window ends with it deleted.
    click(visible, "okButton");
    flushDeletes();
    QVERIFY(visible.isNull());
    windows.reloadAppearance();
    // After the reload with one window per message, no single window is made.
    QVERIFY(!windows.singleWindow());
    QVERIFY(!windows.isSingleWindowVisible());
}

// QTEST_MAIN makes the QApplication and runs every slot, each slot once per row of its data
// function; the moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMessageWindows)
#include "tst_messagewindows.moc"
