// The main window: menus by item kind, status display, closing and ending, the closing steps,
// blinking, idle hiding, placement, group commands and the double-click rules. Offscreen, with
// the engine's start replaced, so nothing goes on the network.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "core/app/appcore.h"
#include "core/app/messengersession.h"
#include "core/mainui/maincontroller.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/store/messagedatabase.h"
#include "core/store/suspendedstore.h"
#include "ui/mainui/idlehider.h"
#include "ui/mainui/incomingviewer.h"
#include "ui/mainui/maindlg.h"
#include "ui/mainui/mainmenus.h"
#include "ui/mainui/mainpreferences.h"
#include "ui/mainui/singlewindows.h"
#include "ui/mainui/treeimages.h"
#include "ui/mainui/usertreeview.h"
#include "ui/chat/cchatdlg.h"
#include "ui/store/carchivedlg.h"
#include "core/chat/chatsession.h"
#include "ui/msgwnd/ccomposedlg.h"
#include "ui/msgwnd/creceiveddlg.h"
#include "ui/msgwnd/cuserinfodlg.h"
#include "ui/msgwnd/messagewindows.h"

namespace {

const WindowRect kWorkArea{0, 0, 1000, 700};

class RecordingUi : public UserInterface
{
public:
    void showMessage(const QString& text, Icon) override { messages.append(text); }
    void ask(const QString& question, std::function<void(bool)> answer) override
    {
        questions.append(question);
        answer(yes);
    }
    QStringList messages;
    QStringList questions;
    bool yes = false;
};

class FakeViewer : public IncomingViewer
{
public:
    bool isSingleWindowVisible() const override { return singleVisible; }
    void ShowNextMessage() override { calls.append(QStringLiteral("next")); }
    void ShowNextInfo() override { calls.append(QStringLiteral("info")); }
    void ShowMessageFrom(const QString& computer) override { calls.append(QStringLiteral("from ") + computer); }
    bool singleVisible = false;
    QStringList calls;
};

Packet messageFrom(const QString& computer)
{
    Packet p;
    p.kind = PacketKind::Message;
    p.computer = computer;
    p.nick = computer.toLower();
    p.text = QStringLiteral("hello");
    return p;
}

} // namespace

class TestMainDlg : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        explicit Fixture(CMainDlg::Tray tray = CMainDlg::Tray::Assumed, bool engineStarts = true,
                         const QStringList& adminLines = {})
        {
            if (!adminLines.isEmpty()) {
                QFile cfg(dir.filePath(QStringLiteral("QMMain.cfg")));
                if (cfg.open(QIODevice::WriteOnly))
                    cfg.write(adminLines.join(QLatin1Char('\n')).toUtf8() + '\n');
            }
            core.setUserInterface(&ui);
            core.LoadSettings();
            CMainDlg::Options options;
            options.tray = tray;
            options.engineStarter = [engineStarts](CNetwork&) { return engineStarts; };
            options.screenSaverQuery = [this] { return screenSaver; };
            options.workArea = [](const WindowRect&) { return kWorkArea; };
            options.applicationActive = [this] { return active; };
            options.notificationService = QStringLiteral("org.quillmere.test.NoNotifications");
            window = std::make_unique<CMainDlg>(core, options);
        }
        void init()
        {
            window->OnInitDialog();
            window->treeView()->setBeeper([this] { ++beeps; });
        }
        UserTreeModel& tree() { return window->session().tree(); }
        QModelIndex addUser(const QString& computer, const QString& nick)
        {
            tree().UpdateUser(computer, nick, UserTreeModel::StatusOnline, nullptr, UserTreeModel::NoChatEvent);
            return tree().FindUserItem(computer);
        }
        QModelIndex rootGroup(const QString& text)
        {
            for (int r = 0; r < tree().rowCount(); ++r)
                if (tree().index(r, 0).data().toString() == text)
                    return tree().index(r, 0);
            return tree().appendItem(QModelIndex(), text, false);
        }

        QTemporaryDir dir;
        CAppCore core{CAppCore::Options{dir.path(), QStringLiteral("SELF"), QStringLiteral("me"), {}}};
        RecordingUi ui;
        bool screenSaver = false;
        bool active = true; // the user works in this program
        int beeps = 0;
        std::unique_ptr<CMainDlg> window;
    };

private Q_SLOTS:
    void contextMenus_data();
    void contextMenus();
    void commandsOffered_data();
    void commandsOffered();
    void statusDisplay_data();
    void statusDisplay();
    void closeAndExit_data();
    void closeAndExit();
    void closingStepsRunOnce();
    void blinkAlternates();
    void idleHiding_data();
    void idleHiding();
    void placement_data();
    void placement();
    void showRequest();
    void groupCommands();
    void sendFileRefused_data();
    void sendFileRefused();
    void drops();
    void doubleClicks();
    void cutNamesHaveTooltips();
    void writeCommands_data();
    void writeCommands();
    void preferencesApplied();
    void queueReachesMessageWindows();
    void trayDoubleClick_data();
    void trayDoubleClick();
    void trayClick_data();
    void trayClick();
    void trayPicture_data();
    void trayPicture();
    void desktopNotifications_data();
    void desktopNotifications();
    void notificationActions();
    void initialVisibility_data();
    void initialVisibility();
    void desktopDefaults_data();
    void desktopDefaults();
    void oneWindowOfEachKind();
};

// ---- menus ----------------------------------------------------------------------------------

void TestMainDlg::contextMenus_data()
{
    QTest::addColumn<QString>("target");   // what is right-clicked
    QTest::addColumn<QList<int>>("items"); // the pop-up's commands, 0 a separator; empty: no menu
    QTest::addColumn<QList<int>>("disabled"); // those that cannot act on the item

    const QList<int> groupMenu{32787, 32788, 32789, 0, 33006, 33007};
    const QList<int> userMenu{32790, 32789, 0, 33008, 33010, 33006, 33007};
    const QList<int> groupMainMenu{32787, 32789, 33006};
    const QList<int> userMainMenu{32790, 0, 33008, 33010, 33006};
    const QList<int> none;
    QTest::newRow("empty space") << "nothing" << groupMainMenu << QList<int>{32789};
    QTest::newRow("All") << "All" << groupMainMenu << QList<int>{32789};
    // "Default" may go: it comes back at the next start.
    QTest::newRow("Default") << "Default" << groupMainMenu << none;
    QTest::newRow("own group") << "Team" << groupMenu << none;
    QTest::newRow("user under All") << "user in All" << userMainMenu << none;
    QTest::newRow("user in a group") << "user in Team" << userMenu << none;
    QTest::newRow("network error line") << "error line" << QList<int>() << none;
}

