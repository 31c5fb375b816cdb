// The main window.
#include "ui/mainui/maindlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "core/app/appcore.h"
#include "core/app/messengersession.h"
#include "core/chat/chatsession.h"
#include "core/mainui/maincontroller.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/net/packet.h"
#include "core/store/groupsdatabase.h"
#include "ui/app/helppage.h"
#include "ui/chat/cchatdlg.h"
#include "ui/files/filetransferui.h"
#include "ui/mainui/aboutdialog.h"
#include "ui/mainui/idlehider.h"
#include "ui/mainui/incomingviewer.h"
#include "ui/mainui/mainmenus.h"
#include "ui/mainui/mainpreferences.h"
#include "ui/mainui/messagewindowsviewer.h"
#include "ui/msgwnd/creceiveddlg.h"
#include "ui/msgwnd/cuserinfodlg.h"
#include "ui/mainui/notificationsound.h"
#include "ui/mainui/screensaverprobe.h"
#include "ui/mainui/sessionbus.h"
#include "ui/mainui/singlewindows.h"
#include "ui/mainui/treeimages.h"
#include "ui/mainui/usertreeview.h"
#include "ui/widgets/colorref.h"

namespace {

constexpr int kMainMenus = 136;
constexpr int kProgramName = 57344;
constexpr int kDeleteGroupQuestion = 57384;
constexpr int kCommonChat = 32794;
constexpr int kOpenAction = 57387;
constexpr int kReplyAction = 57388;
constexpr int kNoTrayText = 57381;
// Status strings.
constexpr int kOnlineText = 57348;
constexpr int kBusyText = 57349;
constexpr int kAwayText = 57350;
// The tray tip holds at most this many characters.
constexpr int kTrayTipLength = 63;
// Desktop notifications of held-back messages: title, length of the text shown, time shown.
constexpr int kReceivedNewMessage = 57368;
constexpr int kNotificationChars = 120;
constexpr int kNotificationMs = 10000;
const QString kTrayTipPrefix = QStringLiteral("Quillmere - ");

struct StatusInfo
{
    quint8 code;
    int command;
    int text;
};
constexpr StatusInfo kStatuses[] = {
    {UserTreeModel::StatusOnline, CMainDlg::SetOnline, kOnlineText},
    {UserTreeModel::StatusAway, CMainDlg::SetAway, kAwayText},
    {UserTreeModel::StatusBusy, CMainDlg::SetBusy, kBusyText},
};

const StatusInfo& statusInfo(quint8 code)
{
    for (const StatusInfo& s : kStatuses)
        if (s.code == code)
            return s;
    return kStatuses[0];
}

WindowRect toWindowRect(const QRect& r)
{
    return WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

CMainDlg::CMainDlg(CAppCore& core, QWidget* parent) : CMainDlg(core, Options(), parent) {}

CMainDlg::CMainDlg(CAppCore& core, const Options& options, QWidget* parent)
    // An ordinary window, with its task bar button and its place in the window switcher, as
    // desktop programs have on Linux (not a tool window kept apart from them).
    : QWidget(parent, Qt::Window), m_core(core), m_options(options),
      m_session(std::make_unique<MessengerSession>(core)), m_tree(new UserTreeView(this)),
      m_statusButton(new QToolButton(this)), m_menus(new MainMenus(this)), m_blinkTimer(new QTimer(this)),
      m_idle(new IdleHider(core.settings(), this)), m_sound(new NotificationSound(core.settings(), this)),
      m_notifier(new DesktopNotifier(sessionBusIfAny(), options.notificationService, this))
{
    setObjectName(QStringLiteral("CMainDlg"));
    m_tree->setObjectName(QStringLiteral("tree1001"));
    m_statusButton->setObjectName(QStringLiteral("status32774"));
    m_statusButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_statusButton->setAutoRaise(true);
    m_statusButton->setIconSize(QSize(16, 16));
    // Reached with Tab (Space opens its menu); a click leaves the focus in the tree.
    m_statusButton->setFocusPolicy(Qt::TabFocus);
    // The window may be made narrower than the button's text, as the saved size or the
    // work area demand; the text is then cut.
    m_statusButton->setMinimumWidth(24);

    // The tree fills the window; the status button sits below it, 2 pixels apart.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_statusButton);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tree, 1);
    layout->addLayout(bar);

    if (m_options.engineStarter)
        m_session->setEngineStarter(m_options.engineStarter);
    m_files = new FileTransferUi(m_session->files(), this, this);

    // The message windows; in single-window mode the one received window exists (hidden) from
    // now on.
    m_messages = new MessageWindows(core, m_session->network(), m_session->tree(), m_session->network().incoming(), this);
    m_messagesViewer = std::make_unique<MessageWindowsViewer>(*m_messages);
    m_viewer = m_messagesViewer.get();
    m_preferences = std::make_unique<MainPreferences>(*this);
    m_windows = new SingleWindows(core, m_session->chat(), this);
    m_windows->setImageProvider(&TreeImages::image);

    MainController& controller = m_session->controller();
    connect(&controller, &MainController::statusChanged, this, &CMainDlg::showStatus);
    connect(&controller, &MainController::showNextMessage, this, &CMainDlg::ShowNextMessage);
    connect(&controller, &MainController::showNextInfo, this, &CMainDlg::ShowNextInfo);
    connect(&controller, &MainController::blinkingChanged, this, &CMainDlg::onBlinkingChanged);
    controller.setScreenSaverQuery([this] { return screenSaverRunning(); });
    controller.setSingleWindowVisibleQuery([this] { return m_viewer && m_viewer->isSingleWindowVisible(); });
    connect(m_session.get(), &MessengerSession::notificationRequested, m_sound, &NotificationSound::PlayNotification);
    connect(&m_session->network(), &CNetwork::newMessage, this, &CMainDlg::OnMessageArrived);
    connect(&m_session->chat(), &ChatSession::lineReceived, this, &CMainDlg::OnChatLineArrived);
    connect(m_notifier, &DesktopNotifier::actionInvoked, this, &CMainDlg::OnNotificationAction);
    connect(m_notifier, &DesktopNotifier::fallbackNeeded, this,
            [this](const QString& title, const QString& body) { onNotificationFallback(title, body); });

    m_blinkTimer->setInterval(250);
    connect(m_blinkTimer, &QTimer::timeout, this, &CMainDlg::BlinkStep);
    connect(&m_session->network().incoming(), &IncomingQueue::changed, this, &CMainDlg::refreshTray);
    // A single click waits out the double-click time: a double click means something else.
    m_trayClickTimer = new QTimer(this);
    m_trayClickTimer->setSingleShot(true);
    m_trayClickTimer->setInterval(QApplication::doubleClickInterval());
    connect(m_trayClickTimer, &QTimer::timeout, this, &CMainDlg::OnTrayClick);

    connect(m_menus, &MainMenus::commandTriggered, this, &CMainDlg::OnCommand);
    connect(m_statusButton, &QToolButton::clicked, this, [this] { OnCommand(StatusButton); });
    connect(m_tree, &UserTreeView::contextMenuRequested, this, &CMainDlg::onContextMenu);
    connect(m_tree, &UserTreeView::userDoubleClicked, this, &CMainDlg::onUserDoubleClicked);

    // The keys of the accelerator table: Alt and a letter, wherever the focus is in the window.
    const std::pair<int, int> keys[] = {{Qt::Key_A, SetAway},     {Qt::Key_B, SetBusy},
                                        {Qt::Key_I, GetInfo},     {Qt::Key_O, SetOnline},
                                        {Qt::Key_P, Preferences}, {Qt::Key_W, WriteToUser}};
    for (const auto& [key, command] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        const int id = command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    }

    connect(qApp, &QGuiApplication::applicationStateChanged, m_idle, &IdleHider::onApplicationStateChanged);
    connect(m_idle, &IdleHider::hideRequested, this, &CMainDlg::HideToTray);
    connect(&m_core, &CAppCore::nicknameChanged, this, &CMainDlg::SetTitle);
    connect(&m_core, &CAppCore::languageChanged, this, [this] {
        buildMenus();
        showStatus(status());
    });
}

CMainDlg::~CMainDlg()
{
    RunClosingSteps();
}

void CMainDlg::OnInitDialog()
{
    const Settings& s = m_core.settings();

    SetTreeFont(s.text(SettingKey::FontName), s.number(SettingKey::FontSize));

    SetTitle(m_core.GetNickname());
    buildMenus();
    setWindowIcon(TreeImages::icon(TreeImages::AppIconId));
    showStatus(UserTreeModel::StatusOnline);

    // The tray icon, or word that there is none and the window stays reachable.
    m_hasTray = m_options.tray == Tray::Assumed
                || (m_options.tray == Tray::Auto && QSystemTrayIcon::isSystemTrayAvailable());
    m_blinkPhase = false;
    setTrayIcon(TreeImages::TrayIconId);
    if (m_options.tray == Tray::Auto && m_hasTray) {
        m_tray = new QSystemTrayIcon(this);
        refreshTray();
        m_tray->setContextMenu(m_menus->menu(MainMenus::MainMenu));
        connect(m_tray, &QSystemTrayIcon::activated, this, &CMainDlg::OnTrayActivated);
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &CMainDlg::OnNotificationClicked);
        m_tray->show();
    }
    if (!m_hasTray) {
        // Without a tray the window is minimised, never hidden.
        // Said to a person at a desktop; a platform without a screen has nobody to tell.
        const QString platform = QGuiApplication::platformName();
        if (m_options.tray == Tray::Auto && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            m_core.showMessage(kNoTrayText, UserInterface::Icon::Information);
    }
    if (s.number(SettingKey::OnTop) == 1)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // The window's kind is settled: its frame (where the platform knows it before showing)
    // counts in the saved rectangle.
    create();
    m_wantedFrame = WindowRect{s.number(SettingKey::Fx), s.number(SettingKey::Fy), s.number(SettingKey::Fxb),
                               s.number(SettingKey::Fyb)};
    m_wantedFrame = m_wantedFrame.FitToWorkArea(workAreaFor(m_wantedFrame));
    placeWindow(m_wantedFrame);

    UserTreeModel& tree = m_session->tree();
    m_tree->setUserTree(&tree);
    m_session->LoadGroups();
    m_tree->expand(tree.allItem());
    applyTreeLooks();

    if (m_core.ReadConfigValue(QStringLiteral("NoExit"), QStringLiteral("QMMain")) == QLatin1String("TRUE"))
        m_menus->setEnabled(Exit, false);
    if (!m_core.IsDatabaseOpen()) {
        m_menus->setEnabled(ArchiveViewer, false);
        m_menus->setEnabled(SuspendedViewer, false);
    }

    if (m_session->StartEngine()) {
        const bool wanted = s.number(SettingKey::TrayOnly) == 0 && s.number(SettingKey::OnScreen) == 1;
        if (wanted)
            show();
        else if (!m_hasTray)
            showMinimized();
        SetTreeColours(quint32(s.number(SettingKey::MainBC)), quint32(s.number(SettingKey::MainBCtxt)));
    } else {
        // No network: the window shows at once, so the user sees why the list stays empty.
        show();
    }
}

void CMainDlg::RebuildMenus()
{
    buildMenus();
    showStatus(status());
}

void CMainDlg::SetAlwaysOnTop(bool on)
{
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing a window's kind takes it off the screen; it comes back where it was.
    const bool wasVisible = isVisible();
    const QPoint at = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    move(at);
    if (wasVisible)
        show();
}

void CMainDlg::SetTreeColours(quint32 background, quint32 text)
{
    const QPalette desktop = QApplication::palette(m_tree);
    QPalette palette = m_tree->palette();
    palette.setColor(QPalette::Base, ColorRef::toColor(background, desktop.color(QPalette::Base)));
    palette.setColor(QPalette::Text, ColorRef::toColor(text, desktop.color(QPalette::Text)));
    m_tree->setPalette(palette);
}

void CMainDlg::SetTitle(const QString& nickname)
{
    const QString program = m_core.LoadLangString(kProgramName);
    setWindowTitle(nickname.isEmpty() ? program : program + QStringLiteral(" - ") + nickname);
}

void CMainDlg::SetTreeFont(const QString& face, int pointSize)
{
    QFont font = m_tree->font();
    if (!face.isEmpty())
        font.setFamily(face);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    m_tree->setFont(font);
}

void CMainDlg::buildMenus()
{
    m_menus->build(m_core.LoadLangMenu(kMainMenus));
    m_menus->setIcon(SetOnline, TreeImages::image(UserTreeModel::OnlineImage));
    m_menus->setIcon(SetAway, TreeImages::image(UserTreeModel::AwayImage));
    m_menus->setIcon(SetBusy, TreeImages::image(UserTreeModel::BusyImage));
    m_menus->setIcon(About, TreeImages::icon(TreeImages::AppIconId));
    if (m_tray)
        m_tray->setContextMenu(m_menus->menu(MainMenus::MainMenu));
}

void CMainDlg::applyTreeLooks()
{
    const Settings& s = m_core.settings();
    if (m_session->tree().isTransportError())
        return;
    m_tree->setLinesAtRoot(s.number(SettingKey::SetLines) != 0);
    m_tree->setBranchLines(s.number(SettingKey::SetPlus) != 0);
    m_tree->setSingleExpand(s.number(SettingKey::SetOneClick) == 1);
    m_tree->setHotTracking(s.number(SettingKey::SetHotTrack) != 0);
}

// ---- commands -------------------------------------------------------------------------------

bool CMainDlg::isCommandEnabled(int id) const
{
    return m_menus->isEnabled(id);
}

void CMainDlg::OnCommand(int id)
{
    if (!isCommandEnabled(id) || m_closed)
        return;
    switch (id) {
    case StatusButton:
        m_menus->menu(MainMenus::MainMenu)->popup(m_statusButton->mapToGlobal(QPoint(0, m_statusButton->height() + 2)));
        break;
    case SetOnline:
        SetStatus(UserTreeModel::StatusOnline);
        break;
    case SetAway:
        SetStatus(UserTreeModel::StatusAway);
        break;
    case SetBusy:
        SetStatus(UserTreeModel::StatusBusy);
        break;
    case ShowWindow:
        ShowMain(true);
        break;
    case Help:
        HelpPage::Open(m_core); // says where the page is when no browser takes it
        break;
    case About:
        showAbout();
        break;
    case Exit:
        m_core.SetQuitting(true);
        close();
        break;
    case AddGroup:
        addGroup();
        break;
    case RenameGroup:
        renameGroup();
        break;
    case DeleteItem:
        deleteItem();
        break;
    case GetInfo:
        requestInfo();
        break;
    case SendFile:
        // Refused at once with 61209 unless the item is a connected, on-line user other than
        // oneself; else the open dialog, the offer and its progress.
        m_files->startSendFile(this, m_tree->commandItem());
        break;
    case WriteToAll:
    case WriteToGroup:
    case WriteToUser:
        writeTo(id);
        break;
    case Preferences:
        m_preferences->OnPreferences();
        break;
    case CommonChat:
        m_windows->OpenChat();
        break;
    case ArchiveViewer:
        m_windows->OpenArchive();
        break;
    case SuspendedViewer:
        m_windows->OpenSuspended();
        break;
    default:
        break;
    }
}

QModelIndex CMainDlg::selectedItem() const
{
    const QModelIndexList rows = m_tree->selectionModel() ? m_tree->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void CMainDlg::addGroup()
{
    const QModelIndex group = m_session->tree().addGroup();
    if (!group.isValid())
        return;
    // The new group's name is typed at once.
    m_tree->setCurrentIndex(group);
    m_tree->scrollTo(group);
    m_tree->edit(group);
}

void CMainDlg::renameGroup()
{
    const QModelIndex group = m_session->tree().groupOf(selectedItem());
    if (!m_session->tree().canEdit(group))
        return;
    m_tree->setCurrentIndex(group);
    m_tree->edit(group);
}

void CMainDlg::deleteItem()
{
    UserTreeModel& tree = m_session->tree();
    const QPersistentModelIndex item = selectedItem();
    if (!tree.canDelete(item))
        return;
    // A user leaves his group at once; a group goes with everybody in it, so the user is
    // asked first.
    UserInterface* ui = m_core.userInterface();
    if (tree.isUser(item) || !ui) {
        tree.deleteItem(item);
        return;
    }
    QString question = m_core.LoadLangString(kDeleteGroupQuestion);
    const qsizetype at = question.indexOf(QLatin1String("%s"));
    if (at >= 0)
        question.replace(at, 2, item.data(Qt::DisplayRole).toString());
    ui->ask(question, [window = QPointer<CMainDlg>(this), item](bool yes) {
        if (yes && window && item.isValid() && !window->m_closed)
            window->m_session->tree().deleteItem(item);
    });
}

void CMainDlg::requestInfo()
{
    const UserTreeModel& tree = m_session->tree();
    const QModelIndex item = m_tree->commandItem();
    if (!tree.isUser(item))
        return;
    m_session->network().SendPacket(PacketKind::InfoRequest, tree.computerName(item), tree.UserConnection(item), 0);
}

void CMainDlg::writeTo(int command)
{
    const UserTreeModel& tree = m_session->tree();
    const QModelIndex item = m_tree->commandItem();
    switch (command) {
    case WriteToAll:
        m_messages->openComposeToAll();
        break;
    case WriteToGroup: {
        // The item's group, or "All" when no item was chosen.
        const QModelIndex group = tree.groupOf(item);
        m_messages->openComposeToGroup(group.isValid() ? group : tree.allItem());
        break;
    }
    default:
        // A group item writes to the group.
        if (item.isValid())
            m_messages->openComposeFor(item);
        break;
    }
}

void CMainDlg::showAbout()
{
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    m_about = new AboutDialog(m_core, this);
    m_about->setWindowModality(Qt::ApplicationModal);
    m_about->open();
}

QMenu* CMainDlg::contextMenuFor(const QModelIndex& item) const
{
    const UserTreeModel& tree = m_session->tree();
    MainMenus::Popup popup;
    if (!item.isValid())
        popup = MainMenus::GroupMainMenu;
    else if (tree.isUser(item))
        popup = item.parent() == tree.allItem() ? MainMenus::UserMainMenu : MainMenus::UserMenu;
    else if (tree.isGroup(item))
        popup = tree.isReservedName(item.data(Qt::DisplayRole).toString()) ? MainMenus::GroupMainMenu
                                                                          : MainMenus::GroupMenu;
    else
        return nullptr; // the lines of a network error
    // What cannot act on this item is shown disabled ("All" cannot be deleted or renamed).
    QMenu* menu = m_menus->menu(popup);
    const QList<int> ids = m_menus->commandIds(popup);
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < ids.size() && i < actions.size(); ++i) {
        bool possible = true;
        if (ids.at(i) == DeleteItem)
            possible = tree.canDelete(item);
        else if (ids.at(i) == RenameGroup)
            possible = tree.canEdit(tree.groupOf(item));
        if (ids.at(i) != 0)
            actions.at(i)->setEnabled(isCommandEnabled(ids.at(i)) && possible);
    }
    return menu;
}

void CMainDlg::onContextMenu(const QModelIndex& item, const QPoint& globalPos)
{
    if (QMenu* menu = contextMenuFor(item))
        menu->popup(globalPos);
}

void CMainDlg::onUserDoubleClicked(const QModelIndex& item)
{
    const QString name = m_session->tree().computerName(item);
    if (m_session->network().incoming().hasMessageFrom(name)) {
        if (m_viewer)
            m_viewer->ShowMessageFrom(name);
        return;
    }
    OnCommand(WriteToUser);
}

// ---- status, tray, timers -------------------------------------------------------------------

void CMainDlg::SetStatus(quint8 code)
{
    m_session->controller().SetStatus(statusInfo(code).code);
}

void CMainDlg::ReapplyStatus()
{
    m_session->controller().ReapplyStatus();
}

quint8 CMainDlg::status() const
{
    return m_session->controller().status();
}

void CMainDlg::showStatus(quint8 code)
{
    const StatusInfo& info = statusInfo(code);
    const QString text = m_core.LoadLangString(info.text);
    m_menus->setCheckedStatus(info.command);
    m_statusButton->setText(text);
    m_statusButton->setToolTip(text.trimmed()); // the narrow window may cut the text
    m_statusButton->setIcon(TreeImages::statusIcon(info.code));
    m_trayStatus = info.code;
    m_trayStatusText = text.trimmed();
    refreshTray();
    Q_EMIT statusShown(info.code);
}

void CMainDlg::setTrayIcon(int id)
{
    if (m_trayIconId == id)
        return;
    m_trayIconId = id;
    refreshTray();
}

int CMainDlg::trayWaiting() const
{
    return m_session->network().incoming().count();
}

void CMainDlg::refreshTray()
{
    // The tip names the own status, and how many messages wait.
    const int waiting = trayWaiting();
    QString tip = kTrayTipPrefix + m_trayStatusText;
    if (waiting > 0)
        tip += QStringLiteral(" (%1)").arg(waiting);
    m_trayTip = tip.left(kTrayTipLength);
    if (!m_tray)
        return;
    m_tray->setToolTip(m_trayTip);
    m_tray->setIcon(TreeImages::trayIcon(m_trayIconId, m_trayStatus, waiting));
}

bool CMainDlg::isBlinking() const
{
    return m_blinkTimer->isActive();
}

void CMainDlg::onBlinkingChanged(bool on)
{
    if (on) {
        m_blinkTimer->start();
        return;
    }
    m_blinkTimer->stop();
    setTrayIcon(TreeImages::TrayIconId);
}

void CMainDlg::BlinkStep()
{
    setTrayIcon(m_blinkPhase ? TreeImages::TrayIconId : TreeImages::AppIconId);
    m_blinkPhase = !m_blinkPhase;
    if (!m_session->network().incoming().isEmpty())
        m_session->tree().BlinkStep();
}

void CMainDlg::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        m_trayClickTimer->start();
        break;
    case QSystemTrayIcon::DoubleClick:
        m_trayClickTimer->stop();
        OnTrayDoubleClick();
        break;
    default:
        break;
    }
}

