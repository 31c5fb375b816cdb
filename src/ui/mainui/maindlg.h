// The main window: the user tree, the status button, the pop-up menus, the tray icon, the
// timers and the ways the program ends. The running messenger behind it (tree, network engine,
// status) is a MessengerSession; this window shows it and forwards what the user does.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/mainui/windowrect.h"
#include "ui/mainui/aboutdialog.h"
#include "ui/mainui/desktopnotifier.h"

class CAppCore;
class IdleHider;
class IncomingViewer;
class MainMenus;
class FileTransferUi;
class MainPreferences;
class MessageWindows;
class MessageWindowsViewer;
class MessengerSession;
class NotificationSound;
class QMenu;
class QTimer;
class QToolButton;
class ScreenSaverProbe;
class SingleWindows;
class UserTreeView;
class CNetwork;
struct Packet;

class CMainDlg : public QWidget
{
    Q_OBJECT
public:
    // Command ids of the menus and the status button.
    enum Command {
        StatusButton = 32774,
        SetBusy = 32781,
        SetAway = 32784,
        SetOnline = 32785,
        AddGroup = 32787,
        RenameGroup = 32788,
        DeleteItem = 32789,
        GetInfo = 32790,
        ShowWindow = 32791,
        ArchiveViewer = 33003,
        Preferences = 33004,
        WriteToAll = 33006,
        WriteToGroup = 33007,
        WriteToUser = 33008,
        SuspendedViewer = 33009,
        SendFile = 33010,
        CommonChat = 33011,
        About = 57664,
        Exit = 57665,
        Help = 57670,
    };

    enum class Tray {
        Auto,     // the system tray when the desktop has one
        Assumed,  // tests: behave as with a tray, without showing an icon
        None,     // behave as on a desktop without a tray
    };

    struct Options
    {
        Tray tray = Tray::Auto;
        // Replaces the start of the transports (tests: no sockets); its answer is taken as
        // whether the engine started.
        std::function<bool(CNetwork&)> engineStarter;
        // Replaces the screen saver question (default: the desktop's, over the session bus).
        std::function<bool()> screenSaverQuery;
        // Replaces the work area of the screen (tests).
        std::function<WindowRect(const WindowRect& around)> workArea;
        // Replaces whether the user works in this program right now (tests); by default the
        // application's state.
        std::function<bool()> applicationActive;
        // The bus name of the notification service (tests name one that nobody owns, so that
        // no real desktop is disturbed).
        QString notificationService = QStringLiteral("org.freedesktop.Notifications");
    };

