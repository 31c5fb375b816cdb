// The common chat window: the conversation, the participants, an input line, a send and a close
// button. Opening it joins the chat, closing it leaves; the conversation itself lives in the
// ChatSession, which this window shows and drives.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/chat/statusiconproxy.h"

class CAppCore;
class ChatSession;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

class CChatDlg : public QWidget
{
    Q_OBJECT
public:
    // Control ids of the window, kept as object names.
    static constexpr const char* HistoryName = "history1002";
    static constexpr const char* ParticipantsName = "participants1001";
    static constexpr const char* InputName = "input1003";
    static constexpr const char* SendName = "send1047";
    static constexpr const char* CloseName = "close1";

    // A top-level window (no owner) that deletes itself when closed. Joins the chat at once.
    CChatDlg(CAppCore& core, ChatSession& session, QWidget* parent = nullptr);
    ~CChatDlg() override;

    void setImageProvider(StatusIconProxy::ImageProvider provider);

    // Sends the input line and empties it (the send button and Enter in the input line).
    void OnSend();
    // "(name) " before the input, as a double click on a participant does.
    void PrefixParticipant(const QModelIndex& item);

    QPlainTextEdit* history() const { return m_history; }
    QListView* participants() const { return m_participants; }
    QLineEdit* input() const { return m_input; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void appendLine(const QString& line);
    void layoutControls();
    void leaveChat();

    CAppCore& m_core;
    QPointer<ChatSession> m_session;
    StatusIconProxy* m_icons = nullptr;
    QPlainTextEdit* m_history = nullptr;
    QListView* m_participants = nullptr;
    QLineEdit* m_input = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_close = nullptr;
};