void CMainDlg::OnTrayClick()
{
    if (isVisible() && !isMinimized())
        HideToTray();
    else
        ShowMain(true);
}

void CMainDlg::OnTrayDoubleClick()
{
    const bool singleWindowShown = m_core.settings().number(SettingKey::OneWndR) == 1 && m_viewer
                                   && m_viewer->isSingleWindowVisible();
    if (m_session->network().incoming().isEmpty() || singleWindowShown)
        ShowMain(true);
    else
        ShowNextMessage();
}

bool CMainDlg::applicationActive() const
{
    if (m_options.applicationActive)
        return m_options.applicationActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

namespace {
QString notificationText(const QString& nick, const QString& text)
{
    QString shown = text.simplified();
    if (shown.size() > kNotificationChars)
        shown = shown.left(kNotificationChars - 1) + QChar(0x2026);
    return nick + QStringLiteral(": ") + shown;
}
} // namespace

void CMainDlg::OnMessageArrived(const Packet& packet)
{
    if (m_core.settings().number(SettingKey::DeskNotify) == 0)
        return;
    // A message that pops up, or joins the single received window on the screen (its ">>"
    // counts it), is seen while the user works in this program. Otherwise (held back, only
    // blinking in the tray, or popped up behind the window the user works in) the desktop
    // tells him.
    const bool heldBack = m_session->controller().MessagesHeldBack();
    const bool singleShown = m_viewer && m_viewer->isSingleWindowVisible();
    if ((!heldBack || singleShown) && applicationActive())
        return;
    notifyDesktop(m_core.LoadLangString(kReceivedNewMessage).trimmed(), notificationText(packet.nick, packet.text),
                  DesktopNotifier::Subject{DesktopNotifier::Subject::Message, packet.computer});
}

void CMainDlg::OnChatLineArrived(const QString& line, const QString& computer)
{
    if (m_core.settings().number(SettingKey::DeskNotify) == 0)
        return;
    const CChatDlg* chat = m_windows->chat();
    if (chat && chat->isVisible() && !chat->isMinimized() && chat->isActiveWindow() && applicationActive())
        return;
    QString text = line.simplified();
    if (text.size() > kNotificationChars)
        text = text.left(kNotificationChars - 1) + QChar(0x2026);
    notifyDesktop(m_core.LoadLangString(kCommonChat), text,
                  DesktopNotifier::Subject{DesktopNotifier::Subject::ChatLine, computer});
}

void CMainDlg::notifyDesktop(const QString& title, const QString& body, const DesktopNotifier::Subject& subject)
{
    QList<QPair<QString, QString>> actions{{QStringLiteral("default"), m_core.LoadLangString(kOpenAction)},
                                           {QStringLiteral("open"), m_core.LoadLangString(kOpenAction)}};
    if (subject.kind == DesktopNotifier::Subject::Message)
        actions.append({QStringLiteral("reply"), m_core.LoadLangString(kReplyAction)});
    m_notifier->notify(title, body, actions, subject);
    Q_EMIT desktopNotified(title, body);
}

void CMainDlg::onNotificationFallback(const QString& title, const QString& body)
{
    // No notification server: the tray's balloon, or the task bar button asks for attention.
    if (m_tray)
        m_tray->showMessage(title, body, QSystemTrayIcon::Information, kNotificationMs);
    else if (!m_hasTray)
        QApplication::alert(this);
}

void CMainDlg::OnNotificationAction(const QString& action, const DesktopNotifier::Subject& subject)
{
    if (m_closed)
        return;
    if (subject.kind == DesktopNotifier::Subject::ChatLine) {
        m_windows->OpenChat();
        return;
    }
    if (action == QLatin1String("reply")) {
        // The message stays queued (and blinking) until it is read; the answer starts now.
        const QModelIndex sender = m_session->tree().FindUserItem(subject.computer);
        if (sender.isValid()) {
            m_messages->openComposeFor(sender);
            return;
        }
    }
    OnNotificationClicked();
}

void CMainDlg::OnNotificationClicked()
{
    // The message the notification told of, or the oldest one waiting before it (the queue's
    // order); the window when it has been read in the meantime.
    if (m_session->network().incoming().isEmpty())
        ShowMain(true);
    else
        ShowNextMessage();
}

void CMainDlg::ShowNextMessage()
{
    if (m_viewer)
        m_viewer->ShowNextMessage();
}

void CMainDlg::ShowNextInfo()
{
    if (m_viewer)
        m_viewer->ShowNextInfo();
}

bool CMainDlg::screenSaverRunning()
{
    if (m_options.screenSaverQuery)
        return m_options.screenSaverQuery();
    // Asked only once the tick wants to know, so that nothing touches the bus before.
    if (!m_screenSaver)
        m_screenSaver = new ScreenSaverProbe(this);
    return m_screenSaver->IsScreenSaverRunning();
}

// ---- showing, hiding, geometry --------------------------------------------------------------

WindowRect CMainDlg::workAreaFor(const WindowRect& frame) const
{
    if (m_options.workArea)
        return m_options.workArea(frame);
    const QPoint centre((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    // The work area of the screen the window is on; the primary screen for a window that is on
    // none (a screen removed since, or the first start).
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? toWindowRect(screen->availableGeometry()) : frame;
}

WindowRect CMainDlg::windowRect() const
{
    return toWindowRect(frameGeometry());
}

void CMainDlg::placeWindow(const WindowRect& frame)
{
    // The rectangle is the window with its frame; the frame's size is known only once the
    // window is on the screen (zero before).
    QMargins margins;
    if (windowHandle())
        margins = windowHandle()->frameMargins();
    move(frame.left, frame.top);
    resize(std::max(1, frame.width() - margins.left() - margins.right()),
           std::max(1, frame.height() - margins.top() - margins.bottom()));
}

void CMainDlg::ShowMain(bool showIt)
{
    if (!showIt) {
        hide();
        return;
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    const WindowRect frame = windowRect();
    placeWindow(frame.FitToWorkArea(workAreaFor(frame)));
}

void CMainDlg::HideToTray()
{
    if (m_hasTray)
        ShowMain(false);
    else
        showMinimized();
}

void CMainDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_visible = true;
    Q_EMIT visibilityChanged(true);
    if (!m_placedOnce) {
        m_placedOnce = true;
        // Placed before the frame was known: once it is, the frame (not the inside) gets the
        // saved size, so the window does not grow by its frame at every start.
        QTimer::singleShot(0, this, [this] {
            if (windowRect().width() != m_wantedFrame.width() || windowRect().height() != m_wantedFrame.height())
                placeWindow(m_wantedFrame);
        });
    }
}

void CMainDlg::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window minimised by the user is still "on screen"; only our own hiding counts.
    if (event->spontaneous())
        return;
    m_visible = false;
    Q_EMIT visibilityChanged(false);
}

void CMainDlg::saveGeometry()
{
    Settings& s = m_core.settings();
    const WindowRect r = windowRect();
    s.setNumber(SettingKey::Fx, r.left);
    s.setNumber(SettingKey::Fy, r.top);
    s.setNumber(SettingKey::Fxb, r.right);
    s.setNumber(SettingKey::Fyb, r.bottom);
    s.setNumber(SettingKey::OnScreen, m_visible ? 1 : 0);
}

// ---- ending ---------------------------------------------------------------------------------

void CMainDlg::closeEvent(QCloseEvent* event)
{
    if (!m_closed && !m_core.IsQuitting()) {
        // The close box only puts the window away; Exit ends the program.
        event->ignore();
        HideToTray();
        return;
    }
    RunClosingSteps();
    event->accept();
}

void CMainDlg::RequestQuit()
{
    m_core.SetQuitting(true);
    if (!m_closed)
        close();
}

void CMainDlg::OnQueryEndSession()
{
    if (m_closed)
        return;
    saveGeometry();
    GroupsDatabase::SaveGroupTree(m_session->tree());
    m_core.settings().sync();
}

void CMainDlg::RunClosingSteps()
{
    if (m_closed)
        return;
    m_closed = true;
    m_blinkTimer->stop();
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
        m_tray = nullptr;
    }
    saveGeometry();
    // The chat window says goodbye to its participants before the leaving notice goes out.
    m_windows->CloseAll();
    m_session->Shutdown();
    // The message windows send through the engine: they go with it.
    if (m_viewer == m_messagesViewer.get())
        m_viewer = nullptr;
    m_messagesViewer.reset();
    delete m_messages;
    m_messages = nullptr;
    m_core.settings().sync();
    Q_EMIT finished();
}