void TestMainDlg::contextMenus()
{
    QFETCH(QString, target);
    QFETCH(QList<int>, items);
    QFETCH(QList<int>, disabled);

    Fixture f;
    f.init();
    const QModelIndex user = f.addUser(QStringLiteral("PC2"), QStringLiteral("Bob"));
    const QModelIndex team = f.rootGroup(QStringLiteral("Team"));
    f.rootGroup(QStringLiteral("Default"));
    f.tree().appendItem(team, QStringLiteral("Bob"), true, QStringLiteral("PC2"));

    QModelIndex item;
    if (target == QLatin1String("All"))
        item = f.tree().allItem();
    else if (target == QLatin1String("Default") || target == QLatin1String("Team"))
        item = f.rootGroup(target);
    else if (target == QLatin1String("user in All"))
        item = user;
    else if (target == QLatin1String("user in Team"))
        item = f.tree().index(0, 0, f.rootGroup(QStringLiteral("Team")));
    else if (target == QLatin1String("error line")) {
        f.tree().ShowTransportError(32775, 32778, 32779);
        item = f.tree().index(0, 0);
    }

    QMenu* menu = f.window->contextMenuFor(item);
    if (items.isEmpty()) {
        QVERIFY(!menu);
        QVERIFY(!f.window->treeView()->isEnabled());
        return;
    }
    QVERIFY(menu);
    QList<int> shown;
    QList<int> off;
    for (QAction* a : menu->actions()) {
        shown.append(a->isSeparator() ? 0 : a->data().toInt());
        if (!a->isSeparator() && !a->isEnabled())
            off.append(a->data().toInt());
    }
    QCOMPARE(shown, items);
    QCOMPARE(off, disabled);
}

void TestMainDlg::commandsOffered_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("admin"); // lines of QMMain.cfg
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shortcut"); // shown in MainMenu / UserMenu, empty if none

    QTest::newRow("online") << 32785 << QStringList() << true << "Alt+O";
    QTest::newRow("busy") << 32781 << QStringList() << true << "Alt+B";
    QTest::newRow("away") << 32784 << QStringList() << true << "Alt+A";
    QTest::newRow("preferences") << 33004 << QStringList() << true << "Alt+P";
    QTest::newRow("get info") << 32790 << QStringList() << true << "Alt+I";
    QTest::newRow("write to user") << 33008 << QStringList() << true << "Alt+W";
    QTest::newRow("write to all") << 33006 << QStringList() << true << "";
    QTest::newRow("send file") << 33010 << QStringList() << true << "";
    QTest::newRow("common chat") << 33011 << QStringList() << true << "";
    QTest::newRow("archive of messages") << 33003 << QStringList() << true << "";
    QTest::newRow("suspended messages") << 33009 << QStringList() << true << "";
    QTest::newRow("exit") << 57665 << QStringList() << true << "";
    QTest::newRow("exit with NoExit") << 57665 << QStringList{"NoExit=TRUE"} << false << "";
    QTest::newRow("exit with NoExit false") << 57665 << QStringList{"NoExit=FALSE"} << true << "";
}

void TestMainDlg::commandsOffered()
{
    QFETCH(int, command);
    QFETCH(QStringList, admin);
    QFETCH(bool, enabled);
    QFETCH(QString, shortcut);

    Fixture f(CMainDlg::Tray::Assumed, true, admin);
    f.init();
    QCOMPARE(f.window->isCommandEnabled(command), enabled);
    const QList<QAction*> actions = f.window->menus().actions(command);
    QVERIFY(!actions.isEmpty());
    for (QAction* a : actions) {
        QCOMPARE(a->isEnabled(), enabled);
        if (!shortcut.isEmpty() && a->text().contains(QLatin1Char('\t')))
            QCOMPARE(a->text().section(QLatin1Char('\t'), 1), shortcut);
    }
    // A disabled Exit really does nothing.
    if (command == 57665 && !enabled) {
        f.window->OnCommand(57665);
        QVERIFY(!f.window->closingStepsDone());
        QVERIFY(!f.core.IsQuitting());
    }
}

// ---- status ---------------------------------------------------------------------------------

void TestMainDlg::statusDisplay_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("away from the menu") << 32784 << Qt::Key_unknown << 5 << " Status: Away";
    QTest::newRow("busy from the menu") << 32781 << Qt::Key_unknown << 6 << " Status: Busy";
    QTest::newRow("busy, then online") << 32785 << Qt::Key_unknown << 3 << " Status: Online";
    QTest::newRow("Alt+A") << 0 << Qt::Key_A << 5 << " Status: Away";
    QTest::newRow("Alt+B") << 0 << Qt::Key_B << 6 << " Status: Busy";
}

void TestMainDlg::statusDisplay()
{
    QFETCH(int, command);
    QFETCH(Qt::Key, key);
    QFETCH(int, code);
    QFETCH(QString, text);

    Fixture f;
    f.init();
    f.window->OnCommand(32781); // start from busy, so every row is a change
    if (command) {
        f.window->OnCommand(command);
    } else {
        f.window->SetStatus(3);
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window->treeView(), key, Qt::AltModifier);
    }
    QCOMPARE(int(f.window->status()), code);
    QCOMPARE(int(f.window->session().controller().status()), code);
    QCOMPARE(f.window->statusButton()->text(), text);
    QCOMPARE(f.window->statusButton()->toolTip(), text.trimmed());
    QVERIFY(f.window->statusButton()->focusPolicy() & Qt::TabFocus);
    QCOMPARE(f.window->trayToolTip(), QStringLiteral("Quillmere - ") + text.trimmed());
    // Exactly one status item is checked, the one of the new status.
    int checked = 0;
    for (QAction* a : f.window->menus().menu(MainMenus::MainMenu)->actions())
        if (a->isChecked()) {
            ++checked;
            QCOMPARE(f.window->menus().commandIds(MainMenus::MainMenu).value(
                         f.window->menus().menu(MainMenus::MainMenu)->actions().indexOf(a)),
                     code == 3 ? 32785 : code == 5 ? 32784 : 32781);
        }
    QCOMPARE(checked, 1);
}

// ---- ending ---------------------------------------------------------------------------------

