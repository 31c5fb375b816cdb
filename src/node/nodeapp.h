// The headless peer: the same core as the window program, driven by commands on stdin and
// reporting events as JSON lines on stdout (docs/node.md).
#pragma once

#include <QJsonObject>
#include <QObject>
#include <deque>
#include <memory>

#include "core/app/appcore.h"
#include "core/app/userinterface.h"
#include "core/net/incomingqueue.h"
#include "core/net/packet.h"

class CNetwork;
class FileTransferManager;
class MessengerSession;
class NodeFiles;
class QSocketNotifier;
class UserTreeModel;

class NodeApp : public QObject, public UserInterface
{
    Q_OBJECT
public:
    explicit NodeApp(const CAppCore::Options& options, QObject* parent = nullptr);
    ~NodeApp() override;

    bool start();
    // Orderly end: suspended rows off line, groups saved, leaving notice sent. Once.
    void stop();

    // UserInterface: what a window would show becomes an event line.
    void showMessage(const QString& text, Icon icon) override;
    void ask(const QString& text, std::function<void(bool)> answer) override;

    void emitEvent(const QString& name, QJsonObject fields = {});
    void runCommand(const QString& line);

private:
    void runChatCommand(const QStringList& words);
    void readCommands();
    void emitUser(const QModelIndex& item);
    void showNextMessage();
    void showOneMessage();
    void showNextInfo();
    QString statusName(int image) const;

    std::unique_ptr<CAppCore> m_core;
    std::unique_ptr<MessengerSession> m_session;
    // Shorthands into the session, valid once start() has run.
    UserTreeModel* m_tree = nullptr;
    CNetwork* m_network = nullptr;
    NodeFiles* m_fileCommands = nullptr;
    QSocketNotifier* m_stdin = nullptr;
    QByteArray m_pending;
    // Messages shown (printed) and not yet closed with "read", oldest first.
    std::deque<Packet> m_shown;
    qsizetype m_shownBytes = 0;
    bool m_started = false;
    bool m_stopped = false;
    // QUILLMERE_NODE_TIMESTAMPS=1: every event carries "t", the monotonic clock in milliseconds.
    bool m_timestamps = false;
};
