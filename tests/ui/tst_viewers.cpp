// The archive and suspended-messages viewers offscreen: what they list, picking a day,
// searching, deleting a waiting message, Escape, layout, and one window of each at a time.
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include "../core/storetestutil.h"
#include "core/chat/chatsession.h"
#include "core/mainui/treesender.h"
#include "core/mainui/usertreemodel.h"
#include "core/store/archivestore.h"
#include "core/store/messagedatabase.h"
#include "core/store/messagelistmodel.h"
#include "core/store/suspendedstore.h"
#include "ui/mainui/singlewindows.h"
#include "ui/store/carchivedlg.h"

namespace {

class NoSender : public TreeSender
{
public:
    bool sendPacket(quint8, const QString&, CPeerConnection*, quint8, const QString&, const QString&,
                    const QString&, const QDateTime&) override
    {
        return true;
    }
    quint8 currentStatus() override { return 3; }
};

// Answers every question as told, and remembers the questions and messages.
class ScriptedUi : public UserInterface
{
public:
    void showMessage(const QString& text, Icon) override { messages << text; }
    void ask(const QString& text, std::function<void(bool)> answer) override
    {
        questions << text;
        answer(yes);
    }
    bool yes = true;
    QStringList questions;
    QStringList messages;
};

struct Fixture
{
    TestHome home;
    ScriptedUi ui;
    UserTreeModel tree;
    NoSender sender;
    std::unique_ptr<ChatSession> chat;
    std::unique_ptr<SingleWindows> windows;

    explicit Fixture(bool withDatabase = true)
    {
        CAppCore& core = home.make(QStringLiteral("SELF"));
        core.setUserInterface(&ui);
        if (!withDatabase)
            home.writeFile(QStringLiteral("QMMail.db"), "this is no database");
        core.LoadSettings();
        chat = std::make_unique<ChatSession>(core, tree, sender);
        windows = std::make_unique<SingleWindows>(core, *chat);
    }
    MessageDatabase& db() { return *home.core->database(); }

    void archive(const QDateTime& when, const QString& from, const QString& toName, const QString& text)
    {
        ArchivedMessage m;
        m.dateTime = when;
        m.senderName = from;
        m.senderMachine = QStringLiteral("PCA");
        m.to = QStringLiteral("SELF");
        m.toName = toName;
        m.message = text;
        m.id = when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("PCA");
        m.replyTo = QStringLiteral("0");
        QVERIFY(ArchiveStore::insert(db(), m));
    }
};

QStringList rows(const QAbstractItemModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList headers(const QAbstractItemModel& m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal).toString();
    return out;
}

QString timeText(const QDateTime& t, bool withDate)
{
    return MessageDatabase::VariantToText(QVariant(t), !withDate);
}

template <typename T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

} // namespace