void TestMainDlg::closeAndExit_data()
{
    QTest::addColumn<CMainDlg::Tray>("tray");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimized");

    QTest::newRow("close box with a tray hides") << CMainDlg::Tray::Assumed << "close" << false << false << false;
    QTest::newRow("close box without a tray minimizes") << CMainDlg::Tray::None << "close" << false << true << true;
    QTest::newRow("Escape does not close") << CMainDlg::Tray::Assumed << "escape" << false << true << false;
    QTest::newRow("Enter does not close") << CMainDlg::Tray::Assumed << "enter" << false << true << false;
    QTest::newRow("Exit ends") << CMainDlg::Tray::Assumed << "exit" << true << false << false;
    QTest::newRow("updater's quit request ends") << CMainDlg::Tray::Assumed << "quit request" << true << false << false;
}

void TestMainDlg::closeAndExit()
{
    QFETCH(CMainDlg::Tray, tray);
    QFETCH(QString, how);
    QFETCH(bool, ends);
    QFETCH(bool, visible);
    QFETCH(bool, minimized);

    Fixture f(tray);
    f.init();
    QVERIFY(f.window->isVisible());
    QSignalSpy finished(f.window.get(), &CMainDlg::finished);
    if (how == QLatin1String("close")) {
        f.window->close();
    } else if (how == QLatin1String("escape") || how == QLatin1String("enter")) {
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window->treeView(), how == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
    } else if (how == QLatin1String("exit")) {
        f.window->OnCommand(57665);
    } else {
        f.window->RequestQuit();
    }
    QCOMPARE(finished.count(), ends ? 1 : 0);
    QCOMPARE(f.window->closingStepsDone(), ends);
    QCOMPARE(f.core.IsQuitting(), ends);
    QCOMPARE(f.window->isVisible(), visible);
    QCOMPARE(f.window->isMinimized(), minimized);
    QVERIFY(!f.window->session().isShutDown() || ends);
}

