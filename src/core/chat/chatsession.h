// The common chat without its window: who takes part, what was said since the window opened,
// and the chat packets. There is no server: opening announces the user to everybody on line
// (flag 5), those already chatting answer (flag 7), every line goes to each participant in its
// own packet (flag 8), and closing says goodbye to each participant (flag 6). Everything
// received is acted on only while the chat is open.
#pragma once

#include <QObject>
#include <QStringList>

#include "core/chat/chatparticipantmodel.h"

class CAppCore;
class CNetwork;
class CPeerConnection;
class TreeSender;
class UserTreeModel;
struct Packet;

class ChatSession : public QObject
{
    Q_OBJECT
public:
    // The history keeps this many lines (the oldest go first); a flood of lines from the network
    // must not grow the program without end.
    static constexpr int MaxHistoryLines = 5000;

    // Sends through `sender` (the network engine) and follows the tree's presence changes.
    ChatSession(CAppCore& core, UserTreeModel& tree, TreeSender& sender, QObject* parent = nullptr);
    ~ChatSession() override;

    // Lines typed on other computers arrive through the engine.
    void connectNetwork(CNetwork& network);

    bool isOpen() const { return m_open; }
    // The window opened: flag 5 to every user under "All", and the own joining line.
    void Open();
    // The window closed: flag 6 to every other participant; list and history emptied.
    void Close();

    // One flag-8 packet per participant except this computer, then the own line.
    void SendChatLine(const QString& text);
    // Shows a line (history and chat log) while the chat is open.
    void AppendChatLine(const QString& line);

    ChatParticipantModel& participants() { return m_participants; }
    const ChatParticipantModel& participants() const { return m_participants; }
    QStringList history() const { return m_history; }

    // The tree's mirror of a presence change of a user in "All" (chat flags 5, 6, 7, or none).
    void onParticipantChanged(const QString& name, const QString& displayName, quint8 status,
                              CPeerConnection* connection, quint8 chatEvent);
    // A chat line from another computer, already made into "nick> text".
    void onChatLine(const QString& line, const Packet& packet);

Q_SIGNALS:
    void opened();
    void lineAppended(const QString& line);
    // A line typed on another computer was shown ("nick> text"), after lineAppended.
    void lineReceived(const QString& line, const QString& computer);
    void closed();

private:
    bool isLocal(const QString& name) const;
    QString displayNameOf(const QString& name, const QString& given) const;
    CPeerConnection* connectionFor(const ChatParticipantModel::Participant& p) const;
    QString text(int id) const;

    CAppCore& m_core;
    UserTreeModel& m_tree;
    TreeSender& m_sender;
    ChatParticipantModel m_participants;
    QStringList m_history;
    bool m_open = false;
};