class TestViewers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void archiveOpensOnToday()
    {
        Fixture f;
        const QDateTime morning(QDate::currentDate(), QTime(9, 15, 0));
        const QDateTime yesterday = morning.addDays(-1);
        f.archive(morning.addSecs(60), QStringLiteral("Bob"), QStringLiteral("Me"), QStringLiteral("one\r\ntwo\r\nthree"));
        f.archive(morning, QStringLiteral("Ann"), QStringLiteral("Me"), QStringLiteral("first"));
        f.archive(yesterday, QStringLiteral("Ann"), QStringLiteral("Me"), QStringLiteral("old"));
        CArchiveDlg* w = f.windows->OpenArchive();
        QCOMPARE(w->windowTitle(), QStringLiteral("Messages for current day"));
        QCOMPARE(headers(w->model()), (QStringList{"Time", "From", "To", "Message"}));
        // In time order; a message of three lines takes three rows, the others only on the first.
        QCOMPARE(rows(w->model()), (QStringList{timeText(morning, false) + "|Ann|Me|first",
                                                timeText(morning.addSecs(60), false) + "|Bob|Me|one",
                                                "|||two", "|||three"}));
        // Every column is at least as wide as its header's text.
        for (int c = 0; c < 4; ++c)
            QVERIFY(w->list()->columnWidth(c) >= w->list()->header()->sectionSizeHint(c));

        // Another day picked in the date field and OK.
        child<QDateEdit>(w, CArchiveDlg::DateName)->setDate(yesterday.date());
        child<QPushButton>(w, CArchiveDlg::ShowDayName)->click();
        QCOMPARE(rows(w->model()), QStringList{timeText(yesterday, false) + "|Ann|Me|old"});
        QCOMPARE(w->windowTitle(), QStringLiteral("Messages for ") + QLocale().toString(yesterday.date(), QLocale::ShortFormat));

        // A day without messages: the four headers and no rows.
        w->ShowDay(QDate(2001, 1, 1));
        QCOMPARE(headers(w->model()), (QStringList{"Time", "From", "To", "Message"}));
        QCOMPARE(w->model().rowCount(), 0);
    }

    void searchAcrossDays()
    {
        Fixture f;
        const QDateTime t1(QDate(2023, 4, 1), QTime(8, 0));
        const QDateTime t2(QDate(2024, 2, 9), QTime(17, 30));
        f.archive(t1, QStringLiteral("Ann"), QStringLiteral("Me"), QStringLiteral("budget meeting"));
        f.archive(t2, QStringLiteral("Bob"), QStringLiteral("Me"), QStringLiteral("the Budget\r\nis done"));
        f.archive(t2.addSecs(5), QStringLiteral("Bob"), QStringLiteral("Me"), QStringLiteral("lunch?"));
        CArchiveDlg* w = f.windows->OpenArchive();
        QLineEdit* search = child<QLineEdit>(w, CArchiveDlg::SearchName);
        search->setText(QStringLiteral("budget"));
        // Enter in the search field searches; it does not show the picked day instead.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(rows(w->model()), (QStringList{timeText(t2, true) + "|Bob|Me|the Budget", "|||is done",
                                                timeText(t1, true) + "|Ann|Me|budget meeting"}));
        QCOMPARE(w->windowTitle(), QStringLiteral("Messages containing \"budget\""));
    }

    void suspendedViewer()
    {
        Fixture f;
        const QDate day(2030, 6, 1);
        QVERIFY(f.home.core->InsertSuspended("PCB", 0, "Bob", "at ten", "0", QDateTime(day, QTime(10, 0)), false));
        QVERIFY(f.home.core->InsertSuspended("PCB", 0, "Bob", "at nine\r\nsecond line", "0",
                                             QDateTime(day, QTime(9, 0)), false));
        CArchiveDlg* w = f.windows->OpenSuspended();
        QCOMPARE(w->windowTitle(), QStringLiteral("Suspended messages"));
        QCOMPARE(headers(w->model()), (QStringList{"Time to send", "To", "Message"}));
        // By due time; the display name, not the computer name.
        QCOMPARE(rows(w->model()), (QStringList{timeText(QDateTime(day, QTime(9, 0)), true) + "|Bob|at nine",
                                                "||second line",
                                                timeText(QDateTime(day, QTime(10, 0)), true) + "|Bob|at ten"}));
        for (const char* hidden : {CArchiveDlg::PromptName, CArchiveDlg::DateName, CArchiveDlg::ShowDayName,
                                   CArchiveDlg::SearchName, CArchiveDlg::FindName})
            QVERIFY(!child<QWidget>(w, hidden)->isVisibleTo(w));

        // A snapshot: a row stored later is not listed until the viewer opens again.
        QVERIFY(f.home.core->InsertSuspended("PCB", 0, "Bob", "later", "0", QDateTime(day, QTime(8, 0)), false));
        QCOMPARE(w->model().recordCount(), 2);
    }

    void emptySuspendedTable()
    {
        Fixture f;
        CArchiveDlg* w = f.windows->OpenSuspended();
        QCOMPARE(headers(w->model()), (QStringList{"Time to send", "To", "Message"}));
        QCOMPARE(w->model().rowCount(), 0);
        QVERIFY(!child<QPushButton>(w, CArchiveDlg::DeleteName)->isEnabled());
    }

    void deleteWaitingMessage_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("sentMeanwhile");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("notices");
        QTest::newRow("confirmed") << true << false << QStringList{"keep"} << 1 << 0;
        QTest::newRow("refused") << false << false << QStringList{"keep", "drop\r\nline"} << 2 << 0;
        QTest::newRow("sent while the viewer was open") << true << true << QStringList{"keep"} << 1 << 1;
    }
    void deleteWaitingMessage()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, sentMeanwhile);
        QFETCH(QStringList, stored);
        QFETCH(int, listed);
        QFETCH(int, notices);
        Fixture f;
        const QDateTime due = QDateTime::currentDateTime().addDays(1);
        QVERIFY(f.home.core->InsertSuspended("PCB", 0, "Bob", "keep", "0", due, false));
        QVERIFY(f.home.core->InsertSuspended("PCB", 0, "Bob", "drop\r\nline", "0", due.addSecs(60), false));
        CArchiveDlg* w = f.windows->OpenSuspended();
        QPushButton* del = child<QPushButton>(w, CArchiveDlg::DeleteName);
        QVERIFY(del->isVisibleTo(w));
        QVERIFY(!del->isEnabled());
        // The second line of "drop" is selected: it belongs to that message.
        w->list()->setCurrentIndex(w->model().index(2, 0));
        QVERIFY(del->isEnabled());
        if (sentMeanwhile)
            SuspendedStore::deleteSuspended(f.db(), SuspendedStore::suspendedMessages(f.db()).at(1).rowId);
        f.ui.yes = confirm;
        del->click();
        QCOMPARE(f.ui.questions.size(), 1);
        QStringList texts;
        for (const SuspendedMessage& m : SuspendedStore::suspendedMessages(f.db()))
            texts << m.message;
        if (!sentMeanwhile)
            QCOMPARE(texts, stored);
        QCOMPARE(w->model().recordCount(), listed);
        QCOMPARE(f.ui.messages.size(), notices);
    }

    void closedDatabaseShowsNoColumns()
    {
        Fixture f(false);
        QVERIFY(!f.home.core->IsDatabaseOpen());
        for (CArchiveDlg* w : {f.windows->OpenArchive(), f.windows->OpenSuspended()}) {
            QCOMPARE(w->model().columnCount(), 0);
            w->ShowDay(QDate::currentDate());
            w->Search(QStringLiteral("anything"));
            QCOMPARE(w->model().columnCount(), 0);
        }
    }

    void escapeCloses_data()
    {
        QTest::addColumn<bool>("suspended");
        QTest::newRow("archive") << false;
        QTest::newRow("suspended") << true;
    }
    void escapeCloses()
    {
        QFETCH(bool, suspended);
        Fixture f;
        QPointer<CArchiveDlg> w = suspended ? f.windows->OpenSuspended() : f.windows->OpenArchive();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::keyClick(w->list(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void oneViewerOfEachKind()
    {
        Fixture f;
        CArchiveDlg* archive = f.windows->OpenArchive();
        CArchiveDlg* suspended = f.windows->OpenSuspended();
        QVERIFY(archive != suspended);
        archive->showMinimized();
        QCOMPARE(f.windows->OpenArchive(), archive);
        QVERIFY(!archive->isMinimized());
        QCOMPARE(f.windows->OpenSuspended(), suspended);
        QPointer<CArchiveDlg> gone = archive;
        archive->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
        QVERIFY(f.windows->OpenArchive() != nullptr);
        QCOMPARE(f.windows->archive()->kind(), CArchiveDlg::Kind::Archive);
    }

    void layout_data()
    {
        QTest::addColumn<bool>("suspended");
        QTest::addColumn<QSize>("size"); // empty: as the window opens
        QTest::newRow("archive, opening size") << false << QSize();
        QTest::newRow("archive, large") << false << QSize(900, 600);
        QTest::newRow("suspended, opening size") << true << QSize();
        QTest::newRow("suspended, large") << true << QSize(900, 600);
    }
    void layout()
    {
        QFETCH(bool, suspended);
        QFETCH(QSize, size);
        Fixture f;
        CArchiveDlg* w = suspended ? f.windows->OpenSuspended() : f.windows->OpenArchive();
        if (size.isValid())
            w->resize(size);
        size = w->size();
        // The list fills the window but for the column of controls at the right (95 pixels
        // in the template, wider when the date field needs it).
        QWidget* close = child<QWidget>(w, CArchiveDlg::CloseName);
        QCOMPARE(close->geometry().right(), size.width() - 6);
        QCOMPARE(close->height(), 50);
        QCOMPARE(w->list()->geometry(), QRect(0, 0, size.width() - close->width() - 7, size.height()));
        QVERIFY(close->width() >= 88);
        if (suspended)
            QCOMPARE(w->list()->width(), size.width() - 95);
        else
            QVERIFY(child<QWidget>(w, CArchiveDlg::DateName)->width() >= child<QWidget>(w, CArchiveDlg::DateName)->sizeHint().width());
        QList<const char*> column{CArchiveDlg::CloseName, CArchiveDlg::DeleteName};
        if (suspended)
            QCOMPARE(close->y(), 5);
        else
            column = {CArchiveDlg::PromptName, CArchiveDlg::DateName, CArchiveDlg::ShowDayName, CArchiveDlg::CloseName,
                      CArchiveDlg::SearchPromptName, CArchiveDlg::SearchName, CArchiveDlg::FindName};
        // The controls at the right of the list stack in their order without overlapping, and
        // all of them fit in the window.
        QWidget* previous = nullptr;
        for (const char* name : column) {
            QWidget* c = child<QWidget>(w, name);
            QVERIFY2(c->x() > w->list()->geometry().right(), name);
            QVERIFY2(c->geometry().bottom() < size.height(), name);
            if (previous)
                QVERIFY2(c->y() > previous->geometry().bottom(), name);
            previous = c;
        }
    }
};

QTEST_MAIN(TestViewers)
#include "tst_viewers.moc"