void TestMainDlg::closingStepsRunOnce()
{
    Fixture f;
    f.init();
    f.addUser(QStringLiteral("PC2"), QStringLiteral("Bob"));
    QVERIFY(f.core.InsertSuspended(QStringLiteral("PC2"), 0, QStringLiteral("Bob"), QStringLiteral("later"),
                                   QStringLiteral("0"), QDateTime(), true));
    const QModelIndex team = f.tree().addGroup();
    f.tree().setData(team, QStringLiteral("Team"));
    f.window->move(300, 100);
    f.window->resize(180, 260);
    f.window->session().network().incoming().append(messageFrom(QStringLiteral("PC2")));

    QSignalSpy finished(f.window.get(), &CMainDlg::finished);
    f.window->OnCommand(57665);
    f.window->RunClosingSteps();
    f.window->RequestQuit();
    f.window->OnQueryEndSession();
    QCOMPARE(finished.count(), 1);

    // Geometry (the window with its frame) and visibility at the time of Exit.
    const Settings& s = f.core.settings();
    const WindowRect r = f.window->windowRect();
    QCOMPARE(s.number(SettingKey::Fx), r.left);
    QCOMPARE(s.number(SettingKey::Fy), r.top);
    QCOMPARE(s.number(SettingKey::Fxb), r.right);
    QCOMPARE(s.number(SettingKey::Fyb), r.bottom);
    QCOMPARE(s.number(SettingKey::OnScreen), 1);
    // Suspended messages wait off line, the groups are saved, the tick and the queue are gone.
    const QList<SuspendedMessage> rows = SuspendedStore::suspendedMessages(*f.core.database());
    QCOMPARE(rows.size(), 1);
    QVERIFY(!rows.first().online);
    QSqlQuery q(QSqlDatabase::database(f.core.database()->connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT RootName FROM Tree WHERE Deep = 0")));
    QStringList saved;
    while (q.next())
        saved << q.value(0).toString();
    QCOMPARE(saved, QStringList{QStringLiteral("Team")});
    QVERIFY(!f.window->session().controller().isRunning());
    QVERIFY(f.window->session().network().incoming().isEmpty());
    QVERIFY(f.window->session().isShutDown());

    // Destroying the window does not run them again.
    f.window.reset();
    QCOMPARE(finished.count(), 1);
}

// ---- timers ---------------------------------------------------------------------------------

void TestMainDlg::blinkAlternates()
{
    // Messages are not popped up: they wait, and the tray and the sender blink.
    Fixture f;
    f.core.settings().setNumber(SettingKey::NoShowNew, 1);
    f.init();
    const QModelIndex bob = f.addUser(QStringLiteral("PC2"), QStringLiteral("Bob"));
    MainController& controller = f.window->session().controller();
    QCOMPARE(f.window->trayIconId(), 129);

    f.window->session().network().incoming().append(messageFrom(QStringLiteral("PC2")));
    controller.tick();
    QVERIFY(f.window->isBlinking());

    QList<int> trayIcons;
    QList<int> images;
    for (int i = 0; i < 4; ++i) {
        f.window->BlinkStep();
        trayIcons << f.window->trayIconId();
        images << bob.data(UserTreeModel::ImageRole).toInt();
    }
    QCOMPARE(trayIcons, (QList<int>{128, 129, 128, 129}));
    QCOMPARE(f.window->trayWaiting(), 1);
    QCOMPARE(f.window->trayToolTip(), QStringLiteral("Quillmere - Status: Online (1)"));
    QCOMPARE(images, (QList<int>{5, 1, 5, 1}));

    // Nothing waits any more: the blinking stops with the tray's own icon.
    f.window->BlinkStep();
    QCOMPARE(f.window->trayIconId(), 128);
    f.window->session().network().incoming().clear();
    controller.tick();
    QVERIFY(!f.window->isBlinking());
    QCOMPARE(f.window->trayIconId(), 129);
    QCOMPARE(f.window->trayToolTip(), QStringLiteral("Quillmere - Status: Online"));
}

void TestMainDlg::idleHiding_data()
{
    QTest::addColumn<int>("onIdle");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("reactivated");
    QTest::addColumn<int>("interval"); // -1: no timer runs

    QTest::newRow("switched off") << 0 << 30 << false << -1;
    QTest::newRow("no time set") << 1 << 0 << false << -1;
    QTest::newRow("negative time") << 1 << -5 << false << -1;
    QTest::newRow("another application active") << 1 << 30 << false << 30000;
    QTest::newRow("back to this application") << 1 << 30 << true << -1;
    QTest::newRow("longer than a timer holds") << 1 << 5000000 << false << std::numeric_limits<int>::max();
}

void TestMainDlg::idleHiding()
{
    QFETCH(int, onIdle);
    QFETCH(int, seconds);
    QFETCH(bool, reactivated);
    QFETCH(int, interval);

    Fixture f;
    f.core.settings().setNumber(SettingKey::OnIdle, onIdle);
    f.core.settings().setNumber(SettingKey::OnIdleTime, seconds);
    f.init();
    IdleHider& idle = f.window->idleHider();
    idle.onApplicationStateChanged(Qt::ApplicationInactive);
    if (reactivated)
        idle.onApplicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(idle.isPending(), interval >= 0);
    if (interval < 0)
        return;
    QCOMPARE(idle.intervalMs(), interval);
    idle.expire();
    QVERIFY(!idle.isPending());
    QVERIFY(!f.window->isVisible());
    QVERIFY(!f.window->closingStepsDone());
}

// ---- placement ------------------------------------------------------------------------------

void TestMainDlg::placement_data()
{
    QTest::addColumn<WindowRect>("saved");
    QTest::addColumn<WindowRect>("placed");
    QTest::newRow("first start") << WindowRect{} << WindowRect{850, 0, 1000, 200};
    QTest::newRow("saved inside") << WindowRect{100, 120, 300, 420} << WindowRect{100, 120, 300, 420};
    QTest::newRow("saved beyond the right edge") << WindowRect{950, 100, 1150, 400} << WindowRect{890, 100, 1000, 400};
}

void TestMainDlg::placement()
{
    QFETCH(WindowRect, saved);
    QFETCH(WindowRect, placed);

    Fixture f;
    Settings& s = f.core.settings();
    s.setNumber(SettingKey::Fx, saved.left);
    s.setNumber(SettingKey::Fy, saved.top);
    s.setNumber(SettingKey::Fxb, saved.right);
    s.setNumber(SettingKey::Fyb, saved.bottom);
    f.init();
    QCOMPARE(f.window->windowRect(), placed);
    // What is written at the end comes back at the next start unchanged.
    f.window->RunClosingSteps();
    QCOMPARE((WindowRect{s.number(SettingKey::Fx), s.number(SettingKey::Fy), s.number(SettingKey::Fxb),
                         s.number(SettingKey::Fyb)}),
             placed);
}

void TestMainDlg::showRequest()
{
    Fixture f;
    f.core.settings().setNumber(SettingKey::TrayOnly, 1);
    f.init();
    QVERIFY(!f.window->isVisible());
    // The window was moved off the work area meanwhile: shown, it comes back onto it.
    f.window->move(2000, 100);
    QSignalSpy visible(f.window.get(), &CMainDlg::visibilityChanged);
    f.window->ShowMain(true);
    QVERIFY(f.window->isVisible());
    QCOMPARE(visible.count(), 1);
    QCOMPARE(f.window->windowRect().right, kWorkArea.right);
    QVERIFY(f.window->windowRect().left >= kWorkArea.left);
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
}

// ---- tree commands --------------------------------------------------------------------------

void TestMainDlg::groupCommands()
{
    Fixture f;
    f.init();
    UserTreeView* view = f.window->treeView();
    const int roots = f.tree().rowCount();

    f.window->OnCommand(32787); // add group: a new last root item, its name being typed
    QCOMPARE(f.tree().rowCount(), roots + 1);
    const QModelIndex added = f.tree().index(roots, 0);
    QCOMPARE(added.data().toString(), QStringLiteral("New group"));
    QVERIFY(view->isEditing());
    auto* editor = view->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("New group"));
    // Typing a reserved name is refused with the message; the old name stays.
    editor->setText(QStringLiteral("All"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!view->isEditing());
    QCOMPARE(added.data().toString(), QStringLiteral("New group"));
    QCOMPARE(f.ui.messages, QStringList{QStringLiteral("You can't create group with name 'All' or 'Default'")});

    // Rename is refused on "All": no editor opens.
    view->setCurrentIndex(f.tree().allItem());
    view->setCommandItem(f.tree().allItem());
    f.window->OnCommand(32788);
    QVERIFY(!view->isEditing());

    // Delete of "All" does nothing, not even ask; a group goes only when the user says yes.
    f.window->OnCommand(32789);
    QCOMPARE(f.tree().rowCount(), roots + 1);
    QCOMPARE(f.ui.questions, QStringList());
    view->setCurrentIndex(f.tree().index(roots, 0));
    f.window->OnCommand(32789);
    QCOMPARE(f.ui.questions, QStringList{QStringLiteral("Delete the group \"New group\" and everybody in it?")});
    QCOMPARE(f.tree().rowCount(), roots + 1);
    f.ui.yes = true;
    f.window->OnCommand(32789);
    QCOMPARE(f.tree().rowCount(), roots);
    // A user leaves his group without a question.
    const QModelIndex team = f.rootGroup(QStringLiteral("Team"));
    f.tree().appendItem(team, QStringLiteral("Bob"), true, QStringLiteral("PC2"));
    f.ui.questions.clear();
    view->setCurrentIndex(f.tree().index(0, 0, team));
    f.window->OnCommand(32789);
    QCOMPARE(f.tree().rowCount(team), 0);
    QCOMPARE(f.ui.questions, QStringList());
}

void TestMainDlg::sendFileRefused_data()
{
    QTest::addColumn<QString>("item"); // "group", or a user: "mailslot" (no connection), "self"

    QTest::newRow("group") << "group";
    QTest::newRow("user without connection") << "mailslot";
    QTest::newRow("oneself") << "self";
}

void TestMainDlg::sendFileRefused()
{
    // Refused at once, before any file dialog, with the transfer's message.
    QFETCH(QString, item);
    Fixture f;
    f.init();
    QModelIndex target = f.tree().allItem();
    if (item == QLatin1String("mailslot"))
        target = f.addUser(QStringLiteral("PEER"), QStringLiteral("Pat"));
    if (item == QLatin1String("self")) {
        f.tree().UpdateUser(QStringLiteral("SELF"), QStringLiteral("me"), UserTreeModel::StatusOnline,
                            new CPeerConnection(f.window.get()), UserTreeModel::NoChatEvent);
        target = f.tree().FindUserItem(QStringLiteral("SELF"));
    }
    QVERIFY(target.isValid());
    f.window->treeView()->setCommandItem(target);
    f.window->OnCommand(33010);
    QCOMPARE(f.ui.messages, QStringList{QStringLiteral("Couldn't send a file to the current user!")});
    QVERIFY(f.window->findChildren<QDialog*>().isEmpty());
}

void TestMainDlg::drops()
{
    Fixture f;
    f.init();
    UserTreeView* view = f.window->treeView();
    const QModelIndex bob = f.addUser(QStringLiteral("PC2"), QStringLiteral("Bob"));
    const QModelIndex team = f.rootGroup(QStringLiteral("Team"));

    // Onto its own group: refused with a beep.
    view->dropItem(bob, f.tree().allItem());
    QCOMPARE(f.beeps, 1);
    // Onto a group: copied there, the group opened; no beep.
    view->dropItem(bob, team);
    QCOMPARE(f.beeps, 1);
    QCOMPARE(f.tree().rowCount(team), 1);
    QVERIFY(view->isExpanded(team));
    QCOMPARE(f.tree().rowCount(f.tree().allItem()), 1);
    // A dragged item that went away meanwhile drops nothing.
    view->dropItem(QModelIndex(), team);
    QCOMPARE(f.beeps, 1);
    QCOMPARE(f.tree().rowCount(team), 1);
}

void TestMainDlg::doubleClicks()
{
    Fixture f;
    f.init();
    FakeViewer viewer;
    f.window->setIncomingViewer(&viewer);
    UserTreeView* view = f.window->treeView();
    const QModelIndex bob = f.addUser(QStringLiteral("PC2"), QStringLiteral("Bob"));
    f.addUser(QStringLiteral("PC3"), QStringLiteral("Carol"));
    const QModelIndex carol = f.tree().FindUserItem(QStringLiteral("PC3"));
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    QSignalSpy composed(f.window->messageWindows(), &MessageWindows::composeOpened);
    f.window->session().network().incoming().append(messageFrom(QStringLiteral("PC2")));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(bob).center());
    QCOMPARE(viewer.calls, QStringList{QStringLiteral("from PC2")});
    QCOMPARE(composed.count(), 0);
    // No message from Carol: a compose window to her opens.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(carol).center());
    QCOMPARE(viewer.calls, QStringList{QStringLiteral("from PC2")});
    QCOMPARE(composed.count(), 1);
    QCOMPARE(composed.first().first().value<CComposeDlg*>()->target().destination, QStringLiteral("PC3"));
    // A group only opens and closes.
    const QModelIndex all = f.tree().allItem();
    const bool open = view->isExpanded(all);
    // (A real double click starts with a press, which the item view wants to have seen.)
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(all).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(all).center());
    QCOMPARE(view->isExpanded(all), !open);
    QCOMPARE(viewer.calls.size(), 1);
    QCOMPARE(composed.count(), 1);

    // Enter does the same from the keyboard.
    view->setFocus();
    view->setCurrentIndex(bob);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(viewer.calls, (QStringList{QStringLiteral("from PC2"), QStringLiteral("from PC2")}));
    view->setCurrentIndex(carol);
    QTest::keyClick(view, Qt::Key_Enter);
    QCOMPARE(composed.count(), 2);
    view->setCurrentIndex(all);
    const bool expanded = view->isExpanded(all); // (making a user current opened his group)
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(view->isExpanded(all), !expanded);
    QCOMPARE(composed.count(), 2);
}

