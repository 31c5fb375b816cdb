// The windows the main window keeps one of each: the common chat, the archive viewer and the
// suspended-messages viewer. Asking for one that is open brings it to the front; otherwise a
// new one is made. The windows belong to nobody (they delete themselves when closed); this
// only remembers them.
#pragma once

#include <QObject>
#include <QPointer>

#include "ui/chat/statusiconproxy.h"

class CAppCore;
class CArchiveDlg;
class CChatDlg;
class ChatSession;

class SingleWindows : public QObject
{
    Q_OBJECT
public:
    SingleWindows(CAppCore& core, ChatSession& chat, QObject* parent = nullptr);
    ~SingleWindows() override;

    // The pictures of the participants' status (the main window's image list).
    void setImageProvider(StatusIconProxy::ImageProvider provider) { m_images = std::move(provider); }

    // "Common chat", "Archive of messages", "Suspended messages": shown and activated.
    CChatDlg* OpenChat();
    CArchiveDlg* OpenArchive();
    CArchiveDlg* OpenSuspended();

    // The open ones, or null.
    CChatDlg* chat() const;
    CArchiveDlg* archive() const;
    CArchiveDlg* suspended() const;

    // Closes all three (the program ends: the chat says goodbye before the leaving notice).
    void CloseAll();

private:
    CAppCore& m_core;
    ChatSession& m_chatSession;
    StatusIconProxy::ImageProvider m_images;
    QPointer<CChatDlg> m_chat;
    QPointer<CArchiveDlg> m_archive;
    QPointer<CArchiveDlg> m_suspended;
};
