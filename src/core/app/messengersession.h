// One running messenger without its windows: the user tree, the network engine, the main
// controller and the file transfers, wired together the same way for the window program and the headless peer.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class CAppCore;
class ChatSession;
class CNetwork;
class FileTransferManager;
class MainController;
class UserTreeModel;

class MessengerSession : public QObject
{
    Q_OBJECT
public:
    // Notification kinds, as the sound settings name them.
    static constexpr int SoundNewMessage = 1; // mode "NewMsg"
    static constexpr int SoundNewUser = 2;    // mode "NewUser"
    static constexpr int SoundDelUser = 3;    // mode "DelUser"

    // The tree starts with "All" (in the language loaded now); nothing is started yet.
    explicit MessengerSession(CAppCore& core, QObject* parent = nullptr);
    ~MessengerSession() override;

    CAppCore& core() const { return m_core; }
    UserTreeModel& tree() const { return *m_tree; }
    CNetwork& network() const { return *m_network; }
    MainController& controller() const { return *m_controller; }
    // The common chat: opened and closed by its window (or the headless peer's commands).
    ChatSession& chat() const { return *m_chat; }
    FileTransferManager& files() const { return *m_files; }

    // The user's own groups and the administrator's from the groups database.
    void LoadGroups();
    // Starts both transports and, when they run, the once-a-second tick. False when the engine
    // could not start (the tree then shows why).
    bool StartEngine();
    bool isEngineRunning() const { return m_engineRunning; }
    // Tests replace the transports' start (no sockets): the function's answer is taken as
    // the engine's.
    void setEngineStarter(std::function<bool(CNetwork&)> starter) { m_starter = std::move(starter); }

    // The orderly end, run once whatever asks for it: the chat is left (its goodbyes go out
    // before the leaving notice), the tick stops, every suspended message
    // waits off line again, the groups are saved, the leaving notice goes out and the transports
    // close, and what still waited to be shown is dropped (it is in the archive already).
    void Shutdown();
    bool isShutDown() const { return m_shutDown; }

    // The mode the user chose for a notification kind (0 none, 1 speaker, 2 wave file).
    int notificationMode(int kind) const;

Q_SIGNALS:
    // A sound is due: kind as above, mode as the user chose it.
    void notificationRequested(int kind, int mode);

private:
    CAppCore& m_core;
    std::unique_ptr<UserTreeModel> m_tree;
    std::unique_ptr<CNetwork> m_network;
    std::unique_ptr<MainController> m_controller;
    std::unique_ptr<ChatSession> m_chat;
    std::unique_ptr<FileTransferManager> m_files;
    std::function<bool(CNetwork&)> m_starter;
    bool m_engineRunning = false;
    bool m_shutDown = false;
};