// A name the narrow window cuts short is told in full by its tooltip; one that fits has none.
void TestMainDlg::cutNamesHaveTooltips()
{
    Fixture f;
    f.init();
    f.window->resize(150, 200);
    const QModelIndex shortName = f.addUser(QStringLiteral("PC2"), QStringLiteral("Bo"));
    const QString longNick = QStringLiteral("Bartholomew Featherstonehaugh-Cholmondeley");
    const QModelIndex longName = f.addUser(QStringLiteral("PC3"), longNick);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    UserTreeView* view = f.window->treeView();
    QTRY_COMPARE(view->cutText(longName), longNick); // once the view has laid out its rows
    QCOMPARE(view->cutText(shortName), QString());
    QCOMPARE(view->cutText(QModelIndex()), QString());
}

void TestMainDlg::writeCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("item"); // the item chosen last
    QTest::addColumn<QString>("destination"); // empty: no compose window

    QTest::newRow("write to all") << 33006 << "user in Team" << "*";
    QTest::newRow("write to the user's group") << 33007 << "user in Team" << "**";
    QTest::newRow("write to this group, nothing chosen") << 33007 << "nothing" << "**";
    QTest::newRow("write to current user") << 33008 << "user in Team" << "PC2";
    QTest::newRow("write to current user on a group") << 33008 << "Team" << "**";
    QTest::newRow("write to current user, nothing chosen") << 33008 << "nothing" << "";
}

void TestMainDlg::writeCommands()
{
    QFETCH(int, command);
    QFETCH(QString, item);
    QFETCH(QString, destination);

    Fixture f;
    f.init();
    f.addUser(QStringLiteral("PC2"), QStringLiteral("Bob"));
    const QModelIndex team = f.rootGroup(QStringLiteral("Team"));
    const QModelIndex member = f.tree().appendItem(team, QStringLiteral("Bob"), true, QStringLiteral("PC2"));
    f.window->treeView()->setCommandItem(item == QLatin1String("Team") ? team
                                         : item == QLatin1String("nothing") ? QModelIndex()
                                                                            : member);
    QSignalSpy composed(f.window->messageWindows(), &MessageWindows::composeOpened);
    f.window->OnCommand(command);
    QCOMPARE(composed.count(), destination.isEmpty() ? 0 : 1);
    if (!destination.isEmpty())
        QCOMPARE(composed.first().first().value<CComposeDlg*>()->target().destination, destination);
}

void TestMainDlg::trayDoubleClick_data()
{
    QTest::addColumn<bool>("queued");
    QTest::addColumn<int>("oneWindow");
    QTest::addColumn<bool>("singleVisible");
    QTest::addColumn<bool>("showsWindow");

    QTest::newRow("nothing waits: the window") << false << 1 << false << true;
    QTest::newRow("a message waits: the message") << true << 1 << false << false;
    QTest::newRow("single window on the screen: the window") << true << 1 << true << true;
    QTest::newRow("several windows: the message") << true << 0 << true << false;
}

