// The chat window offscreen: keys, the double-click prefix, what the history shows, colours,
// layout, closing, and one window at a time.
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "../core/storetestutil.h"
#include "core/chat/chatsession.h"
#include "core/mainui/treesender.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/packet.h"
#include "ui/chat/cchatdlg.h"
#include "ui/mainui/singlewindows.h"

namespace {

// Records the flag and destination of every send.
class RecordingSender : public TreeSender
{
public:
    bool sendPacket(quint8, const QString& destination, CPeerConnection*, quint8 flag, const QString&,
                    const QString& text, const QString&, const QDateTime&) override
    {
        sent << QStringLiteral("%1|%2|%3").arg(flag).arg(destination, text);
        return true;
    }
    quint8 currentStatus() override { return 3; }
    QStringList sent;
};

// A copy "SELF" (nick Me) that knows Alice (PCA) and Bob (PCB), with Bob in the chat.
struct Fixture
{
    TestHome home;
    UserTreeModel tree;
    RecordingSender sender;
    std::unique_ptr<ChatSession> session;
    std::unique_ptr<SingleWindows> windows;

    explicit Fixture(const std::function<void(Settings&)>& prepare = {})
    {
        CAppCore& core = home.make(QStringLiteral("SELF"));
        if (prepare)
            prepare(core.settings());
        core.LoadSettings();
        core.SetNickname(QStringLiteral("Me"));
        tree.setSender(&sender);
        tree.UpdateUser(QStringLiteral("PCA"), QStringLiteral("Alice"), 3, nullptr, UserTreeModel::NoChatEvent);
        tree.UpdateUser(QStringLiteral("PCB"), QStringLiteral("Bob"), 5, nullptr, UserTreeModel::NoChatEvent);
        session = std::make_unique<ChatSession>(core, tree, sender);
        windows = std::make_unique<SingleWindows>(core, *session);
    }

    CChatDlg* open()
    {
        CChatDlg* w = windows->OpenChat();
        tree.UpdateUser(QStringLiteral("PCB"), QStringLiteral("Bob"), 5, nullptr, PacketFlag::ChatPresent);
        sender.sent.clear();
        return w;
    }

    QStringList historyLines(CChatDlg* w) const
    {
        return w->history()->toPlainText().split(QLatin1Char('\n'));
    }
};

QWidget* child(QWidget* w, const char* name)
{
    return w->findChild<QWidget*>(QLatin1String(name));
}

} // namespace

class TestChatWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingJoins()
    {
        Fixture f;
        CChatDlg* w = f.windows->OpenChat();
        QVERIFY(f.session->isOpen());
        QVERIFY(f.tree.isChatOpen());
        QCOMPARE(w->windowTitle(), QStringLiteral("Common chat"));
        QCOMPARE(static_cast<QPushButton*>(child(w, CChatDlg::CloseName))->text(), QStringLiteral("Exit"));
        QCOMPARE(static_cast<QPushButton*>(child(w, CChatDlg::SendName))->text(), QStringLiteral("OK"));
        QCOMPARE(f.historyLines(w), QStringList{"Me joined the chat"});
        QCOMPARE(f.sender.sent, (QStringList{"5|PCA|", "5|PCB|"}));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("focus"); // object name of the control with the focus
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("inputAfter");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("stillOpen");

        const QString input = QLatin1String(CChatDlg::InputName);
        QTest::newRow("Enter in the input sends") << input << int(Qt::Key_Return) << "" << QStringList{"8|PCB|hi there"} << true;
        QTest::newRow("keypad Enter too") << input << int(Qt::Key_Enter) << "" << QStringList{"8|PCB|hi there"} << true;
        QTest::newRow("Escape in the input clears it") << input << int(Qt::Key_Escape) << "" << QStringList() << true;
        QTest::newRow("Delete in the input clears it") << input << int(Qt::Key_Delete) << "" << QStringList() << true;
        QTest::newRow("Escape in the history closes nothing")
            << QString::fromLatin1(CChatDlg::HistoryName) << int(Qt::Key_Escape) << "hi there" << QStringList() << true;
        QTest::newRow("Escape in the list closes nothing")
            << QString::fromLatin1(CChatDlg::ParticipantsName) << int(Qt::Key_Escape) << "hi there" << QStringList() << true;
        QTest::newRow("Enter in the history sends nothing")
            << QString::fromLatin1(CChatDlg::HistoryName) << int(Qt::Key_Return) << "hi there" << QStringList() << true;
        QTest::newRow("Enter on the send button sends")
            << QString::fromLatin1(CChatDlg::SendName) << int(Qt::Key_Return) << "" << QStringList{"8|PCB|hi there"} << true;
        QTest::newRow("Enter on the close button closes")
            << QString::fromLatin1(CChatDlg::CloseName) << int(Qt::Key_Return) << "" << QStringList{"6|PCB|"} << false;
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, inputAfter);
        QFETCH(QStringList, sent);
        QFETCH(bool, stillOpen);
        Fixture f;
        QPointer<CChatDlg> w = f.open();
        w->input()->setText(QStringLiteral("hi there"));
        w->input()->setCursorPosition(3);
        QWidget* target = w->findChild<QWidget*>(focus);
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.sender.sent, sent);
        QCOMPARE(!w.isNull(), stillOpen);
        QCOMPARE(f.session->isOpen(), stillOpen);
        if (stillOpen) {
            QCOMPARE(w->input()->text(), inputAfter);
            if (!sent.isEmpty())
                QCOMPARE(f.historyLines(w).last(), QStringLiteral("Me> hi there"));
        }
    }

    void doubleClickPrefixesTheName()
    {
        Fixture f;
        CChatDlg* w = f.open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->input()->setText(QStringLiteral("hi"));
        QListView* list = w->participants();
        const QModelIndex bob = list->model()->index(0, 0);
        QCOMPARE(bob.data().toString(), QStringLiteral("Bob"));
        const QPoint at = list->visualRect(bob).center();
        // A double click is a press, a release and a double-click press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w->input()->text(), QStringLiteral("(Bob) hi"));
        QVERIFY(w->input()->hasFocus());
    }

    void participantsShowStatusImages()
    {
        Fixture f;
        CChatDlg* w = f.open();
        f.tree.UpdateUser(QStringLiteral("PCA"), QStringLiteral("Alice"), 6, nullptr, PacketFlag::ChatPresent);
        QAbstractItemModel* m = w->participants()->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Alice"));
        QCOMPARE(m->index(0, 0).data(UserTreeModel::ImageRole).toInt(), int(UserTreeModel::BusyImage));
        QCOMPARE(m->index(1, 0).data(UserTreeModel::ImageRole).toInt(), int(UserTreeModel::AwayImage));
        // The pictures come from the image list the window is given.
        QList<int> asked;
        w->setImageProvider([&asked](int image) {
            asked << image;
            return QIcon();
        });
        m->index(0, 0).data(Qt::DecorationRole);
        m->index(1, 0).data(Qt::DecorationRole);
        QCOMPARE(asked, (QList<int>{UserTreeModel::BusyImage, UserTreeModel::AwayImage}));
    }

    void historyShowsPlainText()
    {
        Fixture f;
        CChatDlg* w = f.open();
        f.session->AppendChatLine(QStringLiteral("Bob> <b>bold</b> &amp; <a href='x'>link</a>"));
        f.session->AppendChatLine(QStringLiteral("Bob> two\r\nlines"));
        QCOMPARE(f.historyLines(w), (QStringList{"Me joined the chat", "Bob> <b>bold</b> &amp; <a href='x'>link</a>",
                                                 "Bob> two", "lines"}));
    }

    void colours_data()
    {
        QTest::addColumn<int>("chatBC");
        QTest::addColumn<int>("chatBCtxt");
        QTest::addColumn<int>("chatBCform");
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("windowText");

        QTest::newRow("defaults") << 0xFFFFFF << 0 << 0xC0C0C0 << QColor(Qt::white) << QColor(Qt::black)
                                  << QColor(0xC0, 0xC0, 0xC0) << QColor(0x3F, 0x3F, 0x3F);
        QTest::newRow("black form: statics white on black")
            << 0xFFFFFF << 0 << 0 << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("blue-green-red order") << 0xFF0000 << 0x0000FF << 0x00FF00 << QColor(0, 0, 255)
                                              << QColor(255, 0, 0) << QColor(0, 255, 0) << QColor(255, 0, 255);
    }
    void colours()
    {
        QFETCH(int, chatBC);
        QFETCH(int, chatBCtxt);
        QFETCH(int, chatBCform);
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QFETCH(QColor, window);
        QFETCH(QColor, windowText);
        Fixture f([&](Settings& s) {
            s.setNumber(SettingKey::ChatBC, chatBC);
            s.setNumber(SettingKey::ChatBCtxt, chatBCtxt);
            s.setNumber(SettingKey::ChatBCform, chatBCform);
            s.setText(SettingKey::FontName, QStringLiteral("Courier"));
            s.setNumber(SettingKey::FontSize, 13);
        });
        CChatDlg* w = f.open();
        for (QWidget* area : {static_cast<QWidget*>(w->history()), static_cast<QWidget*>(w->input()),
                              static_cast<QWidget*>(w->participants())}) {
            QCOMPARE(area->palette().color(QPalette::Base), base);
            QCOMPARE(area->palette().color(QPalette::Text), text);
        }
        QCOMPARE(w->palette().color(QPalette::Window), window);
        QCOMPARE(w->palette().color(QPalette::WindowText), windowText);
        QCOMPARE(w->history()->font().family(), QStringLiteral("Courier"));
        QCOMPARE(w->input()->font().pointSize(), 13);
    }

    void layout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("opening size") << QSize(480, 292);
        QTest::newRow("large") << QSize(1000, 700);
    }
    void layout()
    {
        QFETCH(QSize, size);
        Fixture f;
        CChatDlg* w = f.open();
        w->resize(size);
        const int W = size.width();
        const int H = size.height();
        const int e = w->input()->height();
        QVERIFY(e > 0);
        QCOMPARE(w->history()->geometry(), QRect(0, 0, W - 125, H - e - 1));
        QCOMPARE(w->participants()->geometry(), QRect(W - 124, 0, 124, H - e - 1));
        QCOMPARE(w->input()->geometry(), QRect(0, H - e, W - 143, e));
        QCOMPARE(child(w, CChatDlg::SendName)->geometry(), QRect(W - 142, H - e, 25, e));
        QCOMPARE(child(w, CChatDlg::CloseName)->geometry(), QRect(W - 55, H - e, 55, e));
    }

    void closeButtonLeavesTheChat()
    {
        Fixture f;
        QPointer<CChatDlg> w = f.open();
        static_cast<QPushButton*>(child(w, CChatDlg::CloseName))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        QVERIFY(!f.session->isOpen());
        QVERIFY(!f.tree.isChatOpen());
        QCOMPARE(f.sender.sent, QStringList{"6|PCB|"});
        // Closed, nothing reaches a chat any more: a joiner is not answered.
        f.tree.UpdateUser(QStringLiteral("PCA"), QStringLiteral("Alice"), 3, nullptr, PacketFlag::ChatJoined);
        QCOMPARE(f.sender.sent, QStringList{"6|PCB|"});
    }

    void oneWindowAtATime()
    {
        Fixture f;
        CChatDlg* first = f.windows->OpenChat();
        first->showMinimized();
        CChatDlg* again = f.windows->OpenChat();
        QCOMPARE(again, first);
        QVERIFY(!again->isMinimized());
        QCOMPARE(f.sender.sent.count(QStringLiteral("5|PCA|")), 1); // joined once
        QPointer<CChatDlg> gone = first;
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
        CChatDlg* fresh = f.windows->OpenChat();
        QVERIFY(fresh);
        QCOMPARE(f.historyLines(fresh), QStringList{"Me joined the chat"});
    }
};

QTEST_MAIN(TestChatWindow)
#include "tst_chatwindow.moc"
