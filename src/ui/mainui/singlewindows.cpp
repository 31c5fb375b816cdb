// One chat window and one of each viewer.
#include "ui/mainui/singlewindows.h"

#include "ui/chat/cchatdlg.h"
#include "ui/store/carchivedlg.h"

namespace {

template <typename W>
W* bringUp(W* window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

SingleWindows::SingleWindows(CAppCore& core, ChatSession& chat, QObject* parent)
    : QObject(parent), m_core(core), m_chatSession(chat)
{
}

SingleWindows::~SingleWindows()
{
    CloseAll();
}

CChatDlg* SingleWindows::chat() const
{
    return m_chat.data();
}

CArchiveDlg* SingleWindows::archive() const
{
    return m_archive.data();
}

CArchiveDlg* SingleWindows::suspended() const
{
    return m_suspended.data();
}

CChatDlg* SingleWindows::OpenChat()
{
    if (!m_chat) {
        m_chat = new CChatDlg(m_core, m_chatSession);
        if (m_images)
            m_chat->setImageProvider(m_images);
    }
    return bringUp(m_chat.data());
}

CArchiveDlg* SingleWindows::OpenArchive()
{
    if (!m_archive)
        m_archive = new CArchiveDlg(m_core, CArchiveDlg::Kind::Archive);
    return bringUp(m_archive.data());
}

CArchiveDlg* SingleWindows::OpenSuspended()
{
    if (!m_suspended)
        m_suspended = new CArchiveDlg(m_core, CArchiveDlg::Kind::Suspended);
    return bringUp(m_suspended.data());
}

void SingleWindows::CloseAll()
{
    // close() deletes each (WA_DeleteOnClose); the chat's goodbyes go out on the way.
    if (m_chat)
        m_chat->close();
    if (m_archive)
        m_archive->close();
    if (m_suspended)
        m_suspended->close();
}