void TestMainDlg::trayDoubleClick()
{
    QFETCH(bool, queued);
    QFETCH(int, oneWindow);
    QFETCH(bool, singleVisible);
    QFETCH(bool, showsWindow);

    Fixture f;
    f.core.settings().setNumber(SettingKey::OneWndR, oneWindow);
    f.init();
    FakeViewer viewer;
    viewer.singleVisible = singleVisible;
    f.window->setIncomingViewer(&viewer);
    f.window->ShowMain(false);
    if (queued)
        f.window->session().network().incoming().append(messageFrom(QStringLiteral("PC2")));
    f.window->OnTrayDoubleClick();
    QCOMPARE(f.window->isVisible(), showsWindow);
    QCOMPARE(viewer.calls, showsWindow ? QStringList() : QStringList{QStringLiteral("next")});
}

void TestMainDlg::trayClick_data()
{
    QTest::addColumn<QString>("before"); // shown, hidden, minimised
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("hidden: shown") << "hidden" << false << true << QStringList();
    QTest::newRow("shown: hidden") << "shown" << false << false << QStringList();
    QTest::newRow("minimised: shown") << "minimised" << false << true << QStringList();
    // The click that starts a double click toggles nothing: the double click's own meaning only.
    QTest::newRow("double click: the waiting message") << "hidden" << true << false << QStringList{"next"};
}

void TestMainDlg::trayClick()
{
    QFETCH(QString, before);
    QFETCH(bool, doubleClick);
    QFETCH(bool, visible);
    QFETCH(QStringList, calls);

    Fixture f;
    f.init();
    FakeViewer viewer;
    f.window->setIncomingViewer(&viewer);
    f.window->session().network().incoming().append(messageFrom(QStringLiteral("PC2")));
    if (before == QLatin1String("hidden"))
        f.window->ShowMain(false);
    else if (before == QLatin1String("minimised"))
        f.window->showMinimized();
    f.window->OnTrayActivated(QSystemTrayIcon::Trigger);
    if (doubleClick)
        f.window->OnTrayActivated(QSystemTrayIcon::DoubleClick);
    // Nothing happens before the double-click time is over.
    QCOMPARE(f.window->isVisible(), before != QLatin1String("hidden"));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QCOMPARE(f.window->isVisible() && !f.window->isMinimized(), visible);
    QCOMPARE(viewer.calls, calls);
}

void TestMainDlg::trayPicture_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("waiting");
    QTest::newRow("online") << 3 << 0;
    QTest::newRow("busy") << 6 << 0;
    QTest::newRow("away, one waits") << 5 << 1;
    QTest::newRow("online, twelve wait") << 3 << 12;
}

// The tray shows the own status in its corner and a red mark while messages wait.
void TestMainDlg::trayPicture()
{
    QFETCH(int, status);
    QFETCH(int, waiting);

    // The upper right corner above the status picture, or the lower right one.
    const auto corner = [](const QImage& img, bool top) {
        return top ? img.copy(16, 0, 16, 12) : img.copy(16, 16, 16, 16);
    };
    const QImage plain = TreeImages::icon(TreeImages::TrayIconId).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage img = TreeImages::trayIcon(TreeImages::TrayIconId, quint8(status), waiting).pixmap(32, 32).toImage()
                           .convertToFormat(QImage::Format_ARGB32);
    // The lower right corner carries the status picture: another status, another corner.
    for (int other : {3, 5, 6})
        if (other != status)
            QVERIFY(corner(img, false) != corner(TreeImages::trayIcon(TreeImages::TrayIconId, quint8(other), waiting)
                                                     .pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), false));
    // The upper right corner is red only while something waits.
    const QColor mark = img.pixelColor(32 - 9, 1);
    QCOMPARE(mark.red() > 180 && mark.green() < 60 && mark.blue() < 60, waiting > 0);
    if (waiting == 0)
        QCOMPARE(corner(img, true), corner(plain, true));
}

void TestMainDlg::desktopNotifications_data()
{
    QTest::addColumn<int>("noShowNew");
    QTest::addColumn<int>("noShowAway");
    QTest::addColumn<int>("noShowBusy");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("singleVisible");
    QTest::addColumn<bool>("active");     // the user works in Quillmere
    QTest::addColumn<int>("deskNotify");  // the preference
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body"); // empty: no notification

    const QString longText(300, QLatin1Char('x'));
    const QString cut = QStringLiteral("bob: ") + QString(119, QLatin1Char('x')) + QChar(0x2026);
    QTest::newRow("pops up: no notification") << 0 << 0 << 0 << 3 << false << true << 1 << "hello" << "";
    QTest::newRow("pops up while the user works elsewhere")
        << 0 << 0 << 0 << 3 << false << false << 1 << "hello" << "bob: hello";
    QTest::newRow("never popped up") << 1 << 0 << 0 << 3 << false << true << 1 << "hello\n  there" << "bob: hello there";
    QTest::newRow("held back while away") << 0 << 1 << 0 << 5 << false << true << 1 << "hello" << "bob: hello";
    QTest::newRow("away, only busy holds back") << 0 << 0 << 1 << 5 << false << true << 1 << "hello" << "";
    QTest::newRow("held back while busy") << 0 << 0 << 1 << 6 << false << true << 1 << longText << cut;
    QTest::newRow("single window on the screen") << 1 << 0 << 0 << 3 << true << true << 1 << "hello" << "";
    QTest::newRow("single window behind another program")
        << 1 << 0 << 0 << 3 << true << false << 1 << "hello" << "bob: hello";
    QTest::newRow("switched off") << 1 << 0 << 0 << 3 << false << false << 0 << "hello" << "";
}

// A message the user holds back is announced by the desktop; clicking the notification shows it.
void TestMainDlg::desktopNotifications()
{
    QFETCH(int, noShowNew);
    QFETCH(int, noShowAway);
    QFETCH(int, noShowBusy);
    QFETCH(int, status);
    QFETCH(bool, singleVisible);
    QFETCH(bool, active);
    QFETCH(int, deskNotify);
    QFETCH(QString, text);
    QFETCH(QString, body);

    Fixture f;
    f.active = active;
    f.core.settings().setNumber(SettingKey::DeskNotify, deskNotify);
    f.core.settings().setNumber(SettingKey::NoShowNew, noShowNew);
    f.core.settings().setNumber(SettingKey::NoShowisleave, noShowAway);
    f.core.settings().setNumber(SettingKey::NoShowisbusy, noShowBusy);
    f.init();
    FakeViewer viewer;
    viewer.singleVisible = singleVisible;
    f.window->setIncomingViewer(&viewer);
    f.window->SetStatus(static_cast<quint8>(status));
    QSignalSpy notified(f.window.get(), &CMainDlg::desktopNotified);

    Packet p = messageFrom(QStringLiteral("PC2"));
    p.id = QStringLiteral("20261212120000PC2");
    p.nick = QStringLiteral("bob");
    p.text = text;
    f.window->session().network().DispatchPacket(p);
    QCOMPARE(f.window->session().network().incoming().count(), 1);
    if (body.isEmpty()) {
        QCOMPARE(notified.count(), 0);
        return;
    }
    QCOMPARE(notified.count(), 1);
    QCOMPARE(notified.at(0).at(0).toString(), QStringLiteral("Received new message"));
    QCOMPARE(notified.at(0).at(1).toString(), body);

    f.window->ShowMain(false);
    f.window->OnNotificationClicked();
    QCOMPARE(viewer.calls, QStringList{QStringLiteral("next")});
    QVERIFY(!f.window->isVisible());
    // Read in the meantime: the click brings the window.
    f.window->session().network().incoming().clear();
    f.window->OnNotificationClicked();
    QVERIFY(f.window->isVisible());
}