    explicit CMainDlg(CAppCore& core, QWidget* parent = nullptr);
    CMainDlg(CAppCore& core, const Options& options, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Builds the window's content, loads the groups, starts the engine and decides whether the
    // window is shown. Called once, right after construction.
    void OnInitDialog();

    // Runs a menu command (menus, keys, status button, tray menu); a disabled one does nothing.
    void OnCommand(int id);
    bool isCommandEnabled(int id) const;

    void SetStatus(quint8 code);
    // Shows the status again in the current language (after a language change), and sends it.
    void ReapplyStatus();
    quint8 status() const;

    // Shows and activates the window on the work area, or hides it.
    void ShowMain(bool show);
    // Where the window goes out of sight: into the tray, or down to the task bar where the
    // desktop has no tray.
    void HideToTray();

    // The incoming queue's head is to be shown by the viewer: the message windows, or what a
    // test puts in their place.
    void ShowNextMessage();
    void ShowNextInfo();
    void setIncomingViewer(IncomingViewer* viewer) { m_viewer = viewer; }
    // The compose, received-message and information windows.
    MessageWindows* messageWindows() const { return m_messages; }
    IncomingViewer* incomingViewer() const { return m_viewer; }

    // The updater's request and the termination signals: end the program now, in order.
    void RequestQuit();
    // The desktop session is about to end: what must survive it is written now (geometry,
    // groups); the leaving notice goes out when the program really ends.
    void OnQueryEndSession();
    // The closing steps, once whatever asks for them: tray icon removed, geometry and
    // visibility written, suspended messages off line, groups saved, engine stopped with one
    // leaving notice, queue emptied.
    void RunClosingSteps();
    bool closingStepsDone() const { return m_closed; }

    // What the preferences change in the window.
    void RebuildMenus();
    void SetAlwaysOnTop(bool on);
    void SetTreeColours(quint32 background, quint32 text);
    // "Quillmere - <nick>": the task bar and the window switcher name the program first.
    void SetTitle(const QString& nickname);
    void SetTreeFont(const QString& face, int pointSize);
    MainPreferences& preferences() const { return *m_preferences; }
    // The chat window and the two viewers, one of each (commands 33011, 33003, 33009).
    SingleWindows& singleWindows() const { return *m_windows; }

    // The pop-up a right click on `item` shows (none: empty space).
    QMenu* contextMenuFor(const QModelIndex& item) const;

    // A message was received: unless the user sees it (popped up, or joining the single window
    // on the screen, while he works in this program), the desktop shows a notification with
    // "Open" and "Reply"; where no notification server runs, the tray's balloon or the task
    // bar's attention. The message waits as always, so nothing depends on the notification.
    void OnMessageArrived(const Packet& packet);
    // A chat line from another computer while the chat window is in the background.
    void OnChatLineArrived(const QString& line, const QString& computer);
    // The notification was clicked ("Open"): the waiting message, else the window.
    void OnNotificationClicked();
    // An action of a notification: "default" and "open" show, "reply" writes to the sender.
    void OnNotificationAction(const QString& action, const DesktopNotifier::Subject& subject);

    // The tray icon was clicked: a single click (StatusNotifier hosts activate with one) shows
    // or hides the window once the double-click time has passed without a second click.
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void OnTrayClick();
    // The tray double click: the window, or the message that waits.
    void OnTrayDoubleClick();
    // One step of the 250 ms blink (public for tests).
    void BlinkStep();

    MessengerSession& session() const { return *m_session; }
    // The file dialogs and progress ("Send file", and offers accepted while the window runs).
    FileTransferUi& files() const { return *m_files; }
    UserTreeView* treeView() const { return m_tree; }
    MainMenus& menus() const { return *m_menus; }
    QToolButton* statusButton() const { return m_statusButton; }
    IdleHider& idleHider() const { return *m_idle; }
    NotificationSound& sounds() const { return *m_sound; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    bool hasTray() const { return m_hasTray; }
    QString trayToolTip() const { return m_trayTip; }
    int trayIconId() const { return m_trayIconId; }
    // The number the tray's picture and tip show: entries waiting in the incoming queue.
    int trayWaiting() const;
    bool isBlinking() const;
    // The rectangle written to Fx, Fy, Fxb, Fyb: the window with its frame.
    WindowRect windowRect() const;
    AboutDialog* aboutDialog() const { return m_about; }

Q_SIGNALS:
    void statusShown(quint8 code);
    // A desktop notification was asked for (title, text). Emitted for every one, whichever
    // way the desktop shows it.
    void desktopNotified(const QString& title, const QString& text);
    void visibilityChanged(bool visible);
    // The closing steps ran: the event loop may end.
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildMenus();
    void applyTreeLooks();
    void placeWindow(const WindowRect& frame);
    WindowRect workAreaFor(const WindowRect& frame) const;
    void saveGeometry();
    void showStatus(quint8 code);
    void setTrayIcon(int id);
    void refreshTray();
    void onBlinkingChanged(bool on);
    void onContextMenu(const QModelIndex& item, const QPoint& globalPos);
    void onUserDoubleClicked(const QModelIndex& item);
    QModelIndex selectedItem() const;
    void addGroup();
    void renameGroup();
    void deleteItem();
    void requestInfo();
    void writeTo(int command);
    void showAbout();
    bool screenSaverRunning();
    bool applicationActive() const;
    void notifyDesktop(const QString& title, const QString& body, const DesktopNotifier::Subject& subject);
    void onNotificationFallback(const QString& title, const QString& body);

    CAppCore& m_core;
    Options m_options;
    std::unique_ptr<MessengerSession> m_session;
    UserTreeView* m_tree;
    QToolButton* m_statusButton;
    MainMenus* m_menus;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_hasTray = false;
    QString m_trayTip;
    int m_trayIconId = 0;
    quint8 m_trayStatus = 3;
    QString m_trayStatusText;
    QTimer* m_trayClickTimer = nullptr;
    bool m_blinkPhase = false;
    QTimer* m_blinkTimer;
    IdleHider* m_idle;
    NotificationSound* m_sound;
    DesktopNotifier* m_notifier;
    ScreenSaverProbe* m_screenSaver = nullptr;
    std::unique_ptr<MainPreferences> m_preferences;
    SingleWindows* m_windows = nullptr;
    MessageWindows* m_messages = nullptr;
    std::unique_ptr<MessageWindowsViewer> m_messagesViewer;
    IncomingViewer* m_viewer = nullptr;
    QPointer<AboutDialog> m_about;
    FileTransferUi* m_files = nullptr;
    bool m_visible = false;
    bool m_closed = false;
    bool m_placedOnce = false;
    WindowRect m_wantedFrame;
};
