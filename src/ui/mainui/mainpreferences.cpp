// The preferences sheet's effects on the main window.
#include "ui/mainui/mainpreferences.h"

#include "core/app/appcore.h"
#include "core/app/messengersession.h"
#include "core/mainui/usertreemodel.h"
#include "core/net/network.h"
#include "core/update/autorunentry.h"
#include "core/update/updatecheck.h"
#include "ui/mainui/maindlg.h"
#include "ui/mainui/notificationsound.h"
#include "ui/mainui/usertreeview.h"
#include "ui/msgwnd/creceiveddlg.h"
#include "ui/msgwnd/cuserinfodlg.h"
#include "ui/msgwnd/messagewindows.h"
#include "ui/prefs/cmyproperty.h"

namespace {
constexpr int kAllText = 57347;
constexpr int kDefaultText = 61217;
} // namespace

MainPreferences::MainPreferences(CMainDlg& window) : m_window(window) {}

MainPreferences::~MainPreferences() = default;

bool MainPreferences::OnPreferences()
{
    return CMyProperty::OnPreferences(m_window.session().core(), *this, *this, &m_window);
}

void MainPreferences::setTreeColours(quint32 background, quint32 text)
{
    m_window.SetTreeColours(background, text);
}

void MainPreferences::setTreeFont(const QString& face, int pointSize)
{
    m_window.SetTreeFont(face, pointSize);
}

void MainPreferences::setTreeOption(TreeOption option, bool on)
{
    UserTreeView* view = m_window.treeView();
    if (m_window.session().tree().isTransportError())
        return; // the error lines keep their plain looks
    switch (option) {
    case TreeOption::LinesAtRoot:
        view->setLinesAtRoot(on);
        break;
    case TreeOption::Lines:
        view->setBranchLines(on);
        break;
    case TreeOption::SingleExpand:
        view->setSingleExpand(on);
        break;
    case TreeOption::HotTracking:
        view->setHotTracking(on);
        break;
    }
}

void MainPreferences::setTitle(const QString& nickname)
{
    m_window.SetTitle(nickname);
}

void MainPreferences::announceToAll()
{
    m_window.session().tree().AnnounceToAll();
}

void MainPreferences::setAutorun(bool on)
{
    AutorunEntry::SetAutorun(on);
}

void MainPreferences::setAlwaysOnTop(bool on)
{
    m_window.SetAlwaysOnTop(on);
}

void MainPreferences::sendHello()
{
    m_window.session().network().SendPacket(PacketKind::Hello, QStringLiteral("*"), nullptr, 0);
}

void MainPreferences::removeOwnEntry()
{
    m_window.session().tree().RemoveUser(m_window.session().core().GetLocalComputerName());
}

void MainPreferences::rebuildMenus()
{
    m_window.RebuildMenus();
}

void MainPreferences::retranslateTreeRoots()
{
    const CAppCore& core = m_window.session().core();
    m_window.session().tree().RetranslateRoots(core.LoadLangString(kAllText), core.LoadLangString(kDefaultText));
}

void MainPreferences::reapplyStatus()
{
    m_window.ReapplyStatus();
}

void MainPreferences::renewHiddenReceivedWindow()
{
    if (MessageWindows* windows = m_window.messageWindows())
        windows->reloadAppearance();
}

void MainPreferences::playNotification(int kind, int mode)
{
    m_window.sounds().PlayNotification(kind, mode);
}

bool MainPreferences::hasSoundCard()
{
    return NotificationSound::HasSoundCard();
}

void MainPreferences::updateNow()
{
    if (!m_update)
        m_update = std::make_unique<UpdateCheck>(m_window.session().core());
    m_update->UpdateNow();
}