// "Open" shows the message, "Reply" writes to the sender while the message keeps waiting; a
// chat line in the background is announced too, and its notification opens the chat.
void TestMainDlg::notificationActions()
{
    Fixture f;
    f.active = false;
    f.init();
    FakeViewer viewer;
    f.window->setIncomingViewer(&viewer);
    f.addUser(QStringLiteral("PC2"), QStringLiteral("bob"));
    QSignalSpy composed(f.window->messageWindows(), &MessageWindows::composeOpened);
    f.window->session().network().incoming().append(messageFrom(QStringLiteral("PC2")));
    const DesktopNotifier::Subject message{DesktopNotifier::Subject::Message, QStringLiteral("PC2")};

    f.window->OnNotificationAction(QStringLiteral("reply"), message);
    QCOMPARE(composed.count(), 1);
    QCOMPARE(composed.first().first().value<CComposeDlg*>()->target().destination, QStringLiteral("PC2"));
    QCOMPARE(f.window->session().network().incoming().count(), 1);
    QCOMPARE(viewer.calls, QStringList());
    f.window->OnNotificationAction(QStringLiteral("open"), message);
    f.window->OnNotificationAction(QStringLiteral("default"), message);
    QCOMPARE(viewer.calls, (QStringList{QStringLiteral("next"), QStringLiteral("next")}));
    // A sender no longer in the list: "Reply" shows his message instead.
    f.window->OnNotificationAction(QStringLiteral("reply"), {DesktopNotifier::Subject::Message, QStringLiteral("PC9")});
    QCOMPARE(viewer.calls.size(), 3);
    QCOMPARE(composed.count(), 1);

    QSignalSpy notified(f.window.get(), &CMainDlg::desktopNotified);
    f.window->OnChatLineArrived(QStringLiteral("bob> lunch?"), QStringLiteral("PC2"));
    QCOMPARE(notified.count(), 1);
    QCOMPARE(notified.at(0).at(0).toString(), QStringLiteral("Common chat"));
    QCOMPARE(notified.at(0).at(1).toString(), QStringLiteral("bob> lunch?"));
    f.window->OnNotificationAction(QStringLiteral("default"), {DesktopNotifier::Subject::ChatLine, QStringLiteral("PC2")});
    QVERIFY(f.window->singleWindows().chat() && f.window->singleWindows().chat()->isVisible());
    f.core.settings().setNumber(SettingKey::DeskNotify, 0);
    f.window->OnChatLineArrived(QStringLiteral("bob> hello?"), QStringLiteral("PC2"));
    QCOMPARE(notified.count(), 1);
}

void TestMainDlg::queueReachesMessageWindows()
{
    // The tick hands waiting messages and info replies to the message windows.
    Fixture f;
    f.init();
    MessageWindows& windows = *f.window->messageWindows();
    IncomingQueue& queue = f.window->session().network().incoming();
    QSignalSpy shown(&windows, &MessageWindows::messageShown);
    QSignalSpy cards(&windows, &MessageWindows::infoShown);
    queue.append(messageFrom(QStringLiteral("PC2")));
    queue.append(messageFrom(QStringLiteral("PC3")));
    f.window->session().controller().tick();
    QCOMPARE(shown.count(), 1);
    CReceivedDlg* received = windows.singleWindow();
    QVERIFY(received->isVisible());
    QCOMPARE(received->senderComputer(), QStringLiteral("PC2"));
    // The single window on the screen: the controller asks again, only the count changes.
    f.core.settings().setNumber(SettingKey::NoShowNew, 1);
    f.window->session().controller().tick();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(received->findChild<QPushButton*>(QStringLiteral("nextButton"))->text(), QStringLiteral("1 >>"));

    received->ok();
    Packet reply;
    reply.kind = PacketKind::InfoReply;
    reply.computer = QStringLiteral("PC3");
    reply.nick = QStringLiteral("Carol");
    queue.clear();
    queue.append(reply);
    f.window->session().controller().tick();
    QCOMPARE(cards.count(), 1);
    QVERIFY(windows.infoWindow() && windows.infoWindow()->isVisible());
    QVERIFY(queue.isEmpty());
}

void TestMainDlg::initialVisibility_data()
{
    QTest::addColumn<CMainDlg::Tray>("tray");
    QTest::addColumn<bool>("engineStarts");
    QTest::addColumn<int>("trayOnly");
    QTest::addColumn<int>("onScreen");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("ticking");

    QTest::newRow("defaults") << CMainDlg::Tray::Assumed << true << 0 << 1 << true << false << true;
    QTest::newRow("closed to the tray last time") << CMainDlg::Tray::Assumed << true << 0 << 0 << false << false << true;
    QTest::newRow("tray only") << CMainDlg::Tray::Assumed << true << 1 << 1 << false << false << true;
    QTest::newRow("tray only without a tray") << CMainDlg::Tray::None << true << 1 << 1 << true << true << true;
    QTest::newRow("engine failed: shown, no tick") << CMainDlg::Tray::Assumed << false << 1 << 0 << true << false << false;
}

void TestMainDlg::initialVisibility()
{
    QFETCH(CMainDlg::Tray, tray);
    QFETCH(bool, engineStarts);
    QFETCH(int, trayOnly);
    QFETCH(int, onScreen);
    QFETCH(bool, visible);
    QFETCH(bool, minimized);
    QFETCH(bool, ticking);

    Fixture f(tray, engineStarts);
    f.core.settings().setNumber(SettingKey::TrayOnly, trayOnly);
    f.core.settings().setNumber(SettingKey::OnScreen, onScreen);
    f.init();
    QCOMPARE(f.window->isVisible(), visible);
    QCOMPARE(f.window->isMinimized(), minimized);
    QCOMPARE(f.window->session().controller().isRunning(), ticking);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillmere - me"));
    QCOMPARE(f.window->hasTray(), tray != CMainDlg::Tray::None);
    // An ordinary window with its task bar button, tray or not.
    QCOMPARE(f.window->windowFlags() & Qt::WindowType_Mask, Qt::Window);
}

void TestMainDlg::desktopDefaults_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("nothing stored: the desktop's") << false;
    QTest::newRow("stored values win") << true;
}

// A first start gives an ordinary window in the desktop's font and colours; what the user or
// the administrator stored (the design's looks, always on top) is kept.
void TestMainDlg::desktopDefaults()
{
    QFETCH(bool, stored);

    Fixture f;
    Settings& s = f.core.settings();
    if (stored) {
        s.setNumber(SettingKey::OnTop, 1);
        s.setText(SettingKey::FontName, QStringLiteral("DejaVu Serif"));
        s.setNumber(SettingKey::FontSize, 17);
        s.setNumber(SettingKey::MainBC, 0xC0C0C0);
        s.setNumber(SettingKey::MainBCtxt, 0x0000FF);
    }
    f.init();
    const QWidget* view = f.window->treeView();
    const QPalette desktop = QApplication::palette();
    QCOMPARE(bool(f.window->windowFlags() & Qt::WindowStaysOnTopHint), stored);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillmere - me"));
    QCOMPARE(view->font().family(), stored ? QStringLiteral("DejaVu Serif") : QApplication::font().family());
    QCOMPARE(view->font().pointSize(), stored ? 17 : QApplication::font().pointSize());
    QCOMPARE(view->palette().color(QPalette::Base), stored ? QColor(0xC0, 0xC0, 0xC0) : desktop.color(QPalette::Base));
    QCOMPARE(view->palette().color(QPalette::Text), stored ? QColor(Qt::red) : desktop.color(QPalette::Text));
    // The tree's colours go back to the desktop's when the preferences name none.
    f.window->preferences().setTreeColours(Settings::DesktopColour, Settings::DesktopColour);
    QCOMPARE(view->palette().color(QPalette::Base), desktop.color(QPalette::Base));
}

void TestMainDlg::preferencesApplied()
{
    Fixture f;
    f.init();
    MainPreferences& prefs = f.window->preferences();
    UserTreeView* view = f.window->treeView();
    f.window->OnCommand(32784); // away, to see that the menus keep it

    prefs.setTreeOption(PreferencesTarget::TreeOption::LinesAtRoot, false);
    prefs.setTreeOption(PreferencesTarget::TreeOption::Lines, false);
    prefs.setTreeOption(PreferencesTarget::TreeOption::SingleExpand, true);
    prefs.setTreeOption(PreferencesTarget::TreeOption::HotTracking, false);
    QVERIFY(!view->rootIsDecorated());
    QVERIFY(!view->branchLines());
    QVERIFY(view->singleExpand());
    QVERIFY(!view->hotTracking());

    prefs.setTreeColours(0x00FF0000, 0x000000FF); // 0x00BBGGRR: blue background, red text
    QCOMPARE(view->palette().color(QPalette::Base), QColor(0, 0, 255));
    QCOMPARE(view->palette().color(QPalette::Text), QColor(255, 0, 0));
    prefs.setTreeFont(QString(), 15);
    QCOMPARE(view->font().pointSize(), 15);
    prefs.setTitle(QStringLiteral("New nick"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Quillmere - New nick"));

    prefs.setAlwaysOnTop(true);
    QVERIFY(f.window->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(f.window->isVisible());
    prefs.setAlwaysOnTop(false);
    QVERIFY(!(f.window->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(f.window->isVisible());

    f.window->menus().setEnabled(33003, false); // as without a database
    prefs.rebuildMenus();
    QCOMPARE(f.window->menus().checkedStatus(), 32784);
    QCOMPARE(f.window->statusButton()->text(), QStringLiteral(" Status: Away"));
    QVERIFY(!f.window->isCommandEnabled(33003)); // rebuilt menus keep what is not offered disabled
    QVERIFY(f.window->isCommandEnabled(33011));

    // The own entry leaves the tree at once.
    f.addUser(f.core.GetLocalComputerName(), QStringLiteral("me"));
    QVERIFY(f.tree().FindUserItem(f.core.GetLocalComputerName()).isValid());
    prefs.removeOwnEntry();
    QVERIFY(!f.tree().FindUserItem(f.core.GetLocalComputerName()).isValid());
}

QTEST_MAIN(TestMainDlg)
// ---- chat and viewers -----------------------------------------------------------------------

void TestMainDlg::oneWindowOfEachKind()
{
    Fixture f;
    f.init();
    f.addUser(QStringLiteral("PCA"), QStringLiteral("Ann"));
    SingleWindows& windows = f.window->singleWindows();
    f.window->OnCommand(CMainDlg::CommonChat);
    QPointer<CChatDlg> chat = windows.chat();
    QVERIFY(chat);
    QVERIFY(f.window->session().chat().isOpen());
    f.window->OnCommand(CMainDlg::ArchiveViewer);
    f.window->OnCommand(CMainDlg::SuspendedViewer);
    QPointer<CArchiveDlg> archive = windows.archive();
    QPointer<CArchiveDlg> suspended = windows.suspended();
    QVERIFY(archive && suspended && archive != suspended);
    QCOMPARE(archive->kind(), CArchiveDlg::Kind::Archive);
    QCOMPARE(suspended->kind(), CArchiveDlg::Kind::Suspended);
    // The command again brings the open window up instead of making another.
    chat->showMinimized();
    f.window->OnCommand(CMainDlg::CommonChat);
    f.window->OnCommand(CMainDlg::ArchiveViewer);
    f.window->OnCommand(CMainDlg::SuspendedViewer);
    QCOMPARE(windows.chat(), chat.data());
    QVERIFY(!chat->isMinimized());
    QCOMPARE(windows.archive(), archive.data());
    QCOMPARE(windows.suspended(), suspended.data());
    QCOMPARE(QApplication::topLevelWidgets().count(QPointer<QWidget>(chat).data()), 1);
    // The program ends: the chat is left before the engine stops, the windows go.
    f.window->RunClosingSteps();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.window->session().chat().isOpen());
    QVERIFY(chat.isNull() && archive.isNull() && suspended.isNull());
}

#include "tst_maindlg.moc"
